// The rules of the ledger print settings: the fields a showing takes from the defaults and cw.ini
// [PrintZB] (values that are no whole number or list index falling back to their defaults), the
// printer's paper, saving and the defaults button, the checks of the fields and of the range, and
// the run's settings made of them.

#include "books/ledgerprint/PrintZBSetCore.h"

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/print/PrinterLayer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFolders.h"

namespace {

// Joins a field set into one line, so a whole showing is compared by a single EXPECT_EQ. The order
// is paper, height, width, orientation, left, top, rows per page and zoom index, then five digits
// for addTo12LJ, zzHz, pause, centerW and centerH. A tail of 11110 thus means that just centerH is
// off.
QString Fields(const PrintZBSetFields& f) {
    const auto box = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList{
        f.paper.paper,
        f.paper.height,
        f.paper.width,
        f.paper.orient,
        f.left,
        f.top,
        f.lnsPerPg,
        QString::number(f.zoomIndex),
        box(f.addTo12LJ) + box(f.zzHz) + box(f.pause) + box(f.centerW) + box(f.centerH)}
        .join(u'|');
}

class PrintZBSetCoreTest : public ::testing::Test {
protected:
    // Each call writes the same file name, so the cases of a loop rely on the new text replacing
    // the old one.
    QString Ini(const QByteArray& text) {
        return scratch_.WriteFile(QStringLiteral("cw.ini"), text);
    }
    TestSupport::ScratchDir scratch_;
    // Collects the messages the checks raise. It lasts for the whole test, so loops that count
    // messages clear it before each check.
    MessageRecorder messages_;
};

// No printer layer is made here, so the sheet size stays at 297 by 210 even when the ini asks for
// B5. Bad numbers fall back one by one: Zoom=9 and Zoom=-1 both lie outside the list and give
// index 0.
TEST_F(PrintZBSetCoreTest, AShowingTakesTheDefaultsAndCwIni) {
    const struct {
        const char* name;
        const char* ini;  // nullptr: no cw.ini at all
        const char* fields;
    } cases[] = {
        {"no cw.ini", nullptr, "A4|297|210|纵向|15|15|25|0|11110"},
        {"a fresh cw.ini", "[DATA]\n", "A4|297|210|纵向|15|15|25|0|11110"},
        {"every key",
         "[PrintZB]\nPaper=B5\nOrient=0\nLeft=20\nTop=30\nLnsPerPg=40\nZoom=8\n"
         "AddTo12LJ=0\nZZHz=0\nPause=0\nCenter_W=0\nCenter_H=1\n",
         "B5|297|210|横向|20|30|40|8|00001"},
        {"boxes tick on anything but 0", "[PrintZB]\nAddTo12LJ=yes\nCenter_W=\nCenter_H=2\n",
         "A4|297|210|纵向|15|15|25|0|11111"},
        {"values that are no whole number or list index",
         "[PrintZB]\nLeft=abc\nTop=1.5\nLnsPerPg=\nZoom=9\n", "A4|297|210|纵向|15|15|25|0|11110"},
        {"a negative zoom", "[PrintZB]\nZoom=-1\n", "A4|297|210|纵向|15|15|25|0|11110"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder "none" is not created by the test, so this path stands for an absent cw.ini.
        const QString ini = c.ini ? Ini(c.ini) : scratch_.Path(QStringLiteral("none/cw.ini"));
        EXPECT_EQ(Fields(PrintZBSetOnShow(ini)), QString::fromUtf8(c.fields));
    }
}

TEST_F(PrintZBSetCoreTest, WithAPrinterTheIniPaperIsAppliedAndTheSheetReadBack) {
    // Nothing hands this object to the calls below; its existence alone makes it the printer they
    // use, so it must be made before the showing and outlive the reset.
    FakePrinterLayer printer;
    printer.physicalPixels = QSize(4300, 6072);  // B5 at 600 dpi: 182 x 257 mm
    const QString ini = Ini("[PrintZB]\nPaper=B5\nOrient=0\n");
    const PrintZBSetFields f = PrintZBSetOnShow(ini);
    EXPECT_EQ(printer.devMode.paperSize, kDmPaperB5);
    EXPECT_EQ(printer.devMode.orientation, kDmOrientLandscape);
    // The size comes from the sheet's pixels, not from the paper name: 6072 / 600 * 25.4 is about
    // 257 mm high and 4300 / 600 * 25.4 about 182 mm wide. Landscape does not swap the two.
    EXPECT_EQ(f.paper.height, QStringLiteral("257"));
    EXPECT_EQ(f.paper.width, QStringLiteral("182"));
    // 恢复默认设置: A4 portrait on the printer, the default fields; cw.ini untouched.
    const PrintZBSetFields reset = PrintZBSetReset();
    EXPECT_EQ(printer.devMode.paperSize, kDmPaperA4);
    EXPECT_EQ(printer.devMode.orientation, kDmOrientPortrait);
    EXPECT_EQ(Fields(reset), QStringLiteral("A4|297|210|纵向|15|15|25|0|11110"));
    EXPECT_EQ(IniReadString(ini, kPrintZbSection, QStringLiteral("Paper"), {}),
              QStringLiteral("B5"));
}

// The fields set here differ from the defaults, so a key that was not written would come back as
// its default and break the comparison at the end.
TEST_F(PrintZBSetCoreTest, SavingWritesEveryKeyAndAShowingReadsThemBack) {
    // Starts with a foreign section, to show that saving leaves the other sections of cw.ini
    // alone.
    const QString ini = Ini("[DATA]\nDataRootDir=.\n");
    PrintZBSetFields f;
    f.paper.paper = QStringLiteral("A3");
    f.paper.orient = kLandscapeText;
    f.left = QStringLiteral("7");
    f.top = QStringLiteral("9");
    f.lnsPerPg = QStringLiteral("30");
    // 8 is the highest index a showing accepts; 9 would be read back as 0.
    f.zoomIndex = 8;
    f.zzHz = false;
    f.centerH = true;
    QString error;
    ASSERT_TRUE(SavePrintZbSection(ini, f, &error)) << error.toStdString();
    EXPECT_EQ(IniReadString(ini, kPrintZbSection, QStringLiteral("Zoom"), {}), QStringLiteral("8"));
    EXPECT_EQ(IniReadString(ini, kPrintZbSection, QStringLiteral("Orient"), {}),
              QStringLiteral("0"));
    EXPECT_EQ(IniReadString(ini, kPrintZbSection, QStringLiteral("ZZHz"), {}), QStringLiteral("0"));
    EXPECT_EQ(IniReadString(ini, QStringLiteral("DATA"), QStringLiteral("DataRootDir"), {}),
              QStringLiteral("."));
    // Height and width are left at their defaults in f. They match because, without a printer, a
    // showing gives the default size too.
    EXPECT_EQ(Fields(PrintZBSetOnShow(ini)), Fields(f));
    // Without cw.ini nothing is written.
    const QString missing = scratch_.Path(QStringLiteral("none/cw.ini"));
    // A missing cw.ini returns false but leaves the error text empty, so a caller can tell it from
    // a write that failed with a reason.
    EXPECT_FALSE(SavePrintZbSection(missing, f, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(PrintZBSetCoreTest, FieldsAreCheckedWithTheirCaptions) {
    using F = PrintZBSetField;
    // The cases sit on both sides of the limits: months 1 to 12, rows per page 5 to 99, margins 0
    // to 100. The end month also may not precede month1, so 3 passes after 3 while 2 does not; the
    // other fields leave month1 empty.
    const struct {
        F field;
        const char* text;
        const char* month1;
        bool ok;
        const char* caption;
    } cases[] = {
        {F::Year, "2024", "", true, ""},
        {F::Year, "202", "", false, "年"},
        {F::Month1, "1", "", true, ""},
        {F::Month1, "13", "", false, "起始月"},
        {F::Month1, "0", "", false, "起始月"},
        {F::Month2, "12", "3", true, ""},
        {F::Month2, "3", "3", true, ""},
        {F::Month2, "2", "3", false, "终止月"},
        {F::Month2, "13", "1", false, "终止月"},
        {F::LnsPerPg, "5", "", true, ""},
        {F::LnsPerPg, "99", "", true, ""},
        {F::LnsPerPg, "4", "", false, "每页行数"},
        {F::LnsPerPg, "100", "", false, "每页行数"},
        {F::Left, "0", "", true, ""},
        {F::Left, "101", "", false, "左边边距"},
        {F::Top, "100", "", true, ""},
        {F::Top, "", "", false, "上边边距"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.field) << " " << c.text);
        messages_.Clear();
        EXPECT_EQ(
            CheckPrintZBSetField(c.field, QString::fromUtf8(c.text), QString::fromUtf8(c.month1)),
            c.ok);
        if (c.ok) {
            EXPECT_EQ(messages_.Count(), 0);
        } else {
            // Stops here if there is no message, since the next line reads the last one.
            ASSERT_EQ(messages_.Count(), 1);
            EXPECT_TRUE(messages_.LastText().contains(QString::fromUtf8(c.caption)))
                << messages_.LastText().toStdString();
        }
    }
}

// A month of one blank counts as empty, just like no text at all.
TEST_F(PrintZBSetCoreTest, AnEmptyYearMonthOrRowCountIsNoRange) {
    const struct {
        const char *year, *m1, *m2, *rows;
        bool ok;
    } cases[] = {
        {"2024", "1", "12", "25", true},  {"", "1", "12", "25", false},
        {"2024", " ", "12", "25", false}, {"2024", "1", "", "25", false},
        {"2024", "1", "12", "", false},
    };
    for (const auto& c : cases) {
        messages_.Clear();
        EXPECT_EQ(CheckPrintZBRange(QString::fromUtf8(c.year), QString::fromUtf8(c.m1),
                                    QString::fromUtf8(c.m2), QString::fromUtf8(c.rows)),
                  c.ok);
        // Whichever field is missing, the same message comes exactly once.
        EXPECT_EQ(messages_.Texts(), c.ok ? QStringList() : QStringList{kPrintRangeMsg});
    }
}

TEST_F(PrintZBSetCoreTest, TheRunsSettingsComeFromTheRequestThePeriodAndTheFields) {
    LedgerPrintRequest request;
    request.dbName = QStringLiteral("cw1.mdb");
    request.ztName = QStringLiteral("测试账套");
    request.dwmc = QStringLiteral("华夏机械有限公司");
    request.kind = LedgerPrintKind::Journal;
    PrintZBSetFields f;
    f.zoomIndex = 8;     // 150 %
    f.left = QString();  // emptied while centred
    f.top = QStringLiteral("12");
    f.lnsPerPg = QStringLiteral("30");
    f.pause = false;
    f.addTo12LJ = false;
    // The start month has a leading blank, which must not spoil its conversion to 3.
    const ZbPrintSettings s = MakeZbPrintSettings(request, QStringLiteral("2023"),
                                                  QStringLiteral(" 3"), QStringLiteral("9"), f);
    EXPECT_EQ(s.dbName, request.dbName);
    EXPECT_EQ(s.dwmc, request.dwmc);
    EXPECT_EQ(s.kind, LedgerPrintKind::Journal);
    EXPECT_EQ(s.year, 2023);
    EXPECT_EQ(s.month1, 3);
    EXPECT_EQ(s.month2, 9);
    // 150 % of the 9 point base size is 13.5, rounded up to 14.
    EXPECT_EQ(s.fontSize, 14);
    // The emptied left margin becomes 0 and does not fall back to the default 15.
    EXPECT_EQ(s.leftMm, 0);
    EXPECT_EQ(s.topMm, 12);
    EXPECT_EQ(s.lnsPerPg, 30);
    // centerW, centerH and zzHz were not touched above, so their defaults must pass through
    // unchanged.
    EXPECT_TRUE(s.centerW);
    EXPECT_FALSE(s.centerH);
    EXPECT_FALSE(s.pause);
    EXPECT_TRUE(s.zzHz);
    EXPECT_FALSE(s.addTo12LJ);
}

}  // namespace
