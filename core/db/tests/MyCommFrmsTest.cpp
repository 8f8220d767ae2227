#include "core/db/MyCommFrms.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include "tests/support/QtPrinters.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(MyCommFrms, AttributeTable) {
    const struct {
        int sx;
        const char* name;
        const char* lbName;
        int fzBh;
        const char* filter;
    } cases[] = {
        {0, "(无)", "(无)", 0, "  (bh = 0) "},
        {1, "户头", "户头", 1, " ((bh = 1) or (bh = 2)) "},
        {2, "日记账", "户头", 1, " ((bh = 1) or (bh = 2)) "},
        {3, "实物", "实物", 3, " ((bh = 3) or (bh = 4)) "},
        {4, "实物加数量", "实物", 3, " ((bh = 3) or (bh = 4)) "},
        {5, "项目", "项目", 5, "  (bh = 5) "},
        {6, "部门", "部门", 6, "  (bh = 6) "},
        {7, "单位", "单位", 7, "  (bh = 7) "},
        {8, "(非法)", "(非法)", 8, "  (bh = 0) "},
        {9, "(非法)", "(非法)", 9, "  (bh = 0) "},
        {12, "(非法)", "(非法)", 12, "  (bh = 0) "},
        {13, "固定资产折旧", "固定资产", 13, " ((bh =13) or (bh =14)) "},
        {14, "固定资产原值", "固定资产", 13, " ((bh =13) or (bh =14)) "},
        {15, "(非法)", "(非法)", 15, "  (bh = 0) "},
        {-1, "(非法)", "(非法)", -1, "  (bh = 0) "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetKjsxName(c.sx, false), U(c.name)) << c.sx;
        EXPECT_EQ(GetFzLbName(c.sx, false), U(c.lbName)) << c.sx;
        EXPECT_EQ(KjsxToFzBh(c.sx), c.fzBh) << c.sx;
        EXPECT_EQ(GetFzBhFilter(c.sx), U(c.filter)) << c.sx;
    }
    EXPECT_EQ(GetKjsxName(0, true), QString());
    EXPECT_EQ(GetFzLbName(0, true), QString());
    EXPECT_EQ(GetKjsxName(9, true), U("(非法)"));
}

TEST(MyCommFrms, KindPredicateAgreesWithTheFilterText) {
    for (int sx = -1; sx <= 15; ++sx) {
        for (int bh = 0; bh <= 15; ++bh) {
            const QString term =
                bh >= 10 ? QStringLiteral("(bh =%1)").arg(bh) : QStringLiteral("(bh = %1)").arg(bh);
            EXPECT_EQ(FzBhMatches(sx, bh), GetFzBhFilter(sx).contains(term)) << sx << "/" << bh;
        }
    }
}

TEST(MyCommFrms, AttributesMatchByMode) {
    const struct {
        int sx1;
        int sx2;
        int mode;
        bool matches;
    } cases[] = {
        {3, 4, 2, true},  {4, 3, 2, false},   {0, 7, 2, true},    {1, 2, 2, true},
        {2, 1, 2, true},  {13, 14, 2, false}, {14, 13, 2, false}, {5, 5, 2, true},
        {7, 0, 2, false}, {14, 13, 1, true},  {14, 13, 0, false}, {2, 1, 1, true},
        {4, 3, 1, true},  {5, 6, 1, false},   {6, 6, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KjsxMatches(c.sx1, c.sx2, c.mode), c.matches)
            << c.sx1 << "," << c.sx2 << " mode " << c.mode;
    }
}

TEST(MyCommFrms, SearchMatchesLiterallyByStartOrContent) {
    const QVariantMap cash{{"dm", "1001"}, {"py", "xj"}, {"wb", "gq"}, {"mc", U("现金")}};
    const QVariantMap odd{{"dm", "2241"}, {"py", "qt"}, {"wb", "aw"}, {"mc", U("O'Brien 100%_*")}};
    const QVariantMap blank{
        {"dm", QVariant()}, {"py", "X"}, {"wb", QVariant()}, {"mc", QVariant()}};
    const auto matches = [](const SearchFilter& f, const QVariantMap& row) {
        return f.Matches([&](const QString& field) { return row.value(field); });
    };
    const struct {
        const char* text;
        bool cash;
        bool odd;
        bool blank;
    } cases[] = {
        {"100", true, true, false},     // starts 1001; contains 100
        {"  xj ", true, false, false},  // trimmed; "X" does not contain "xj"
        {"X", true, false, true},       // case is ignored
        {"金", true, false, false},    {"'", false, true, false},  // a quote is just a character
        {"%", false, true, false},     {"_", false, true, false}, {"*", false, true, false},
        {"1%", false, false, false},  // no wildcard: "%" does not stand for "001"
        {"", true, true, true},       // an empty search matches every record
        {"   ", true, true, true},
    };
    for (const auto& c : cases) {
        const SearchFilter f =
            BuildSearchFilter(QStringLiteral("dm"), QStringLiteral("py"), QStringLiteral("wb"),
                              QStringLiteral("mc"), U(c.text));
        EXPECT_EQ(matches(f, cash), c.cash) << c.text;
        EXPECT_EQ(matches(f, odd), c.odd) << c.text;
        EXPECT_EQ(matches(f, blank), c.blank) << c.text;
    }
    // Items have no code field: the empty name is left out.
    const SearchFilter items =
        BuildSearchFilter(QString(), QStringLiteral("py"), QStringLiteral("wb"),
                          QStringLiteral("mc"), QStringLiteral("1001"));
    EXPECT_EQ(items.Fields(), (QStringList{"py", "wb", "mc"}));
    EXPECT_FALSE(matches(items, cash));
    EXPECT_TRUE(items.MatchesValues({QStringLiteral("a"), QStringLiteral("b1001")}));
}

TEST(MyCommFrms, CodeRuleLevels) {
    const struct {
        const char* kjgs;
        const char* kjdm;
        int level;
    } levels[] = {
        {"4333", "1001", 1},        {"4333", "1001001", 2}, {"4333", "1001001001001", 4},
        {"4333", "10010", 0},       {"4333", "", 0},        {"", "1001", 0},
        {" 4333 ", " 1001001 ", 2}, {"4222", "100101", 2},
    };
    for (const auto& c : levels) {
        EXPECT_EQ(GetKjdmLevel(QString::fromLatin1(c.kjgs), QString::fromLatin1(c.kjdm)), c.level)
            << c.kjgs << "/" << c.kjdm;
    }
    const struct {
        const char* kjgs;
        int level;
        int length;
    } subs[] = {
        {"4333", 1, 7}, {"4333", 2, 10}, {"4333", 3, 13}, {"4333", 4, 0},
        {"4333", 0, 0}, {"", 1, 0},      {"42", 1, 6},
    };
    for (const auto& c : subs) {
        EXPECT_EQ(GetSubKjdmLen(QString::fromLatin1(c.kjgs), c.level), c.length)
            << c.kjgs << "/" << c.level;
    }
}

TEST(MyCommFrms, Months) {
    EXPECT_EQ(GetPrevYM(2023, 1, 2024, 1, true), (YearMonth{2023, 12}));
    EXPECT_EQ(GetPrevYM(2024, 1, 2024, 1, true), (YearMonth{2024, 1}));
    EXPECT_EQ(GetPrevYM(2024, 1, 2024, 1, false), (YearMonth{2023, 12}));
    EXPECT_EQ(GetPrevYM(2024, 3, 2024, 7, true), (YearMonth{2024, 6}));
    EXPECT_EQ(GetPrevYM(2024, 7, 2024, 7, true), (YearMonth{2024, 7}));
    EXPECT_EQ(GetPrevYM(2025, 1, 2024, 5, true), (YearMonth{2025, 1}));

    EXPECT_EQ(CompareYM(2023, 11, 2024, 2, true), 3);
    EXPECT_EQ(CompareYM(2024, 2, 2023, 11, true), -3);
    EXPECT_EQ(CompareYM(2023, 11, 2024, 2, false), 1);
    EXPECT_EQ(CompareYM(2024, 2, 2023, 11, false), -1);
    EXPECT_EQ(CompareYM(2024, 2, 2024, 3, false), 1);
    EXPECT_EQ(CompareYM(2024, 3, 2024, 2, false), -1);
    EXPECT_EQ(CompareYM(2024, 2, 2024, 2, false), 0);
    EXPECT_EQ(CompareYM(2024, 2, 2024, 2, true), 0);

    const int quarterEnds[] = {3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(QuarterEndMonth(m), quarterEnds[m - 1]) << m;
    }
    EXPECT_EQ(QuarterEndMonth(0), -1);
    EXPECT_EQ(QuarterEndMonth(13), -1);
}

}  // namespace
