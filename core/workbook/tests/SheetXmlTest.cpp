// What a sheet's XML says of its cells is read one way by both .xlsx readers (the import reader
// and XlsxFile), as LibreOffice reads it (SpreadsheetProgramTest holds them against it), or
// refused where LibreOffice misreads it: each cell at its reference, whatever its row element
// and order, the last value of a place counting; booleans, numbers and dates by one rule.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <memory>
#include <tuple>
#include <vector>

#include <QFile>

#include "core/workbook/CellRef.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/WorkbookPrinters.h"

namespace {

using namespace Xlsx;
using TestSupport::ScratchDir;

using TestSupport::DateStylesPart;
using TestSupport::SheetPartOf;

// A cell and the text it reads as.
struct Cell {
    int row;
    int col;
    const char* text;
};

class SheetXmlTest : public ::testing::Test {
protected:
    // A workbook of one sheet "S" holding `sheetData`, with date styles.
    QString Book(const QByteArray& sheetData) {
        const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
        EXPECT_TRUE(TestSupport::WritePackage(
            path, TestSupport::OneSheetBookParts(SheetPartOf(sheetData), {}, DateStylesPart())));
        return path;
    }

    // Both readers read `path` alike: the cells `cells` and the used range `used`, or refuse it
    // (its sheet, or, with `cell`, that cell) for `refusal` (after "工作表“S”已损坏：").
    void ExpectBothRead(const QString& path, const char* label, const std::vector<Cell>& cells,
                        const CellRange& used) {
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        ASSERT_NE(reader, nullptr) << label << ": " << error.toStdString();
        XlsxFile book;
        ASSERT_TRUE(book.Open(path, &error)) << label << ": " << error.toStdString();
        ASSERT_TRUE(book.ReadSheet(0)) << label << ": " << book.LastError().toStdString();
        EXPECT_EQ(reader->UsedRange(0), used) << label;
        EXPECT_EQ(book.UsedRange(0), used) << label;
        for (const Cell& c : cells) {
            const std::string where =
                std::string(label) + ", " + CellRefText(c.row, c.col).toStdString();
            EXPECT_EQ(reader->CellText(0, c.row, c.col), QString::fromUtf8(c.text)) << where;
            EXPECT_EQ(book.CellText(0, c.row, c.col), QString::fromUtf8(c.text)) << where;
            EXPECT_TRUE(book.LastError().isEmpty())
                << where << ": " << book.LastError().toStdString();
        }
    }

    void ExpectBothRefuse(const QString& path, const char* label, const QString& refusal,
                          const Cell* cell = nullptr) {
        QString error;
        EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr) << label;
        const QString detail = QStringLiteral("工作表“S”已损坏：") + refusal;
        EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + detail) << label;
        XlsxFile book;
        ASSERT_TRUE(book.Open(path, &error)) << label << ": " << error.toStdString();
        // a sheet that cannot be read whole is refused, not read with a blank where its cell
        // could not be read
        EXPECT_FALSE(book.ReadSheet(0)) << label;
        EXPECT_EQ(book.LastError(), detail) << label;
        if (cell) {
            EXPECT_EQ(book.CellText(0, cell->row, cell->col), QString()) << label;
            EXPECT_EQ(book.LastError(), detail) << label;
        }
    }

    ScratchDir dir_;
    int books_ = 0;
};

// Each cell stands at its reference as LibreOffice places it, whatever row element holds it and
// in whatever order the cells come; a cell without a reference follows the cell before it in its
// row element, in that row's row, and a row without a number the row element before it.  The
// last value of a place counts; a cell without a value leaves the place's value as it was.
TEST_F(SheetXmlTest, EachCellStandsAtItsReferenceTheLastValueOfAPlaceCounting) {
    const struct {
        const char* label;
        QByteArray sheetData;
        std::vector<Cell> cells;
        CellRange used;
    } cases[] = {
        {"a row's cells backwards",
         "<row r=\"1\"><c r=\"C1\"><v>31</v></c><c r=\"A1\"><v>11</v></c></row>",
         {{1, 1, "11"}, {1, 3, "31"}, {1, 2, ""}, {1, 4, ""}},
         {1, 1, 1, 3}},
        {"a place written twice",
         "<row r=\"2\"><c r=\"B2\"><v>21</v></c><c r=\"B2\"><v>22</v></c></row>",
         {{2, 2, "22"}, {2, 3, ""}},
         {2, 2, 2, 2}},
        {"a cell whose reference is in another row",
         "<row r=\"3\"><c r=\"A5\"><v>35</v></c></row>",
         {{5, 1, "35"}, {3, 1, ""}},
         {5, 1, 5, 1}},
        {"cells and rows without a number follow the one before",
         "<row r=\"1\"><c r=\"C1\"><v>31</v></c><c><v>41</v></c><c r=\"A1\"><v>11</v></c><c>"
         "<v>21</v></c></row><row><c><v>12</v></c></row><row r=\"6\"><c r=\"A6\"><v>6</v></c>"
         "</row><row r=\"8\"><c r=\"A8\"><v>8</v></c></row><row><c r=\"B9\"><v>9</v></c></row>",
         {{1, 1, "11"},
          {1, 2, "21"},
          {1, 3, "31"},
          {1, 4, "41"},
          {2, 1, "12"},
          {6, 1, "6"},
          {8, 1, "8"},
          {9, 2, "9"},
          {7, 1, ""}},
         {1, 1, 9, 4}},
        {"rows out of order, one without a number after them",
         "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
         "<row><c><v>3</v></c></row><row r=\"2\"><c r=\"B2\"><v>22</v></c></row>",
         {{2, 1, "2"}, {2, 2, "22"}, {3, 1, "3"}, {4, 1, "4"}},
         {2, 1, 4, 2}},
        {"a cell without a reference after one placed in another row",
         "<row r=\"2\"><c r=\"A5\"><v>5</v></c><c><v>6</v></c></row><row><c><v>7</v></c></row>",
         {{5, 1, "5"}, {2, 2, "6"}, {3, 1, "7"}, {5, 2, ""}},
         {2, 1, 5, 2}},
        {"the last value across rows",
         "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
         "<row r=\"1\"><c r=\"A1\"><v>0</v></c><c r=\"A2\"><v>9</v></c></row>",
         {{1, 1, "0"}, {2, 1, "9"}},
         {1, 1, 2, 1}},
        {"later cells without a value",
         "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"A2\" s=\"0\"/><c r=\"B2\"><v>2</v></c><c "
         "r=\"B2\" t=\"s\"/><c r=\"C2\"><v>3</v></c><c r=\"C2\"><v></v></c><c r=\"D2\"><v>4</v>"
         "</c><c r=\"D2\" t=\"b\"><v> </v></c><c r=\"E2\"><v>5</v></c><c r=\"E2\" "
         "t=\"inlineStr\"><is><t></t></is></c></row>",
         {{2, 1, "1"}, {2, 2, "2"}, {2, 3, "3"}, {2, 4, "4"}, {2, 5, "5"}},
         {2, 1, 2, 5}},
        {"an error value over a number",
         "<row r=\"2\"><c r=\"B2\"><v>21</v></c><c r=\"B2\" t=\"e\"><v>#N/A</v></c></row>",
         {{2, 2, ""}},
         {2, 2, 2, 2}},
        {"references in small letters and with leading zeros, rows with blanks and a sign",
         "<row r=\" 5\"><c r=\"a5\"><v>1</v></c><c r=\"B05\"><v>2</v></c><c r=\"Ab5\"><v>3</v>"
         "</c></row><row r=\"+7\"><c><v>7</v></c></row>",
         {{5, 1, "1"}, {5, 2, "2"}, {5, 28, "3"}, {7, 1, "7"}},
         {5, 1, 7, 28}},
    };
    for (const auto& c : cases) {
        ExpectBothRead(Book(c.sheetData), c.label, c.cells, c.used);
    }
}

// Places LibreOffice leaves out without a word (a reference with "$" or blanks, a cell outside
// any row) or reads as another row (a row numbered "3.0" or "1e1" reads its first digits) are
// refused by both readers, saying where.
TEST_F(SheetXmlTest, PlacesLibreOfficeLeavesOutOrMisreadsAreRefused) {
    const struct {
        const char* label;
        QByteArray sheetData;
        const char* refusal;
    } cases[] = {
        {"an absolute reference", "<row r=\"1\"><c r=\"$A$1\"><v>1</v></c></row>",
         "单元格位置“$A$1”无法识别（应如 A1）"},
        {"a half absolute reference", "<row r=\"2\"><c r=\"B$2\"><v>1</v></c></row>",
         "单元格位置“B$2”无法识别（应如 A1）"},
        {"a reference with a blank", "<row r=\"1\"><c r=\"A1 \"><v>1</v></c></row>",
         "单元格位置“A1 ”无法识别（应如 A1）"},
        {"an empty reference", "<row r=\"1\"><c r=\"\"><v>1</v></c></row>",
         "单元格位置“”无法识别（应如 A1）"},
        {"a column alone", "<row r=\"1\"><c r=\"A\"><v>1</v></c></row>",
         "单元格位置“A”无法识别（应如 A1）"},
        {"a cell outside any row",
         "<c r=\"B1\"><v>1</v></c><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>",
         "单元格“B1”不在任何一行中"},
        {"a cell without a reference after the rows",
         "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><c><v>3</v></c>", "有单元格不在任何一行中"},
        {"a row numbered as a decimal", "<row r=\"3.0\"><c><v>3</v></c></row>",
         "行号“3.0”不是 1 至 1048576 的整数"},
        {"a row numbered by an exponent", "<row r=\"1e1\"><c><v>10</v></c></row>",
         "行号“1e1”不是 1 至 1048576 的整数"},
        {"row 0", "<row r=\"0\"><c><v>1</v></c></row>", "行号“0”不是 1 至 1048576 的整数"},
        {"a row beyond the sheet", "<row r=\"1048577\"><c><v>1</v></c></row>",
         "行号 1048577 超出工作表的最大行数 1048576"},
        {"a reference beyond the sheet", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>",
         "单元格“XFE1”超出工作表范围（最多 1048576 行、16384 列）"},
        {"a reference to row 0", "<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>",
         "单元格“A0”超出工作表范围（最多 1048576 行、16384 列）"},
    };
    for (const auto& c : cases) {
        ExpectBothRefuse(Book(c.sheetData), c.label, QString::fromUtf8(c.refusal));
    }
}

// Booleans, numbers and dates are read by one rule in both readers, as LibreOffice reads them:
// a boolean is any number, true unless 0; a number is a decimal number; a date ("d") is an ISO
// date read as its serial number and shown by its cell's style, another text shown as written.
// What LibreOffice reads as 0 or as a number's first digits ("nan", "true", "1,5") is refused.
TEST_F(SheetXmlTest, BooleansNumbersAndDatesReadOneWayOrAreRefused) {
    const struct {
        const char* type;  // "t"
        const char* value;
        bool dateStyle;
        const char* text;     // as read
        const char* refusal;  // after "单元格“A1”", empty when it reads
    } cases[] = {
        {"b", "1", false, "TRUE", ""},
        {"b", "0", false, "FALSE", ""},
        {"b", "10", false, "TRUE", ""},
        {"b", "0.1", false, "TRUE", ""},
        {"b", "-1", false, "TRUE", ""},
        {"b", " 1 ", false, "TRUE", ""},
        {"b", "0.0", false, "FALSE", ""},
        {"b", "1e0", false, "TRUE", ""},
        {"b", "", false, "", ""},
        {"b", "true", false, "", "的逻辑值“true”不是数字"},
        {"b", "TRUE", false, "", "的逻辑值“TRUE”不是数字"},
        {"b", "false", false, "", "的逻辑值“false”不是数字"},
        {"", "12.5", false, "12.5", ""},
        {"n", " 5 ", false, "5", ""},
        {"", "+5", false, "5", ""},
        {"", ".5", false, "0.5", ""},
        {"", "5.", false, "5", ""},
        {"", "1E3", false, "1000", ""},
        {"", "1e-400", false, "0", ""},
        {"", "", false, "", ""},
        {"", "nan", false, "", "的数值“nan”不是数字"},
        {"", "NaN", false, "", "的数值“NaN”不是数字"},
        {"", "inf", false, "", "的数值“inf”不是数字"},
        {"", "-INF", false, "", "的数值“-INF”不是数字"},
        {"", "Infinity", false, "", "的数值“Infinity”不是数字"},
        {"", "1,5", false, "", "的数值“1,5”不是数字"},
        {"", "0x10", false, "", "的数值“0x10”不是数字"},
        {"", "1d3", false, "", "的数值“1d3”不是数字"},
        {"", "1e400", false, "", "的数值“1e400”超出数的范围"},
        {"", "45300", true, "2024-01-09", ""},
        {"d", "2024-01-09", false, "45300", ""},
        {"d", "2024-01-09", true, "2024-01-09", ""},
        {"d", " 2024-01-09 ", true, "2024-01-09", ""},
        {"d", "2024-01-09T12:30:00", false, "45300.5208333333", ""},
        {"d", "2024-01-09T12:30:00.5Z", false, "45300.5208391204", ""},
        {"d", "2024-01-09T12:30:00+08:00", false, "45300.1875", ""},
        {"d", "2024-01-09T24:00:00", true, "2024-01-10", ""},
        {"d", "1900-03-01", false, "61", ""},
        {"d", "1899-12-30", false, "0", ""},
        {"d", "12:30:00", false, "12:30:00", ""},
        {"d", "2024-01-09T12:30", false, "2024-01-09T12:30", ""},
        {"d", "2024-02-30", true, "2024-02-30", ""},
        {"d", "abc", false, "abc", ""},
        {"d", "0000-01-01", false, "", "的日期“0000-01-01”超出 1 至 9999 年"},
        {"d", "10000-01-01", false, "", "的日期“10000-01-01”超出 1 至 9999 年"},
        {"e", "#N/A", false, "", ""},
    };
    for (const auto& c : cases) {
        const std::string label = std::string("t=\"") + c.type + "\" \"" + c.value + "\"" +
                                  (c.dateStyle ? " as a date" : "");
        const QByteArray type = *c.type ? QByteArray(" t=\"") + c.type + "\"" : QByteArray();
        const QByteArray style = c.dateStyle ? " s=\"1\"" : "";
        const QString path = Book("<row r=\"1\"><c r=\"A1\"" + type + style + "><v>" + c.value +
                                  "</v></c><c r=\"B1\"><v>2</v></c></row>");
        if (*c.refusal != 0) {
            const Cell a1{1, 1, ""};
            ExpectBothRefuse(path, label.c_str(),
                             QStringLiteral("单元格“A1”") + QString::fromUtf8(c.refusal), &a1);
        } else {
            ExpectBothRead(path, label.c_str(), {{1, 1, c.text}, {1, 2, "2"}}, {1, 1, 1, 2});
        }
    }
}

// An attribute's value is read as XML gives it, its references resolved ("&#115;" is "s"), and
// only an attribute without a prefix is the cell's or row's own: one of another namespace, or
// with a prefix however bound ("x:r" where "x" names the sheet's own namespace), is passed over,
// as LibreOffice reads a sheet (SpreadsheetProgramTest holds both against it).  Both readers
// read them alike.
TEST_F(SheetXmlTest, AttributesReadAsXmlGivesThemAndOnlyTheirOwn) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray strings =
        "<sst xmlns=\"" + main + "\"><si><t>摘要</t></si><si><t>Café</t></si></sst>";
    const struct {
        const char* label;
        QByteArray sheetData;
        std::vector<Cell> cells;
        CellRange used;
    } cases[] = {
        {"a type given by a reference",
         "<row r=\"1\"><c r=\"A1\" t=\"&#115;\"><v>1</v></c></row>",
         {{1, 1, "Café"}},
         {1, 1, 1, 1}},
        {"a type given by a hexadecimal reference",
         "<row r=\"1\"><c r=\"A1\" t=\"&#x73;\"><v>0</v></c></row>",
         {{1, 1, "摘要"}},
         {1, 1, 1, 1}},
        {"a style given by a reference",
         "<row r=\"1\"><c r=\"A1\" s=\"&#49;\"><v>45300</v></c></row>",
         {{1, 1, "2024-01-09"}},
         {1, 1, 1, 1}},
        {"places given by references",
         "<row r=\"&#50;\"><c r=\"&#x42;2\"><v>5</v></c></row><row><c><v>6</v></c></row>",
         {{2, 2, "5"}, {3, 1, "6"}},
         {2, 1, 3, 2}},
        {"a type of another namespace",
         "<row r=\"1\"><c q:t=\"s\" r=\"A1\" xmlns:q=\"urn:other\"><v>1</v></c></row>",
         {{1, 1, "1"}},
         {1, 1, 1, 1}},
        {"a reference of another namespace before the cell's own",
         "<row r=\"1\"><c q:r=\"C1\" r=\"A1\" xmlns:q=\"urn:other\"><v>5</v></c></row>",
         {{1, 1, "5"}, {1, 3, ""}},
         {1, 1, 1, 1}},
        {"a style of another namespace",
         "<row r=\"1\"><c r=\"A1\" q:s=\"1\" xmlns:q=\"urn:other\"><v>45300</v></c></row>",
         {{1, 1, "45300"}},
         {1, 1, 1, 1}},
        {"a row number of another namespace",
         "<row q:r=\"3\" xmlns:q=\"urn:other\"><c><v>5</v></c></row>",
         {{1, 1, "5"}, {3, 1, ""}},
         {1, 1, 1, 1}},
        {"a reference, type and style prefixed with the sheet's own namespace",
         "<row r=\"1\"><c x:r=\"C1\" xmlns:x=\"" + main +
             "\"><v>5</v></c><c r=\"B1\" x:t=\"s\" x:s=\"1\" xmlns:x=\"" + main +
             "\"><v>45300</v></c></row>",
         {{1, 1, "5"}, {1, 2, "45300"}, {1, 3, ""}},
         {1, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
        ASSERT_TRUE(TestSupport::WritePackage(
            path,
            TestSupport::OneSheetBookParts(SheetPartOf(c.sheetData), strings, DateStylesPart())))
            << c.label;
        ExpectBothRead(path, c.label, c.cells, c.used);
    }
}

// Whether a workbook counts its dates from 1904 (its workbookPr's "date1904") is read in both
// readers as LibreOffice reads it (SpreadsheetProgramTest holds them against it): "true", "t"
// and "on" say it does, "false", "f" and "off" that it does not, and anything else is the whole
// number its first digits make after blanks and a sign, true unless 0 or beyond 32 bits.  Read
// by its first character, "TRUE" and "yes" took 1904 where LibreOffice takes 1900, "on" and
// " 1" the reverse: every date 1,462 days off.
TEST_F(SheetXmlTest, TheCalendarOf1904IsTakenAsLibreOfficeReadsTheWorkbooksFlag) {
    const struct {
        const char* written;
        bool from1904;
    } cases[] = {
        {"1", true},
        {"true", true},
        {"t", true},
        {"on", true},
        {" 1", true},
        {"1 ", true},
        {"\t1", true},  // a blank, as XML reads a value
        {"&#9;1", true},
        {"&#13;1", true},
        {"2", true},
        {"-1", true},
        {"+1", true},
        {"01", true},
        {"1x", true},
        {"1.0", true},
        {"2147483647", true},
        {"-2147483648", true},
        {"0", false},
        {"false", false},
        {"f", false},
        {"off", false},
        {"", false},
        {"TRUE", false},
        {"True", false},
        {"T", false},
        {"ON", false},
        {"yes", false},
        {" true", false},
        {"true ", false},
        {"&#10;true", false},
        {"on ", false},
        {"00", false},
        {"0x1", false},
        {"+-1", false},
        {"- 1", false},
        {"2147483648", false},
        {"-2147483649", false},
        {"99999999999999999999", false},
        {"&#xA0;1", false},
        {"&#x3000;1", false},
    };
    for (const auto& c : cases) {
        auto parts = TestSupport::OneSheetBookParts(
            SheetPartOf("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45300</v></c></row>"), {},
            DateStylesPart());
        for (auto& [name, bytes] : parts) {
            if (name == QStringLiteral("xl/workbook.xml")) {
                bytes.replace("<sheets>", QByteArray("<workbookPr date1904=\"" +
                                                     QByteArray(c.written) + "\"/><sheets>"));
            }
        }
        const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
        ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << c.written;
        ExpectBothRead(path, c.written, {{1, 1, c.from1904 ? "2028-01-10" : "2024-01-09"}},
                       {1, 1, 1, 1});
    }
}

// A number whose style shows a time elapsed reads with its hours past a day and its sign, in
// both readers alike, whatever elapsed format shows it (the built-in "[h]:mm:ss" too).
TEST_F(SheetXmlTest, ATimeElapsedKeepsItsDaysAndSign) {
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/><numFmt numFmtId=\"165\" "
        "formatCode=\"[mm]:ss\"/><numFmt numFmtId=\"166\" formatCode=\"[h]:mm:ss\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf "
        "numFmtId=\"166\"/><xf numFmtId=\"46\"/></cellXfs></styleSheet>";
    QByteArray rows;
    std::vector<Cell> cells;
    for (int style = 1; style <= 4; ++style) {
        const QByteArray r = QByteArray::number(style);
        const QByteArray s = " s=\"" + r + "\"";
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"" + s + "><v>1.5</v></c><c r=\"B" + r +
                "\"" + s + "><v>-1.5</v></c><c r=\"C" + r + "\"" + s + "><v>0.25</v></c></row>";
        cells.push_back({style, 1, "36:00:00"});
        cells.push_back({style, 2, "-36:00:00"});
        cells.push_back({style, 3, "06:00:00"});
    }
    const QString path = dir_.Path(QStringLiteral("elapsed.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(
        path, TestSupport::OneSheetBookParts(SheetPartOf(rows), {}, styles)));
    ExpectBothRead(path, "elapsed", cells, {1, 1, 4, 3});
}

// A value's line ends are read as XML gives them, in both readers alike, as LibreOffice shows
// them: a CR LF pair or a CR alone written as it is is one LF, in a text, in CDATA and in a
// shared string; a CR given by a reference ("&#13;") stays.
TEST_F(SheetXmlTest, LineEndsReadAsXmlGivesThem) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QString path = dir_.Path(QStringLiteral("lines.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(
        path, TestSupport::OneSheetBookParts(
                  SheetPartOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc</t></is>"
                              "</c><c r=\"B1\" t=\"str\"><v>d\r\ne</v></c><c r=\"C1\" t=\"str\"><v>"
                              "<![CDATA[f\r\ng]]></v></c><c r=\"D1\" t=\"s\"><v>0</v></c><c "
                              "r=\"E1\" t=\"str\"><v>h&#13;&#10;i</v></c></row>"),
                  "<sst xmlns=\"" + main + "\"><si><t>j\r\nk</t></si></sst>")));
    ExpectBothRead(
        path, "line ends",
        {{1, 1, "a\nb\nc"}, {1, 2, "d\ne"}, {1, 3, "f\ng"}, {1, 4, "j\nk"}, {1, 5, "h\r\ni"}},
        {1, 1, 1, 5});
}

// A workbook's sheet is the part its relationship of the relationships namespace names (r:id,
// by whatever prefix is bound to it), as LibreOffice reads it: an "id" of another namespace,
// also after it, names none, and both readers read the same sheet.
TEST_F(SheetXmlTest, ASheetIsThePartItsRelationshipOfTheRelationshipsNamespaceNames) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const struct {
        const char* label;
        QByteArray workbook;
        const char* a1;  // of the sheet read
    } cases[] = {
        {"an id of another namespace after it",
         "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\" xmlns:q=\"urn:other\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\" "
             "q:id=\"rId2\"/></sheets></workbook>",
         "1"},
        {"an id of another namespace before it",
         "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\" xmlns:q=\"urn:other\"><sheets><sheet name=\"S\" sheetId=\"1\" q:id=\"rId2\" "
             "r:id=\"rId1\"/></sheets></workbook>",
         "1"},
        {"an id without a prefix before it",
         "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"S\" sheetId=\"1\" id=\"rId2\" r:id=\"rId1\"/></sheets>"
             "</workbook>",
         "1"},
        {"the relationships namespace under another prefix",
         "<workbook xmlns=\"" + main + "\" xmlns:rel=\"" + rel +
             "\"><sheets><sheet name=\"S\" sheetId=\"1\" rel:id=\"rId2\"/></sheets></workbook>",
         "2"},
        {"the prefix bound on the sheet itself",
         "<workbook xmlns=\"" + main +
             "\" xmlns:r=\"urn:other\"><sheets><sheet name=\"S\" "
             "sheetId=\"1\" r:id=\"rId1\" xmlns:r=\"" +
             rel + "\"/></sheets></workbook>",
         "1"},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<QString, QByteArray>> parts;
        for (auto [name, bytes] : TestSupport::OneSheetPackageParts()) {
            if (name == QStringLiteral("xl/workbook.xml")) {
                bytes = c.workbook;
            } else if (name == QStringLiteral("xl/_rels/workbook.xml.rels")) {
                bytes.replace(QByteArray("</Relationships>"),
                              QByteArray("<Relationship Id=\"rId2\" Type=\"" + rel +
                                         "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                                         "</Relationships>"));
            }
            parts.emplace_back(name, bytes);
        }
        parts.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"),
                           SheetPartOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
        parts.emplace_back(QStringLiteral("xl/worksheets/sheet2.xml"),
                           SheetPartOf("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"));
        const QString path = dir_.Path(QStringLiteral("book%1.xlsx").arg(++books_));
        ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << c.label;
        ExpectBothRead(path, c.label, {{1, 1, c.a1}}, {1, 1, 1, 1});
    }
}

// A cell written by XlsxFile stands where it is read: a save writes every other cell where it
// stood (no cell or row given another place), so that both readers read the saved workbook at
// the same places, and a cell placed by its reference in another row element can be written
// over and cleared.
TEST_F(SheetXmlTest, AWorkbookPatchedAndSavedKeepsEveryCellAtItsPlace) {
    const QString path = Book(
        "<row r=\"1\"><c r=\"C1\"><v>31</v></c><c><v>41</v></c><c r=\"A1\"><v>11</v></c></row>"
        "<row r=\"3\"><c r=\"A5\"><v>35</v></c><c r=\"C5\"><v>53</v></c><c r=\"A7\"><v>37</v>"
        "</c><c r=\"B3\"><v>23</v></c></row><row r=\"6\"><c r=\"A6\"><v>6</v></c></row><row r=\"2\"><c r=\"B2\"><v>21</v></c>"
        "<c r=\"B2\"><v>22</v></c></row><row r=\"8\"><c r=\"A8\"><v>8</v></c></row>");
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // C4 in a row element of its own, before the element of the first row after it that has
    // one (row 5 has none: A5 and C5 stand in row 3's), then B5 between A5 and C5 in another
    ASSERT_TRUE(book.SetCellText(0, 4, 3, QStringLiteral("丙")));
    ASSERT_TRUE(book.SetCellText(0, 5, 2, QStringLiteral("乙")));
    ASSERT_TRUE(book.SetCellText(0, 5, 1, QStringLiteral("36")));  // over A5
    ASSERT_TRUE(book.SetCellText(0, 1, 2, QStringLiteral("甲")));  // between A1 and C1
    ASSERT_TRUE(book.SetCellText(0, 3, 2, QString()));             // B3 cleared
    ASSERT_TRUE(book.SetCellText(0, 2, 2, QStringLiteral("2")));   // over the last B2
    const QString saved = dir_.Path(QStringLiteral("saved.xlsx"));
    ASSERT_TRUE(book.SaveAs(saved, &error)) << error.toStdString();
    ExpectBothRead(saved, "saved",
                   {{1, 1, "11"},
                    {1, 2, "甲"},
                    {1, 3, "31"},
                    {1, 4, "41"},
                    {2, 2, "2"},
                    {3, 2, ""},
                    {4, 3, "丙"},
                    {5, 1, "36"},
                    {5, 2, "乙"},
                    {5, 3, "53"},
                    {6, 1, "6"},
                    {7, 1, "37"},
                    {8, 1, "8"}},
                   {1, 1, 8, 4});
}

// A package without content types is no workbook to either reader, as LibreOffice cannot open
// it either.
TEST_F(SheetXmlTest, APackageWithoutContentTypesIsNoWorkbookToEitherReader) {
    auto parts = TestSupport::OneSheetBookParts(SheetPartOf("<row r=\"1\"><c><v>1</v></c></row>"));
    parts.erase(parts.begin());
    ASSERT_EQ(parts.size(), 4u);
    const QString path = dir_.Path(QStringLiteral("untyped.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(path, parts));
    const QString refusal = QStringLiteral("“%1”：不是 Excel 工作簿（.xlsx）").arg(path);
    QString error;
    EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr);
    EXPECT_EQ(error, refusal);
    XlsxFile book;
    EXPECT_FALSE(book.Open(path, &error));
    EXPECT_EQ(error, refusal);
}

}  // namespace
