// A real spreadsheet program opens what the workbook layer writes: LibreOffice converts a new
// workbook and a patched template to CSV, and our legacy .xls reader reads back what
// LibreOffice saves as .xls.  Skipped, with a notice, where soffice is not installed
// (scripts/install-deps.sh installs it, so CI runs it).

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/text/GbkText.h"
#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/WorkbookPrinters.h"
#include "tests/support/XlsFixtures.h"

namespace {

using namespace Xlsx;
using TestSupport::ScratchDir;

using TestSupport::ParseCsv;

// Row and column count from 1 and come in the order CellText takes them, so one loop can put the
// same pair to the CSV and to a reader. The sweeps below also ask for places beyond the end of a
// row or of the whole CSV, and compare the answer with what a reader gives there.
QString At(const std::vector<QStringList>& rows, int row, int col) {
    return TestSupport::CsvAt(rows, row, col);
}

// Each test gets a fresh object of this fixture and so its own scratch folder. The usual path
// through a test is: write files into dir_, let Convert run soffice over them, then compare what
// soffice wrote with the expected texts or with what our readers make of the same files.
class SpreadsheetProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also keeps the test body from running, so no test reaches Convert
        // with an empty program path. Tests that need no spreadsheet program must not use this
        // fixture, or they would be skipped along with the rest.
        soffice_ = TestSupport::FindSoffice();
        if (soffice_.isEmpty()) {
            GTEST_SKIP() << "NOTICE: soffice (libreoffice-calc-nogui) is not installed; "
                            "the check that a spreadsheet program opens our workbooks did not run";
        }
    }

    // Converts the files with soffice into `outDir`; false when soffice fails.
    bool Convert(const QString& filter, const QStringList& files, const QString& outDir) {
        // The profile path lies in this test's scratch folder and is the same for each call within
        // the test, so conversions that follow one another share it. It keeps these runs apart
        // from the profile of whoever is logged in: a soffice started on a profile already in use
        // hands its work to the running instance.
        return TestSupport::ConvertWithSoffice(soffice_, dir_.Path(QStringLiteral("profile")),
                                               filter, files, outDir);
    }

    // Holds a test's source files, soffice's output folders and the soffice profile together. The
    // input and output names within one test must therefore not collide, which is why the tests
    // make subfolders such as "in", "csv" or "xls".
    ScratchDir dir_;
    QString soffice_;
};

// Two files go through one conversion: one written from scratch, and one written as a template and
// then changed by XlsxFile. The CSV carries cells as they are displayed, so a wrong number format
// fails here just as a wrong value does: 1234567.891 has to come out as "1,234,567.89".
TEST_F(SpreadsheetProgramTest, WrittenAndPatchedWorkbooksOpenWithTheirValues) {
    // a new workbook with every kind of value
    NewWorkbook book;
    // A CellStyle is only a description; AddStyle turns it into a number that belongs to the
    // workbook it was added to. That is why the template below adds this same description again
    // through tpl instead of reusing amountStyle.
    CellStyle amount;
    amount.numberFormat = kAmountFormat;
    amount.borders = kBorderAll;
    const int amountStyle = book.AddStyle(amount);
    CellStyle title;
    title.bold = true;
    title.fontSize = 16;
    NewSheet& s = book.AddSheet(QStringLiteral("科目余额表"));
    s.SetText(1, 1, QStringLiteral("科目余额表"), book.AddStyle(title));
    // The merge covers A1 to C1, and the title stays the value of A1, where the CSV is asked for
    // it.
    s.Merge({1, 1, 1, 3});
    s.SetText(2, 1, QStringLiteral("库存现金"));
    s.SetNumber(2, 2, 1234567.891, amountStyle);
    // SetValue is given a text made only of digits. The leading zeros have to survive, since
    // "0012" turned into a number would be shown as 12.
    s.SetValue(2, 3, QStringLiteral("0012"));
    s.SetText(3, 1, QStringLiteral("银行存款"));
    s.SetNumber(3, 2, -0.5, amountStyle);
    // The result passed along equals what the formula gives, 1234567.891 - 0.5 = 1234567.391. The
    // expected "1,234,567.39" therefore holds whether LibreOffice shows the stored result or
    // computes the sum itself.
    s.SetFormula(4, 2, QStringLiteral("=SUM(B2:B3)"), amountStyle, 1234567.391);
    // A width of 0 hides column D. The text put there next must still arrive in the CSV, which
    // shows that hiding a column does not cost its contents.
    s.SetColumnWidth(4, 0);
    s.SetText(2, 4, QStringLiteral("隐藏"));
    // Paper, repeated title rows and page breaks leave no trace in a CSV. What is tested of them
    // is that a file holding them still opens with its values in place.
    s.Page().paperCode = 9;
    s.Page().titleFirstRow = 1;
    s.Page().titleLastRow = 1;
    s.Page().rowBreaks = {3};
    const QString written = dir_.Path(QStringLiteral("written.xlsx"));
    QString error;
    ASSERT_TRUE(book.Save(written, &error)) << error.toStdString();

    // a template with "?" formula cells and a SUM, patched with values
    NewWorkbook tpl;
    NewSheet& t = tpl.AddSheet(QStringLiteral("资产负债表"));
    t.SetText(1, 1, QStringLiteral("项目"));
    t.SetText(2, 1, QStringLiteral("货币资金"));
    // The placeholder is stored as plain text but already carries the amount style. The patch
    // replaces the text and keeps the style, so "1500.25" is later shown as "1,500.25".
    t.SetText(2, 2, QStringLiteral("?cw(\"1001\",\"ye\")"), tpl.AddStyle(amount));
    t.SetText(3, 1, QStringLiteral("应收账款"));
    t.SetText(3, 2, QStringLiteral("?cw(\"1122\",\"ye\")"), tpl.AddStyle(amount));
    // No result is passed, so the template holds a formula without a value. The sum can only
    // appear in the CSV if it is computed after the patch.
    t.SetFormula(4, 2, QStringLiteral("=SUM(B2:B3)"), tpl.AddStyle(amount));
    tpl.AddSheet(QStringLiteral("利润表")).SetText(1, 1, QStringLiteral("利润表"));
    const QString templ = dir_.Path(QStringLiteral("template.xlsx"));
    ASSERT_TRUE(tpl.Save(templ, &error)) << error.toStdString();
    // XlsxFile counts sheets from 0 but rows and columns from 1. The texts it is given become
    // numbers where they read as such: "2,000" with its separator is shown as "2,000.00" and
    // counted by SUM, which a cell left as text would not be. Row 5 does not exist in the
    // template, so the last of the three calls has to add it.
    XlsxFile patch;
    ASSERT_TRUE(patch.Open(templ, &error));
    ASSERT_TRUE(patch.SetCellText(0, 2, 2, QStringLiteral("1500.25")));
    ASSERT_TRUE(patch.SetCellText(0, 3, 2, QStringLiteral("2,000")));
    ASSERT_TRUE(patch.SetCellText(0, 5, 1, QStringLiteral("单位：元")));
    patch.SetFirstSheetActive();
    // Must come before SaveAs, as the request to recalculate has to travel in the saved file. The
    // template itself stays unchanged on disk, because the result goes to another path.
    patch.ForceRecalculation();
    const QString patched = dir_.Path(QStringLiteral("patched.xlsx"));
    ASSERT_TRUE(patch.SaveAs(patched, &error)) << error.toStdString();

    // MakeDir's result is joined directly with file names, here and in the other tests, so the
    // code relies on it ending in a separator.
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                        {written, patched}, out));
    // soffice names its output after the base name of the input, so written.xlsx becomes
    // written.csv. Files converted together need different base names, or one result would replace
    // the other.
    const auto a = ParseCsv(TestSupport::ReadFile(out + QStringLiteral("written.csv")));
    EXPECT_EQ(At(a, 1, 1), QStringLiteral("科目余额表"));
    EXPECT_EQ(At(a, 2, 1), QStringLiteral("库存现金"));
    EXPECT_EQ(At(a, 2, 2), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(At(a, 2, 3), QStringLiteral("0012"));
    EXPECT_EQ(At(a, 2, 4), QStringLiteral("隐藏"));
    EXPECT_EQ(At(a, 3, 2), QStringLiteral("-0.50"));
    EXPECT_EQ(At(a, 4, 2), QStringLiteral("1,234,567.39"));

    const auto b = ParseCsv(TestSupport::ReadFile(out + QStringLiteral("patched.csv")));
    EXPECT_EQ(At(b, 2, 1), QStringLiteral("货币资金"));
    EXPECT_EQ(At(b, 2, 2), QStringLiteral("1,500.25"));
    EXPECT_EQ(At(b, 3, 2), QStringLiteral("2,000.00"));
    EXPECT_EQ(At(b, 4, 2), QStringLiteral("3,500.25"));  // the SUM, computed over our values
    EXPECT_EQ(At(b, 5, 1), QStringLiteral("单位：元"));
}

// A text that looks like the escape "_xHHHH_", or holds a control character, opens in
// LibreOffice as it was written by every writer (in memory, streamed, patched), as both our
// readers read it back (NewWorkbookTest): "_x0041_" written as it was read back "A".
TEST_F(SpreadsheetProgramTest, TextsLookingLikeEscapesOpenAsTheyWereWritten) {
    // "_x005F_" is the escape for the underscore itself, so a careless reading turns it into "_".
    // In the third text two escapes seem to share the middle underscore: "_x0041_" and "_x0042_"
    // overlap there. The last literal is split in two because \x takes every hex digit that
    // follows, and "\x01b" would be the single character 0x1B instead of 0x01 and a "b".
    const QString texts[] = {QStringLiteral("_x0041_"), QStringLiteral("_x005F_"),
                             QStringLiteral("收_x0041_x0042_款"),
                             QStringLiteral("a\x01"
                                            "b")};
    const QString in = dir_.MakeDir(QStringLiteral("in"));
    QStringList files;
    for (const char* how : {"memory", "streamed", "patched"}) {
        const QString path = in + QString::fromLatin1(how) + QStringLiteral(".xlsx");
        // Comparing through QByteArray compares the characters; `how` alone is a pointer, and ==
        // on two pointers would compare addresses.
        const bool streamed = QByteArray(how) == "streamed";
        const bool patched = QByteArray(how) == "patched";
        NewWorkbook book;
        QString error;
        // The streamed variant announces its path before the first sheet is added, and Save is
        // later called with that same path. The other two variants keep the book in memory until
        // Save.
        if (streamed) {
            ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
        }
        NewSheet& sheet = book.AddSheet(QStringLiteral("摘要"));
        // This cell in B1 gives every variant a row 1 without touching column A. In the patched
        // variant the texts are left out here, so XlsxFile later has to put A1 in front of an
        // existing B1 and to create rows 2 to 4 from nothing.
        sheet.SetText(1, 2, QStringLiteral("摘要"));
        for (int i = 0; i < static_cast<int>(std::size(texts)) && !patched; ++i) {
            sheet.SetText(i + 1, 1, texts[i]);
        }
        ASSERT_TRUE(book.Save(path, &error)) << how << ": " << error.toStdString();
        if (patched) {
            XlsxFile file;
            ASSERT_TRUE(file.Open(path, &error)) << error.toStdString();
            for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
                ASSERT_TRUE(file.SetCellText(0, i + 1, 1, texts[i])) << i;
            }
            // Save without a path writes back over the file that was opened, so the list holds one
            // file per variant and the patched one has its final contents before soffice sees it.
            ASSERT_TRUE(file.Save(&error)) << error.toStdString();
        }
        files << path;
    }
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), files, out));
    for (const QString& file : files) {
        const QString name = QFileInfo(file).completeBaseName();
        const auto shown = ParseCsv(TestSupport::ReadFile(out + name + QStringLiteral(".csv")));
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(file, &error);
        ASSERT_NE(reader, nullptr) << name.toStdString() << ": " << error.toStdString();
        // Both sides are held to the text that was put in, not just to each other. A writer and a
        // reader that made the same mistake with an escape would otherwise agree and pass.
        for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
            EXPECT_EQ(At(shown, i + 1, 1), texts[i]) << name.toStdString() << ", " << i;
            EXPECT_EQ(reader->CellText(0, i + 1, 1), texts[i]) << name.toStdString() << ", " << i;
        }
    }
}

// Checks that stored results which no longer hold are not shown after a patch, also on a sheet
// that was not patched itself, and that formulas written without a result are computed. The chain
// runs from the patched B2 and B3 through the SUM in B4 to the second sheet.
TEST_F(SpreadsheetProgramTest, FormulasReadingAPatchedSheetAndFormulasWithoutResultAreComputed) {
    // LibreOffice never recalculates an .xlsx on load by default: it shows what is cached
    NewWorkbook tpl;
    CellStyle amount;
    amount.numberFormat = kAmountFormat;
    const int amountStyle = tpl.AddStyle(amount);
    NewSheet& t = tpl.AddSheet(QStringLiteral("资产负债表"));
    t.SetText(2, 2, QStringLiteral("?cw(\"1001\",\"ye\")"), amountStyle);
    t.SetText(3, 2, QStringLiteral("?cw(\"1122\",\"ye\")"), amountStyle);
    t.SetFormula(4, 2, QStringLiteral("=SUM(B2:B3)"), amountStyle);
    NewSheet& summary = tpl.AddSheet(QStringLiteral("汇总"));
    summary.SetText(1, 1, QStringLiteral("合计两倍"));
    // The results 999 and 5 are wrong on purpose. If either survived, the CSV would show 999.00 or
    // 5.00, while the right values after the patch are (1500.25 + 2000) * 2 = 7,000.50 and
    // 1,500.25.
    summary.SetFormula(1, 2, QStringLiteral("=资产负债表!B4*2"), amountStyle, 999);  // stale
    summary.SetFormula(2, 2, QStringLiteral("=资产负债表!B2"), amountStyle, 5);      // stale
    const QString templ = dir_.Path(QStringLiteral("tpl.xlsx"));
    QString error;
    ASSERT_TRUE(tpl.Save(templ, &error)) << error.toStdString();
    XlsxFile patch;
    ASSERT_TRUE(patch.Open(templ, &error));
    ASSERT_TRUE(patch.SetCellText(0, 2, 2, QStringLiteral("1500.25")));
    ASSERT_TRUE(patch.SetCellText(0, 3, 2, QStringLiteral("2000")));
    // Only sheet 0 was patched, yet the formulas of the second sheet depend on it. The call has to
    // reach the stored results of every sheet, not just of the one that changed.
    patch.ForceRecalculation();
    const QString patched = dir_.Path(QStringLiteral("patched.xlsx"));
    ASSERT_TRUE(patch.SaveAs(patched, &error)) << error.toStdString();

    // a new workbook whose formulas have no result given, and one that has
    NewWorkbook book;
    NewSheet& s = book.AddSheet(QStringLiteral("新表"));
    s.SetNumber(1, 2, 10);
    s.SetNumber(2, 2, 5);
    // B3 gets no result, B4 gets a correct one (15 * 2 = 30; the 0 before it is the style), and B5
    // yields a text, joining the number 5 from B2 into "第5期". One workbook thus mixes formulas
    // that must be computed with one that already has its value.
    s.SetFormula(3, 2, QStringLiteral("=SUM(B1:B2)"));
    s.SetFormula(4, 2, QStringLiteral("=B3*2"), 0, 30);
    s.SetFormula(5, 2, QStringLiteral("=\"第\"&B2&\"期\""));
    const QString fresh = dir_.Path(QStringLiteral("fresh.xlsx"));
    ASSERT_TRUE(book.Save(fresh, &error)) << error.toStdString();

    // every sheet to its own CSV file: "<file>-<sheet>.csv"
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    // This filter string is longer than in the other tests because they need only one sheet, while
    // here the second sheet matters most. The sheet name becomes part of the output name, so a
    // renamed sheet needs the file name below changed too.
    ASSERT_TRUE(
        Convert(QStringLiteral(
                    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
                {patched, fresh}, out));
    const auto main =
        ParseCsv(TestSupport::ReadFile(out + QStringLiteral("patched-资产负债表.csv")));
    EXPECT_EQ(At(main, 4, 2), QStringLiteral("3,500.25"));
    const auto other = ParseCsv(TestSupport::ReadFile(out + QStringLiteral("patched-汇总.csv")));
    EXPECT_EQ(At(other, 1, 1), QStringLiteral("合计两倍"));
    EXPECT_EQ(At(other, 1, 2), QStringLiteral("7,000.50"));
    EXPECT_EQ(At(other, 2, 2), QStringLiteral("1,500.25"));
    const auto created = ParseCsv(TestSupport::ReadFile(out + QStringLiteral("fresh-新表.csv")));
    EXPECT_EQ(At(created, 3, 2), QStringLiteral("15"));
    EXPECT_EQ(At(created, 4, 2), QStringLiteral("30"));
    EXPECT_EQ(At(created, 5, 2), QStringLiteral("第5期"));
}

// Our code writes no .xls here: the test writes an .xlsx, has LibreOffice save it as .xls, and
// reads that back. A failure can therefore lie in the writer or in the legacy reader; the reopened
// .xlsx at the end helps to tell which.
TEST_F(SpreadsheetProgramTest, LegacyXlsValuesAreRead) {
    NewWorkbook book;
    NewSheet& s = book.AddSheet(QStringLiteral("凭证"));
    s.SetText(1, 1, QStringLiteral("日期"));
    s.SetText(1, 2, QStringLiteral("摘要"));
    s.SetText(1, 3, QStringLiteral("借方金额"));
    s.SetText(2, 1, QStringLiteral("2024-01-05"));
    s.SetText(2, 2, QStringLiteral("提取现金"));
    s.SetNumber(2, 3, 1500.25);
    s.SetNumber(3, 3, 42);
    // Digits stored as text. They must read back as "1001" beside real numbers such as 42, and A3
    // next to them stays empty although it lies inside the used range.
    s.SetText(3, 2, QStringLiteral("1001"));
    book.AddSheet(QStringLiteral("第二")).SetText(2, 2, QStringLiteral("b"));
    const QString xlsx = dir_.Path(QStringLiteral("import.xlsx"));
    QString error;
    ASSERT_TRUE(book.Save(xlsx, &error));
    const QString out = dir_.MakeDir(QStringLiteral("xls"));
    ASSERT_TRUE(Convert(QStringLiteral("xls"), {xlsx}, out));

    const QString xls = out + QStringLiteral("import.xls");
    std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(xls, &error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    EXPECT_EQ(reader->SheetNames(), (QStringList{QStringLiteral("凭证"), QStringLiteral("第二")}));
    // The range spans every filled cell: C3 sets the last row and column, and A1 the first ones,
    // although A3 holds nothing.
    EXPECT_EQ(reader->UsedRange(0), (CellRange{1, 1, 3, 3}));
    EXPECT_EQ(reader->CellText(0, 1, 2), QStringLiteral("摘要"));
    EXPECT_EQ(reader->CellText(0, 2, 2), QStringLiteral("提取现金"));
    EXPECT_EQ(reader->CellText(0, 2, 3), QStringLiteral("1500.25"));
    EXPECT_EQ(reader->CellText(0, 3, 3), QStringLiteral("42"));
    EXPECT_EQ(reader->CellText(0, 3, 2), QStringLiteral("1001"));
    EXPECT_EQ(reader->CellText(1, 2, 2), QStringLiteral("b"));
    // A place outside the used range gives an empty text; asking for it is no failure.
    EXPECT_EQ(reader->CellText(0, 9, 9), QString());
    // the same reader opens the .xlsx by its content
    std::unique_ptr<WorkbookReader> again = OpenWorkbookReader(xlsx, &error);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->CellText(0, 2, 3), QStringLiteral("1500.25"));
}

// Formula results of each kind (number, boolean, text, date) and dates under four formats are read
// from an .xls and an .xlsx that LibreOffice saved of the same source. First both are held to a
// table of expected texts, then to each other cell by cell. Damaged copies of the .xls follow, and
// last the source as we wrote it.
TEST_F(SpreadsheetProgramTest, LegacyXlsFormulaResultsAndDatesReadAsFromXlsx) {
    NewWorkbook book;
    CellStyle day;
    day.numberFormat = QStringLiteral("yyyy-mm-dd");
    const int dayStyle = book.AddStyle(day);
    CellStyle stamp;
    stamp.numberFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    const int stampStyle = book.AddStyle(stamp);
    CellStyle clock;
    clock.numberFormat = QStringLiteral("hh:mm:ss");
    const int clockStyle = book.AddStyle(clock);
    CellStyle cnDay;
    // The quoted characters are literal text in the format. Our readers do not repeat them: the
    // cell under this format is expected as "2024-12-31", the same form as under "yyyy-mm-dd".
    cnDay.numberFormat = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    const int cnDayStyle = book.AddStyle(cnDay);
    NewSheet& s = book.AddSheet(QStringLiteral("凭证"));
    const QStringList header{QStringLiteral("日期"), QStringLiteral("摘要"),
                             QStringLiteral("金额"), QStringLiteral("合计"),
                             QStringLiteral("大额"), QStringLiteral("说明")};
    for (int c = 0; c < header.size(); ++c) {
        s.SetText(1, c + 1, header.at(c));
    }
    s.SetNumber(2, 1, 45296, dayStyle);  // 2024-01-05
    s.SetText(2, 2, QStringLiteral("提取现金"));
    s.SetNumber(2, 3, 1500.25);
    // None of these formulas gets a result, so what the readers find was computed by LibreOffice.
    // D2 is 1500.25 + 42 = 1542.25, D3 builds on it with 3084.5, E3 is FALSE as 42 is not above
    // 1000, and F3 is the day after A2. The second sheet's formula reaches across: 42 * 10 = 420.
    s.SetFormula(2, 4, QStringLiteral("=C2+C3"));
    s.SetFormula(2, 5, QStringLiteral("=C2>1000"));
    s.SetFormula(2, 6, QStringLiteral("=\"摘要：\"&B2"));
    s.SetNumber(3, 1, 45296.5, stampStyle);
    s.SetText(3, 2, QStringLiteral("银行存款"));
    s.SetNumber(3, 3, 42);
    s.SetFormula(3, 4, QStringLiteral("=D2*2"));
    s.SetFormula(3, 5, QStringLiteral("=C3>1000"));
    s.SetFormula(3, 6, QStringLiteral("=A2+1"), dayStyle);
    // A serial below 1 has no date part: 0.75 of a day under a time format is 18:00:00.
    s.SetNumber(4, 1, 0.75, clockStyle);
    s.SetNumber(4, 2, 45657, cnDayStyle);
    s.SetFormula(4, 3, QStringLiteral("=A2"), cnDayStyle);
    book.AddSheet(QStringLiteral("第二")).SetFormula(1, 1, QStringLiteral("=凭证!C3*10"));
    const QString source = dir_.Path(QStringLiteral("source.xlsx"));
    QString error;
    ASSERT_TRUE(book.Save(source, &error)) << error.toStdString();
    // LibreOffice computes the formulas and saves both kinds of file
    const QString xlsDir = dir_.MakeDir(QStringLiteral("xls"));
    const QString xlsxDir = dir_.MakeDir(QStringLiteral("xlsx"));
    ASSERT_TRUE(Convert(QStringLiteral("xls"), {source}, xlsDir));
    ASSERT_TRUE(Convert(QStringLiteral("xlsx:Calc MS Excel 2007 XML"), {source}, xlsxDir));

    std::unique_ptr<WorkbookReader> xls =
        OpenWorkbookReader(xlsDir + QStringLiteral("source.xls"), &error);
    ASSERT_NE(xls, nullptr) << error.toStdString();
    std::unique_ptr<WorkbookReader> xlsx =
        OpenWorkbookReader(xlsxDir + QStringLiteral("source.xlsx"), &error);
    ASSERT_NE(xlsx, nullptr) << error.toStdString();
    // The sheet counts from 0, the row and column from 1. The texts are UTF-8 and go through
    // fromUtf8, since some are Chinese.
    const struct {
        int sheet, row, col;
        const char* text;
    } cases[] = {
        {0, 2, 1, "2024-01-05"},
        {0, 2, 2, "提取现金"},
        {0, 2, 3, "1500.25"},
        {0, 2, 4, "1542.25"},
        {0, 2, 5, "TRUE"},
        {0, 2, 6, "摘要：提取现金"},
        {0, 3, 1, "2024-01-05 12:00:00"},
        {0, 3, 4, "3084.5"},
        {0, 3, 5, "FALSE"},
        {0, 3, 6, "2024-01-06"},
        {0, 4, 1, "18:00:00"},
        {0, 4, 2, "2024-12-31"},
        {0, 4, 3, "2024-01-05"},
        {1, 1, 1, "420"},
    };
    // The place is streamed into the message because a failure would otherwise show two texts
    // without saying which cell or which of the two files they came from.
    for (const auto& c : cases) {
        EXPECT_EQ(xls->CellText(c.sheet, c.row, c.col), QString::fromUtf8(c.text))
            << ".xls " << c.sheet << ':' << c.row << ',' << c.col;
        EXPECT_EQ(xlsx->CellText(c.sheet, c.row, c.col), QString::fromUtf8(c.text))
            << ".xlsx " << c.sheet << ':' << c.row << ',' << c.col;
    }
    // the two files read the same, cell for cell
    ASSERT_EQ(xls->SheetNames(), xlsx->SheetNames());
    for (int sheet = 0; sheet < 2; ++sheet) {
        EXPECT_EQ(xls->UsedRange(sheet), xlsx->UsedRange(sheet)) << sheet;
        // The walk follows the .xlsx range. A difference between the two ranges is reported above
        // without ending the test, so the cells are still compared and show where the files part.
        const CellRange used = xlsx->UsedRange(sheet);
        for (int r = used.firstRow; r <= used.lastRow; ++r) {
            for (int c = used.firstCol; c <= used.lastCol; ++c) {
                EXPECT_EQ(xls->CellText(sheet, r, c), xlsx->CellText(sheet, r, c))
                    << sheet << ':' << r << ',' << c;
            }
        }
    }
    // a damaged copy is read whole or refused, and never ends the program
    const QByteArray good = TestSupport::ReadFile(xlsDir + QStringLiteral("source.xls"));
    // The first set cuts the file short: empty, inside the header, one byte before and exactly at
    // the end of the 512-byte compound file header, in the middle, and with just the last byte
    // gone.
    std::vector<QByteArray> damaged;
    for (const qsizetype size : {qsizetype{0}, qsizetype{8}, qsizetype{511}, qsizetype{512},
                                 qsizetype{1500}, good.size() / 2, good.size() - 1}) {
        damaged.push_back(good.left(size));
    }
    // The second set spoils four bytes per copy. Up to 0x200 the steps are 4 bytes, so each
    // four-byte field of the header from 0x2C on is hit in turn. After that they are 211 bytes;
    // 211 leaves 3 when divided by 4, so successive hits fall on different alignments. The inner
    // limit keeps the last hit within the file.
    for (qsizetype at = 0x2C; at < good.size(); at += at < 0x200 ? 4 : 211) {
        QByteArray bad = good;
        for (qsizetype k = at; k < std::min(at + 4, bad.size()); ++k) {
            // k % 3 makes the bytes 0xFF, 0xFE and 0xFD in turn, so the spoiled fields become very
            // large numbers that are not all the same.
            bad[k] = static_cast<char>(0xFF - k % 3);  // sector numbers, sizes, lengths
        }
        damaged.push_back(bad);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        const QString path = dir_.WriteFile(QStringLiteral("damaged%1.xls").arg(i), damaged[i]);
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        // A null reader means the copy was refused, which is as good an outcome as reading it; the
        // loop is then simply not entered. Where a reader comes back, each sheet's range must be
        // empty or lie within 65536 rows and kMaxCols columns, so no damaged number gets through
        // as a range that callers would walk.
        for (int sheet = 0; reader && sheet < reader->SheetNames().size(); ++sheet) {
            const CellRange used = reader->UsedRange(sheet);
            EXPECT_TRUE(used.IsEmpty() || (used.firstRow >= 1 && used.lastRow <= 65536 &&
                                           used.firstCol >= 1 && used.lastCol <= kMaxCols))
                << i;
        }
    }

    // our own file without results gives the same values where it holds them
    std::unique_ptr<WorkbookReader> own = OpenWorkbookReader(source, &error);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->CellText(0, 3, 1), QStringLiteral("2024-01-05 12:00:00"));
    EXPECT_EQ(own->CellText(0, 4, 2), QStringLiteral("2024-12-31"));
    EXPECT_EQ(own->CellText(0, 2, 4), QString());  // no result stored
}

// A one-sheet .xlsx with each serial in row i: under "yyyy-mm-dd" in column A,
// "yyyy-mm-dd hh:mm:ss" in B, "hh:mm:ss" in C and the time elapsed "[hh]:mm:ss" in D, in the
// calendar of 1900 or of 1904.
QString WriteDateSerials(const QString& path, const std::vector<double>& serials, bool date1904) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray rows;
    for (size_t i = 0; i < serials.size(); ++i) {
        const QByteArray r = QByteArray::number(static_cast<int>(i) + 1);
        // Seventeen significant digits bring a double back exactly. Fewer would merge neighbours
        // in the list of serials, such as 45292.99999999537 and 45292.99999999306, whose
        // difference is the point of having both.
        const QByteArray v = QByteArray::number(serials[i], 'g', 17);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"1\"><v>" + v + "</v></c><c r=\"B" +
                r + "\" s=\"2\"><v>" + v + "</v></c><c r=\"C" + r + "\" s=\"3\"><v>" + v +
                "</v></c><c r=\"D" + r + "\" s=\"4\"><v>" + v + "</v></c></row>";
    }
    // The ready-made package brings neither styles nor a sheet, so both are appended below. The
    // workbook part is replaced to carry the calendar flag, and the relationships part gains an
    // entry for the styles.
    std::vector<std::pair<QString, QByteArray>> parts = TestSupport::OneSheetPackageParts();
    for (auto& [name, content] : parts) {
        if (name == QStringLiteral("xl/workbook.xml")) {
            content =
                "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><workbookPr date1904=\"" +
                (date1904 ? "1" : "0") +
                "\"/><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        } else if (name == QStringLiteral("xl/_rels/workbook.xml.rels")) {
            // The new entry takes the id rId2, as rId1 already belongs to the sheet. It is put in
            // by replacing the closing tag, so the entries that were there stay.
            const QByteArray styles = "<Relationship Id=\"rId2\" Type=\"" + rel +
                                      "/styles\" Target=\"styles.xml\"/></Relationships>";
            content.replace(QByteArray("</Relationships>"), styles);
        }
    }
    // The order within cellXfs matters: a cell's s="1" to s="4" is an index into it, with the
    // unformatted entry at 0. The formats 164 to 167 therefore line up with columns A to D;
    // inserting an entry shifts every column after it.
    parts.emplace_back(
        QStringLiteral("xl/styles.xml"),
        "<styleSheet xmlns=\"" + main +
            "\"><numFmts count=\"4\">"
            "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
            "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/>"
            "<numFmt numFmtId=\"166\" formatCode=\"hh:mm:ss\"/>"
            "<numFmt numFmtId=\"167\" formatCode=\"[hh]:mm:ss\"/></numFmts>"
            "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
            "<borders count=\"1\"><border/></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
            "xfId=\"0\"/>"
            "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
            "applyNumberFormat=\"1\"/>"
            "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
            "applyNumberFormat=\"1\"/>"
            "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
            "applyNumberFormat=\"1\"/>"
            "<xf numFmtId=\"167\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
            "applyNumberFormat=\"1\"/>"
            "</cellXfs></styleSheet>");
    parts.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"),
                       "<worksheet xmlns=\"" + main +
                           "\"><cols><col min=\"1\" max=\"4\" width=\"30\" "
                           "customWidth=\"1\"/></cols><sheetData>" +
                           rows + "</sheetData></worksheet>");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. After a failed write the path is still returned, and the caller's
    // conversion or opening fails next.
    EXPECT_TRUE(TestSupport::WritePackage(path, parts));
    return path;
}

TEST_F(SpreadsheetProgramTest, DatesReadAsLibreOfficeShowsThemFromXlsxAndXls) {
    // the serials of a date, a date and time, a time of day and a time elapsed as LibreOffice
    // shows them, read from the .xlsx through both readers and from the .xls LibreOffice saves
    // of it
    const std::vector<double> serials{0,
                                      1.5,
                                      -1.5,
                                      -0.25,
                                      2.999994,
                                      0.5 / 86400,
                                      -0.0000001,
                                      45300.75,
                                      49710.2696226852,
                                      49710.269625,
                                      1,
                                      59,
                                      60,
                                      61,
                                      73110,
                                      45658.999995,
                                      2958465,
                                      -1,
                                      45292,
                                      0.999995,
                                      1.999995,
                                      45296.604166666664,
                                      0.6041666666666,
                                      45292.9999943,
                                      45292.9999942,
                                      45292.99999999537,
                                      45292.99999999306,
                                      45292.49999999,
                                      0.499999999999537,
                                      45292.5};
    // The same serials are run under both calendars. The name differs per round and serves for the
    // source file and the output folder, so the second round does not overwrite the first.
    for (const bool date1904 : {false, true}) {
        const QString name = date1904 ? QStringLiteral("d1904") : QStringLiteral("d1900");
        const QString xlsx =
            WriteDateSerials(dir_.Path(name + QStringLiteral(".xlsx")), serials, date1904);
        const QString out = dir_.MakeDir(name);
        ASSERT_TRUE(Convert(
            QStringLiteral(
                "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false"),
            {xlsx}, out));
        ASSERT_TRUE(Convert(QStringLiteral("xls"), {xlsx}, out));
        const auto shown = ParseCsv(TestSupport::ReadFile(out + name + QStringLiteral(".csv")));
        // One CSV row per serial is required before anything is compared, since row n is taken to
        // belong to serials[n - 1]. A dropped row would otherwise shift every comparison after it.
        ASSERT_EQ(shown.size(), serials.size());
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(xlsx, &error);
        ASSERT_NE(reader, nullptr) << error.toStdString();
        std::unique_ptr<WorkbookReader> legacy =
            OpenWorkbookReader(out + name + QStringLiteral(".xls"), &error);
        ASSERT_NE(legacy, nullptr) << error.toStdString();
        XlsxFile file;
        ASSERT_TRUE(file.Open(xlsx, &error)) << error.toStdString();
        for (int row = 1; row <= static_cast<int>(serials.size()); ++row) {
            for (int col = 1; col <= 4; ++col) {
                QString expected = At(shown, row, col);
                // The test looks only at the first characters, so it catches years 10000 to 10009.
                // In the calendar of 1904 the serial 2958465, which is 9999-12-31 in the other
                // one, goes past that year. A serial added here whose elapsed hours begin with
                // 1000, such as one near 41.7 days, would be passed over in column D as well.
                if (expected.startsWith(QStringLiteral("1000"))) {
                    continue;  // beyond the year 9999 the readers give the number
                }
                if (expected == QStringLiteral("#FMT")) {
                    // a time elapsed of 2^32 seconds or more, which LibreOffice shows as no time:
                    // the number
                    expected = FormatGeneralNumber(serials[row - 1]);
                }
                // gtest evaluates what is streamed only when the expectation fails, so this text
                // is not built for the cells that agree. It prints the serial with 17 digits
                // because the neighbours in the list look alike with fewer.
                const auto where = [&]() {
                    return QStringLiteral("%1 %2 column %3")
                        .arg(name)
                        .arg(serials[row - 1], 0, 'g', 17)
                        .arg(col)
                        .toStdString();
                };
                EXPECT_EQ(reader->CellText(0, row, col), expected) << ".xlsx " << where();
                EXPECT_EQ(file.CellText(0, row, col), expected) << "XlsxFile " << where();
                EXPECT_EQ(legacy->CellText(0, row, col), expected) << ".xls " << where();
            }
        }
    }
}

// A workbook of one sheet holding `sheetData` (its rows, with date styles), whose parts `parts`
// names are given as `bytes`: for a part written in another encoding.
QString WriteSheet(const QString& path, const QByteArray& sheetData,
                   const std::vector<std::pair<QString, QByteArray>>& replaced = {}) {
    // The default workbook comes with two shared strings, 摘要 at index 0 and Café at index 1, and
    // with date styles, so test cells can refer to them by t="s" and s="1".
    auto parts = TestSupport::OneSheetBookParts(
        TestSupport::SheetPartOf(sheetData),
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>摘要</t>"
        "</si><si><t>Café</t></si></sst>",
        TestSupport::DateStylesPart());
    // A replacement takes the place of a whole part, matched by its exact name. A name the
    // workbook does not have is ignored and adds no part, so a misspelt name leaves the default in
    // place. Where the sheet part itself is replaced, `sheetData` has no effect, and the callers
    // pass it empty.
    for (auto& [name, bytes] : parts) {
        for (const auto& [other, otherBytes] : replaced) {
            if (name == other) {
                bytes = otherBytes;
            }
        }
    }
    EXPECT_TRUE(TestSupport::WritePackage(path, parts));
    return path;
}

// `text` in UTF-16 (little-endian with its byte order mark, else big-endian without one) or in
// GBK, declared as `declared`.
QByteArray EncodedAs(const QByteArray& text, const char* declared) {
    // The declaration is put in front here and must be the very first thing in an XML part, so
    // `text` has to come without one of its own. It is encoded together with the rest.
    const QString whole = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                              .arg(QString::fromLatin1(declared)) +
                          QString::fromUtf8(text);
    if (QByteArray(declared) == "UTF-16") {
        return QByteArray("\xFF\xFE", 2) +
               QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(whole));
    }
    if (QByteArray(declared) == "UTF-16BE") {
        return QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(whole));
    }
    // Every name other than the two above ends here. "GB2312", "GBK" and "GB18030" therefore give
    // the same bytes for the same body and differ only in what the declaration says.
    return Gbk::Encode(whole);
}

// Our readers read a sheet as LibreOffice does, cell for cell: cells placed by their references
// whatever their order and row element, the last value of a place counting; booleans, numbers
// and dates written as ISO text; character references of any length; parts in UTF-16 and GB
// encodings; and the workbooks XlsxFile saves of them.
TEST_F(SpreadsheetProgramTest, OurReadersReadSheetsAsLibreOfficeReadsThem) {
    // The row uses each way a cell can lean on a part: A1 and B1 on the shared strings, C1 on the
    // date styles (45300 is 2024-01-09), D1 on the sheet's own encoding. Whichever part is given
    // in another encoding, at least one cell shows whether it was decoded.
    const QByteArray sheetOfStrings = TestSupport::SheetPartOf(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\">"
        "<v>1</v></c><c r=\"C1\" s=\"1\"><v>45300</v></c><c r=\"D1\" "
        "t=\"inlineStr\"><is><t>摘要</t></is></c></row>");
    // The same text as WriteSheet's default strings, so re-encoding the part changes its bytes but
    // not what the cells should show.
    const QByteArray strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>摘要</t>"
        "</si><si><t>Café</t></si></sst>";
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
    const QString stylesPart = QStringLiteral("xl/styles.xml");
    const QString in = dir_.MakeDir(QStringLiteral("in"));
    // No expected values are written down here; LibreOffice's CSV supplies them. In "placed", a
    // cell without a reference follows the one before: C1 31 is followed by D1 41, then A1 11 by
    // B1 21. B2 comes twice, and 23 counts as the later one. A6 stands in a row numbered 4 and
    // belongs to row 6 all the same.
    QStringList files{
        WriteSheet(in + QStringLiteral("placed.xlsx"),
                   "<row r=\"1\"><c r=\"C1\"><v>31</v></c><c><v>41</v></c><c r=\"A1\"><v>11</v>"
                   "</c><c><v>21</v></c></row><row><c><v>12</v></c></row><row r=\"4\"><c "
                   "r=\"A6\"><v>36</v></c><c><v>44</v></c></row><row r=\"2\"><c r=\"B2\"><v>22</v>"
                   "</c><c r=\"B2\"><v>23</v></c></row><row><c r=\"C3\"><v>33</v></c><c r=\"C3\" "
                   "s=\"0\"/><c r=\"A3\"><v>1</v></c><c r=\"A3\" t=\"b\"><v>0</v></c></row>"),
        WriteSheet(in + QStringLiteral("values.xlsx"),
                   "<row r=\"1\"><c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c><c t=\"b\"><v>10</v>"
                   "</c><c t=\"b\"><v>0.1</v></c><c t=\"b\"><v>-1</v></c><c t=\"b\"><v> 1 </v></c>"
                   "<c t=\"b\"><v>1e0</v></c><c t=\"b\"><v></v></c></row><row r=\"2\"><c><v> 5 </v>"
                   "</c><c><v>+5</v></c><c><v>.5</v></c><c><v>5.</v></c><c><v>1E3</v></c><c><v>"
                   "1e-400</v></c><c><v>12.5</v></c></row>"),
        WriteSheet(in + QStringLiteral("dates.xlsx"),
                   "<row r=\"1\"><c t=\"d\"><v>2024-01-09</v></c><c t=\"d\"><v>2024-01-09T12:30:00"
                   "</v></c><c t=\"d\"><v>2024-01-09T12:30:00+08:00</v></c><c t=\"d\"><v>"
                   "1900-03-01</v></c><c t=\"d\"><v>12:30:00</v></c><c t=\"d\"><v>abc</v></c><c "
                   "t=\"d\"><v>2024-02-30</v></c><c t=\"d\"><v>2024-01-09T12:30</v></c></row><row "
                   "r=\"2\"><c t=\"d\" s=\"1\"><v>2024-01-09</v></c><c t=\"d\" s=\"1\"><v>"
                   "2024-01-09T23:59:59Z</v></c><c t=\"d\" s=\"1\"><v>2024-01-09T24:00:00</v></c>"
                   "<c t=\"d\" s=\"1\"><v> 1899-12-31 </v></c></row>"),
        // attributes as XML gives them, and only a cell's or row's own; line ends as XML
        // gives them
        WriteSheet(in + QStringLiteral("attributes.xlsx"),
                   "<row r=\"1\"><c r=\"A1\" t=\"&#115;\"><v>1</v></c><c r=\"B1\" "
                   "s=\"&#49;\"><v>45300</v></c><c q:t=\"s\" r=\"C1\" xmlns:q=\"urn:other\">"
                   "<v>1</v></c><c q:r=\"F1\" r=\"D1\" xmlns:q=\"urn:other\"><v>5</v></c><c "
                   "x:r=\"H1\" x:t=\"s\" x:s=\"1\" xmlns:x=\"http://schemas.openxmlformats.org/"
                   "spreadsheetml/2006/main\"><v>45300</v></c></row><row q:r=\"5\" "
                   "xmlns:q=\"urn:other\"><c r=\"&#x41;2\"><v>7</v></c><c><v>8</v></c></row>"
                   "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>a\r\nb\rc</t></is></c><c "
                   "r=\"B3\" t=\"inlineStr\"><is><t><![CDATA[d\r\ne]]></t></is></c><c r=\"C3\" "
                   "t=\"str\"><v>f\r\ng</v></c></row>"),
        // references of any length, as XML reads them
        WriteSheet(in + QStringLiteral("references.xlsx"),
                   "<row r=\"1\"><c r=\"A1\" t=\"&#0000000000115;\"><v>0</v></c><c r=\"B1\" "
                   "t=\"&#x000000000000073;\"><v>1</v></c><c r=\"C1\" s=\"&#00000000000000049;\">"
                   "<v>45300</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>&#x000000000000000041;"
                   "&#000000000000000128512;</t></is></c></row>"),
        WriteSheet(in + QStringLiteral("utf16.xlsx"), {},
                   {{sheetPart, EncodedAs(sheetOfStrings, "UTF-16")}}),
        WriteSheet(in + QStringLiteral("utf16be.xlsx"), {},
                   {{sheetPart, sheetOfStrings}, {stringsPart, EncodedAs(strings, "UTF-16BE")}}),
        WriteSheet(in + QStringLiteral("gb2312.xlsx"), {},
                   {{sheetPart, sheetOfStrings}, {stringsPart, EncodedAs(strings, "GB2312")}}),
        WriteSheet(in + QStringLiteral("gbk.xlsx"), {},
                   {{sheetPart, EncodedAs(sheetOfStrings, "GBK")}}),
        WriteSheet(in + QStringLiteral("gb18030.xlsx"), {},
                   {{sheetPart, sheetOfStrings},
                    {stylesPart, EncodedAs(TestSupport::DateStylesPart(), "GB18030")}}),
    };
    // what XlsxFile saves of them, patched and recalculated
    for (const QString& name : {QStringLiteral("placed"), QStringLiteral("utf16")}) {
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(in + name + QStringLiteral(".xlsx"), &error)) << error.toStdString();
        ASSERT_TRUE(book.SetCellText(0, 6, 2, QStringLiteral("乙")));
        ASSERT_TRUE(book.SetCellText(0, 1, 2, QStringLiteral("甲")));
        book.ForceRecalculation();
        files << in + name + QStringLiteral("-saved.xlsx");
        ASSERT_TRUE(book.SaveAs(files.last(), &error)) << error.toStdString();
    }
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), files, out));
    for (const QString& file : files) {
        const QString name = QFileInfo(file).completeBaseName();
        const auto shown = ParseCsv(TestSupport::ReadFile(out + name + QStringLiteral(".csv")));
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(file, &error);
        ASSERT_NE(reader, nullptr) << name.toStdString() << ": " << error.toStdString();
        XlsxFile book;
        ASSERT_TRUE(book.Open(file, &error)) << name.toStdString() << ": " << error.toStdString();
        // A CSV without rows would leave only the readers' used range to compare and would blur a
        // failed conversion with a misread cell, so the test stops here instead.
        ASSERT_FALSE(shown.empty()) << name.toStdString();
        // CSV rows can differ in length, so the widest one sets the number of columns. The
        // readers' range can widen it further: a value that only our reader sees, outside the CSV,
        // is then compared with the empty text there and fails.
        int cols = 0;
        for (const QStringList& row : shown) {
            cols = std::max(cols, static_cast<int>(row.size()));
        }
        // the cells beyond what LibreOffice shows too (it leaves empty ones out at the ends)
        const CellRange used = reader->UsedRange(0);
        cols = std::max(cols, used.lastCol);
        for (int row = 1; row <= std::max(static_cast<int>(shown.size()), used.lastRow); ++row) {
            for (int col = 1; col <= cols; ++col) {
                const std::string where =
                    name.toStdString() + " " + CellRefText(row, col).toStdString();
                EXPECT_EQ(reader->CellText(0, row, col), At(shown, row, col)) << where;
                EXPECT_EQ(book.CellText(0, row, col), At(shown, row, col)) << where;
            }
        }
    }
}

// What our readers refuse of a sheet, LibreOffice misreads without a word: a boolean "true" as
// FALSE, "nan" and "0x10" as 0, "1,5" as 1 and "1e400" as an overflow; cells referenced with "$"
// or outside any row left out; a row numbered "1e1" read as row 1; GBK bytes that are no GBK
// and UTF-8 bytes declared GB2312 after a UTF-8 byte order mark cost the shared strings, and so
// do GBK bytes in a part read as UTF-8 (declared so, or declaring nothing; our readers read "��Ŀ"
// for 科目 before they refused them); a character XML does not allow, by a reference (a UTF-16
// pair as two references, one beyond U+10FFFF) or as it is, and a reference that is none
// ("&#X41;"), end the sheet at their cell (our readers read "������" for the pair).
// A row of A1 1, `cell` and C1 3.
QByteArray BetweenOneAndThree(const QByteArray& cell) {
    // C1 follows the cell under test, so an empty C1 in the CSV tells that LibreOffice stopped
    // before it, and not merely that it could not read B1.
    return "<row r=\"1\"><c r=\"A1\"><v>1</v></c>" + cell + "<c r=\"C1\"><v>3</v></c></row>";
}

// Each case goes through three checks: LibreOffice opens the file and shows the text in `shown`,
// OpenWorkbookReader refuses the file as a whole, and XlsxFile opens it but gives no value for the
// cell. The first check is what justifies the other two, for if LibreOffice read a case correctly,
// refusing it would be too strict.
TEST_F(SpreadsheetProgramTest, WhatOurReadersRefuseLibreOfficeMisreads) {
    const QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
    const QByteArray strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
        "main\"><si><t>摘要</t></si><si><t>Café</t></si></sst>";
    QByteArray notGbk = EncodedAs(strings, "GBK");
    // The first character's bytes are exchanged for a pair starting with 0xFF, which begins no GBK
    // character. The declaration still says GBK, so only the contents are at fault.
    notGbk.replace(Gbk::Encode(QStringLiteral("摘")), QByteArray("\xFF\x80", 2));
    const QByteArray marked = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GB2312\"?>" + strings;
    // GBK bytes in a part that declares UTF-8, and in one that declares nothing (UTF-8 then)
    QByteArray gbkAsUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + strings;
    // The search text is UTF-8, as this source file is, while the replacement is GBK. Only the
    // first string changes; the second keeps its UTF-8 bytes.
    gbkAsUtf8.replace(QByteArray("摘要"), Gbk::Encode(QStringLiteral("科目")));
    QByteArray gbkUndeclared = strings;
    gbkUndeclared.replace(QByteArray("摘要"), Gbk::Encode(QStringLiteral("科目")));
    // Most cases about the strings part look at B1, whose own string was not damaged. That it
    // comes out empty shows that one bad string costs the whole table, not just itself.
    const QByteArray twoStrings =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    const QString in = dir_.MakeDir(QStringLiteral("in"));
    // The row and column name the place all three checks look at, which is not always the faulty
    // cell. For "exponent-row" it is B1: the second cell has no reference, and LibreOffice puts it
    // in row 1. In "reference-pair" 55357 and 56832 are the two UTF-16 halves of one character,
    // and 1114112 in "reference-beyond" is 0x110000, one past the last code point.
    const struct {
        const char* name;
        QByteArray sheetData;
        std::vector<std::pair<QString, QByteArray>> parts;
        int row;
        int col;
        const char* shown;  // by LibreOffice, where the file means another value or none
    } cases[] = {
        {"true", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>true</v></c></row>", {}, 1, 1, "FALSE"},
        {"nan", "<row r=\"1\"><c r=\"A1\"><v>nan</v></c></row>", {}, 1, 1, "0"},
        {"hex", "<row r=\"1\"><c r=\"A1\"><v>0x10</v></c></row>", {}, 1, 1, "0"},
        {"comma", "<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row>", {}, 1, 1, "1"},
        {"dollar", "<row r=\"1\"><c r=\"$A$1\"><v>7</v></c></row>", {}, 1, 1, ""},
        {"stray",
         "<c r=\"A1\"><v>7</v></c><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>",
         {},
         1,
         1,
         ""},
        {"exponent-row",
         "<row r=\"1e1\"><c r=\"A10\"><v>10</v></c><c><v>11</v></c></row>",
         {},
         1,
         2,
         "11"},
        {"not-gbk", twoStrings, {{stringsPart, notGbk}}, 1, 2, ""},
        {"marked-gb2312", twoStrings, {{stringsPart, marked}}, 1, 1, ""},
        {"gbk-as-utf8", twoStrings, {{stringsPart, gbkAsUtf8}}, 1, 2, ""},
        {"gbk-undeclared", twoStrings, {{stringsPart, gbkUndeclared}}, 1, 2, ""},
        {"reference-pair",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>a&#55357;"
         "&#56832;b</t></is></c><c r=\"C1\"><v>3</v></c></row>",
         {},
         1,
         2,
         ""},
        {"reference-beyond",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>a&#1114112;b"
         "</t></is></c><c r=\"C1\"><v>3</v></c></row>",
         {},
         1,
         3,
         ""},
        {"reference-capital-x",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>a&#X41;b</t>"
         "</is></c></row>",
         {},
         1,
         2,
         ""},
        {"control",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>a\x01"
         "b</t></is></c></row>",
         {},
         1,
         2,
         ""},
        // XML that is not well-formed in B1: LibreOffice ends the sheet there, C1 left out
        {"lt-in-text",
         BetweenOneAndThree("<c r=\"B1\" t=\"inlineStr\"><is><t>办公<费</t></is></c>"),
         {},
         1,
         3,
         ""},
        {"end-tag-of-another", BetweenOneAndThree("<c r=\"B1\"><v>300</x></c>"), {}, 1, 3, ""},
        {"value-without-quotes", BetweenOneAndThree("<c r=B1><v>2</v></c>"), {}, 1, 3, ""},
        {"attribute-twice",
         BetweenOneAndThree("<c r=\"B1\" t=\"inlineStr\" t=\"n\"><is><t>x</t></is></c>"),
         {},
         1,
         3,
         ""},
        {"lt-bang-in-value",
         BetweenOneAndThree("<c r=\"B1\" t=\"inlineStr\" x=\"<!\"><is><t>x</t></is></c>"),
         {},
         1,
         3,
         ""},
        {"control-1f",
         BetweenOneAndThree("<c r=\"B1\" t=\"inlineStr\"><is><t>a\x1F"
                            "b</t></is></c>"),
         {},
         1,
         3,
         ""},
        {"cdata-end-in-text",
         BetweenOneAndThree("<c r=\"B1\" t=\"inlineStr\"><is><t>a]]>b</t></is></c>"),
         {},
         1,
         3,
         ""},
        {"attributes-not-parted",
         BetweenOneAndThree("<c r=\"B1\"t=\"inlineStr\"><is><t>x</t></is></c>"),
         {},
         1,
         3,
         ""},
        {"comment-holding-dashes",
         BetweenOneAndThree("<c r=\"B1\"><v>2</v><!-- a -- b --></c>"),
         {},
         1,
         3,
         ""},
    };
    QStringList files;
    // The case name becomes the file name and then the CSV name, so names must differ. The files
    // are added in the order of the cases, and the loop below relies on that when it uses one
    // index for both.
    for (const auto& c : cases) {
        files << WriteSheet(in + QString::fromLatin1(c.name) + QStringLiteral(".xlsx"), c.sheetData,
                            c.parts);
    }
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), files, out));
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& c = cases[i];
        const auto shown = ParseCsv(
            TestSupport::ReadFile(out + QString::fromLatin1(c.name) + QStringLiteral(".csv")));
        EXPECT_EQ(At(shown, c.row, c.col), QString::fromUtf8(c.shown)) << c.name;
        QString error;
        // Here the refusal comes at opening: no reader is returned, so a caller cannot get some of
        // the values of a sheet that was only partly read.
        EXPECT_EQ(OpenWorkbookReader(files.at(static_cast<qsizetype>(i)), &error), nullptr)
            << c.name;
        XlsxFile book;
        // XlsxFile behaves differently from the reader: Open succeeds, and the trouble shows only
        // when the cell is asked for. CellText then gives an empty text, the same as for a blank
        // cell, so a caller has to look at LastError to tell the two apart.
        EXPECT_TRUE(book.Open(files.at(static_cast<qsizetype>(i)), &error)) << c.name;
        EXPECT_EQ(book.CellText(0, c.row, c.col), QString()) << c.name;
        EXPECT_FALSE(book.LastError().isEmpty()) << c.name;
    }
}

// Whether a workbook counts its dates from 1904 is read by both readers as LibreOffice reads
// its "date1904", whatever is written there (SheetXmlTest holds the readers to each case).
TEST_F(SpreadsheetProgramTest, TheCalendarOf1904IsTakenAsLibreOfficeTakesIt) {
    // where a reading by the first character or as xsd:boolean differs from LibreOffice's
    const char* const written[] = {"TRUE", "yes", "t",   "on",    " 1",         "-1",
                                   "2",    "1x",  "0x1", " true", "2147483648", "&#9;1"};
    const QString in = dir_.MakeDir(QStringLiteral("in"));
    QStringList files;
    for (const char* flag : written) {
        QByteArray workbook;
        // WriteSheet replaces whole parts, so the default workbook part is fetched first and
        // changed. The workbookPr element goes in right before <sheets>, where the search text
        // must be found, or the flag would not reach the file.
        for (const auto& [name, bytes] : TestSupport::OneSheetPackageParts()) {
            if (name == QStringLiteral("xl/workbook.xml")) {
                workbook = bytes;
            }
        }
        workbook.replace("<sheets>",
                         QByteArray("<workbookPr date1904=\"" + QByteArray(flag) + "\"/><sheets>"));
        // The files are numbered because the flags hold characters that do not suit a file name.
        // The size of the list is read before the new path joins it, so file n belongs to
        // written[n], which the loop below uses.
        files << WriteSheet(in + QStringLiteral("flag%1.xlsx").arg(files.size()),
                            "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45300</v></c></row>",
                            {{QStringLiteral("xl/workbook.xml"), workbook}});
    }
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), files, out));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const char* flag = written[i];
        const QString shown =
            At(ParseCsv(TestSupport::ReadFile(out + QStringLiteral("flag%1.csv").arg(i))), 1, 1);
        // The serial 45300 is 2024-01-09 counted from 1900 and 1462 days later, 2028-01-10,
        // counted from 1904. Any other text means the file did not open as intended; without this
        // check an empty cell on all sides would count as agreement. Which of the two dates a flag
        // gives is left to LibreOffice.
        EXPECT_TRUE(shown == QStringLiteral("2024-01-09") || shown == QStringLiteral("2028-01-10"))
            << flag << ": " << shown.toStdString();
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(files.at(i), &error);
        ASSERT_NE(reader, nullptr) << flag << ": " << error.toStdString();
        XlsxFile book;
        ASSERT_TRUE(book.Open(files.at(i), &error)) << flag << ": " << error.toStdString();
        EXPECT_EQ(reader->CellText(0, 1, 1), shown) << flag;
        EXPECT_EQ(book.CellText(0, 1, 1), shown) << flag;
    }
}

// Legacy .xls files read as LibreOffice opens them: the file's own workbook, not one embedded
// in it and listed before it, and the texts of BIFF5 workbooks in the code page each names.
TEST_F(SpreadsheetProgramTest, LegacyFilesReadAsLibreOfficeOpensThem) {
    using namespace TestSupport;
    const QString in = dir_.MakeDir(QStringLiteral("in"));
    QStringList files;
    // Two streams are named "Workbook": the first lies inside the storage MBD0001 and holds 999,
    // the second lies at the top and holds 1. A reader that takes the first stream of that name
    // would show 999. The folder "in" has to exist before this, as the file name goes through it.
    files << dir_.WriteFile(
        QStringLiteral("in/embedded.xls"),
        CompoundFileOf(
            {{QStringLiteral("MBD0001"), {}, true},
             {QStringLiteral("Workbook"),
              Biff8Workbook(Biff8Globals(), {{QStringLiteral("Embedded"),
                                              BiffDimension(1, 1) + BiffNumber(0, 0, 15, 999)}}),
              false, 0},
             {QStringLiteral("Workbook"),
              Biff8Workbook(Biff8Globals(), {{QStringLiteral("Own"),
                                              BiffDimension(1, 1) + BiffNumber(0, 0, 15, 1)}})}}));
    // The texts are given as raw bytes and no decoded form stands beside them, because
    // LibreOffice's CSV decides what each code page makes of them. A new code page only needs a
    // line here.
    const struct {
        int codePage;
        QByteArray text;
    } texts[] = {
        {1251, QByteArray::fromHex("d1f7b8f2")},
        {950, QByteArray::fromHex("b77cad70aceca5d8")},
        {932, QByteArray::fromHex("8aa892e889c896da")},
        {1252, QByteArray::fromHex("80209371756f7465649420917892209720636166e9")},
        {0, QByteArray::fromHex("80e9")},
        {936, QByteArray::fromHex("bfc6c4bf")},
        {949, QByteArray::fromHex("b0e8c1a4")},
        {10000, QByteArray::fromHex("41e9")},
        {32769, QByteArray::fromHex("80e9")},
    };
    // Each file holds the label in A1 and the number 7 in B1; the record builders count from 0,
    // the readers from 1. The number after the label shows that the reader got past the text with
    // the right length. These older workbooks sit in a stream named "Book", not "Workbook".
    for (const auto& t : texts) {
        files << dir_.WriteFile(
            QStringLiteral("in/cp%1.xls").arg(t.codePage),
            CompoundFileOf(
                {{QStringLiteral("Book"), Biff5Workbook(t.codePage, {},
                                                        {{"S", Biff5Label(0, 0, 15, t.text) +
                                                                   BiffNumber(0, 1, 15, 7)}})}}));
    }
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), files, out));
    for (const QString& file : files) {
        const QString name = QFileInfo(file).completeBaseName();
        const auto shown = ParseCsv(TestSupport::ReadFile(out + name + QStringLiteral(".csv")));
        ASSERT_FALSE(shown.empty()) << name.toStdString();
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(file, &error);
        ASSERT_NE(reader, nullptr) << name.toStdString() << ": " << error.toStdString();
        // The file with the embedded workbook has no B1, so for it the second column compares one
        // empty text with another.
        for (int col = 1; col <= 2; ++col) {
            EXPECT_EQ(reader->CellText(0, 1, col), At(shown, 1, col))
                << name.toStdString() << " column " << col;
        }
    }
}

// In a shared formula only the first cell carries the formula text and the range; the others just
// point to it by si. Overwriting the first cell would leave them pointing at nothing unless
// XlsxFile hands the formula on. B1 is overwritten here, and B2 to B5 must go on computing.
TEST_F(SpreadsheetProgramTest, PatchingTheFirstCellOfASharedFormulaKeepsTheOthersComputing) {
    // B1:B5 share "A1*2" (as spreadsheet programs write a filled column), with cached results
    std::vector<std::pair<QString, QByteArray>> parts = TestSupport::OneSheetPackageParts();
    QByteArray rows;
    // Column A holds 10 to 50. The results stored in column B repeat these numbers instead of
    // doubling them, so a stored result that survived would show: B2 would be 20 instead of 40.
    // Column C adds up B from the first row down to its own and has no stored result.
    for (int r = 1; r <= 5; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "0</v></c><c r=\"B" + n +
                "\">" +
                (r == 1 ? QByteArray("<f t=\"shared\" ref=\"B1:B5\" si=\"0\">A1*2</f>")
                        : QByteArray("<f t=\"shared\" si=\"0\"/>")) +
                "<v>" + n + "0</v></c><c r=\"C" + n + "\"><f>SUM($B$1:B" + n + ")</f></c></row>";
    }
    parts.emplace_back(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" +
            rows + "</sheetData></worksheet>");
    const QString path = dir_.Path(QStringLiteral("shared.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(path, parts));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // The first call replaces the cell that carries the formula; the second changes a value that a
    // dependent cell reads. B3 must follow with 300 * 2 = 600, which proves the formula was moved
    // to the right row and not merely kept as text.
    ASSERT_TRUE(book.SetCellText(0, 1, 2, QStringLiteral("999")));
    ASSERT_TRUE(book.SetCellText(0, 3, 1, QStringLiteral("300")));
    book.ForceRecalculation();
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();

    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(Convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), {path}, out));
    const auto shown = ParseCsv(TestSupport::ReadFile(out + QStringLiteral("shared.csv")));
    // Column C is the running sum of B: 999, then + 40 = 1039, + 600 = 1639, + 80 = 1719, + 100 =
    // 1819. One wrong cell in B also spoils every sum below it, so the first row that differs is
    // the one to look at.
    const char* const expected[][3] = {{"10", "999", "999"},
                                       {"20", "40", "1039"},
                                       {"300", "600", "1639"},
                                       {"40", "80", "1719"},
                                       {"50", "100", "1819"}};
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(At(shown, r, c), QString::fromLatin1(expected[r - 1][c - 1]))
                << r << ',' << c;
        }
    }
}

// Column widths and display formats do not show in a CSV, so this test goes through print: export,
// let LibreOffice make a PDF, take the text out of it with pdftotext, and look for each figure in
// that text. It needs a second program and has its own skip, placed before any process-wide state
// is touched.
TEST_F(SpreadsheetProgramTest, GridExportsShowEveryNumberWhole) {
    // LibreOffice prints the exports of a string grid and of a data grid; a column too narrow
    // for its number shows "###", and General shows a long number as "3.2E+14"
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        GTEST_SKIP()
            << "NOTICE: pdftotext (poppler-utils) is not installed; the exports were not printed";
    }
    // SysDataDir is shared by the whole process. The state is reset before it is set and again
    // after the exports, so that this test neither inherits another test's settings nor leaves its
    // own behind.
    ResetProcessState();
    SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
    const QString out = dir_.MakeDir(QStringLiteral("exports"));
    // Answers the question for a folder with the scratch folder, whatever it is asked, so the
    // export runs without anybody at the screen. The path is captured by value and does not depend
    // on `out` afterwards.
    const FolderChooser choose = [out](const QString&) { return out; };
    MessageRecorder messages;
    GridData grid;
    grid.colWidths = {60, 120, 90, 90, 70, 60};
    // The first row holds the captions. The figures are deliberately uneven: with and without
    // separators, negative, with different numbers of decimals, and long runs of digits. The
    // 18-digit one is no multiple of 16, the step between doubles of that size, so as a number it
    // would lose its last digits.
    grid.rows = {
        {QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("借方金额"),
         QStringLiteral("余额"), QStringLiteral("证件号码"), QStringLiteral("数量")},
        {QStringLiteral("2024-01-05"), QStringLiteral("收到投资款"), QStringLiteral("1,000,000.00"),
         QStringLiteral("12,345,678.90"), QStringLiteral("320000000000000"), QStringLiteral("3")},
        {QStringLiteral("2024-01-06"), QStringLiteral("支付货款（含运费及装卸费）"),
         QStringLiteral("1500.25"), QStringLiteral("-9,876,543.21"),
         QStringLiteral("123456789012345"), QStringLiteral("2.5")},
        {QStringLiteral("2024-01-07"), QStringLiteral("合计"), QStringLiteral("999999999999.99"),
         QStringLiteral("0.50"), QStringLiteral("110101199001011234"), QStringLiteral("12")},
    };
    ASSERT_TRUE(
        StringGridToXls(grid, QStringLiteral("明细账.xls"), QStringLiteral("明细账"), choose));
    DbGridData data;
    // The data grid is given the same contents split up: the captions as columns, the remaining
    // rows as records. Both exports must therefore print the same figures, and one list of
    // expected texts serves for both.
    for (const QString& caption : grid.rows[0]) {
        data.columns.push_back({caption});
    }
    data.records.assign(grid.rows.begin() + 1, grid.rows.end());
    ASSERT_TRUE(DbGridToXls(data, QStringLiteral("凭证一览表.xls"), choose));
    ResetProcessState();

    const QString pdf = dir_.MakeDir(QStringLiteral("pdf"));
    ASSERT_TRUE(Convert(
        QStringLiteral("pdf"),
        {out + QStringLiteral("明细账.xlsx"), out + QStringLiteral("凭证一览表.xlsx")}, pdf));
    for (const QString& name : {QStringLiteral("明细账"), QStringLiteral("凭证一览表")}) {
        QProcess text;
        text.start(pdftotext, {QStringLiteral("-layout"), pdf + name + QStringLiteral(".pdf"),
                               QStringLiteral("-")});
        // This fails if pdftotext did not start as well as if it hangs, so an empty output is not
        // taken for a page without "###".
        ASSERT_TRUE(text.waitForFinished(TestSupport::kHangMs));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_FALSE(shown.contains(QStringLiteral("###"))) << name.toStdString() << '\n'
                                                            << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("E+"))) << name.toStdString() << '\n'
                                                           << shown.toStdString();
        // one format a column: the amounts all with separators and cents, the quantities with
        // the decimals of the longest
        for (const char* figure :
             {"1,000,000.00", "1,500.25", "999,999,999,999.99", "12,345,678.90", "-9,876,543.21",
              "0.50", "320000000000000", "123456789012345", "110101199001011234", "3.0", "2.5",
              "12.0", "支付货款（含运费及装卸费）"}) {
            EXPECT_TRUE(shown.contains(QString::fromUtf8(figure)))
                << name.toStdString() << ": " << figure << '\n'
                << shown.toStdString();
        }
    }
}

// Stands outside the fixture because it needs no soffice and so runs on every machine. The file is
// named .xls yet holds plain text, so the extension alone must not be enough to be taken for a
// workbook.
TEST(WorkbookReaderTest, NeitherXlsxNorXlsIsRefused) {
    ScratchDir dir;
    QString error;
    const QString text =
        dir.WriteFile(QStringLiteral("a.xls"), QByteArray("plain text, not a workbook"));
    EXPECT_EQ(OpenWorkbookReader(text, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("不是 Excel 工作簿")));
    // A file that does not exist also gives a null reader. Only the outcome is checked here; the
    // wording of the error is fixed just for the case above.
    EXPECT_EQ(OpenWorkbookReader(dir.Path(QStringLiteral("missing.xls")), &error), nullptr);
}

}  // namespace
