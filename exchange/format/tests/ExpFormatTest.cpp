// The export format of cw.ini [ExpALL]: the two sets of defaults, the run's lenient reading
// (whole numbers, row heights, switches, keys in any letter case), the voucher heights it
// derives, the voucher layout kept within the window's ranges, what the window writes, and the
// window's checks that take all fields or none.

#include <gtest/gtest.h>

#include "core/base/MyIniFile.h"
#include "exchange/format/ExpFormat.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

class ExpFormatTest : public ::testing::Test {
protected:
    QString Ini(const QByteArray& text) { return dir_.WriteFile(QStringLiteral("cw.ini"), text); }
    ScratchDir dir_;
};

TEST_F(ExpFormatTest, WithoutTheSectionTheRunPrintsEverySheetUpright) {
    for (const QByteArray& text : {QByteArray(), QByteArray("[PrintPZ]\nOrient=1\n")}) {
        const ExpFormat f = LoadExpFormat(Ini(text));
        for (ExpSheet sheet :
             {ExpSheet::PZ, ExpSheet::ZZ, ExpSheet::MX_3L, ExpSheet::MX_SL, ExpSheet::RJZ}) {
            const ExpSheetFormat s = f.Sheet(sheet);
            EXPECT_FALSE(s.pageOrient) << static_cast<int>(sheet);
            EXPECT_EQ(s.paper, QStringLiteral("A4"));
            EXPECT_EQ(s.fontName, QStringLiteral("宋体"));
            EXPECT_EQ(s.fontSize, 9);
            EXPECT_FALSE(s.pageCenterH);
            EXPECT_FALSE(s.pageCenterV);
        }
        EXPECT_EQ(f.RowHeight_RJZ, 22.5);
        EXPECT_TRUE(f.AddTo12LJ);
        EXPECT_TRUE(f.NO_Fjs);
        EXPECT_TRUE(f.DJCol_MX_SL);
        EXPECT_EQ(f.DotSL_MX_SL, 4);
        EXPECT_EQ(f.DotDJ_MX_SL, 4);
        EXPECT_EQ(f.ShtsPerPg_PZ, 2);
        EXPECT_EQ(f.LnsPerSht_PZ, 5);
        EXPECT_EQ(f.DotSL_PZ, 2);
        EXPECT_TRUE(f.CodeCol_PZ);
        EXPECT_TRUE(f.FzCol_PZ);
        EXPECT_FALSE(f.SLCol_PZ);
        EXPECT_FALSE(f.Merge_PZ);
        EXPECT_EQ(f.PzRowHeight, 24);
        EXPECT_EQ(f.PzBlockRows, 14);
    }
    // the window's defaults differ in one key only
    const ExpFormatTexts run = DefaultExpFormatTexts(ExpFormatDefaults::Run);
    ExpFormatTexts window = DefaultExpFormatTexts(ExpFormatDefaults::Window);
    EXPECT_EQ(window.at(QStringLiteral("PageOrient_MX_SL")), QStringLiteral("1"));
    window[QStringLiteral("PageOrient_MX_SL")] = QStringLiteral("0");
    EXPECT_EQ(window, run);
    EXPECT_EQ(run.size(), ExpFormatKeys::AllKeys().size());
    EXPECT_EQ(run.size(), 46u);
}

TEST_F(ExpFormatTest, TheRunReadsEachKindOfValueLeniently) {
    const struct {
        const char* key;
        const char* value;
        const char* what;
        double expected;
    } cases[] = {
        {"PaPER_PZ", "241凭证纸", "PzRowHeight", 22.5},
        {"PaPER_PZ", "凭证纸", "PzRowHeight", 24},
        {"PaPER_PZ", "[不设置]", "PzRowHeight", 24},
        {"FontSize_ZZ", "abc", "FontSize_ZZ", 9},
        {"FontSize_ZZ", "9.5", "FontSize_ZZ", 9},
        {"FontSize_ZZ", "11", "FontSize_ZZ", 11},
        {"RowHeight_RJZ", "x", "RowHeight_RJZ", 22.5},
        {"RowHeight_RJZ", "18,5", "RowHeight_RJZ", 22.5},
        {"RowHeight_RJZ", "18.75", "RowHeight_RJZ", 18.75},
        {"PageCenterH_PZ", "yes", "PageCenterH_PZ", 0},
        {"PageCenterH_PZ", "11", "PageCenterH_PZ", 0},
        {"PageCenterH_PZ", "1", "PageCenterH_PZ", 1},
        {"DotDJ_MX_SL", "", "DotDJ_MX_SL", 4},
        {"DotSL_PZ", "3", "DotSL_PZ", 3},
        // a hand-edited voucher layout outside the window's ranges takes the defaults
        {"LnsPerSht_PZ", "0", "LnsPerSht_PZ", 5},
        {"LnsPerSht_PZ", "8", "LnsPerSht_PZ", 5},
        {"LnsPerSht_PZ", "6", "LnsPerSht_PZ", 6},
        {"ShtsPerPg_PZ", "3", "ShtsPerPg_PZ", 2},
        {"ShtsPerPg_PZ", "0", "ShtsPerPg_PZ", 2},
        {"ShtsPerPg_PZ", "1", "ShtsPerPg_PZ", 1},
    };
    for (const auto& c : cases) {
        const ExpFormat f =
            LoadExpFormat(Ini(QByteArray("[ExpALL]\n") + c.key + '=' + QByteArray(c.value) + '\n'));
        const QString what = QString::fromLatin1(c.what);
        double got = -1;
        if (what == QLatin1String("PzRowHeight")) {
            got = f.PzRowHeight;
        } else if (what == QLatin1String("FontSize_ZZ")) {
            got = f.FontSize_ZZ;
        } else if (what == QLatin1String("RowHeight_RJZ")) {
            got = f.RowHeight_RJZ;
        } else if (what == QLatin1String("PageCenterH_PZ")) {
            got = f.PageCenterH_PZ ? 1 : 0;
        } else if (what == QLatin1String("DotDJ_MX_SL")) {
            got = f.DotDJ_MX_SL;
        } else if (what == QLatin1String("DotSL_PZ")) {
            got = f.DotSL_PZ;
        } else if (what == QLatin1String("LnsPerSht_PZ")) {
            got = f.LnsPerSht_PZ;
        } else if (what == QLatin1String("ShtsPerPg_PZ")) {
            got = f.ShtsPerPg_PZ;
        }
        EXPECT_EQ(got, c.expected) << c.key << '=' << c.value;
    }
}

TEST_F(ExpFormatTest, KeysMatchInAnyCaseAndWhatTheWindowWritesTheRunReads) {
    // the window writes the paper keys as Paper_, the run reads PaPER_: one key
    const ExpFormat mixed =
        LoadExpFormat(Ini("[expall]\npaper_zz=A3\nPAGEORIENT_MX_SL=1\nfontname_rjz=黑体\n"));
    EXPECT_EQ(mixed.PaPER_ZZ, QStringLiteral("A3"));
    EXPECT_TRUE(mixed.PageOrient_MX_SL);
    EXPECT_EQ(mixed.FontName_RJZ, QStringLiteral("黑体"));

    const QString ini = Ini("[Other]\nKeep=1\n");
    ExpFormatTexts texts = DefaultExpFormatTexts(ExpFormatDefaults::Window);
    texts[QStringLiteral("PaPER_PZ")] = QStringLiteral("241凭证纸");
    texts[QStringLiteral("PaPER_MX_3L")] = QStringLiteral("B5");
    texts[QStringLiteral("FontSize_MX_SL")] = QStringLiteral("12");
    texts[QStringLiteral("RowHeight_ZZ")] = QStringLiteral("30.25");
    texts[QStringLiteral("NO_Fjs")] = QStringLiteral("0");
    texts[QStringLiteral("Merge_PZ")] = QStringLiteral("1");
    QString error;
    ASSERT_TRUE(WriteExpFormatTexts(ini, texts, &error)) << error.toStdString();
    EXPECT_TRUE(IniValueExists(ini, QStringLiteral("ExpALL"), QStringLiteral("Paper_PZ")));
    EXPECT_EQ(IniReadString(ini, QStringLiteral("Other"), QStringLiteral("Keep"), {}),
              QStringLiteral("1"));
    EXPECT_EQ(ReadExpFormatTexts(ini, ExpFormatDefaults::Window), texts);
    const ExpFormat f = LoadExpFormat(ini);
    EXPECT_EQ(f.PzRowHeight, 22.5);
    EXPECT_EQ(f.PaPER_MX_3L, QStringLiteral("B5"));
    EXPECT_EQ(f.FontSize_MX_SL, 12);
    EXPECT_EQ(f.RowHeight_ZZ, 30.25);
    EXPECT_FALSE(f.NO_Fjs);
    EXPECT_TRUE(f.Merge_PZ);
    EXPECT_TRUE(f.PageOrient_MX_SL);  // written by the window as its default "1"
}

TEST_F(ExpFormatTest, TheWindowTakesAllFieldsOrNone) {
    const struct {
        const char* key;
        const char* value;
        const char* caption;  // of the failing check, or empty
    } cases[] = {
        {"FontSize_PZ", "13", "字体大小"},
        {"FontSize_RJZ", "7", ""},
        {"FontSize_ZZ", "", "字体大小"},
        {"RowHeight_MX_SL", "9.99", "行高"},
        {"RowHeight_MX_SL", "50", ""},
        {"RowHeight_ZZ", "abc", "行高"},
        {"ShtsPerPg_PZ", "3", "每张纸中的凭证页数"},
        {"LnsPerSht_PZ", "21", "凭证行数"},
        {"LnsPerSht_PZ", "3", ""},
        {"DotSL_PZ", "1", "凭证数量[外币]的小数个数"},
        {"DotSL_MX_SL", "5", "数量账的数量[外币]的小数个数"},
        {"DotDJ_MX_SL", "4.5", "数量账的单价[汇率]的小数个数"},
    };
    for (const auto& c : cases) {
        ExpFormatTexts texts = DefaultExpFormatTexts(ExpFormatDefaults::Window);
        texts[QString::fromLatin1(c.key)] = QString::fromUtf8(c.value);
        texts[QStringLiteral("FontName_ZZ")] = QStringLiteral("楷体");
        const std::optional<ExpFieldCheck> failing = FirstFailingField(texts);
        const std::optional<ExpFormat> taken = ExpFormatFromWindowTexts(texts);
        if (*c.caption == '\0') {
            EXPECT_FALSE(failing) << c.key << '=' << c.value;
            ASSERT_TRUE(taken) << c.key << '=' << c.value;
            EXPECT_EQ(taken->FontName_ZZ, QStringLiteral("楷体"));
            EXPECT_TRUE(taken->PageOrient_MX_SL);
        } else {
            ASSERT_TRUE(failing) << c.key << '=' << c.value;
            EXPECT_EQ(failing->key, QString::fromLatin1(c.key));
            EXPECT_EQ(failing->caption, QString::fromUtf8(c.caption));
            EXPECT_FALSE(taken) << c.key << '=' << c.value;
        }
    }
}

}  // namespace
