// The rules of the voucher print settings: what a showing puts into the fields from the defaults
// and cw.ini [PrintPZ], saving them, the checks of the fields and the range, and the job made of
// them.

#include "vouchers/print/PrintSet2Core.h"

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/print/PrinterLayer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFolders.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own scratch folder and its
// own recorder, and a cw.ini written by one test cannot reach the next.
class PrintSet2CoreTest : public ::testing::Test {
protected:
    // Returns the full path of the written file. The name is the same on each call, so the cases
    // of a table test share one path and read it back before the next case is written.
    QString Ini(const QByteArray& text) {
        return scratch_.WriteFile(QStringLiteral("cw.ini"), text);
    }
    TestSupport::ScratchDir scratch_;
    // Collects messages for the whole test, which is why the table tests clear it before each case
    // they count.
    MessageRecorder messages_;
};

// The previous fields are set against the defaults, so a field that was kept can be told from one
// that was reset: centring and merging stay ticked, while left goes from 40 back to 15 and the
// zoom index from 3 to 0.
TEST_F(PrintSet2CoreTest, AShowingStartsFromTheDefaultsButKeepsCentringAndMerging) {
    PrintSet2Fields previous;
    previous.centerW = previous.centerH = previous.merge = true;
    previous.fzkm = previous.slwb = true;
    previous.pause = previous.kjdm = false;
    previous.left = QStringLiteral("40");
    previous.zoomIndex = 3;
    // none.ini is not created, so no key can override anything and the result comes from the
    // defaults and the previous fields alone.
    const PrintSet2Fields f = PrintSet2OnShow(previous, scratch_.Path(QStringLiteral("none.ini")));
    EXPECT_TRUE(f.centerW && f.centerH && f.merge);
    EXPECT_FALSE(f.fzkm || f.slwb);
    EXPECT_TRUE(f.pause && f.kjdm);
    EXPECT_EQ(f.left, QStringLiteral("15"));
    EXPECT_EQ(f.zoomIndex, 0);
    EXPECT_EQ(f.height, QStringLiteral("297"));
    EXPECT_EQ(f.width, QStringLiteral("210"));
    EXPECT_EQ(f.orient, QStringLiteral("纵向"));
}

TEST_F(PrintSet2CoreTest, CwIniSetsTheFieldsAndBadValuesFallBackToTheirDefaults) {
    const struct {
        const char* name;
        const char* section;
        // Built from a default PrintSet2Fields, so a row that expects plain PrintSet2Fields() says
        // that its text changes none of the compared fields.
        PrintSet2Fields expected;
    } cases[] = {
        {"every key",
         "Paper=B5\nOrient=0\nLeft=20\nTop=30\nShtsPerPg=2\nLnsPerSht=8\nZoom=6\n"
         "Center_W=1\nCenter_H=1\nPause=0\nKjdm=0\nFzkm=1\nSLWB=1\nMERGE=1\n",
         [] {
             PrintSet2Fields f;
             f.paper = QStringLiteral("B5");
             f.orient = QStringLiteral("横向");
             f.left = QStringLiteral("20");
             f.top = QStringLiteral("30");
             f.shtsPerPg = QStringLiteral("2");
             f.lnsPerSht = QStringLiteral("8");
             f.zoomIndex = 6;
             f.centerW = f.centerH = f.fzkm = f.slwb = f.merge = true;
             f.pause = f.kjdm = false;
             return f;
         }()},
        {"values that are no switch leave the boxes", "Pause=x\nKjdm=2\nFzkm=0\nMERGE=yes\n",
         PrintSet2Fields()},
        {"a zoom beyond the list", "Zoom=9\n", PrintSet2Fields()},
        {"a zoom that is no number", "Zoom=1a\n", PrintSet2Fields()},
        {"a negative zoom", "Zoom=-1\n", PrintSet2Fields()},
        {"margins and counts that are no numbers", "Left=abc\nTop=\nShtsPerPg=1.5\nLnsPerSht= \n",
         PrintSet2Fields()},
        {"any orientation but 0 is portrait", "Orient=2\n", PrintSet2Fields()},
    };
    for (const auto& c : cases) {
        const QString ini = Ini(QByteArray("[PrintPZ]\n") + c.section);
        // Starting from default fields leaves centring and merging unticked. As a showing keeps
        // those three, ticked ones here would hide whether cw.ini had set them.
        const PrintSet2Fields f = PrintSet2OnShow(PrintSet2Fields(), ini);
        const PrintSet2Fields& e = c.expected;
        // Height and width are left out of this comparison; the test with a printer checks them.
        EXPECT_EQ(f.paper, e.paper) << c.name;
        EXPECT_EQ(f.orient, e.orient) << c.name;
        EXPECT_EQ(f.left, e.left) << c.name;
        EXPECT_EQ(f.top, e.top) << c.name;
        EXPECT_EQ(f.shtsPerPg, e.shtsPerPg) << c.name;
        EXPECT_EQ(f.lnsPerSht, e.lnsPerSht) << c.name;
        EXPECT_EQ(f.zoomIndex, e.zoomIndex) << c.name;
        EXPECT_EQ(f.centerW, e.centerW) << c.name;
        EXPECT_EQ(f.centerH, e.centerH) << c.name;
        EXPECT_EQ(f.pause, e.pause) << c.name;
        EXPECT_EQ(f.kjdm, e.kjdm) << c.name;
        EXPECT_EQ(f.fzkm, e.fzkm) << c.name;
        EXPECT_EQ(f.slwb, e.slwb) << c.name;
        EXPECT_EQ(f.merge, e.merge) << c.name;
    }
}

TEST_F(PrintSet2CoreTest, WithAPrinterThePaperIsAppliedAndItsSheetShown) {
    // The calls below take no printer argument yet change or read this object's devMode, so it has
    // to exist before the first of them and outlive the last.
    FakePrinterLayer printer;
    printer.physicalPixels = QSize(6993, 9921);  // A3 at 600 dpi: 296.06 x 419.99 mm
    const QString ini = Ini("[PrintPZ]\nPaper=A3\nOrient=0\n");
    const PrintSet2Fields f = PrintSet2OnShow(PrintSet2Fields(), ini);
    EXPECT_EQ(printer.devMode.paperSize, kDmPaperA3);
    EXPECT_EQ(printer.devMode.orientation, kDmOrientLandscape);
    // The sheet size comes from the pixels the fake reports, rounded to whole millimetres: 9921 at
    // 600 dpi is 419.99, shown as 420. The fake's pixels stay as set, so the taller side remains
    // the height although the orientation is landscape.
    EXPECT_EQ(f.height, QStringLiteral("420"));
    EXPECT_EQ(f.width, QStringLiteral("296"));
    // 恢复默认设置 puts A4 portrait on the printer.
    const PrintSet2Fields reset = PrintSet2Reset();
    EXPECT_EQ(printer.devMode.paperSize, kDmPaperA4);
    EXPECT_EQ(printer.devMode.orientation, kDmOrientPortrait);
    EXPECT_EQ(reset.paper, QStringLiteral("A4"));
    // 打印机属性 reads the printer back.
    printer.devMode.paperSize = kDmPaperB5;
    printer.devMode.orientation = kDmOrientLandscape;
    PrintSet2Fields read;
    // Goes the other way, from the device into the fields. Default fields are portrait, so 横向 can
    // only have come from devMode.
    ReadPrinterPaper(&read);
    EXPECT_EQ(read.paper, QStringLiteral("B5"));
    EXPECT_EQ(read.orient, QStringLiteral("横向"));
}

TEST_F(PrintSet2CoreTest, SavingWritesEveryKeyAndReadsBackTheSame) {
    // The file must exist before saving, and its foreign section shows that saving [PrintPZ]
    // leaves other sections as they were.
    const QString ini = Ini("[general]\nver=84\n");
    PrintSet2Fields f;
    f.paper = QStringLiteral("B5");
    f.orient = QStringLiteral("横向");
    f.left = QStringLiteral("0");
    // 300 here and 30 lines below are the highest values the field check accepts, and zoom index 8
    // is the last in the list, so the round trip covers the upper ends.
    f.top = QStringLiteral("300");
    f.shtsPerPg = QStringLiteral("3");
    f.lnsPerSht = QStringLiteral("30");
    f.zoomIndex = 8;
    f.centerW = f.merge = f.slwb = true;
    f.pause = false;
    QString error;
    ASSERT_TRUE(SavePrintPzSection(ini, f, &error)) << error.toStdString();
    // The orientation is stored as a key, 0 for 横向, and not as the text the field shows; the zoom
    // is likewise stored as its index.
    EXPECT_EQ(IniReadString(ini, QStringLiteral("PrintPZ"), QStringLiteral("Orient"), {}),
              QStringLiteral("0"));
    EXPECT_EQ(IniReadString(ini, QStringLiteral("PrintPZ"), QStringLiteral("Zoom"), {}),
              QStringLiteral("8"));
    EXPECT_EQ(IniReadString(ini, QStringLiteral("general"), QStringLiteral("ver"), {}),
              QStringLiteral("84"));
    PrintSet2Fields previous;  // the kept boxes all off: cw.ini ticks what was saved
    const PrintSet2Fields back = PrintSet2OnShow(previous, ini);
    EXPECT_EQ(back.paper, f.paper);
    EXPECT_EQ(back.orient, f.orient);
    EXPECT_EQ(back.left, f.left);
    EXPECT_EQ(back.top, f.top);
    EXPECT_EQ(back.shtsPerPg, f.shtsPerPg);
    EXPECT_EQ(back.lnsPerSht, f.lnsPerSht);
    EXPECT_EQ(back.zoomIndex, 8);
    EXPECT_TRUE(back.centerW && back.merge && back.slwb);
    // Pause is on by default, so reading it back as off proves that an unticked box is written
    // too; a left-out key would have turned it on again.
    EXPECT_FALSE(back.centerH || back.fzkm || back.pause);
    // Without cw.ini nothing is written.
    const QString none = scratch_.Path(QStringLiteral("missing/cw.ini"));
    // False with an empty error text means there was no file to write to, so a caller has to look
    // at the text as well as the result.
    EXPECT_FALSE(SavePrintPzSection(none, f, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(PrintSet2CoreTest, FieldsAreCheckedWithTheirCaptionsAndRanges) {
    // Pairs sit on both sides of a limit, such as 100 and 101 for the left margin or 300 and 301
    // for the top. An empty voucher number passes here, while an empty line count does not.
    const struct {
        PrintSet2Field field;
        const char* text;
        bool ok;
    } cases[] = {
        {PrintSet2Field::Year, "2024", true},      {PrintSet2Field::Year, "202", false},
        {PrintSet2Field::Month, "12", true},       {PrintSet2Field::Month, "0", false},
        {PrintSet2Field::Month, "13", false},      {PrintSet2Field::Pzh1, "", true},
        {PrintSet2Field::Pzh1, "12", true},        {PrintSet2Field::Pzh2, "1;2", false},
        {PrintSet2Field::Pzh2, "1 or 1=1", false}, {PrintSet2Field::Left, "100", true},
        {PrintSet2Field::Left, "101", false},      {PrintSet2Field::Top, "300", true},
        {PrintSet2Field::Top, "301", false},       {PrintSet2Field::ShtsPerPg, "5", true},
        {PrintSet2Field::ShtsPerPg, "0", false},   {PrintSet2Field::LnsPerSht, "2", true},
        {PrintSet2Field::LnsPerSht, "31", false},  {PrintSet2Field::LnsPerSht, "", false},
    };
    for (const auto& c : cases) {
        messages_.Clear();
        EXPECT_EQ(CheckPrintSet2Field(c.field, QString::fromUtf8(c.text)), c.ok) << c.text;
        // A refused field gives exactly one message and an accepted one gives none.
        EXPECT_EQ(messages_.Count(), c.ok ? 0 : 1) << c.text;
    }
    messages_.Clear();
    EXPECT_FALSE(CheckPrintSet2Field(PrintSet2Field::Top, QStringLiteral("301")));
    EXPECT_TRUE(messages_.LastText().contains(QStringLiteral("上边边距")));
    EXPECT_TRUE(messages_.LastText().contains(QStringLiteral("300")));
}

// Stricter than the field check: an empty voucher number is refused here. Blanks around a number
// are trimmed, so " 2 " passes, but blanks alone count as empty, and 99999999999 is all digits yet
// too large for a 32-bit int.
TEST_F(PrintSet2CoreTest, TheRangeMustBeFourWholeNumbers) {
    const struct {
        const char* y;
        const char* m;
        const char* p1;
        const char* p2;
        bool ok;
    } cases[] = {
        {"2024", "6", "1", "3", true},
        {"2024", "6", " 2 ", "2", true},
        {"2024", "6", "", "3", false},
        {"2024", "6", "1", "  ", false},
        {"", "6", "1", "3", false},
        {"2024", "6", "1a", "3", false},
        {"2024", "6", "99999999999", "3", false},
    };
    for (const auto& c : cases) {
        messages_.Clear();
        PrintRange range;
        EXPECT_EQ(CheckPrintRange(QString::fromUtf8(c.y), QString::fromUtf8(c.m),
                                  QString::fromUtf8(c.p1), QString::fromUtf8(c.p2), &range),
                  c.ok)
            << c.p1;
        // Comparing the whole list shows that the same single message appears whichever of the
        // four texts is wrong.
        EXPECT_EQ(messages_.Texts(), c.ok ? QStringList() : QStringList{kPrintRangeMsg}) << c.p1;
    }
}

TEST_F(PrintSet2CoreTest, TheJobTakesTheFieldsAndTheZoomAsAFontSize) {
    VoucherPrintRequest request;
    request.dbName = QStringLiteral("cw3.mdb");
    request.ztName = QStringLiteral("测试账套");
    request.dwmc = QStringLiteral("华夏机械有限公司");
    PrintSet2Fields f;
    f.left = QStringLiteral("20");
    f.shtsPerPg = QStringLiteral("2");
    f.merge = true;
    const struct {
        int index;
        int size;
    } zooms[] = {{0, 9}, {1, 6}, {6, 12}, {8, 14}};
    for (const auto& z : zooms) {
        f.zoomIndex = z.index;
        // Year, month and voucher numbers come from the numeric range; the request's own texts for
        // them are left unset here. The margin and count texts become numbers, "20" giving leftMm
        // 20.
        const PzPrintSettings s =
            MakePzPrintSettings(request, {2024, 6, 1, 3}, f, QStringLiteral("1"));
        EXPECT_EQ(s.fontSize, z.size) << z.index;
        EXPECT_EQ(s.dbName, request.dbName);
        EXPECT_EQ(s.dwmc, request.dwmc);
        EXPECT_EQ(s.year, 2024);
        EXPECT_EQ(s.pzh2, 3);
        EXPECT_EQ(s.leftMm, 20);
        EXPECT_EQ(s.shtsPerPg, 2);
        EXPECT_TRUE(s.merge);
        EXPECT_EQ(s.pzOrder, QStringLiteral("1"));
    }
    EXPECT_EQ(OrientTextOfKey(QStringLiteral("0")), QStringLiteral("横向"));
    EXPECT_EQ(OrientTextOfKey(QStringLiteral("1")), QStringLiteral("纵向"));
    // A missing key reads as portrait, in line with the rule that only 0 means landscape.
    EXPECT_EQ(OrientTextOfKey(QString()), QStringLiteral("纵向"));
}

}  // namespace
