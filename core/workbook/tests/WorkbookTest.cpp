// The workbook layer: new workbooks read back through our reader, existing workbooks patched
// with every untouched part kept, number text, Chinese text and failed saves.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <tuple>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <zip.h>

#include "core/workbook/CellNumber.h"
#include "core/workbook/CellRef.h"
#include "core/workbook/CellStore.h"
#include "core/workbook/FormulaShift.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/WorkbookReader.h"
#include "core/workbook/XlsxFile.h"
#include "core/workbook/XlsxReader.h"
#include "core/workbook/XmlStream.h"
#include "core/workbook/ZipWriter.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/XlsFixtures.h"

namespace Xlsx {
// GoogleTest looks this printer up by the type of its argument, so it has to stand in namespace
// Xlsx beside CellRange; moved into the unnamed namespace below it would not be found from there,
// and a failed comparison would print raw bytes. The order is that of the initialisers used
// throughout the tests: {1, 1, 5, 4} prints as "1,1:5,4", first row and column, then last row and
// column.
inline void PrintTo(const CellRange& r, std::ostream* os) {
    *os << r.firstRow << ',' << r.firstCol << ':' << r.lastRow << ',' << r.lastCol;
}
}  // namespace Xlsx

namespace {

using namespace Xlsx;
using TestSupport::PackagePart;
using TestSupport::PackagePartNames;
using TestSupport::PackagePartRaw;
using TestSupport::ScratchDir;

// Hidden files are listed too, so a temporary file left behind under a dotted name makes a test
// fail. Folders are left out: a test may keep a folder beside its workbook, or in the workbook's
// place, and still expect an empty list. The names come sorted, which lets callers compare them
// with a fixed list. A folder that does not exist gives an empty list as well.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// ---- cell references and number text

TEST(CellRefTest, ColumnLettersCoverEverySheetColumn) {
    // The pairs sit where the number of letters or the leading letter changes. The letters count
    // in base 26 without a zero: Z is 26, AA is 1*26+1 = 27, ZZ is 26*26+26 = 702, AAA is 703, and
    // the last column XFD is 24*676+6*26+4 = 16384.
    const struct {
        int col;
        const char* letters;
    } cases[] = {{1, "A"},    {26, "Z"},   {27, "AA"},  {52, "AZ"},  {53, "BA"},   {104, "CZ"},
                 {105, "DA"}, {199, "GQ"}, {200, "GR"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    // Both directions are checked from one table, so a mistake made alike in both functions still
    // shows against the written letters.
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnLetters(c.col), QString::fromLatin1(c.letters)) << c.col;
        EXPECT_EQ(ColumnNumber(QString::fromLatin1(c.letters)), c.col) << c.letters;
    }
    // Columns outside 1 to 16384 have no letters, and letters beyond XFD (XFE would be 16385) give
    // 0. No real column is 0, so a caller can take it as "no column".
    EXPECT_EQ(ColumnLetters(0), QString());
    EXPECT_EQ(ColumnLetters(16385), QString());
    EXPECT_EQ(ColumnNumber(u"XFE"), 0);
    int row = 0, col = 0;
    // The "$" marks are passed over, and the row comes before the column in the output arguments:
    // "$AB$12" gives row 12 and column 1*26+2 = 28. A reference with row 0 or without letters is
    // refused. What row and col hold after a refusal is not checked here, so callers should not
    // count on it.
    EXPECT_TRUE(ParseCellRef(u"$AB$12", &row, &col));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 28);
    EXPECT_FALSE(ParseCellRef(u"B0", &row, &col));
    EXPECT_FALSE(ParseCellRef(u"12", &row, &col));
}

TEST(CellNumberTest, OnlyCompleteDecimalNumbersAreNumbers) {
    // A text counts as a number when it could be turned into one and back without losing what was
    // typed. "007", "1e5" and ".5" would come back changed, and separators must group by three, so
    // "12,345,67" stays text. Beyond 15 significant digits a double cannot hold every value, which
    // would alter an account number. For rows marked false the value is a filler that is not
    // compared.
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"1234.5", true, 1234.5},
        {"  -0.25 ", true, -0.25},
        {"+7", true, 7},
        {"1,234,567.89", true, 1234567.89},
        {"0", true, 0},
        {"0.10", true, 0.1},
        {"1,23", false, 0},
        {"12,345,67", false, 0},
        {"007", false, 0},
        {"1001a", false, 0},
        {"1e5", false, 0},
        {".5", false, 0},
        {"5.", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1234567890123456", false, 0},  // 16 significant digits: an account number
        {"123456789012345", true, 123456789012345.0},
        {"6222021200000010", false, 0},  // a bank card number ending in 0
        {"1000000000000000", false, 0},  // 16 digits, whatever their value
        {"62220212000000100000", false, 0},
        {"-1234567890123450", false, 0},
        {"1,234,567,890,123,450", false, 0},
        {"123456789012340", true, 123456789012340.0},   // 15 digits are still a number
        {"12345678901234.50", true, 12345678901234.5},  // a trailing decimal zero is no digit more
        {"１２３", false, 0},                           // full-width digits stay text
    };
    // The decision is compared for each row, the value just for accepted texts; a refused text
    // makes no promise about what DecimalText holds.
    for (const auto& c : cases) {
        DecimalText d;
        EXPECT_EQ(ParseDecimalText(QString::fromUtf8(c.text), &d), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(d.value, c.value) << c.text;
        }
    }
    // The number of decimals counts the digits as typed, trailing zero included: "1,234.50" gives
    // 2. That differs from the 15-digit limit above, where the trailing zero of
    // "12345678901234.50" is not counted: 14 digits before the point and the 5 make 15.
    DecimalText d;
    ASSERT_TRUE(ParseDecimalText(QStringLiteral("1,234.50"), &d));
    EXPECT_TRUE(d.grouped);
    EXPECT_EQ(d.decimals, 2);
}

TEST(CellNumberTest, GeneralFormatUsesPointAndNoNoise) {
    // Each row is a place where printing a double can go wrong: 0.1 + 0.2 is held as slightly more
    // than 0.3 and must not show its tail, negative zero must not show a sign, and 1e20 turns to
    // the exponent form while 123456789012.34 keeps all its digits.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1234.5, "1234.5"},    {-0.25, "-0.25"},
                 {0.1 + 0.2, "0.3"},    {100, "100"},
                 {1e20, "1E+20"},       {0, "0"},
                 {-0.0, "0"},           {123456789012.34, "123456789012.34"},
                 {0.000123, "0.000123"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneralNumber(c.value), QString::fromLatin1(c.text)) << c.value;
    }
}

TEST(CellNumberTest, DatesReadAsTheLegacyReaderGivesThem) {
    // The kinds are 0 for a plain number, 1 for a date, 2 for a date with a time, 3 for a time of
    // day and 4 for a time elapsed. A row with an id and no code tests the built-in formats; id -1
    // leaves the decision to the code alone. A bracketed hour, minute or second makes a time
    // elapsed, so "[mm]:ss" is 4 where "mm:ss" is 3.
    const struct {
        int id;
        const char* code;
        int kind;
    } formats[] = {
        {0, "", 0},
        {14, "", 1},
        {22, "", 2},
        {21, "", 3},
        {57, "", 1},
        {4, "", 0},
        {-1, "General", 0},
        {-1, "yyyy-mm-dd", 1},
        {-1, "YYYY\\-MM\\-DD", 1},
        {-1, "yyyy\"年\"m\"月\"d\"日\"", 1},
        {-1, "yyyy-mm-dd hh:mm:ss", 2},
        {-1, "[h]:mm", 4},
        {-1, "[mm]:ss", 4},
        {-1, "[h]:mm:ss", 4},
        {-1, "[s]", 4},
        {46, "", 4},
        {45, "", 3},
        {-1, "mm:ss", 3},
        {-1, "hh:mm:ss", 3},
        {-1, "#,##0.00", 0},
        {-1, "\"d\"0.00", 0},
        {-1, "[Red]#,##0;[Blue]-#,##0", 0},
        {-1, "0.00;[Red]yyyy", 0},
        {-1, "@", 0},
    };
    // The last rows guard against judging a code by its letters alone. The d in "\"d\"0.00" is
    // quoted text, the d in "[Red]" belongs to a colour, and in "0.00;[Red]yyyy" the date letters
    // stand in the second section while the first one, a plain number, decides.
    for (const auto& f : formats) {
        EXPECT_EQ(DateFormatKind(f.id, QString::fromUtf8(f.code)), f.kind) << f.id << ' ' << f.code;
    }
    // The serial counts days and its fraction is the time: 45296.75 is day 45296 at three quarters
    // of a day, 18:00:00. The 1904 calendar starts 1462 days later, so 43834 there is the same day
    // as 43834 + 1462 = 45296 here.
    EXPECT_EQ(DateSerialText(45296, 1, false), QStringLiteral("2024-01-05"));
    EXPECT_EQ(DateSerialText(45296.75, 2, false), QStringLiteral("2024-01-05 18:00:00"));
    EXPECT_EQ(DateSerialText(0.5, 3, false), QStringLiteral("12:00:00"));
    EXPECT_EQ(DateSerialText(61, 1, false), QStringLiteral("1900-03-01"));
    EXPECT_EQ(DateSerialText(43834, 1, true), QStringLiteral("2024-01-05"));  // 1904 calendar
    // The fraction lacks 0.0000001 day, about 0.009 seconds, of midnight. Rounding to the second
    // has to carry into the date; rounding the clock alone would give a time of 24:00:00 or the
    // wrong day.
    EXPECT_EQ(DateSerialText(45296.9999999, 2, false), QStringLiteral("2024-01-06 00:00:00"));
    // Day 3,000,000 lies past the end of the year 9999 (serial 2958465), where no date can be
    // written, so the number itself is given.
    EXPECT_EQ(DateSerialText(3e6, 1, false), QStringLiteral("3000000"));
}

TEST(CellNumberTest, DatesReadAsLibreOfficeShowsThem) {
    // each serial as LibreOffice 7.4 shows it under "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" and
    // "hh:mm:ss" (SpreadsheetProgramTest holds the readers against LibreOffice itself)
    const struct {
        // One serial is shown in three ways that round differently, so the columns of a row may
        // disagree on purpose. 45658.999995 lies 0.432 seconds before midnight: the day alone
        // stays 2025-01-01, the date with time rounds up to 2025-01-02 00:00:00, and the clock
        // alone is cut to 23:59:59. A negative serial counts back from the day below it: -0.5 is
        // noon of 1899-12-29.
        double serial;
        bool date1904;
        const char* day;
        const char* stamp;
        const char* clock;
    } cases[] = {
        {0, false, "1899-12-30", "1899-12-30 00:00:00", "00:00:00"},
        {1, false, "1899-12-31", "1899-12-31 00:00:00", "00:00:00"},
        {59, false, "1900-02-27", "1900-02-27 00:00:00", "00:00:00"},
        {60, false, "1900-02-28", "1900-02-28 00:00:00", "00:00:00"},
        {61, false, "1900-03-01", "1900-03-01 00:00:00", "00:00:00"},
        {73110, false, "2100-03-01", "2100-03-01 00:00:00", "00:00:00"},
        {45658.999995, false, "2025-01-01", "2025-01-02 00:00:00", "23:59:59"},
        {2958465, false, "9999-12-31", "9999-12-31 00:00:00", "00:00:00"},
        {2958465.99999, false, "9999-12-31", "9999-12-31 23:59:59", "23:59:59"},
        {-1, false, "1899-12-29", "1899-12-29 00:00:00", "00:00:00"},
        {-0.5, false, "1899-12-29", "1899-12-29 12:00:00", "12:00:00"},
        {-0.0000001, false, "1899-12-29", "1899-12-30 00:00:00", "23:59:59"},
        {0.999995, false, "1899-12-30", "1899-12-31 00:00:00", "23:59:59"},
        {1.999995, false, "1899-12-31", "1900-01-01 00:00:00", "23:59:59"},
        {0.50000694, false, "1899-12-30", "1899-12-30 12:00:00", "12:00:00"},
        {0.499999999999537, false, "1899-12-30", "1899-12-30 12:00:00", "11:59:59"},
        {0.49999999953703705, false, "1899-12-30", "1899-12-30 11:59:59", "11:59:59"},
        {0.6041666666666, false, "1899-12-30", "1899-12-30 14:30:00", "14:29:59"},
        {45296.604166666664, false, "2024-01-05", "2024-01-05 14:30:00", "14:30:00"},
        {45292.49999999, false, "2024-01-01", "2024-01-01 11:59:59", "11:59:59"},
        {45292.99999, false, "2024-01-01", "2024-01-01 23:59:59", "23:59:59"},
        {45292.9999942, false, "2024-01-01", "2024-01-01 23:59:59", "23:59:59"},
        {45292.9999943, false, "2024-01-01", "2024-01-02 00:00:00", "23:59:59"},
        {45292.99999999306, false, "2024-01-01", "2024-01-02 00:00:00", "23:59:59"},
        {45292.99999999537, false, "2024-01-02", "2024-01-02 00:00:00", "23:59:59"},
        {45292.9999999999, false, "2024-01-02", "2024-01-02 00:00:00", "23:59:59"},
        {45292.99999999999, false, "2024-01-02", "2024-01-02 00:00:00", "00:00:00"},
        {1e-9, false, "1899-12-30", "1899-12-30 00:00:00", "00:00:00"},
        {0, true, "1904-01-01", "1904-01-01 00:00:00", "00:00:00"},
        {1, true, "1904-01-02", "1904-01-02 00:00:00", "00:00:00"},
        {59, true, "1904-02-29", "1904-02-29 00:00:00", "00:00:00"},
        {60, true, "1904-03-01", "1904-03-01 00:00:00", "00:00:00"},
        {73110, true, "2104-03-02", "2104-03-02 00:00:00", "00:00:00"},
        {45658.999995, true, "2029-01-02", "2029-01-03 00:00:00", "23:59:59"},
        {-1, true, "1903-12-31", "1903-12-31 00:00:00", "00:00:00"},
        // beyond the year 9999 (LibreOffice shows "10000-01-01"): the number
        {2958466, false, "2958466", "2958466", "00:00:00"},
        {2958465.9999999, false, "9999-12-31", "2958465.9999999", "23:59:59"},
        {2958465, true, "2958465", "2958465", "00:00:00"},
    };
    // The kinds 1, 2 and 3 stand for the day, stamp and clock columns. Making them share one
    // rounded value would look tidier and would break the rows just before midnight.
    for (const auto& c : cases) {
        EXPECT_EQ(DateSerialText(c.serial, 1, c.date1904), QString::fromLatin1(c.day))
            << c.serial << ' ' << c.date1904;
        EXPECT_EQ(DateSerialText(c.serial, 2, c.date1904), QString::fromLatin1(c.stamp))
            << c.serial << ' ' << c.date1904;
        EXPECT_EQ(DateSerialText(c.serial, 3, c.date1904), QString::fromLatin1(c.clock))
            << c.serial << ' ' << c.date1904;
    }
    // Kind 0 is no date and leaves the number as it is. NaN and 1e300 have no place in a calendar
    // and fall back to the general number text. For NaN the expectation is taken from
    // FormatGeneralNumber itself, so this test does not fix how NaN is spelled.
    EXPECT_EQ(DateSerialText(45296, 0, false), QStringLiteral("45296"));
    EXPECT_EQ(DateSerialText(std::nan(""), 1, false), FormatGeneralNumber(std::nan("")));
    EXPECT_EQ(DateSerialText(1e300, 2, false), QStringLiteral("1E+300"));
}

// A time elapsed ("[h]:mm", "[mm]:ss", "[h]:mm:ss") reads as LibreOffice shows it under
// "[hh]:mm:ss": its hours past a day and its sign kept, rounded to the second (a time of day
// would lose both: 1.5 read "12:00:00"); from 2^32 seconds on, where LibreOffice shows "#FMT",
// the number.
TEST(CellNumberTest, TimesElapsedReadAsLibreOfficeShowsThem) {
    // The serial is turned into seconds and rounded, halves away from zero: 0.999994212962963 days
    // are 86,399.5 seconds and read as 24:00:00. 49710.2696226852 days round to 4,294,967,295
    // seconds, the last count below 2^32, or 1193046:28:15. 49710.269625 days are about
    // 4,294,967,295.6 seconds, round to 2^32 and are given as the number. A negative time that
    // rounds to nothing loses its sign.
    const struct {
        double serial;
        const char* text;
    } cases[] = {
        {1.5, "36:00:00"},
        {-1.5, "-36:00:00"},
        {0.25, "06:00:00"},
        {-0.25, "-06:00:00"},
        {-36.25, "-870:00:00"},
        {0, "00:00:00"},
        {0.99999999, "24:00:00"},
        {0.999994212962963, "24:00:00"},  // 86,399.5 seconds
        {0.999994212, "23:59:59"},
        {2.999994, "71:59:59"},
        {45300.75, "1087218:00:00"},
        {41666.7, "1000000:48:00"},
        {0.5 / 86400, "00:00:01"},
        {5.787037037037E-06, "00:00:00"},
        {-0.00000578704, "-00:00:01"},
        {-0.0000001, "00:00:00"},
        {1e-300, "00:00:00"},
        {49710.2696226852, "1193046:28:15"},
        {49710.269625, "49710.269625"},
        {-49710.2703, "-49710.2703"},
        {1e300, "1E+300"},
    };
    // The 1904 flag moves the first day of the calendar and must not touch a duration, so both
    // settings have to give the same text.
    for (const auto& c : cases) {
        EXPECT_EQ(DateSerialText(c.serial, 4, false), QString::fromLatin1(c.text)) << c.serial;
        EXPECT_EQ(DateSerialText(c.serial, 4, true), QString::fromLatin1(c.text)) << c.serial;
    }
    EXPECT_EQ(DateSerialText(std::nan(""), 4, false), FormatGeneralNumber(std::nan("")));
}

// ---- the import readers' store

// A text an .xlsx holds goes into the store as Qt converts UTF-8 and the workbook's escapes
// resolve, however broken its bytes; a text the budget cannot hold leaves the store and the
// budget as they were.
TEST(CellStoreTest, ATextIsKeptAsItReadsOrNotAtAll) {
    // The order of these rows matters: checks further down fetch the texts of rows 0, 1 and 9 by
    // number. New cases belong at the end, or those numbers have to move with them.
    const struct {
        const char* label;
        QByteArray utf8;
    } cases[] = {
        {"a byte order mark first",
         "\xEF\xBB\xBF"
         "摘要"},
        {"a byte order mark within", "摘\xEF\xBB\xBF要"},
        {"a sequence cut at the end", "摘要\xE8\xA6"},
        {"a sequence cut within", "摘\xE8\xA6要"},
        {"a surrogate written in UTF-8",
         "a\xED\xA0\x80"
         "b"},
        {"an overlong slash",
         "a\xC0\xAF"
         "b"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"bytes that begin nothing", "\x80\xBF\xFE\xFF"},
        {"a character beyond the first plane", "\xF0\x9F\x98\x80"},
        {"escapes", "a_x000D_b_x005F_x000A_c"},
        {"an escaped pair of surrogates", "_xD83D__xDE00_"},
        {"escapes cut short", "_x00_x000_x"},
        {"the empty text", ""},
    };
    // All cases go into one store, so each text lies behind the earlier ones. The pairs kept here
    // are compared once more at the end of the test, to show that later additions, refused ones in
    // another store included, disturbed nothing.
    TextStore store;
    ImportBudget budget;
    std::vector<std::pair<std::uint32_t, QString>> kept;
    for (const auto& c : cases) {
        std::uint32_t index = 0;
        ASSERT_TRUE(
            store.AddXmlText(std::string_view(c.utf8.constData(), c.utf8.size()), budget, &index))
            << c.label;
        // The expected text is made by Qt's own conversion followed by DecodeEscapes, not written
        // out. The store is therefore held to whatever those two give for broken bytes, and the
        // order matters: the bytes are converted first and escapes resolved in the result.
        const QString expected = DecodeEscapes(QString::fromUtf8(c.utf8));
        EXPECT_EQ(store.At(index), expected) << c.label;
        kept.emplace_back(index, expected);
    }
    // Three results are written out so that the reference used above is pinned too. A byte order
    // mark at the start disappears, while one inside stays as U+FEFF. In "a_x000D_b_x005F_x000A_c"
    // the escape _x005F_ yields an underscore, and the "x000A_" after it is not read a second time
    // as an escape, so no line feed appears.
    EXPECT_EQ(store.At(0), QStringLiteral("摘要"));
    EXPECT_EQ(store.At(1), QStringLiteral("摘\uFEFF要"));
    EXPECT_EQ(store.At(9), QStringLiteral("a\rb_x000A_c"));
    // texts that do not fit: the store keeps what it had, the budget what it had left
    ImportBudget tight(100);
    // A second store with its own small budget of 100: the first short text fits, the 60 letters
    // that follow do not. The refusal must come without any part of the long text remaining.
    TextStore small;
    std::uint32_t first = 0;
    ASSERT_TRUE(small.Add(QStringLiteral("现金"), tight, &first));
    // The remaining budget is read after the accepted text, so the comparison below measures just
    // what the refused additions took, which must be nothing.
    const std::uint64_t left = tight.Left();
    const QByteArray large(60, 'x');
    std::uint32_t index = 0;
    // Both ways in are tried, UTF-8 bytes and a QString, as each has to undo or avoid its own
    // changes when the budget refuses.
    EXPECT_FALSE(
        small.AddXmlText(std::string_view(large.constData(), large.size()), tight, &index));
    EXPECT_FALSE(small.Add(QString::fromLatin1(large), tight, &index));
    EXPECT_EQ(tight.Left(), left);
    EXPECT_EQ(small.Count(), 1u);
    EXPECT_EQ(small.At(first), QStringLiteral("现金"));
    // each text as it was added, the others after it
    ASSERT_EQ(store.Count(), kept.size());
    for (const auto& [at, text] : kept) {
        EXPECT_EQ(store.At(at), text) << at;
    }
}

// ---- new workbooks

class NewWorkbookTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with a folder of
    // its own. Several tests below compare the whole list of files in it, which works because
    // nothing else writes there.
    ScratchDir dir_;
};

// Every feature of a new workbook, written in memory or streamed, and read back.
void WriteAndReadEveryFeature(const QString& folder, bool streamed) {
    // ASSERT macros return from this function alone, not from the test that calls it. Both callers
    // do nothing after the call; a caller that did would have to check for a fatal failure first.
    const QString path = folder + QStringLiteral("/全部.xlsx");
    QString error;
    NewWorkbook book;
    if (streamed) {
        // Streaming is asked for before the first sheet is added, because sheets are then written
        // out as the work goes on. The same path is given to Save at the end.
        ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
    }
    CellStyle titleStyle;
    titleStyle.fontName = QStringLiteral("宋体");
    titleStyle.fontSize = 16;
    titleStyle.bold = true;
    titleStyle.fontColor = 0xFF0000;
    titleStyle.hAlign = HAlign::Center;
    titleStyle.vAlign = VAlign::Center;
    // AddStyle returns the number that is passed along with each cell. Styles are registered up
    // front here and reused by number.
    const int title = book.AddStyle(titleStyle);
    CellStyle amountStyle;
    amountStyle.numberFormat = kAmountFormat;
    amountStyle.hAlign = HAlign::Right;
    const int amount = book.AddStyle(amountStyle);
    CellStyle qtyStyle;
    qtyStyle.numberFormat = kQuantityFormat;
    const int qty = book.AddStyle(qtyStyle);
    CellStyle priceStyle;
    priceStyle.numberFormat = kPriceFormat;
    priceStyle.wrap = true;
    priceStyle.vAlign = VAlign::Top;
    const int price = book.AddStyle(priceStyle);
    EXPECT_EQ(book.AddStyle(amountStyle), amount);  // equal styles share one number

    // In the streamed run, adding the next sheet finishes this one, after which it refuses further
    // calls. All of its content therefore has to be given before the second AddSheet, and the
    // order of these lines must not be changed.
    NewSheet& second = book.AddSheet(QStringLiteral("明细账"));
    second.SetText(1, 1, QStringLiteral("第二张"));
    NewSheet& first = book.AddSheet(QStringLiteral("总账"));
    first.SetText(1, 1, QStringLiteral("科目余额表（2024年）"), title);
    first.Merge({1, 1, 1, 4});
    first.SetText(2, 1, QStringLiteral("科目"));
    // The number format decides how the cell looks, not what is stored: reading back gives
    // "1234567.891" with all three decimals, whatever the amount format shows.
    first.SetNumber(3, 2, 1234567.891, amount);
    first.SetNumber(3, 3, 12.3456, qty);
    first.SetNumber(3, 4, 0.12345, price);
    // SetValue judges the text as the typed value of a cell: "1,234.50" becomes the number 1234.5,
    // while "001" stays text because a number would lose its zeros. SetText, used for the titles,
    // stores text as text.
    first.SetValue(4, 2, QStringLiteral("1,234.50"), amount);
    first.SetValue(4, 3, QStringLiteral("001"));
    // The range covers rows 2 to 4 and columns 1 to 4, including places without any value such as
    // row 4, column 4. The borders have to join the style a cell has already, so the amount cells
    // keep their number format.
    first.SetBorders({2, 1, 4, 4}, kBorderAll);
    // The formula is given with its "=" and reads back without it, as the file holds it. The last
    // argument is the stored result, 1234567.891 + 1234.5 = 1235802.391, which readers show
    // without computing anything. Row 5 lies just below the bordered range, so it also proves
    // where the borders end.
    first.SetFormula(5, 2, QStringLiteral("=SUM(B3:B4)"), amount, 1235802.391);
    first.SetColumnWidth(1, 20);
    // Width 0 means a hidden column. A text is put into that column on the next line, so the used
    // range must reach column 5 although it is hidden; row 6 gets a height of 0 and no cell, and
    // must not extend the range.
    first.SetColumnWidth(5, 0);
    first.SetText(2, 5, QStringLiteral("隐藏列"));
    first.SetRowHeight(1, 30);
    first.SetRowHeight(6, 0);
    // Page returns the sheet's own settings by reference. A copy taken here would change nothing
    // in the saved file.
    PageSetup& page = first.Page();
    page.paperCode = 8;
    page.landscape = true;
    page.centerHorizontally = true;
    page.leftMm = 15;
    page.topMm = 20;
    page.titleFirstRow = 1;
    page.titleLastRow = 2;
    page.scale = 80;
    page.rowBreaks = {40, 80};
    // The sheet added second moves to the front. From here on index 0 in the checks is 总账 and
    // index 1 is 明细账, opposite to the order in which they were added.
    book.MoveSheet(1, 0);

    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();

    XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error)) << error.toStdString();
    // Reading goes through XlsxFile, a separate piece of code from the writer, so both would have
    // to be wrong in matching ways for a mistake to pass.
    EXPECT_EQ(in.SheetNames(), (QStringList{QStringLiteral("总账"), QStringLiteral("明细账")}));
    EXPECT_EQ(in.CellText(0, 1, 1), QStringLiteral("科目余额表（2024年）"));
    EXPECT_EQ(in.CellText(0, 3, 2), QStringLiteral("1234567.891"));
    EXPECT_TRUE(in.CellIsNumber(0, 3, 2));
    EXPECT_EQ(in.CellText(0, 4, 2), QStringLiteral("1234.5"));
    EXPECT_TRUE(in.CellIsNumber(0, 4, 2));
    EXPECT_EQ(in.CellText(0, 4, 3), QStringLiteral("001"));
    EXPECT_FALSE(in.CellIsNumber(0, 4, 3));
    EXPECT_EQ(in.CellFormula(0, 5, 2), QStringLiteral("SUM(B3:B4)"));
    EXPECT_EQ(in.CellText(0, 5, 2), QStringLiteral("1235802.391"));
    EXPECT_EQ(in.CellText(1, 1, 1), QStringLiteral("第二张"));

    const CellStyle t = in.CellStyleAt(0, 1, 1);
    EXPECT_EQ(t.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(t.fontSize, 16);
    EXPECT_TRUE(t.bold);
    EXPECT_EQ(t.fontColor, 0xFF0000u);
    EXPECT_EQ(t.hAlign, HAlign::Center);
    EXPECT_EQ(t.vAlign, VAlign::Center);
    EXPECT_EQ(in.CellStyleAt(0, 3, 2).numberFormat, kAmountFormat);
    EXPECT_EQ(in.CellStyleAt(0, 3, 2).hAlign, HAlign::Right);
    EXPECT_EQ(in.CellStyleAt(0, 3, 3).numberFormat, kQuantityFormat);
    EXPECT_EQ(in.CellStyleAt(0, 3, 4).numberFormat, kPriceFormat);
    EXPECT_TRUE(in.CellStyleAt(0, 3, 4).wrap);
    EXPECT_EQ(in.CellStyleAt(0, 3, 4).vAlign, VAlign::Top);
    // borders added over the range, whatever the cell's own style
    EXPECT_EQ(in.CellStyleAt(0, 2, 1).borders, kBorderAll);
    // Three kinds of place are checked for borders: a cell with a style of its own, an empty cell
    // that exists for its borders alone and has no number format, and a cell just outside the
    // range, which must have none.
    EXPECT_EQ(in.CellStyleAt(0, 3, 4).borders, kBorderAll);
    EXPECT_EQ(in.CellStyleAt(0, 4, 4).borders, kBorderAll);
    EXPECT_EQ(in.CellStyleAt(0, 4, 4).numberFormat, QString());
    EXPECT_EQ(in.CellStyleAt(0, 5, 2).borders, kNoBorder);

    ASSERT_EQ(in.Merges(0).size(), 1u);
    EXPECT_EQ(in.Merges(0).front(), (CellRange{1, 1, 1, 4}));
    // The two special values differ: 0 is a hidden column, -1 a column without a width of its own.
    // Callers must not take one for the other, since -1 leaves the default width in force.
    EXPECT_NEAR(in.ColumnWidth(0, 1), 20, 0.75);  // stored with the font's padding
    EXPECT_EQ(in.ColumnWidth(0, 5), 0);
    EXPECT_EQ(in.ColumnWidth(0, 2), -1);
    EXPECT_EQ(in.RowHeight(0, 1), 30);
    EXPECT_EQ(in.RowHeight(0, 6), 0);
    // The hidden column's text sets the last column to 5 and the formula sets the last row to 5.
    // The merged area and the height of row 6 add nothing.
    EXPECT_EQ(in.UsedRange(0), (CellRange{1, 1, 5, 5}));

    const PageSetup p = in.PageSetupOf(0);
    EXPECT_EQ(p.paperCode, 8);
    EXPECT_TRUE(p.landscape);
    EXPECT_TRUE(p.centerHorizontally);
    EXPECT_FALSE(p.centerVertically);
    // The file holds margins in inches, so 15 mm is stored as about 0.5906 and comes back with a
    // small rounding error; hence the tolerance.
    EXPECT_NEAR(p.leftMm, 15, 0.01);
    EXPECT_NEAR(p.topMm, 20, 0.01);
    EXPECT_EQ(p.titleFirstRow, 1);
    EXPECT_EQ(p.titleLastRow, 2);
    EXPECT_EQ(p.scale, 80);
    EXPECT_EQ(p.rowBreaks, (std::vector<int>{40, 80}));
    // The finished workbook is the single file in the folder, so any temporary file used on the
    // way has been renamed or removed.
    EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("全部.xlsx")});
}

TEST_F(NewWorkbookTest, EveryFeatureReadsBackThroughOurReader) {
    WriteAndReadEveryFeature(dir_.Path(), false);
}

TEST_F(NewWorkbookTest, AStreamedWorkbookReadsBackAsTheSameWorkbook) {
    WriteAndReadEveryFeature(dir_.Path(), true);
}

TEST_F(NewWorkbookTest, StreamedRowsAreWrittenAsReleasedAndNeverAfter) {
    const QString path = dir_.Path(QStringLiteral("流.xlsx"));
    QString error;
    NewWorkbook book;
    // The workbook goes to disk while it is being filled. The test covers three things: what was
    // released reads back whole, details given after the rows still arrive, and anything that
    // comes too late makes the save fail.
    ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
    CellStyle boxed;
    boxed.borders = kBorderAll;
    boxed.numberFormat = QStringLiteral("#,##0.000");
    const int box = book.AddStyle(boxed);
    const int sheets = 3;
    const int rows = 5000;
    for (int s = 1; s <= sheets; ++s) {
        NewSheet& sheet = book.AddSheet(QStringLiteral("表%1").arg(s));
        // Blanks at both ends, markup characters and a control character are placed in a streamed
        // row on purpose: this path writes text directly and has to keep or escape all of them
        // itself.
        sheet.SetText(1, 1, QStringLiteral("  前后空格  "));
        sheet.SetText(1, 2, QStringLiteral("a&b<c>\"d\" \x01 e"));
        sheet.Merge({1, 3, 2, 4});
        for (int r = 3; r <= rows; ++r) {
            // Every value is a multiple of a quarter and is held exactly in binary, so the text
            // comparison below cannot fail through rounding. The sheet number is part of the
            // value, which would betray rows that ended up in another sheet: the last row of sheet
            // 3 holds 5000*1.25 + 3 = 6253.
            sheet.SetNumber(r, 1, r * 1.25 + s, box);
            sheet.SetText(r, 2, QStringLiteral("0%1").arg(r));
            sheet.SetRowHeight(r, 18);
            // Releasing has to be the last call for a row. It declares all rows up to r complete,
            // so a height or cell given to row r afterwards would be refused and make the save
            // fail.
            sheet.ReleaseRowsBefore(r + 1);
        }
        // The last release went up to row 5000, so row 5001 and the formula in row 5002 are still
        // open and are written when the sheet is finished.
        sheet.SetRowHeight(rows + 1, 18);  // a row with a height and no cell
        sheet.SetFormula(rows + 2, 1, QStringLiteral("=SUM(A3:A10)"));
        sheet.SetColumnWidth(2, 0);  // widths come with the head, given at any time
    }
    // The third sheet moves to the front after all three have been streamed, so the order of the
    // sheets must not depend on the order in which their parts were written.
    book.MoveSheet(2, 0);
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();

    XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error)) << error.toStdString();
    EXPECT_EQ(in.SheetNames(),
              (QStringList{QStringLiteral("表3"), QStringLiteral("表1"), QStringLiteral("表2")}));
    for (int s = 0; s < sheets; ++s) {
        // After the move position 0 holds sheet 3, and positions 1 and 2 hold the sheets of the
        // same number. The number is needed to work out the expected value of a cell.
        const int number = s == 0 ? 3 : s;
        EXPECT_EQ(in.CellText(s, 1, 1), QStringLiteral("  前后空格  "));
        EXPECT_EQ(in.CellText(s, 1, 2), QStringLiteral("a&b<c>\"d\" \x01 e"));
        EXPECT_EQ(in.CellText(s, rows, 1), FormatGeneralNumber(rows * 1.25 + number));
        EXPECT_TRUE(in.CellIsNumber(s, rows, 1));
        // "04000" begins with a zero and was given as text; it must come back as text and not as
        // the number 4000.
        EXPECT_EQ(in.CellText(s, 4000, 2), QStringLiteral("04000"));
        EXPECT_FALSE(in.CellIsNumber(s, 4000, 2));
        EXPECT_EQ(in.CellStyleAt(s, 77, 1).borders, kBorderAll);
        EXPECT_EQ(in.CellStyleAt(s, 77, 1).numberFormat, QStringLiteral("#,##0.000"));
        EXPECT_EQ(in.RowHeight(s, rows + 1), 18);
        EXPECT_EQ(in.RowHeight(s, 2), -1);
        EXPECT_EQ(in.CellFormula(s, rows + 2, 1), QStringLiteral("SUM(A3:A10)"));
        EXPECT_EQ(in.ColumnWidth(s, 2), 0);
        EXPECT_EQ(in.Merges(s), (std::vector<CellRange>{{1, 3, 2, 4}}));
        // The formula in row 5002 sets the last row. The merged area reaches column 4, but no cell
        // stands there, so the used range ends at column 2.
        EXPECT_EQ(in.UsedRange(s), (CellRange{1, 1, rows + 2, 2}));
    }

    // a released row, and a finished sheet, take nothing more: the save fails with the cell
    // named and leaves no file
    const QString refused = dir_.Path(QStringLiteral("拒.xlsx"));
    NewWorkbook late;
    ASSERT_TRUE(late.StreamTo(refused, &error)) << error.toStdString();
    NewSheet& first = late.AddSheet(QStringLiteral("甲"));
    first.SetText(1, 1, QStringLiteral("x"));
    // This releases rows 1 to 4, so the write to row 3 on the next line is too late. The refusal
    // is seen when the workbook is saved: the error is remembered and reported there with the row
    // and column.
    first.ReleaseRowsBefore(5);
    first.SetText(3, 2, QStringLiteral("太晚"));
    EXPECT_FALSE(late.Save(refused, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("该行已写出"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("第3行第2列"))) << error.toStdString();
    // a finished sheet is freed; its stand-in names it and refuses every call
    NewWorkbook finished;
    ASSERT_TRUE(finished.StreamTo(refused, &error)) << error.toStdString();
    finished.AddSheet(QStringLiteral("甲"));
    // Adding the second sheet finishes the first. Its name and place can still be asked for, as
    // the next three checks show, but writing a number into it spoils the save.
    finished.AddSheet(QStringLiteral("乙"));
    EXPECT_EQ(finished.SheetCount(), 2);
    EXPECT_EQ(finished.Sheet(0).Name(), QStringLiteral("甲"));
    EXPECT_EQ(finished.SheetIndex(QStringLiteral("乙")), 1);
    finished.Sheet(0).SetNumber(1, 1, 1);
    EXPECT_FALSE(finished.Save(refused, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("工作表已写出"))) << error.toStdString();
    // repeated names, found when the workbook is saved
    NewWorkbook twice;
    ASSERT_TRUE(twice.StreamTo(refused, &error)) << error.toStdString();
    // The two clashing names differ in case alone and have another sheet between them, so the
    // comparison must ignore case and look at all the sheets, not just neighbours.
    twice.AddSheet(QStringLiteral("Sheet"));
    twice.AddSheet(QStringLiteral("其他"));
    twice.AddSheet(QStringLiteral("SHEET"));
    EXPECT_FALSE(twice.Save(refused, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("重复"))) << error.toStdString();
    // Three refused saves used the same file name, and none of them left a file: the valid
    // workbook from the first half of the test is alone in the folder.
    EXPECT_EQ(FilesIn(dir_.Path()), QStringList{QStringLiteral("流.xlsx")});
}

// The parts of a streamed workbook are pinned to the byte by their digests, so that a change
// in how the writer is put together cannot change what it writes unnoticed.  A change of the
// output made on purpose takes new digests here (the test prints the ones it found).
TEST_F(NewWorkbookTest, AStreamedWorkbookKeepsItsBytes) {
    const QString path = dir_.Path(QStringLiteral("字节.xlsx"));
    QString error;
    NewWorkbook book;
    ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
    // Holds the style numbers in the order of the table below. The cells pick from it by
    // arithmetic, so adding, removing or moving a row of the table changes which cell gets which
    // style and with it the digests.
    std::vector<int> looks;
    // The rows mix fonts, sizes, colours, borders and formats so that shared and separate entries
    // both occur. Two rows use the same format with different borders, two the same font with
    // different formats, and one font name holds characters that XML must escape.
    const struct {
        const char* font;
        double size;
        bool bold;
        std::uint32_t color;
        std::uint8_t borders;
        const char* format;
        HAlign h;
        VAlign v;
        bool wrap;
    } styles[] = {
        {"", 0, true, 0, kNoBorder, "", HAlign::General, VAlign::Bottom, false},
        {"宋体", 16, true, 0xFF0000, kBorderAll, "#,##0.00", HAlign::Center, VAlign::Center, false},
        {"", 9, false, 0x00FF00, kBorderLeft, "0", HAlign::Left, VAlign::Top, true},
        {"黑体", 0, false, 0, kBorderRight | kBorderTop, "0.00", HAlign::Right, VAlign::Bottom,
         false},
        {"", 0, false, 0, kBorderBottom, "#,##0", HAlign::General, VAlign::Bottom, true},
        {"A&\"B", 12, false, 0, kNoBorder, "@", HAlign::General, VAlign::Bottom, false},
        {"", 0, false, 0, kNoBorder, "#,##0.000;[Red]-#,##0.000", HAlign::General, VAlign::Bottom,
         false},
        {"", 0, false, 0, kBorderAll, "0.0000\"元\"", HAlign::Center, VAlign::Bottom, false},
        {"宋体", 16, true, 0xFF0000, kNoBorder, "0.0000\"元\"", HAlign::General, VAlign::Bottom,
         false},
    };
    for (const auto& s : styles) {
        CellStyle look;
        look.fontName = QString::fromUtf8(s.font);
        look.fontSize = s.size;
        look.bold = s.bold;
        look.fontColor = s.color;
        look.borders = s.borders;
        look.numberFormat = QString::fromUtf8(s.format);
        look.hAlign = s.h;
        look.vAlign = s.v;
        look.wrap = s.wrap;
        looks.push_back(book.AddStyle(look));
    }
    // The names test more than one kind of quoting: "O'Neil & <明细>" needs XML escapes in the
    // workbook part, and a sheet name with an apostrophe or blanks needs quotes where a reference,
    // such as the one for the repeated title rows, names the sheet.
    const QString names[] = {QStringLiteral("总账"), QStringLiteral("O'Neil & <明细>"),
                             QStringLiteral("空表"), QStringLiteral("第四")};
    for (int n = 0; n < 4; ++n) {
        NewSheet& sheet = book.AddSheet(names[n]);
        if (n == 2) {
            continue;  // a sheet with no cell
        }
        for (int r = 1; r <= 40; ++r) {
            for (int c = 1; c <= 6; ++c) {
                // Style and kind of cell both follow from row, column and sheet, so the content is
                // varied and still the same in each run. For row 1, column 1 of the first sheet,
                // style 2 is taken and (7+1+0) % 5 = 3 makes a blank cell; column 2 gives 4, a
                // typed value "001". The sheet number shifts the pattern so that no two filled
                // sheets are alike.
                const int look = looks[static_cast<size_t>((r + c + n) % looks.size())];
                switch ((r * 7 + c + n) % 5) {
                    case 0:
                        // The term c / 3.0 gives values without a short decimal form, so the
                        // digests pin how many digits the writer prints for a double.
                        sheet.SetNumber(r, c, r * 1234.5678 - c / 3.0, look);
                        break;
                    case 1:
                        sheet.SetText(r, c, QStringLiteral(" 科目%1\t\x02 ").arg(r * c), look);
                        break;
                    case 2:
                        sheet.SetFormula(r, c, QStringLiteral("=SUM(A1:A%1)").arg(r), look,
                                         r * 0.5);
                        break;
                    case 3:
                        sheet.SetBlank(r, c, look);
                        break;
                    default:
                        sheet.SetValue(r, c, QStringLiteral("00%1").arg(r), look);
                }
            }
            // Every ninth row gets height 0 and is hidden, the others 15 to 18. The height has to
            // be set before the release below, which closes the row.
            sheet.SetRowHeight(r, r % 9 == 0 ? 0 : 15 + r % 4);
            // Rows are released ten at a time, unlike the row by row release in the test above.
            // The last release comes at row 40, so rows 41 to 45 stay open for what follows.
            if (r % 10 == 0) {
                sheet.ReleaseRowsBefore(r + 1);
            }
        }
        sheet.SetRowHeight(45, 22);
        // These borders fall on rows that have no cells yet, so the writer has to make cells that
        // hold nothing but a style. One merged area lies inside the bordered range, the other
        // outside it.
        sheet.SetBorders({41, 1, 43, 3}, kBorderAll);
        sheet.Merge({41, 1, 41, 3});
        sheet.Merge({42, 4, 43, 6});
        sheet.SetColumnWidth(1, 20);
        sheet.SetColumnWidth(2, 0);
        sheet.SetColumnWidth(7, 0.5);
        PageSetup& page = sheet.Page();
        page.paperCode = n == 0 ? 8 : 9;
        page.landscape = n == 1;
        page.centerHorizontally = n == 0;
        page.centerVertically = n == 1;
        page.leftMm = 15 + n;
        page.topMm = 20;
        page.scale = n == 0 ? 80 : 100;
        // The page breaks come unsorted, with 40 given twice and one far beyond the last row of a
        // sheet. What the writer makes of such a list is part of the pinned bytes.
        page.rowBreaks = {40, 1, 20, 40, 2000000};
        // Title rows are set for all sheets but the last one added, with a different last row
        // each: 2, 3 and 4. The empty sheet has them too.
        if (n != 3) {
            page.titleFirstRow = 1;
            page.titleLastRow = 2 + n;
        }
    }
    book.MoveSheet(3, 0);
    book.SetActiveSheet(2);
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();

    // The rows stand in the order in which the parts lie in the file, which the last check of this
    // test compares as a list. The sheets come first because they are streamed before the parts
    // that describe them. There is no shared-strings part: the streamed writer puts its texts into
    // the sheets.
    const struct {
        const char* part;
        const char* sha256;
    } expected[] = {
        {"xl/worksheets/sheet1.xml",
         "30d7fd0161dd8549f988b2229aff3a60a01db04743858b0c835a8b97c7f529e2"},
        {"xl/worksheets/sheet2.xml",
         "e118d05ce74e35703b2210d6de34a013fb9846c1009dadb33907f286a28d39a3"},
        {"xl/worksheets/sheet3.xml",
         "7c889011670bd75a56e0e1c637abdfb06950f116b9de788911e1cd61d99b6ec8"},
        {"xl/worksheets/sheet4.xml",
         "ffa1d1aca8326f67d9b086fe1af8fdadd0f0ec3ebf2d82399d5ca8d1f393f3e6"},
        {"[Content_Types].xml", "93b1a041fd728e5573ba1bdcd5756c290caaa0ef266f48157893b5b72524390a"},
        {"xl/_rels/workbook.xml.rels",
         "5c0a06c976deebaa9dacfb2e86d1e8e96734fa58e4563b1ea5cf648cadd4409f"},
        {"xl/workbook.xml", "22136a2828d280ef6926c71e042887d8ad62f5a1605865f44dc3c0ab69cadbeb"},
        {"_rels/.rels", "9f96bb683e71c45171c7ae310bf6c37fb5a834bb9738497ac7084c42ac9c2d9a"},
        {"xl/styles.xml", "70498f1257e93ea37691250e1897823eb7cb53650878888434507c64671c27b1"},
    };
    QStringList parts;
    for (const auto& e : expected) {
        parts << QString::fromLatin1(e.part);
        // The digest is taken over the unpacked part, so it does not depend on how the data was
        // compressed.
        const QByteArray digest =
            QCryptographicHash::hash(PackagePart(path, QString::fromLatin1(e.part)),
                                     QCryptographicHash::Sha256)
                .toHex();
        EXPECT_EQ(digest.toStdString(), std::string(e.sha256)) << e.part;
    }
    // Comparing the whole list also catches a part that was added or moved, which the digests
    // alone would not notice.
    EXPECT_EQ(PackagePartNames(path), parts);
}

TEST_F(NewWorkbookTest, TheZipWriterCountsMorePartsThanTheClassicDirectoryHolds) {
    // a workbook of tens of thousands of sheets: more parts than the 65,535 the classic end of
    // the directory counts, so the zip64 end record counts them
    const QString path = dir_.Path(QStringLiteral("many.zip"));
    QString error;
    ZipWriter zip;
    ASSERT_TRUE(zip.Open(path, &error)) << error.toStdString();
    // 70,000 entries pass the 16-bit count of the classic directory. Each entry gets its own name
    // and text, so fetching one of them later proves that its offset is right and not just the
    // count.
    const int parts = 70000;
    for (int i = 0; i < parts; ++i) {
        ASSERT_TRUE(zip.BeginEntry("p" + QByteArray::number(i)));
        ASSERT_TRUE(zip.Write("part " + std::to_string(i)));
        ASSERT_TRUE(zip.EndEntry());
    }
    ASSERT_TRUE(zip.Close(&error)) << error.toStdString();
    int zipError = 0;
    // The file is opened with libzip and not with the project's own code, so that another
    // implementation of the format judges the directory.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError);
    ASSERT_NE(archive, nullptr) << zipError;
    EXPECT_EQ(zip_get_num_entries(archive, 0), parts);
    zip_file_t* f = zip_fopen(archive, "p69999", 0);
    ASSERT_NE(f, nullptr);
    char buf[32] = {};
    // "part 69999" has 10 bytes. The buffer starts out filled with zeros, which ends the text for
    // the string comparison, since zip_fread adds no terminator.
    EXPECT_EQ(zip_fread(f, buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "part 69999");
    zip_fclose(f);
    zip_close(archive);
}

TEST_F(NewWorkbookTest, TheZipWriterRefusesAnEntryBeyondItsLimit) {
    // a save never writes a package the readers refuse: an entry begun or copied past the limit
    // fails the package, saying why
    const struct {
        // The two functions are the two ways an entry gets into a package, written anew or copied
        // as stored. Both have to respect the limit, and each returns false when its entry is
        // refused.
        const char* label;
        std::function<bool(ZipWriter&)> add;
    } cases[] = {
        {"an entry written",
         [](ZipWriter& zip) { return zip.BeginEntry("p3") && zip.Write("3") && zip.EndEntry(); }},
        {"an entry copied",
         [](ZipWriter& zip) {
             // The copied part is empty and its read function reports the end at once, so the
             // refusal cannot come from reading data.
             StoredPart part;
             part.method = 0;
             part.crc = 0;
             part.read = [](char*, std::size_t) -> std::int64_t { return 0; };
             return zip.CopyEntry("p3", part);
         }},
    };
    for (const auto& c : cases) {
        const QString path = dir_.Path(QStringLiteral("limited.zip"));
        QString error;
        ZipWriter zip;
        ASSERT_TRUE(zip.Open(path, &error)) << error.toStdString();
        // The limit is inclusive: with 3 set, three entries are accepted and the fourth is
        // refused.
        zip.LimitEntries(3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(zip.BeginEntry("p" + QByteArray::number(i)) && zip.Write("x") &&
                        zip.EndEntry())
                << c.label << ' ' << i;
        }
        EXPECT_FALSE(c.add(zip)) << c.label;
        // Closing must fail as well. The refusal of the entry sticks to the writer, and Close is
        // where its reason is handed out, so a caller that missed the false above still cannot end
        // up with a package that lacks a part.
        EXPECT_FALSE(zip.Close(&error)) << c.label;
        EXPECT_EQ(error, QStringLiteral("工作簿过大：部件超过 3 个")) << c.label;
        // After a failed Close the writer is told to give up its file, and anything left under the
        // name is removed, so the second case starts from nothing.
        zip.Abandon();
        QFile::remove(path);
    }
}

TEST_F(NewWorkbookTest, InvalidWorkbooksAreRefusedAndLeaveNothing) {
    const QString path = dir_.Path(QStringLiteral("x.xlsx"));
    QString error;
    {
        NewWorkbook book;
        EXPECT_FALSE(book.Save(path, &error));  // no sheet
    }
    {
        NewWorkbook book;
        // A "/" is not allowed in a sheet name. The error has to quote the name, so that the user
        // knows which sheet to rename.
        book.AddSheet(QStringLiteral("a/b"));
        EXPECT_FALSE(book.Save(path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("a/b")));
    }
    {
        NewWorkbook book;
        book.AddSheet(QStringLiteral("Sheet"));
        // Spreadsheet programs take names that differ in case alone as the same, so the pair is
        // refused although the texts differ.
        book.AddSheet(QStringLiteral("SHEET"));
        EXPECT_FALSE(book.Save(path, &error));
    }
    {
        NewWorkbook book;
        NewSheet& s = book.AddSheet(QStringLiteral("S"));
        // Rows count from 1. A cell in row 0 has no reference that could be written, and the
        // mistake is reported by Save.
        s.SetText(0, 1, QStringLiteral("x"));
        EXPECT_FALSE(book.Save(path, &error));
    }
    {
        NewWorkbook book;
        NewSheet& s = book.AddSheet(QStringLiteral("S"));
        // The two areas share the cell in row 2, column 2. Merged areas that overlap are damage to
        // a spreadsheet program, so the workbook must not be written.
        s.Merge({1, 1, 2, 2});
        s.Merge({2, 2, 3, 3});
        EXPECT_FALSE(book.Save(path, &error));
    }
    // One check after all the blocks is enough: they use the same path, and none of them may leave
    // a workbook or a temporary file.
    EXPECT_TRUE(FilesIn(dir_.Path()).isEmpty());
}

TEST_F(NewWorkbookTest, CellTextLimitCountsCharactersNotBytes) {
    const QString han = QStringLiteral("账");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x92");  // two UTF-16 units
    // The limit of 32,767 counts UTF-16 units. A Chinese character is one unit and three bytes, so
    // 12,000 of them take 36,000 bytes and still fit. The emoji takes two units: 16,383*2 + 1 =
    // 32,767 fits, 16,384*2 = 32,768 does not.
    const struct {
        const char* label;
        QString text;
        bool fits;
    } cases[] = {
        {"12,000 Chinese characters (36,000 bytes)", han.repeated(12000), true},
        {"32,767 Chinese characters", han.repeated(32767), true},
        {"32,768 Chinese characters", han.repeated(32768), false},
        {"32,767 ASCII characters", QString(32767, u'x'), true},
        {"32,768 ASCII characters", QString(32768, u'x'), false},
        {"16,383 characters of two units and one", emoji.repeated(16383) + u'x', true},
        {"16,384 characters of two units", emoji.repeated(16384), false},
    };
    for (const auto& c : cases) {
        // Text can be given as a QString or as UTF-8 bytes. The second way could easily count
        // bytes, so both have to accept and refuse the same texts with the same message.
        for (const bool utf8 : {false, true}) {
            const QString path = dir_.Path(QStringLiteral("长.xlsx"));
            // The file of an earlier accepted case has to go first. Otherwise the check that a
            // refused save leaves no file would find the old one.
            QFile::remove(path);
            NewWorkbook book;
            NewSheet& sheet = book.AddSheet(QStringLiteral("摘要"));
            if (utf8) {
                sheet.SetTextUtf8(2, 3, c.text.toUtf8());
            } else {
                sheet.SetText(2, 3, c.text);
            }
            QString error;
            EXPECT_EQ(book.Save(path, &error), c.fits) << c.label << utf8 << error.toStdString();
            if (c.fits) {
                XlsxFile reader;
                ASSERT_TRUE(reader.Open(path, &error)) << c.label << error.toStdString();
                EXPECT_EQ(reader.CellText(0, 2, 3), c.text) << c.label;
            } else {
                // The message names the sheet, the row and the column, which is what a user needs
                // to find the cell among thousands.
                EXPECT_EQ(error, QStringLiteral("工作表“摘要”：文字超过32767个字符（第2行第3列）"))
                    << c.label;
                EXPECT_FALSE(QFile::exists(path)) << c.label;
            }
        }
    }
}

// Every writer writes a cell's text so that both readers read it back as it was: a text that
// looks like the escape "_xHHHH_" (written as it was, "_x0041_" read back "A"), a control
// character, U+FFFE and U+FFFF (written through their escapes); bytes given as UTF-8 that are
// none are written as U+FFFD, never as they are, where no reader would open the file.
TEST_F(NewWorkbookTest, EveryWriterWritesATextThatReadsBackAsItWas) {
    // Three replacement characters, one for each byte of the half surrogate written in UTF-8. The
    // case of a character cut after two of its bytes takes the first two of them.
    const QString replaced = QString(3, QChar(QChar::ReplacementCharacter));
    // Bytes and expected text are kept apart because they differ where the bytes are no valid
    // UTF-8. The row with NUL gives its length explicitly, since a plain literal would end at the
    // zero byte.
    const struct {
        const char* label;
        QByteArray utf8;
        QString read;  // by both readers, from the writers of a new workbook
    } cases[] = {
        {"an escape's look", "_x0041_", QStringLiteral("_x0041_")},
        {"an escape's look in small letters", "_x004a_", QStringLiteral("_x004a_")},
        {"the escape of a _", "_x005F_", QStringLiteral("_x005F_")},
        {"escapes' looks one after the other", "收_x0041_x0042_款",
         QStringLiteral("收_x0041_x0042_款")},
        {"an escape's look after a _x", "_x_x000D_", QStringLiteral("_x_x000D_")},
        {"no hexadecimal digits", "_x00G1_", QStringLiteral("_x00G1_")},
        {"a sign among the digits", "_x+041_", QStringLiteral("_x+041_")},
        {"an escape's look cut short", "_x0041", QStringLiteral("_x0041")},
        {"NUL", QByteArray("a\0b", 3), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"U+0001", "\x01", QStringLiteral("\x01")},
        {"U+001F",
         "a\x1F"
         "b",
         QStringLiteral("a\x1F"
                        "b")},
        {"U+FFFE", "\xEF\xBF\xBE", QStringLiteral("\uFFFE")},
        {"U+FFFF after a character", "账\xEF\xBF\xBF", QStringLiteral("账\uFFFF")},
        {"a tab and a line end", "a\tb\nc", QStringLiteral("a\tb\nc")},
        {"half a UTF-16 pair in UTF-8",
         "a\xED\xA0\xBD"
         "b",
         QStringLiteral("a") + replaced + QStringLiteral("b")},
        {"a character cut short", "a\xE6\x91", QStringLiteral("a") + replaced.left(2)},
    };
    // The three ways a text gets into a file: a workbook built in memory, a streamed one, and a
    // cell changed in an existing workbook. Each has its own path to the XML, so each runs through
    // the whole table.
    enum class Writer { InMemory, Streamed, Patched };
    for (const Writer writer : {Writer::InMemory, Writer::Streamed, Writer::Patched}) {
        const char* how = writer == Writer::InMemory   ? "in memory"
                          : writer == Writer::Streamed ? "streamed"
                                                       : "patched";
        const QString path = dir_.Path(QStringLiteral("texts.xlsx"));
        QFile::remove(path);
        QString error;
        NewWorkbook book;
        if (writer == Writer::Streamed) {
            ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
        }
        NewSheet& sheet = book.AddSheet(QStringLiteral("摘要"));
        sheet.SetText(1, 1, QStringLiteral("摘要"));
        // For the patched run the workbook is saved with its first text alone, and the cases are
        // written into the saved file afterwards. Row 1 is taken by that text, so case i stands in
        // row i + 2 in all three runs.
        for (size_t i = 0; writer != Writer::Patched && i < std::size(cases); ++i) {
            sheet.SetTextUtf8(static_cast<int>(i) + 2, 1, cases[i].utf8);
        }
        ASSERT_TRUE(book.Save(path, &error)) << how << ": " << error.toStdString();
        if (writer == Writer::Patched) {
            XlsxFile patched;
            ASSERT_TRUE(patched.Open(path, &error)) << error.toStdString();
            for (size_t i = 0; i < std::size(cases); ++i) {
                // SetCellText takes a QString, so Qt has already replaced invalid bytes before the
                // text arrives.
                ASSERT_TRUE(patched.SetCellText(0, static_cast<int>(i) + 2, 1,
                                                QString::fromUtf8(cases[i].utf8)))
                    << cases[i].label;
            }
            ASSERT_TRUE(patched.Save(&error)) << error.toStdString();
        }
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        ASSERT_NE(reader, nullptr) << how << ": " << error.toStdString();
        XlsxFile again;
        ASSERT_TRUE(again.Open(path, &error)) << how << ": " << error.toStdString();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            // XlsxFile is given the text as Qt reads the bytes
            const QString expected = writer == Writer::Patched ? QString::fromUtf8(c.utf8) : c.read;
            const int row = static_cast<int>(i) + 2;
            EXPECT_EQ(reader->CellText(0, row, 1), expected) << c.label << ", " << how;
            EXPECT_EQ(again.CellText(0, row, 1), expected)
                << c.label << ", " << how << ": " << again.LastError().toStdString();
        }
    }
}

// A sheet's name stands in an attribute of the workbook part, where no escape reads: a name
// holding a character XML cannot carry there is refused by every writer, leaving nothing (the
// workbook written was one no reader opened), and a legal name is made without it.
TEST_F(NewWorkbookTest, ASheetNameXmlCannotCarryIsRefused) {
    const QString path = dir_.Path(QStringLiteral("x.xlsx"));
    // Each row holds the refusal in full, quoted name and code point included, and the name that
    // LegalSheetName should make: the bad character becomes one underscore and the rest stays.
    const struct {
        const char* label;
        QString name;
        QString problem;
        QString legal;
    } cases[] = {
        {"U+0001", QStringLiteral("现金\x01"),
         QStringLiteral("工作表名“现金\x01”含有 XML 不能容纳的字符 U+0001"),
         QStringLiteral("现金_")},
        {"U+001F",
         QStringLiteral("a\x1F"
                        "b"),
         QStringLiteral("工作表名“a\x1F"
                        "b”含有 XML 不能容纳的字符 U+001F"),
         QStringLiteral("a_b")},
        {"U+FFFF", QStringLiteral("a\uFFFF"),
         QStringLiteral("工作表名“a\uFFFF”含有 XML 不能容纳的字符 U+FFFF"), QStringLiteral("a_")},
        {"half a UTF-16 pair", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"),
         QStringLiteral("工作表名“a") + QChar(0xD83D) +
             QStringLiteral("b”含有 XML 不能容纳的字符 U+D83D"),
         QStringLiteral("a_b")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SheetNameProblem(c.name), c.problem) << c.label;
        EXPECT_EQ(LegalSheetName(c.name), c.legal) << c.label;
        // The repaired name must itself pass the check, otherwise a caller that repairs a name
        // could still have its save refused.
        EXPECT_TRUE(SheetNameProblem(c.legal).isEmpty()) << c.label;
        // Both writers share the rule. In streamed mode the output is already begun when the name
        // arrives, so the check that the folder is empty also covers the unfinished file.
        for (const bool streamed : {false, true}) {
            NewWorkbook book;
            QString error;
            if (streamed) {
                ASSERT_TRUE(book.StreamTo(path, &error)) << error.toStdString();
            }
            book.AddSheet(c.name).SetText(1, 1, QStringLiteral("x"));
            EXPECT_FALSE(book.Save(path, &error)) << c.label << ", " << streamed;
            EXPECT_TRUE(error.contains(c.problem))
                << c.label << ", " << streamed << ": " << error.toStdString();
            EXPECT_TRUE(FilesIn(dir_.Path()).isEmpty()) << c.label << ", " << streamed;
        }
    }
    // A whole surrogate pair is an ordinary character and allowed; just the half pair in the table
    // above is not.
    EXPECT_EQ(SheetNameProblem(QStringLiteral("账\U0001F600")), QString());
}

TEST(SheetNameTest, LegalNamesAreMadeFromAnyText) {
    // Characters that a sheet name may not hold become underscores, quotes at the ends are
    // dropped, an empty text becomes "Sheet1", and 40 characters are cut to the 31 a name may
    // have. Two different texts can therefore give the same name, and a caller that makes several
    // names has to look for repeats.
    EXPECT_EQ(LegalSheetName(QStringLiteral("1001/现金:日记账")),
              QStringLiteral("1001_现金_日记账"));
    EXPECT_EQ(LegalSheetName(QStringLiteral("'引号'")), QStringLiteral("引号"));
    EXPECT_EQ(LegalSheetName(QString()), QStringLiteral("Sheet1"));
    EXPECT_EQ(LegalSheetName(QString(40, u'账')).size(), 31);
    EXPECT_TRUE(SheetNameProblem(LegalSheetName(QStringLiteral("[a]*?\\"))).isEmpty());
}

// ---- patching existing workbooks

class PatchTest : public ::testing::Test {
protected:
    // A report template: merged title, widths, amount formats, a SUM and "?" formula cells.
    QString MakeTemplate(const QString& name) {
        // EXPECT is used instead of ASSERT because ASSERT returns without a value, which a
        // function with a result does not allow. The tests below count on this layout: on sheet 0
        // "?" texts in B3 and B4, the SUM in B5, a merged title in row 1 and no row 2 or 7; sheet
        // 1 holds one text.
        NewWorkbook book;
        CellStyle titleStyle;
        titleStyle.bold = true;
        titleStyle.fontSize = 16;
        const int title = book.AddStyle(titleStyle);
        CellStyle amountStyle;
        amountStyle.numberFormat = kAmountFormat;
        amountStyle.borders = kBorderAll;
        const int amount = book.AddStyle(amountStyle);
        NewSheet& s = book.AddSheet(QStringLiteral("资产负债表"));
        s.SetText(1, 1, QStringLiteral("资产负债表"), title);
        s.Merge({1, 1, 1, 3});
        s.SetText(3, 1, QStringLiteral("货币资金"));
        s.SetText(3, 2, QStringLiteral("?cw(\"1001\",\"ye\")"), amount);
        s.SetText(4, 1, QStringLiteral("应收账款"));
        s.SetText(4, 2, QStringLiteral("?cw(\"1122\",\"ye\")"), amount);
        s.SetText(5, 1, QStringLiteral("合计"));
        s.SetFormula(5, 2, QStringLiteral("=SUM(B3:B4)"), amount);
        s.SetColumnWidth(1, 18);
        s.SetColumnWidth(2, 14);
        s.Page().paperCode = 9;
        NewSheet& other = book.AddSheet(QStringLiteral("利润表"));
        other.SetText(1, 1, QStringLiteral("利润表"));
        const QString path = dir_.Path(name);
        QString error;
        EXPECT_TRUE(book.Save(path, &error)) << error.toStdString();
        return path;
    }

    // A package of one sheet whose data is `rows`, beside shared strings of the items `items`,
    // written as `name` in the folder (over what it held): its path.
    QString SheetPackage(const QString& name, const QByteArray& rows, const QByteArray& items) {
        const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const QByteArray rel =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        // The stock parts contain neither a worksheet nor shared strings; both are added here. The
        // workbook's relationships must name the shared strings, or the readers would not look for
        // them. The new entry takes rId2 because the sheet already uses rId1.
        auto parts = TestSupport::OneSheetPackageParts();
        for (auto& [part, bytes] : parts) {
            if (part == QStringLiteral("xl/_rels/workbook.xml.rels")) {
                bytes.replace(
                    QByteArray("</Relationships>"),
                    QByteArray("<Relationship Id=\"rId2\" Type=\"" + rel +
                               "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"));
            }
        }
        parts.emplace_back(QStringLiteral("xl/sharedStrings.xml"),
                           "<sst xmlns=\"" + main + "\">" + items + "</sst>");
        parts.emplace_back(
            QStringLiteral("xl/worksheets/sheet1.xml"),
            "<worksheet xmlns=\"" + main + "\"><sheetData>" + rows + "</sheetData></worksheet>");
        const QString path = dir_.Path(name);
        // Cases in a loop use one file name, so the package of the case before is removed first.
        QFile::remove(path);
        EXPECT_TRUE(TestSupport::WritePackage(path, parts)) << name.toStdString();
        return path;
    }

    ScratchDir dir_;
};

TEST_F(PatchTest, WritingFormulaCellsKeepsEveryUntouchedPart) {
    const QString path = MakeTemplate(QStringLiteral("报表定义.xlsx"));
    const QString out = dir_.Path(QStringLiteral("报表_202401.xlsx"));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    EXPECT_EQ(book.CellText(0, 3, 2), QStringLiteral("?cw(\"1001\",\"ye\")"));
    ASSERT_TRUE(book.SetCellText(0, 3, 2, QStringLiteral("1500.25")));
    ASSERT_TRUE(book.SetCellText(0, 4, 2, QStringLiteral("-200")));
    // Row 7 does not exist in the template and has to be created in the sheet's XML at its place
    // in the order of rows.
    ASSERT_TRUE(book.SetCellText(0, 7, 1, QStringLiteral("编制：张三")));  // a new row
    ASSERT_TRUE(book.SaveAs(out, &error)) << error.toStdString();

    // every part but the changed sheet is the same, stored bytes included
    const QStringList parts = PackagePartNames(path);
    // Names and order of the parts must both be the same in the copy.
    EXPECT_EQ(PackagePartNames(out), parts);
    for (const QString& part : parts) {
        if (part == QStringLiteral("xl/worksheets/sheet1.xml")) {
            // The changed sheet must really differ; without this check the comparison of the
            // others would also pass if nothing had been written.
            EXPECT_NE(PackagePart(out, part), PackagePart(path, part));
            continue;
        }
        // The raw form compares the packed bytes, which shows that the parts were copied and not
        // unpacked and packed again.
        EXPECT_EQ(PackagePartRaw(out, part), PackagePartRaw(path, part)) << part.toStdString();
    }
    XlsxFile in;
    ASSERT_TRUE(in.Open(out, &error));
    EXPECT_EQ(in.CellText(0, 3, 2), QStringLiteral("1500.25"));
    EXPECT_TRUE(in.CellIsNumber(0, 3, 2));
    EXPECT_EQ(in.CellText(0, 4, 2), QStringLiteral("-200"));
    EXPECT_EQ(in.CellText(0, 7, 1), QStringLiteral("编制：张三"));
    EXPECT_EQ(in.CellStyleAt(0, 3, 2).numberFormat, kAmountFormat);  // style kept
    EXPECT_EQ(in.CellStyleAt(0, 3, 2).borders, kBorderAll);
    // The still open source workbook serves as the reference for merges and widths, so the copy is
    // compared with what was there and not with repeated constants.
    EXPECT_EQ(in.Merges(0), book.Merges(0));
    EXPECT_EQ(in.ColumnWidth(0, 1), book.ColumnWidth(0, 1));
    EXPECT_EQ(in.PageSetupOf(0).paperCode, 9);
    EXPECT_EQ(in.CellFormula(0, 5, 2), QStringLiteral("SUM(B3:B4)"));
    // The new text in row 7 extends the used range down. It still ends at column 2: the merged
    // title reaches column 3, but no cell stands there.
    EXPECT_EQ(in.UsedRange(0), (CellRange{1, 1, 7, 2}));
    // the original is untouched
    XlsxFile original;
    // SaveAs writes to another path and must leave the template as it was, since reports for later
    // months start from it.
    ASSERT_TRUE(original.Open(path, &error));
    EXPECT_EQ(original.CellText(0, 3, 2), QStringLiteral("?cw(\"1001\",\"ye\")"));
}

TEST_F(PatchTest, SavingAgainStartsFromTheSameOriginalPackage) {
    // each save rebuilds the package from the bytes read at opening: they must survive a save
    const QString path = MakeTemplate(QStringLiteral("报表定义.xlsx"));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    ASSERT_TRUE(book.SetCellText(0, 3, 2, QStringLiteral("1500.25")));
    const QString first = dir_.Path(QStringLiteral("一.xlsx"));
    const QString second = dir_.Path(QStringLiteral("二.xlsx"));
    ASSERT_TRUE(book.SaveAs(first, &error)) << error.toStdString();
    ASSERT_TRUE(book.SaveAs(second, &error)) << error.toStdString();
    // The whole files are compared, time stamps and directory included, which is a stronger claim
    // than equal cell values.
    EXPECT_EQ(TestSupport::ReadFile(second), TestSupport::ReadFile(first));
    XlsxFile in;
    ASSERT_TRUE(in.Open(second, &error)) << error.toStdString();
    EXPECT_EQ(in.CellText(0, 3, 2), QStringLiteral("1500.25"));
    EXPECT_EQ(in.CellFormula(0, 5, 2), QStringLiteral("SUM(B3:B4)"));
}

TEST_F(PatchTest, SavesOfTheSameContentAreIdenticalWhateverTheClockSays) {
    // a rewritten part keeps its time stamp: two saves two seconds apart (the zip clock's step)
    // give the same bytes
    const QString path = MakeTemplate(QStringLiteral("报表定义.xlsx"));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    ASSERT_TRUE(book.SetCellText(0, 3, 2, QStringLiteral("1500.25")));
    const QString first = dir_.Path(QStringLiteral("一.xlsx"));
    const QString second = dir_.Path(QStringLiteral("二.xlsx"));
    ASSERT_TRUE(book.SaveAs(first, &error)) << error.toStdString();
    // Zip time stamps advance in steps of two seconds. The pause of 2,100 ms makes sure that the
    // two saves fall into different steps; with a shorter one the test could pass by luck.
    QThread::msleep(2100);
    ASSERT_TRUE(book.SaveAs(second, &error)) << error.toStdString();
    EXPECT_EQ(TestSupport::ReadFile(second), TestSupport::ReadFile(first));
}

TEST_F(PatchTest, ValuesTextsAndEmptyTextAsTheOperatorWouldType) {
    const QString path = MakeTemplate(QStringLiteral("t.xlsx"));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error));
    // What is typed decides the type of the cell: "1,234.5" is stored as the number 1234.5, while
    // "0012" and "现金 1001" stay text. Blanks at the ends, a line break, a control character and a
    // text that looks like an escape must come back as given.
    const struct {
        int row, col;
        const char* text;
        const char* readBack;
        bool number;
    } cases[] = {
        {3, 2, "1,234.5", "1234.5", true},
        {4, 2, "现金 1001", "现金 1001", false},
        {3, 3, "0012", "0012", false},
        {4, 3, "  前后空格  ", "  前后空格  ", false},
        {6, 2, "第一行\n第二行", "第一行\n第二行", false},
        {6, 3,
         "a\x01"
         "b",
         "a\x01"
         "b",
         false},
        {6, 4, "_x0041_", "_x0041_", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(book.SetCellText(0, c.row, c.col, QString::fromUtf8(c.text))) << c.text;
    }
    // Three special writes: a value over a formula replaces it, an empty text clears a cell that
    // exists, and an empty text at a place without a cell does nothing. The last one is visible in
    // the used range, which would otherwise reach row 20 and column 20.
    ASSERT_TRUE(book.SetCellText(0, 5, 2, QStringLiteral("999")));  // over the SUM
    ASSERT_TRUE(book.SetCellText(0, 1, 1, QString()));              // removes the title
    ASSERT_TRUE(book.SetCellText(0, 20, 20, QString()));            // nothing there: nothing made
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();

    XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error));
    for (const auto& c : cases) {
        EXPECT_EQ(in.CellText(0, c.row, c.col), QString::fromUtf8(c.readBack)) << c.text;
        EXPECT_EQ(in.CellIsNumber(0, c.row, c.col), c.number) << c.text;
    }
    EXPECT_EQ(in.CellFormula(0, 5, 2), QString());  // the overwritten formula is gone
    EXPECT_EQ(in.CellText(0, 5, 2), QStringLiteral("999"));
    EXPECT_EQ(in.CellText(0, 1, 1), QString());
    EXPECT_TRUE(in.CellStyleAt(0, 1, 1).bold);  // the emptied cell keeps its style
    // Row 1 still counts because the emptied title cell remains for its style. Row 6 and column 4
    // come from the cases in the table.
    EXPECT_EQ(in.UsedRange(0), (CellRange{1, 1, 6, 4}));
}

TEST_F(PatchTest, WidthsHeightsActiveSheetAndRecalculation) {
    const QString path = MakeTemplate(QStringLiteral("t.xlsx"));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error));
    // The first argument is the sheet, counted from 0, and the changes go to the second one, while
    // the cell is written on the first. So the save has to write two sheets and the workbook part
    // together.
    ASSERT_TRUE(book.SetColumnWidth(1, 2, 0));
    ASSERT_TRUE(book.SetColumnWidth(1, 3, 12.5));
    ASSERT_TRUE(book.SetRowHeight(1, 2, 25));
    ASSERT_TRUE(book.SetRowHeight(1, 3, 0));
    book.SetFirstSheetActive();
    book.ForceRecalculation();
    ASSERT_TRUE(book.SetCellText(0, 3, 2, QStringLiteral("10")));
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();

    XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error));
    EXPECT_EQ(in.ColumnWidth(1, 2), 0);
    // The width reads back exactly as it was set. A new workbook stores the font's padding as
    // well, which is why that test allows a tolerance and this one does not.
    EXPECT_EQ(in.ColumnWidth(1, 3), 12.5);
    EXPECT_EQ(in.RowHeight(1, 2), 25);
    EXPECT_EQ(in.RowHeight(1, 3), 0);
    const QByteArray workbook = PackagePart(path, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains("fullCalcOnLoad=\"1\"")) << workbook.constData();
    // Without an activeTab attribute the first sheet is the active one, so the attribute is
    // removed and not set to 0.
    EXPECT_FALSE(workbook.contains("activeTab"));
    // the SUM's cached result is dropped so a reader must compute it
    EXPECT_EQ(in.CellFormula(0, 5, 2), QStringLiteral("SUM(B3:B4)"));
    EXPECT_EQ(in.CellText(0, 5, 2), QString());
}

// A row's font colour: its cells keep their look but for the colour, an empty cell of the row
// shows it too, a later cell there takes it, the other rows keep theirs; colouring again adds no
// further format.
TEST_F(PatchTest, ARowsFontColourKeepsTheRestOfItsCellsLook) {
    const QString path = MakeTemplate(QStringLiteral("colour.xlsx"));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error));
    // The title's style before the change is the reference: afterwards the whole style is compared
    // with it, with the colour alone replaced, so any other loss shows too.
    const CellStyle before = book.CellStyleAt(0, 1, 1);
    ASSERT_TRUE(before.bold);
    ASSERT_TRUE(book.SetRowFontColor(0, 1, 0x0000FF));
    ASSERT_TRUE(book.SetRowFontColor(0, 3, 0xFF0000));
    ASSERT_TRUE(book.SetRowFontColor(0, 9, 0x0000FF));  // a row without cells
    // The cell is written after the row was coloured. It has no style of its own and must take the
    // row's, so the colour has to be stored with the row and not just in its cells.
    ASSERT_TRUE(book.SetCellText(0, 9, 4, QStringLiteral("后来写的")));
    // Sheet 5 does not exist. The call is refused and the changes made before it are still saved.
    EXPECT_FALSE(book.SetRowFontColor(5, 1, 0x0000FF));
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();
    // The styles part is kept as it is after the first colouring, to be compared after the second.
    const QByteArray styles = PackagePart(path, QStringLiteral("xl/styles.xml"));

    XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error));
    CellStyle expected = before;
    expected.fontColor = 0x0000FF;
    EXPECT_EQ(in.CellStyleAt(0, 1, 1), expected);
    EXPECT_EQ(in.CellText(0, 1, 1), QStringLiteral("资产负债表"));
    EXPECT_EQ(in.CellStyleAt(0, 3, 1).fontColor, 0xFF0000u);
    EXPECT_EQ(in.CellStyleAt(0, 3, 2).fontColor, 0xFF0000u);
    EXPECT_EQ(in.CellStyleAt(0, 3, 2).numberFormat, kAmountFormat);
    EXPECT_EQ(in.CellStyleAt(0, 3, 2).borders, kBorderAll);
    // Column 1 of row 9 has no cell and answers with the row's colour; column 4 is the cell
    // written later. Rows 4 and 5 and the other sheet keep colour 0.
    EXPECT_EQ(in.CellStyleAt(0, 9, 1).fontColor, 0x0000FFu);
    EXPECT_EQ(in.CellStyleAt(0, 9, 4).fontColor, 0x0000FFu);
    EXPECT_EQ(in.CellStyleAt(0, 4, 1).fontColor, 0u);
    EXPECT_EQ(in.CellStyleAt(0, 5, 2).fontColor, 0u);
    EXPECT_EQ(in.CellFormula(0, 5, 2), QStringLiteral("SUM(B3:B4)"));
    EXPECT_EQ(in.CellStyleAt(1, 1, 1).fontColor, 0u);

    // The same colours are set again on the reopened file. The existing formats have to be found
    // and used; adding equal ones at each save would let the styles part grow without end. Byte
    // equality of the part proves that nothing was added.
    ASSERT_TRUE(in.SetRowFontColor(0, 1, 0x0000FF));
    ASSERT_TRUE(in.SetRowFontColor(0, 9, 0x0000FF));
    ASSERT_TRUE(in.Save(&error));
    EXPECT_EQ(PackagePart(path, QStringLiteral("xl/styles.xml")), styles);
}

TEST_F(PatchTest, ForeignPackageStringsBooleansErrorsAndSharedFormulas) {
    const QString path =
        TestSupport::WriteForeignWorkbook(dir_.Path(QStringLiteral("foreign.xlsx")));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // This workbook comes from a fixture and not from our own writer, so it holds forms our writer
    // does not produce: rich and inline strings, booleans, an error value, cells without a
    // reference and a shared formula.
    EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("数据"), QStringLiteral("Other")}));
    EXPECT_EQ(book.CellText(0, 1, 1), QStringLiteral("共享"));
    EXPECT_EQ(book.CellText(0, 1, 2), QStringLiteral("富文本"));     // rich shared string
    EXPECT_EQ(book.CellText(0, 1, 3), QStringLiteral("内联 text"));  // inline rich string
    EXPECT_EQ(book.CellText(0, 2, 1), QStringLiteral("TRUE"));
    EXPECT_EQ(book.CellText(0, 2, 2), QString());  // #DIV/0!
    EXPECT_EQ(book.CellText(0, 2, 3), QStringLiteral("0.1"));
    EXPECT_EQ(book.CellText(0, 3, 1), QStringLiteral("5"));         // implicit reference
    EXPECT_EQ(book.CellText(0, 3, 2), QStringLiteral("6"));         // shared formula, cached
    EXPECT_EQ(book.CellText(0, 4, 1), QStringLiteral("公式文字"));  // formula with text result
    EXPECT_EQ(book.UsedRange(0), (CellRange{1, 1, 5, 3}));
    // overwriting the master of a shared formula leaves the other cells their formula, moved
    // to them, to be computed on opening
    ASSERT_TRUE(book.SetCellText(0, 3, 2, QStringLiteral("60")));
    // With recalculation forced, the moved formula's old result must also go, since the value it
    // was computed from has just changed to 60.
    book.ForceRecalculation();
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();
    XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error));
    EXPECT_EQ(in.CellText(0, 3, 2), QStringLiteral("60"));
    EXPECT_EQ(in.CellFormula(0, 3, 2), QString());
    // The formula of the overwritten cell B3 moves one column to the right for C3, so its relative
    // reference becomes B3. The result is empty until a spreadsheet program computes it.
    EXPECT_EQ(in.CellFormula(0, 3, 3), QStringLiteral("B3+1"));
    EXPECT_EQ(in.CellText(0, 3, 3), QString());
    // No trace of the sharing may remain: a cell that still referred to the shared formula would
    // have lost its master.
    EXPECT_FALSE(PackagePart(path, QStringLiteral("xl/worksheets/sheet1.xml")).contains("shared"));
    // The calculation chain lists the formula cells and no longer matches once one of them is
    // gone. The part has to go together with its content type and its relationship, since either
    // of them would otherwise point to a part that is not there.
    EXPECT_FALSE(PackagePartNames(path).contains(QStringLiteral("xl/calcChain.xml")));
    EXPECT_FALSE(PackagePart(path, QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(
        PackagePart(path, QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
}

TEST(FormulaShiftTest, RelativeReferencesMoveWithTheFormula) {
    // Relative parts of a reference move and parts behind "$" stay: "A$1+$A1" moved by 2 rows and
    // 2 columns gives "C$1+$A3". Quoted texts, sheet names, function names, numbers such as 2e3
    // and table columns may look like references and stay as they are. A reference pushed off the
    // sheet becomes #REF!, and a range with one end pushed off becomes a single #REF!.
    const struct {
        const char* formula;
        int rows, cols;
        const char* moved;
    } cases[] = {
        {"A1*2", 2, 0, "A3*2"},
        {"$A$1+A1", 1, 1, "$A$1+B2"},
        {"A$1+$A1", 2, 2, "C$1+$A3"},
        {"SUM(A1:B2)", 1, 0, "SUM(A2:B3)"},
        {"SUM($A$1:B2)*2", 0, 3, "SUM($A$1:E2)*2"},
        {"Sheet2!A1+'My Sheet'!B2", 1, 0, "Sheet2!A2+'My Sheet'!B3"},
        {"'It''s A1'!A1", 1, 0, "'It''s A1'!A2"},
        {"\"A1\"&A1&\"say \"\"B2\"\"\"", 1, 0, "\"A1\"&A2&\"say \"\"B2\"\"\""},
        {"LOG10(A1)+ATAN2(B1,C1)", 1, 0, "LOG10(A2)+ATAN2(B2,C2)"},
        {"SUM(A:A)+SUM($B:C)", 0, 1, "SUM(B:B)+SUM($B:D)"},
        {"SUM(1:1)+SUM($2:3)", 1, 0, "SUM(2:2)+SUM($2:4)"},
        {"1.5E+10*A1+.5+2e3", 1, 0, "1.5E+10*A2+.5+2e3"},
        {"Table1[[#This Row],[A1]]*A1", 1, 0, "Table1[[#This Row],[A1]]*A2"},
        {"[1]Sheet1!A1", 1, 0, "[1]Sheet1!A2"},
        {"#REF!+A1+#N/A", 1, 0, "#REF!+A2+#N/A"},
        {"TRUE+Rate*A1+_xlfn.STDEV.S(A1:A3)", 1, 0, "TRUE+Rate*A2+_xlfn.STDEV.S(A2:A4)"},
        {"A1B2+XFE1+A1048577", 1, 0, "A1B2+XFE1+A1048577"},  // names, not references
        {"a1+税率*b2", 1, 0, "A2+税率*B3"},
        {"A1048576+1", 1, 0, "#REF!+1"},
        {"SUM(A1:XFD1)", 0, 1, "SUM(#REF!)"},
        {"A2-A1", -1, 0, "A1-#REF!"},
        {"$A$1048576", 5, 5, "$A$1048576"},
    };
    // The result is compared as text, so the spelling counts as well: a moved reference comes out
    // in capitals, "a1" as "A2".
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftFormula(QString::fromUtf8(c.formula), c.rows, c.cols),
                  QString::fromUtf8(c.moved))
            << c.formula;
    }
}

TEST_F(PatchTest, TheImportReaderReadsWhatXlsxFileReads) {
    // the streaming import reader against the tree reader, on a foreign package and on ours
    const QString foreign =
        TestSupport::WriteForeignWorkbook(dir_.Path(QStringLiteral("foreign.xlsx")));
    const QString ours = MakeTemplate(QStringLiteral("ours.xlsx"));
    // numbers shown as dates, dates and times and times of day
    NewWorkbook dated;
    NewSheet& sheet = dated.AddSheet(QStringLiteral("日期"));
    const char* const formats[] = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss", "#,##0.00"};
    // Each column gets one format and three serials: a whole day, a time just before midnight and
    // a time past the year 2100. The last column has a plain number format, so the same serials
    // must stay numbers there.
    for (int c = 0; c < 4; ++c) {
        CellStyle style;
        style.numberFormat = QString::fromLatin1(formats[c]);
        const int id = dated.AddStyle(style);
        sheet.SetNumber(1, c + 1, 45292, id);
        sheet.SetNumber(2, c + 1, 45658.999995, id);
        sheet.SetNumber(3, c + 1, 73110.75, id);
    }
    const QString dates = dir_.Path(QStringLiteral("dates.xlsx"));
    QString error;
    ASSERT_TRUE(dated.Save(dates, &error)) << error.toStdString();
    XlsxFile datedFile;
    ASSERT_TRUE(datedFile.Open(dates, &error));
    // These values are written out because the loop below just compares the readers with each
    // other; if both were wrong in the same way, it would not notice.
    EXPECT_EQ(datedFile.CellText(0, 1, 1), QStringLiteral("2024-01-01"));
    EXPECT_EQ(datedFile.CellText(0, 2, 2), QStringLiteral("2025-01-02 00:00:00"));
    EXPECT_EQ(datedFile.CellText(0, 3, 2), QStringLiteral("2100-03-01 18:00:00"));
    EXPECT_EQ(datedFile.CellText(0, 3, 3), QStringLiteral("18:00:00"));
    EXPECT_EQ(datedFile.CellText(0, 3, 4), QStringLiteral("73110.75"));
    for (const QString& path : {foreign, ours, dates}) {
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        ASSERT_NE(reader, nullptr) << error.toStdString();
        ASSERT_EQ(reader->SheetNames(), book.SheetNames());
        for (int s = 0; s < book.SheetNames().size(); ++s) {
            const CellRange used = book.UsedRange(s);
            EXPECT_EQ(reader->UsedRange(s), used) << s;
            // The loops go one row and one column past the used range, so that the readers also
            // agree on places without cells.
            for (int r = 1; r <= used.lastRow + 1; ++r) {
                for (int c = 1; c <= used.lastCol + 1; ++c) {
                    EXPECT_EQ(reader->CellText(s, r, c), book.CellText(s, r, c))
                        << path.toStdString() << ' ' << s << ':' << r << ',' << c;
                }
            }
        }
    }
}

// A value is its whole text, comments and instructions between its pieces passed over and CDATA
// taken as it stands, in both readers alike; a value written over one held in pieces is the new
// value alone, and a shared formula held in pieces moves whole to the cells that share it.
TEST_F(PatchTest, AValueInPiecesReadsWholeInBothReadersAndIsWrittenOverWhole) {
    // The same value is cut up in several ways: by a comment, by CDATA, by a processing
    // instruction. A reader that keeps the first or the last text node alone would give 12 or 34
    // in place of 1234. The piece may also come first, as in "<!--x-->1".
    const struct {
        const char* label;
        QByteArray cell;  // A1
        const char* text;
    } cases[] = {
        {"a number split by a comment", "<c r=\"A1\"><v>12<!--x-->34</v></c>", "1234"},
        {"a number split by CDATA", "<c r=\"A1\"><v>12<![CDATA[34]]></v></c>", "1234"},
        {"a number split by an instruction", "<c r=\"A1\"><v>12<?pi x?>34</v></c>", "1234"},
        {"a formula's text result", "<c r=\"A1\" t=\"str\"><f>B1</f><v>ab<!--x-->cd</v></c>",
         "abcd"},
        {"an inline string", "<c r=\"A1\" t=\"inlineStr\"><is><t>ab<!--x-->cd</t></is></c>",
         "abcd"},
        {"a shared string in pieces", "<c r=\"A1\" t=\"s\"><v>0</v></c>", "收入支出"},
        {"a shared string's index in pieces", "<c r=\"A1\" t=\"s\"><v><!--x-->1</v></c>", "1,000"},
        {"a boolean after a comment", "<c r=\"A1\" t=\"b\"><v><!--x-->1</v></c>", "TRUE"},
    };
    // Item 0 joins plain text and CDATA to "收入支出". Item 1 has two runs, the second one cut by a
    // comment, and joins to "1,000", which stays text because it is a shared string.
    const QByteArray items =
        "<si><t>收入<![CDATA[支出]]></t></si><si><r><t>1,</t></r><r><t>0<!--x-->00</t></r></si>";
    for (const auto& c : cases) {
        const QString path =
            SheetPackage(QStringLiteral("pieces.xlsx"), "<row r=\"1\">" + c.cell + "</row>", items);
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path, &error)) << c.label << ": " << error.toStdString();
        EXPECT_EQ(book.CellText(0, 1, 1), QString::fromUtf8(c.text)) << c.label;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        ASSERT_NE(reader, nullptr) << c.label << ": " << error.toStdString();
        EXPECT_EQ(reader->CellText(0, 1, 1), QString::fromUtf8(c.text)) << c.label;
    }

    // written over: the new value alone; a shared formula in pieces moves to its other cell whole
    const QString path = SheetPackage(
        QStringLiteral("written.xlsx"),
        "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1<!--x-->*2</f><v>1<!--x-->2"
        "</v></c></row><row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row><row "
        "r=\"3\"><c r=\"A3\"><v>7<![CDATA[8]]></v></c></row>",
        items);
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // The formula is read without its comment before anything is changed; its text is what the
    // cell sharing it will get.
    EXPECT_EQ(book.CellFormula(0, 1, 1), QStringLiteral("B1*2"));
    // A1 holds the master of the shared formula that A2 refers to. Overwriting it has to give A2
    // the whole formula, moved down by one row: "B1*2" becomes "B2*2".
    ASSERT_TRUE(book.SetCellNumber(0, 1, 1, 5));
    // A3 holds 7 and a CDATA piece 8. Replacing just the first text node would leave the second
    // and read as 68.
    ASSERT_TRUE(book.SetCellNumber(0, 3, 1, 6));
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();
    XlsxFile saved;
    ASSERT_TRUE(saved.Open(path, &error)) << error.toStdString();
    EXPECT_EQ(saved.CellText(0, 1, 1), QStringLiteral("5"));
    EXPECT_EQ(saved.CellFormula(0, 1, 1), QString());
    EXPECT_EQ(saved.CellFormula(0, 2, 1), QStringLiteral("B2*2"));
    EXPECT_EQ(saved.CellText(0, 3, 1), QStringLiteral("6"));
    std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    // The saved file is read by the import reader as well, which goes through the bytes in its own
    // way and would trip over leftovers.
    EXPECT_EQ(reader->CellText(0, 1, 1), QStringLiteral("5"));
    EXPECT_EQ(reader->CellText(0, 3, 1), QStringLiteral("6"));
}

// The import reader's scanner unpacks a part a piece at a time: a text, comment or CDATA longer
// than a piece, coming after another long one, is read to its own end, in both readers alike.
TEST_F(PatchTest, TextsLongerThanAPieceOfThePartReadWholeInBothReaders) {
    // Two different letters are used so that a text that runs into its neighbour, or is filled
    // from the wrong piece, gives a wrong letter and not just a wrong length. These texts are far
    // longer than the writers allow for a cell; the readers have to read them all the same.
    const QByteArray x(600000, 'x');
    const QByteArray y(600000, 'y');
    const QByteArray longA1 = "<c r=\"A1\" t=\"inlineStr\"><is><t>" + x + "</t></is></c>";
    const struct {
        const char* label;
        QByteArray cells;  // of row 1
        QByteArray a1;
        QByteArray b1;
    } cases[] = {
        {"two inline strings side by side",
         longA1 + "<c r=\"B1\" t=\"inlineStr\"><is><t>" + y + "</t></is></c>", x, y},
        {"a shared string of long runs and one after it",
         "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>", x + y + x, "末"},
        {"a value after a long comment",
         longA1 + "<c r=\"B1\"><v>1<!--" + QByteArray(600000, ' ') + "-->2</v></c>", x, "12"},
        {"a long CDATA after a long text",
         longA1 + "<c r=\"B1\" t=\"str\"><v><![CDATA[" + y + "]]></v></c>", x, y},
    };
    // The first shared string consists of three long runs and the second of one character. The
    // second shows that the reader finds its way to the next item after a text that spanned
    // several pieces.
    const QByteArray items = "<si><r><t>" + x + "</t></r><r><t>" + y + "</t></r><r><t>" + x +
                             "</t></r></si><si><t>末</t></si>";
    for (const auto& c : cases) {
        const QString path =
            SheetPackage(QStringLiteral("long.xlsx"),
                         "<row r=\"1\">" + c.cells + "<c r=\"C1\"><v>5</v></c></row>", items);
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path, &error)) << c.label << ": " << error.toStdString();
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        ASSERT_NE(reader, nullptr) << c.label << ": " << error.toStdString();
        // C1 with its short 5 follows the long cells in each case. It must still be found in its
        // place, so the reader has to go on exactly where the long text ended.
        const QString expected[] = {QString::fromUtf8(c.a1), QString::fromUtf8(c.b1),
                                    QStringLiteral("5")};
        for (int col = 1; col <= 3; ++col) {
            EXPECT_EQ(book.CellText(0, 1, col), expected[col - 1]) << c.label << ", " << col;
            EXPECT_EQ(reader->CellText(0, 1, col), expected[col - 1]) << c.label << ", " << col;
        }
        EXPECT_EQ(reader->UsedRange(0), (CellRange{1, 1, 1, 3})) << c.label;
    }
}

// Both readers find a package's parts through its relationships, one rule for both: a target
// beginning with "/" from the package's root, any other from the folder of the part whose
// relationships name it, "." and ".." as folders go; a part's relationships lie in "_rels" beside
// it.
TEST_F(PatchTest, PartsNamedByRelativeAndAbsoluteTargetsAreFoundByBothReaders) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    // The targets are resolved from the folder of the part that names them. In the first case
    // "../sheets/s1.xml" seen from book/ is sheets/s1.xml and "./strings.xml" is book/strings.xml.
    // In the second, "../../../t/./strings.xml" starts in book/parts/ and goes up once more than
    // there are folders; it stays at the root and gives t/strings.xml.
    const struct {
        const char* label;
        const char* workbook;  // as the package's relationships name it
        QString workbookPart;
        const char* sheet;  // as the workbook's relationships name them
        QString sheetPart;
        const char* strings;
        QString stringsPart;
    } cases[] = {
        {"from the root, up a folder, here", "/book/wb.xml", QStringLiteral("book/wb.xml"),
         "../sheets/s1.xml", QStringLiteral("sheets/s1.xml"), "./strings.xml",
         QStringLiteral("book/strings.xml")},
        {"down a folder, from the root, up past the root", "book/parts/wb.xml",
         QStringLiteral("book/parts/wb.xml"), "/s1.xml", QStringLiteral("s1.xml"),
         "../../../t/./strings.xml", QStringLiteral("t/strings.xml")},
    };
    for (const auto& c : cases) {
        const QString workbookPart = c.workbookPart;
        // The place of the relationships follows from the workbook's own path: for "book/wb.xml"
        // the part up to the slash is "book/", which gives "book/_rels/wb.xml.rels".
        const qsizetype slash = workbookPart.lastIndexOf(u'/');
        const QString workbookRels = workbookPart.left(slash + 1) + QStringLiteral("_rels/") +
                                     workbookPart.mid(slash + 1) + QStringLiteral(".rels");
        const std::vector<std::pair<QString, QByteArray>> parts = {
            {QStringLiteral("_rels/.rels"),
             "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                 "/officeDocument\" Target=\"" + c.workbook + "\"/></Relationships>"},
            {QStringLiteral("[Content_Types].xml"), "<Types/>"},
            {workbookPart, "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                               "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "</sheets></workbook>"},
            {workbookRels,
             "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                 "/worksheet\" Target=\"" + c.sheet + "\"/><Relationship Id=\"rId2\" Type=\"" +
                 rel + "/sharedStrings\" Target=\"" + c.strings + "\"/></Relationships>"},
            {c.sheetPart, "<worksheet xmlns=\"" + main +
                              "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c "
                              "r=\"B1\"><v>7</v></c></row></sheetData></worksheet>"},
            {c.stringsPart, "<sst xmlns=\"" + main + "\"><si><t>收入</t></si></sst>"},
        };
        const QString path = dir_.Path(QStringLiteral("layout.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << c.label;
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path, &error)) << c.label << ": " << error.toStdString();
        EXPECT_EQ(book.CellText(0, 1, 1), QStringLiteral("收入")) << c.label;
        EXPECT_EQ(book.CellText(0, 1, 2), QStringLiteral("7")) << c.label;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        ASSERT_NE(reader, nullptr) << c.label << ": " << error.toStdString();
        EXPECT_EQ(reader->CellText(0, 1, 1), QStringLiteral("收入")) << c.label;
        EXPECT_EQ(reader->CellText(0, 1, 2), QStringLiteral("7")) << c.label;
    }
}

TEST_F(PatchTest, APartStoredLateInThePackageIsPatched) {
    // "Other" is stored after most of the package: the parts before it are kept as stored and
    // the package is rebuilt from there on
    const QString path =
        TestSupport::WriteForeignWorkbook(dir_.Path(QStringLiteral("foreign.xlsx")));
    const QString out = dir_.Path(QStringLiteral("out.xlsx"));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // Sheet 1 is changed and saved, then changed again and saved over the same output. The second
    // save must contain both changes, although the package itself is rebuilt from what was opened.
    ASSERT_TRUE(book.SetCellText(1, 2, 2, QStringLiteral("后面")));
    ASSERT_TRUE(book.SaveAs(out, &error)) << error.toStdString();
    ASSERT_TRUE(book.SetCellText(1, 3, 3, QStringLiteral("再")));
    ASSERT_TRUE(book.SaveAs(out, &error)) << error.toStdString();
    const QStringList parts = PackagePartNames(path);
    EXPECT_EQ(PackagePartNames(out), parts);
    for (const QString& part : parts) {
        // Even after two saves all the other parts must be the stored bytes of the source.
        if (part != QStringLiteral("xl/worksheets/sheet2.xml")) {
            EXPECT_EQ(PackagePartRaw(out, part), PackagePartRaw(path, part)) << part.toStdString();
        }
    }
    XlsxFile in;
    ASSERT_TRUE(in.Open(out, &error)) << error.toStdString();
    EXPECT_EQ(in.CellText(1, 2, 2), QStringLiteral("后面"));
    EXPECT_EQ(in.CellText(1, 3, 3), QStringLiteral("再"));
    // A cell of the untouched first sheet reads as before, so the parts in front of the rebuilt
    // section are still found at their places.
    EXPECT_EQ(in.CellText(0, 1, 1), QStringLiteral("共享"));
}

TEST_F(PatchTest, AnEmptyCellReadsTheStyleANewCellThereTakes) {
    // column B and C share style 1 ("0.00"); a second entry for C overlaps the first (a file
    // no spreadsheet program writes): the first entry counts for style and width alike
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QString path = dir_.Path(QStringLiteral("styles.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(
        path,
        {
            {QStringLiteral("[Content_Types].xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
            {QStringLiteral("_rels/.rels"),
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
                 rel +
                 "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                 "</Relationships>"},
            {QStringLiteral("xl/workbook.xml"),
             "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                 "\">"
                 "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
                 rel +
                 "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"" +
                 rel +
                 "/styles\" Target=\"styles.xml\"/>"
                 "</Relationships>"},
            {QStringLiteral("xl/styles.xml"),
             "<styleSheet xmlns=\"" + main +
                 "\"><cellXfs count=\"4\">"
                 "<xf numFmtId=\"0\"/><xf numFmtId=\"2\"/><xf numFmtId=\"4\"/><xf numFmtId=\"3\"/>"
                 "</cellXfs></styleSheet>"},
            {QStringLiteral("xl/worksheets/sheet1.xml"),
             "<worksheet xmlns=\"" + main +
                 "\">"
                 "<cols><col min=\"2\" max=\"3\" width=\"9\" style=\"1\"/>"
                 "<col min=\"3\" max=\"3\" width=\"20\" style=\"3\"/></cols><sheetData>"
                 "<row r=\"2\" customFormat=\"1\" s=\"2\"/>"
                 "<row r=\"3\" customFormat=\"1\"/>"
                 "</sheetData></worksheet>"},
        }));
    // The row's format decides first, then the first column entry that covers the column, then
    // style 0. A row that says it has a format but names no style counts as style 0 and hides the
    // column's: row 3, column 2 shows no format although column B has "0.00".
    const struct {
        int row;
        int col;
        const char* format;
    } cases[] = {
        {1, 1, ""},          // neither row nor column has a style
        {1, 2, "0.00"},      // the column's
        {1, 3, "0.00"},      // the first entry covering the column
        {2, 2, "#,##0.00"},  // the row's own format comes before the column's
        {3, 2, ""},          // a row format without a style is style 0
        {5, 3, "0.00"},      // no row at all
    };
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // Column 3 is covered by two entries, with widths 9 and 20. The first one counts here as it
    // does for the style.
    EXPECT_EQ(book.ColumnWidth(0, 3), 9);
    for (const auto& c : cases) {
        // The style is read while the place is still empty, and the cell is written right after.
        // The final loop then expects the same format from the written cell, so that asking
        // beforehand tells the truth about what a new cell will look like.
        EXPECT_EQ(book.CellStyleAt(0, c.row, c.col).numberFormat, QString::fromUtf8(c.format))
            << c.row << ',' << c.col;
        ASSERT_TRUE(book.SetCellText(0, c.row, c.col, QStringLiteral("1.5")));
    }
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();
    XlsxFile in;
    ASSERT_TRUE(in.Open(path, &error)) << error.toStdString();
    for (const auto& c : cases) {
        EXPECT_EQ(in.CellText(0, c.row, c.col), QStringLiteral("1.5")) << c.row << ',' << c.col;
        EXPECT_EQ(in.CellStyleAt(0, c.row, c.col).numberFormat, QString::fromUtf8(c.format))
            << c.row << ',' << c.col << " written";
    }
}

// Every yes-or-no attribute XlsxFile reads is read as LibreOffice reads it, through one reader
// (ReadBooleanAttribute): "1", "true", "on" and a whole number but 0 are yes, "yes", "TRUE" and
// "0" no.  Read by their first character, "yes" made a row's format (customFormat) the style of
// a new cell there, a report's 42 shown 1900-02-10 where LibreOffice shows 42, made a font bold,
// a cell's text wrapped, a column and a row hidden and a sheet centred on its page, and kept a
// workbook's "fullCalcOnLoad" that LibreOffice does not take for a recalculation.
TEST_F(PatchTest, YesOrNoAttributesReadAsLibreOfficeReadsThem) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const struct {
        const char* written;
        bool yes;
    } cases[] = {{"1", true},     {"true", true}, {"on", true}, {" 2", true},     {"yes", false},
                 {"TRUE", false}, {"0", false},   {"y", false}, {"false", false}, {"Yes", false}};
    for (const auto& c : cases) {
        // One spelling is put into all the yes-or-no attributes of the package at once, so a place
        // that is read by another rule fails for at least one of the rows.
        const QByteArray x = c.written;
        auto parts = TestSupport::OneSheetBookParts(
            "<worksheet xmlns=\"" + main + "\"><sheetViews><sheetView tabSelected=\"" + x +
                "\" workbookViewId=\"0\"/></sheetViews><cols><col min=\"2\" max=\"2\" "
                "width=\"9\" customWidth=\"1\" hidden=\"" +
                x + "\"/></cols><sheetData><row r=\"1\" s=\"1\" customFormat=\"" + x +
                "\"/><row r=\"2\" ht=\"15\" customHeight=\"1\" hidden=\"" + x +
                "\"><c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>粗</t></is></c><c r=\"B2\" "
                "s=\"3\" t=\"inlineStr\"><is><t>折</t></is></c></row></sheetData><printOptions "
                "horizontalCentered=\"" +
                x + "\" verticalCentered=\"" + x + "\"/></worksheet>",
            {},
            "<styleSheet xmlns=\"" + main +
                "\"><fonts count=\"2\"><font><sz val=\"11\"/></font><font><b val=\"" + x +
                "\"/><sz val=\"11\"/></font></fonts><cellXfs count=\"4\"><xf numFmtId=\"0\"/>"
                "<xf numFmtId=\"14\" applyNumberFormat=\"1\"/><xf numFmtId=\"0\" fontId=\"1\" "
                "applyFont=\"1\"/><xf numFmtId=\"0\" applyAlignment=\"1\"><alignment "
                "wrapText=\"" +
                x + "\"/></xf></cellXfs></styleSheet>");
        // The stock workbook part has no calculation settings. They are added just before the
        // closing tag, with the flag in the spelling under test.
        for (auto& [name, bytes] : parts) {
            if (name == QStringLiteral("xl/workbook.xml")) {
                bytes.replace(QByteArray("</workbook>"),
                              QByteArray("<calcPr calcId=\"191029\" fullCalcOnLoad=\"" + x +
                                         "\"/></workbook>"));
            }
        }
        const QString path = dir_.Path(QStringLiteral("flags.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << c.written;
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path, &error)) << c.written << ": " << error.toStdString();
        // In the sheet above, A2 has style 2, whose font is bold when the flag is yes, and B2 has
        // style 3, whose text wraps when it is yes.
        EXPECT_EQ(book.CellStyleAt(0, 2, 1).bold, c.yes) << c.written;
        EXPECT_EQ(book.CellStyleAt(0, 2, 2).wrap, c.yes) << c.written;
        // A hidden column reads as width 0 and a hidden row as height 0; when the flag is no, the
        // stored 9 and 15 must appear. The stored sizes make the two answers differ.
        EXPECT_EQ(book.ColumnWidth(0, 2), c.yes ? 0 : 9) << c.written;
        EXPECT_EQ(book.RowHeight(0, 2), c.yes ? 0 : 15) << c.written;
        EXPECT_EQ(book.PageSetupOf(0).centerHorizontally, c.yes) << c.written;
        EXPECT_EQ(book.PageSetupOf(0).centerVertically, c.yes) << c.written;
        // a new cell in the row takes the row's date format only when the row has a format
        ASSERT_TRUE(book.SetCellText(0, 1, 1, QStringLiteral("42"))) << c.written;
        book.SetFirstSheetActive();
        book.ForceRecalculation();
        ASSERT_TRUE(book.Save(&error)) << c.written << ": " << error.toStdString();
        XlsxFile saved;
        ASSERT_TRUE(saved.Open(path, &error)) << c.written << ": " << error.toStdString();
        // 42 as a date is 42 days after 1899-12-30, which is 1900-02-10. So the text of one new
        // cell shows whether the row's date format was taken.
        EXPECT_EQ(saved.CellText(0, 1, 1),
                  c.yes ? QStringLiteral("1900-02-10") : QStringLiteral("42"))
            << c.written;
        // a sheet shown selected keeps its flag; one not is given "1"
        const QByteArray sheet = PackagePart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // A flag that already says yes is left in its own spelling, " 2" for instance, and is not
        // rewritten as "1". One that says no has to be replaced, or the sheet would not be shown
        // as selected.
        EXPECT_TRUE(
            sheet.contains(QByteArray("tabSelected=\"" + (c.yes ? x : QByteArray("1")) + "\"")))
            << c.written << ": " << sheet.toStdString();
        // a recalculation not asked for already is asked for
        const QByteArray workbook = PackagePart(path, QStringLiteral("xl/workbook.xml"));
        // The same rule holds for the recalculation flag. "yes" must not be left standing as if it
        // asked for one, because it is read as no.
        EXPECT_TRUE(workbook.contains(
            QByteArray("fullCalcOnLoad=\"" + (c.yes ? x : QByteArray("1")) + "\"")))
            << c.written << ": " << workbook.toStdString();
    }
}

TEST_F(PatchTest, NotAWorkbookIsRefused) {
    XlsxFile book;
    QString error;
    // The same object is used for both failed openings, and the calls at the end show that it
    // still answers quietly afterwards: an empty text for a cell and a refused change.
    EXPECT_FALSE(book.Open(dir_.Path(QStringLiteral("missing.xlsx")), &error));
    EXPECT_FALSE(error.isEmpty());
    // The name says workbook and the content does not. The refusal has to come from the content.
    const QString text = dir_.WriteFile(QStringLiteral("text.xlsx"), QByteArray("not a zip"));
    EXPECT_FALSE(book.Open(text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是 Excel 工作簿")));
    EXPECT_EQ(book.CellText(0, 1, 1), QString());
    EXPECT_FALSE(book.SetCellText(0, 1, 1, QStringLiteral("x")));
}

// What is no file is refused by every reader saying so, before anything is opened: a folder
// named like a workbook, a pipe (opened, it would wait for a writer for ever) and a name that
// does not exist.
TEST_F(PatchTest, WhatIsNoFileIsRefusedByEveryReaderSayingSo) {
    const QString pipe = dir_.Path(QStringLiteral("pipe.xlsx"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& folder : {QStringLiteral("folder.xlsx"), QStringLiteral("folder.xls")}) {
        dir_.MakeDir(folder);
    }
    // The reasons are compared word for word, with the path in front, so all readers have to share
    // one wording. Folders are tried with both endings because the two file formats have readers
    // of their own.
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {dir_.Path(QStringLiteral("folder.xlsx")), QStringLiteral("是文件夹，不是文件")},
        {dir_.Path(QStringLiteral("folder.xls")), QStringLiteral("是文件夹，不是文件")},
        {pipe, QStringLiteral("不是文件")},
        {dir_.Path(QStringLiteral("missing.xlsx")), QStringLiteral("文件不存在")},
    };
    // Each reader is wrapped as a function that returns the refusal, or an empty text when it
    // opened the path. An unexpected success therefore fails the comparison too.
    const std::vector<std::pair<const char*, std::function<QString(const QString&)>>> readers = {
        {"XlsxFile",
         [](const QString& path) {
             XlsxFile book;
             QString error;
             return book.Open(path, &error) ? QString() : error;
         }},
        {"XlsxReader",
         [](const QString& path) {
             XlsxReader reader;
             WorkbookError error;
             return reader.Open(path, &error) ? QString() : error.Text();
         }},
        {"XlsFile",
         [](const QString& path) {
             XlsFile reader;
             WorkbookError error;
             return reader.Open(path, &error) ? QString() : error.Text();
         }},
        {"OpenWorkbookReader",
         [](const QString& path) {
             QString error;
             return OpenWorkbookReader(path, &error) ? QString() : error;
         }},
    };
    for (const auto& c : cases) {
        for (const auto& [name, read] : readers) {
            // The reader runs in a thread of its own. Opening a pipe without a writer blocks, and
            // in the test's own thread that would stop the whole program instead of failing one
            // check.
            auto refusal = std::async(std::launch::async, read, c.path);
            if (refusal.wait_for(std::chrono::milliseconds(TestSupport::kHangMs)) !=
                std::future_status::ready) {
                // a writer lets the reader that waits on the pipe go on
                const int writer = open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                // Opened with O_NONBLOCK the writing end fails at once with -1 when nobody waits
                // on the pipe, instead of blocking in its turn. When a reader does wait, this open
                // lets it go on; otherwise get() below, and the future's destructor after it,
                // would wait for ever.
                if (writer >= 0) {
                    close(writer);
                }
                ADD_FAILURE() << name << " waits on " << c.path.toStdString();
            }
            EXPECT_EQ(refusal.get(), QStringLiteral("“%1”：").arg(c.path) + c.reason)
                << name << ", " << c.path.toStdString();
        }
    }
}

TEST_F(PatchTest, ForcedRecalculationDropsEveryCachedResultAndKeepsEveryOtherPart) {
    // the month report's other sheets read the patched one: their cached results would be old
    NewWorkbook tpl;
    NewSheet& main = tpl.AddSheet(QStringLiteral("资产负债表"));
    main.SetText(2, 2, QStringLiteral("?cw(\"1001\",\"ye\")"));
    // The results stored here, 40, 41 and 7, are invented and do not follow from the cells. Any of
    // them found in the saved report is an old result that survived.
    main.SetFormula(3, 2, QStringLiteral("=B2*2"), 0, 40);
    NewSheet& summary = tpl.AddSheet(QStringLiteral("汇总"));
    summary.SetText(1, 1, QStringLiteral("合计"));
    summary.SetFormula(1, 2, QStringLiteral("=资产负债表!B3+1"), 0, 41);
    summary.SetFormula(2, 2, QStringLiteral("=\"期末\"&资产负债表!B2"), 0, 7);
    tpl.AddSheet(QStringLiteral("说明")).SetText(1, 1, QStringLiteral("无公式"));
    const QString path = dir_.Path(QStringLiteral("报表定义.xlsx"));
    QString error;
    ASSERT_TRUE(tpl.Save(path, &error)) << error.toStdString();
    XlsxFile check;
    ASSERT_TRUE(check.Open(path, &error));
    ASSERT_EQ(check.CellText(1, 1, 2), QStringLiteral("41"));  // the old result is there

    // The dropping has to work whether or not the summary sheet was read before the save, since a
    // sheet that was read is held in memory and one that was not is still a packed part.
    for (const bool readFirst : {false, true}) {
        XlsxFile book;
        ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
        if (readFirst) {
            EXPECT_EQ(book.CellText(1, 1, 2), QStringLiteral("41"));  // the summary sheet loaded
        }
        ASSERT_TRUE(book.SetCellText(0, 2, 2, QStringLiteral("100")));
        // Just the first sheet has been changed, yet the formulas of the second must lose their
        // results as well, because they refer to the first.
        book.ForceRecalculation();
        const QString out = dir_.Path(QStringLiteral("报表_%1.xlsx").arg(readFirst));
        ASSERT_TRUE(book.SaveAs(out, &error)) << error.toStdString();
        ASSERT_TRUE(book.SaveAs(out, &error)) << error.toStdString();  // a second save the same

        XlsxFile in;
        ASSERT_TRUE(in.Open(out, &error)) << error.toStdString();
        // The three pairs are the formula cells, all in column 2: row 3 of the first sheet, rows 1
        // and 2 of the second. The result is gone and the formula stays.
        for (const auto& [sheet, row] : {std::pair{0, 3}, std::pair{1, 1}, std::pair{1, 2}}) {
            EXPECT_EQ(in.CellText(sheet, row, 2), QString())
                << sheet << ',' << row << ' ' << readFirst;
            EXPECT_FALSE(in.CellFormula(sheet, row, 2).isEmpty()) << sheet << ',' << row;
        }
        EXPECT_EQ(in.CellText(1, 1, 1), QStringLiteral("合计"));
        EXPECT_EQ(in.CellText(0, 2, 2), QStringLiteral("100"));
        // a sheet without formulas and every part but the workbook and the sheets with
        // formulas are kept byte for byte
        for (const QString& part : PackagePartNames(path)) {
            // The two sheets with formulas and the workbook part, which carries the request to
            // recalculate, are allowed to change. The third sheet has no formula and falls under
            // the byte comparison.
            if (part == QStringLiteral("xl/workbook.xml") ||
                part.startsWith(QStringLiteral("xl/worksheets/sheet1")) ||
                part.startsWith(QStringLiteral("xl/worksheets/sheet2"))) {
                continue;
            }
            EXPECT_EQ(PackagePartRaw(out, part), PackagePartRaw(path, part)) << part.toStdString();
        }
    }
}

TEST_F(PatchTest, SavingWithoutChangesGivesTheSameFile) {
    // a report with nothing to fill in, a template saved under a new name
    const QString path = MakeTemplate(QStringLiteral("报表定义.xlsx"));
    // The expected bytes are taken before anything opens the file, so they are those of the
    // untouched template.
    const QByteArray original = TestSupport::ReadFile(path);
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // Reading loads the sheet into memory. That must not mark it as changed, or the save would
    // write it anew and the bytes would differ.
    EXPECT_EQ(book.CellText(0, 3, 1), QStringLiteral("货币资金"));  // read, not changed
    const QString copy = dir_.Path(QStringLiteral("bbdy_zd1.xlsx"));
    ASSERT_TRUE(book.SaveAs(copy, &error)) << error.toStdString();
    EXPECT_EQ(TestSupport::ReadFile(copy), original);
    // After SaveAs the workbook belongs to the new path, so a plain Save goes to the copy and not
    // back to the template.
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();  // in place, now the copy
    EXPECT_EQ(TestSupport::ReadFile(copy), original);
    XlsxFile again;
    ASSERT_TRUE(again.Open(path, &error));
    // A Save right after opening must leave the file as it is, with no time stamp or recalculation
    // flag added.
    ASSERT_TRUE(again.Save(&error)) << error.toStdString();
    EXPECT_EQ(TestSupport::ReadFile(path), original);
    EXPECT_EQ(FilesIn(dir_.Path()),
              (QStringList{QStringLiteral("bbdy_zd1.xlsx"), QStringLiteral("报表定义.xlsx")}));
}

// ---- damaged workbooks (cases found by fuzzing the readers)

class DamagedWorkbookTest : public ::testing::Test {
protected:
    // A one-sheet package whose sheet holds `sheetData`.
    QString SheetWith(const QString& name, const QByteArray& sheetData) {
        // The package has no shared strings and no styles, so the texts in `sheetData` have to be
        // inline strings. The content goes in as given, without any check, which is what lets the
        // tests put damage into it.
        const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const QByteArray rel =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        const QString path = dir_.Path(name);
        EXPECT_TRUE(TestSupport::WritePackage(
            path,
            {
                {QStringLiteral("[Content_Types].xml"),
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
                {QStringLiteral("_rels/.rels"),
                 "<Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" +
                     rel +
                     "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                     "</Relationships>"},
                {QStringLiteral("xl/workbook.xml"),
                 "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                     "\">"
                     "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                {QStringLiteral("xl/_rels/workbook.xml.rels"),
                 "<Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" +
                     rel +
                     "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                     "</Relationships>"},
                {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet xmlns=\"" + main +
                                                                 "\"><sheetData>" + sheetData +
                                                                 "</sheetData></worksheet>"},
            }));
        return path;
    }

    ScratchDir dir_;
};

// 178 bytes: one deflated part "_rels/.rels" of 18 bytes whose zip64 entry claims 1 TiB.
const char kTebibytePart[] =
    "\x50\x4b\x03\x04\x2d\x00\x00\x00\x08\x00\x00\x00\x00\x00\x82\xd9\x1c\xd5\xff\xff\xff\xff\xff"
    "\xff\xff\xff\x0b\x00\x14\x00\x5f\x72"
    "\x65\x6c\x73\x2f\x2e\x72\x65\x6c\x73\x01\x00\x10\x00\x00\x00\x00\x00\x00\x01\x00\x00\x12\x00"
    "\x00\x00\x00\x00\x00\x00\xb3\x09\x4a"
    "\xcd\x49\x2c\xc9\xcc\xcf\x2b\xce\xc8\x2c\x28\xd6\xb7\x03\x00\x50\x4b\x01\x02\x2d\x00\x2d\x00"
    "\x00\x00\x08\x00\x00\x00\x00\x00\x82"
    "\xd9\x1c\xd5\xff\xff\xff\xff\xff\xff\xff\xff\x0b\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x5f\x72\x65"
    "\x6c\x73\x2f\x2e\x72\x65\x6c\x73\x01\x00\x10\x00\x00\x00\x00\x00\x00\x01\x00\x00\x12\x00\x00"
    "\x00\x00\x00\x00\x00\x50\x4b\x05\x06"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x4d\x00\x00\x00\x4f\x00\x00\x00\x00\x00";

// Rows out of order (no spreadsheet program writes them, a hand-made file may) read in order
// through both import readers, the last value of a place counting.
TEST_F(DamagedWorkbookTest, RowsOutOfOrderReadInOrderTheLastValueOfAPlaceCounting) {
    using namespace TestSupport;
    // Each row lists the places to look at, including one without a cell, which must read as an
    // empty text. The .xls records count rows and columns from 0: BiffNumber(2, 0, 15, 3) is read
    // at row 3, column 1.
    const struct {
        const char* label;
        QString path;
        CellRange used;
        std::vector<std::tuple<int, int, const char*>> cells;  // row, column, text
    } cases[] = {
        {"rows backwards",
         SheetWith(QStringLiteral("backwards.xlsx"),
                   "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"2\"><c r=\"A2\">"
                   "<v>2</v></c></row><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" "
                   "t=\"inlineStr\"><is><t>甲</t></is></c></row>"),
         {1, 1, 3, 2},
         {{1, 1, "1"}, {1, 2, "甲"}, {2, 1, "2"}, {3, 1, "3"}, {2, 2, ""}}},
        {"a row written twice",
         SheetWith(QStringLiteral("twice.xlsx"),
                   "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>甲"
                   "</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c></row><row r=\"1\">"
                   "<c r=\"B1\" t=\"inlineStr\"><is><t>乙</t></is></c></row>"),
         {1, 1, 2, 2},
         {{1, 1, "1"}, {1, 2, "乙"}, {2, 1, "3"}}},
        {"an .xls, rows backwards and a cell written twice",
         dir_.WriteFile(
             QStringLiteral("backwards.xls"),
             CompoundFileWith(Biff8Workbook(
                 Biff8Globals(),
                 {{QStringLiteral("S"),
                   BiffNumber(2, 0, 15, 3) + BiffLabel(0, 1, 15, QStringLiteral("甲")) +
                       BiffNumber(0, 0, 15, 1) + BiffLabel(0, 1, 15, QStringLiteral("乙"))}}))),
         {1, 1, 3, 2},
         {{1, 1, "1"}, {1, 2, "乙"}, {3, 1, "3"}, {2, 1, ""}}},
    };
    for (const auto& c : cases) {
        QString error;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(c.path, &error);
        ASSERT_NE(reader, nullptr) << c.label << ": " << error.toStdString();
        // The used range must span all the rows although the first one read is the last of the
        // sheet; a reader that takes the first row seen as the top would start at 3.
        EXPECT_EQ(reader->UsedRange(0), c.used) << c.label;
        for (const auto& [row, col, text] : c.cells) {
            EXPECT_EQ(reader->CellText(0, row, col), QString::fromUtf8(text))
                << c.label << ", " << CellRefText(row, col).toStdString();
        }
    }
}

TEST_F(DamagedWorkbookTest, APartClaimingMoreThanItsDataCanHoldIsRefused) {
    // sizeof counts the zero byte that ends the literal; it is not part of the file and is left
    // off.
    const QString path = dir_.WriteFile(QStringLiteral("fuzz.xlsx"),
                                        QByteArray(kTebibytePart, sizeof kTebibytePart - 1));
    XlsxFile book;
    QString error;
    EXPECT_FALSE(book.Open(path, &error));
    // The claim of the entry is checked against the size of its packed data, and the message names
    // the part. Believing the claim would mean asking for a tebibyte of memory for 18 bytes.
    EXPECT_TRUE(error.contains(QStringLiteral("工作簿已损坏"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("_rels/.rels"))) << error.toStdString();
    std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
    EXPECT_EQ(reader, nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("工作簿已损坏"))) << error.toStdString();
}

TEST_F(DamagedWorkbookTest, RowsAndColumnsBeyondTheSheetAreRefused) {
    // Two of the row numbers sit at the edges of integer types: 2147483647 is the largest 32-bit
    // value, where adding 1 overflows, and 4294967297 is 2^32 + 1, which cut to 32 bits would pass
    // as row 1. A row without a number follows the one before it, so the one after row 1048576
    // would be 1048577.
    const struct {
        const char* label;
        QByteArray sheetData;
        const char* message;  // empty: the sheet reads
    } cases[] = {
        {"row 2147483647", "<row r=\"2147483647\"><c r=\"A2147483647\"><v>1</v></c></row>",
         "行号 2147483647"},
        {"row 4294967297", "<row r=\"4294967297\"><c><v>1</v></c></row>", "行号 4294967297"},
        {"cell row only", "<row r=\"1\"><c r=\"A2147483647\"><v>1</v></c></row>", "A2147483647"},
        {"column XFE", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "XFE1"},
        {"row after the last",
         "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row><row><c><v>2</v></c></row>",
         "行号 1048577"},
        {"last row and column", "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>", ""},
    };
    for (const auto& c : cases) {
        const QString path =
            SheetWith(QStringLiteral("%1.xlsx").arg(QString::fromLatin1(c.label)), c.sheetData);
        XlsxFile book;
        QString error;
        // XlsxFile opens in all the cases, because it reads a sheet when it is first asked for.
        // The import reader reads the sheets on opening and refuses there.
        ASSERT_TRUE(book.Open(path, &error)) << c.label << ' ' << error.toStdString();
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        if (*c.message == 0) {
            EXPECT_EQ(book.UsedRange(0), (CellRange{kMaxRows, kMaxCols, kMaxRows, kMaxCols}))
                << c.label;
            EXPECT_EQ(book.CellText(0, kMaxRows, kMaxCols), QStringLiteral("7")) << c.label;
            ASSERT_NE(reader, nullptr) << c.label << ' ' << error.toStdString();
            EXPECT_EQ(reader->UsedRange(0), (CellRange{kMaxRows, kMaxCols, kMaxRows, kMaxCols}))
                << c.label;
            EXPECT_EQ(reader->CellText(0, kMaxRows, kMaxCols), QStringLiteral("7")) << c.label;
            continue;
        }
        // The refusal shows on the first use of the sheet: the range is empty and LastError gives
        // the reason. An empty range alone does not tell an empty sheet from a damaged one, so
        // callers have to look at LastError.
        EXPECT_TRUE(book.UsedRange(0).IsEmpty()) << c.label;
        EXPECT_TRUE(book.LastError().contains(QString::fromUtf8(c.message)))
            << c.label << ' ' << book.LastError().toStdString();
        EXPECT_TRUE(book.LastError().contains(QStringLiteral("已损坏"))) << c.label;
        // A sheet that could not be read must not be changed either; saving it would replace the
        // user's data with whatever had been understood of it.
        EXPECT_FALSE(book.SetCellText(0, 1, 1, QStringLiteral("x"))) << c.label;
        EXPECT_EQ(reader, nullptr) << c.label;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message)))
            << c.label << ' ' << error.toStdString();
    }
}

TEST_F(DamagedWorkbookTest, ATruncatedSheetIsRefusedByTheImportReader) {
    // cut in a value, in a tag, in an attribute: the last piece of the part ends in a text
    for (const QByteArray& cut : {QByteArray("<row r=\"1\"><c r=\"A1\"><v>12"),
                                  QByteArray("<row r=\"1\"><c r=\"A1\"><v>12</v></c"),
                                  QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s")}) {
        const QString path = dir_.Path(QStringLiteral("cut.xlsx"));
        QFile::remove(path);
        // The first version of the file has its closing tags, as SheetWith always adds them. It
        // serves as the source of the other parts and is written again below with the sheet ending
        // right at the cut.
        const QString full = SheetWith(QStringLiteral("cut.xlsx"), cut);
        // the sheet part ends where it was cut: rewrite it without its closing tags
        const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        std::vector<std::pair<QString, QByteArray>> parts;
        for (const QString& name : TestSupport::PackagePartNames(full)) {
            QByteArray bytes = TestSupport::PackagePart(full, name);
            if (name == QStringLiteral("xl/worksheets/sheet1.xml")) {
                bytes = "<worksheet xmlns=\"" + main + "\"><sheetData>" + cut;
            }
            parts.emplace_back(name, bytes);
        }
        QFile::remove(full);
        ASSERT_TRUE(TestSupport::WritePackage(full, parts));
        QString error;
        // Reaching the end of the part in the middle of an element has to count as damage; the
        // rows read so far would otherwise be imported as if they were all.
        EXPECT_EQ(OpenWorkbookReader(full, &error), nullptr) << cut.constData();
        EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
    }
}

// What the central directory says of the part `name`: its CRC-32 and its unpacked size.
std::pair<std::uint32_t, std::uint64_t> EntryClaims(const QString& path, const QByteArray& name) {
    // This asks libzip and not our readers, so the figures used to build the damage do not depend
    // on the code under test. The archive is opened for reading and discarded, which writes
    // nothing.
    int err = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    zip_stat_t st;
    zip_stat_init(&st);
    EXPECT_TRUE(zip && zip_stat(zip, name.constData(), 0, &st) == 0) << name.constData();
    if (zip) {
        zip_discard(zip);
    }
    return {st.crc, st.size};
}

// A part whose data no longer is what its entry claims: a byte changed (A1's 5 made a 6, a
// shared string or the sheet's name changed), the CRC-32 left as it was, or a size claimed
// that is not the part's.  Both readers refuse it, naming the part; read as it is, the sheet
// would give 6 for the 5 its entry was written with.
TEST_F(DamagedWorkbookTest, APartThatIsNotWhatItsEntryClaimsIsRefusedNamingIt) {
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray sheetPart = "xl/worksheets/sheet1.xml";
    const QByteArray stringsPart = "xl/sharedStrings.xml";
    const QByteArray workbookPart = "xl/workbook.xml";
    // the package with its damage written into the part `part`
    const auto write = [&](const QString& name, const QByteArray& part, const QByteArray& from,
                           const QByteArray& to, bool stored) {
        std::vector<std::pair<QString, QByteArray>> parts;
        // Name and bytes are taken as copies, so they can be edited before they go into the new
        // list. The sheet is renamed from S to 凭证, which lets the tests check that messages name
        // the sheet.
        for (auto [partName, bytes] : TestSupport::OneSheetPackageParts()) {
            if (partName == QStringLiteral("xl/workbook.xml")) {
                bytes.replace("name=\"S\"", "name=\"凭证\"");
            } else if (partName == QStringLiteral("xl/_rels/workbook.xml.rels")) {
                const QByteArray strings = "<Relationship Id=\"rId2\" Type=\"" + rel +
                                           "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                           "</Relationships>";
                bytes.replace(QByteArray("</Relationships>"), strings);
            }
            parts.emplace_back(partName, bytes);
        }
        parts.emplace_back(QString::fromUtf8(sheetPart),
                           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                           "2006/main\"><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c>"
                           "<c r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
        parts.emplace_back(QString::fromUtf8(stringsPart),
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                           "main\" count=\"1\" uniqueCount=\"1\"><si><t>收入</t></si></sst>");
        for (auto& [partName, bytes] : parts) {
            // An empty `from` writes the package undamaged. Otherwise the text must occur exactly
            // once in the part, or the change would hit more than intended.
            if (partName.toUtf8() == part && !from.isEmpty()) {
                EXPECT_EQ(bytes.count(from), 1) << from.constData();
                bytes.replace(from, to);
            }
        }
        const QString path = dir_.Path(name);
        QFile::remove(path);
        EXPECT_TRUE(TestSupport::WritePackage(path, parts, stored));
        return path;
    };
    // Data that no longer matches its checksum, and data longer or shorter than the size its entry
    // states. They need different treatment below because each is made in another way.
    enum class Damage { ChangedByte, LongerThanClaimed, ShorterThanClaimed };
    const QString wrongSum = QStringLiteral("的数据与其校验值（CRC-32）不符");
    // The replaced texts have the same length as their replacements, 收入 and 支出 six bytes each, so
    // sizes and offsets stay right and the checksum is the sole thing that no longer fits. The
    // reasons about size hold a %1 that is filled in once the claimed size is known.
    const struct {
        const char* label;
        QByteArray part;
        QByteArray from;
        QByteArray to;
        bool stored;
        Damage damage;
        QString reason;  // after "工作簿已损坏：部件“<part>”"
    } cases[] = {
        {"a stored sheet's 5 made a 6", sheetPart, "<v>5</v>", "<v>6</v>", true,
         Damage::ChangedByte, wrongSum},
        {"a deflated sheet's 5 made a 6", sheetPart, "<v>5</v>", "<v>6</v>", false,
         Damage::ChangedByte, wrongSum},
        {"a stored shared string changed", stringsPart, "收入", "支出", true, Damage::ChangedByte,
         wrongSum},
        {"a deflated shared string changed", stringsPart, "收入", "支出", false,
         Damage::ChangedByte, wrongSum},
        {"a deflated workbook part's sheet renamed", workbookPart, "凭证", "凭据", false,
         Damage::ChangedByte, wrongSum},
        {"a sheet longer than it claims", sheetPart, "", "", false, Damage::LongerThanClaimed,
         QStringLiteral("解压后的大小与其声称的 %1 字节不符")},
        {"a sheet shorter than it claims", sheetPart, "", "", false, Damage::ShorterThanClaimed,
         QStringLiteral("解压后的大小与其声称的 %1 字节不符")},
    };
    for (const auto& c : cases) {
        // The undamaged package is made first, by the same function. Its checksum and size serve
        // to build the damage, and at the end of the loop it is read to show that the package
        // itself is in order.
        const QString sound = write(QStringLiteral("sound.xlsx"), c.part, {}, {}, c.stored);
        const auto [crc, size] = EntryClaims(sound, c.part);
        QByteArray bytes = TestSupport::ReadFile(sound);
        QString reason = c.reason;
        // A stored part lies in the file as it is, so its bytes can be changed in place. A
        // deflated part cannot be edited like that: it is written with the changed text, and then
        // the checksum of the original text is put back into its entry.
        if (c.damage == Damage::ChangedByte && c.stored) {
            // the part's own bytes changed in the file
            ASSERT_EQ(bytes.count(c.from), 1) << c.label;
            bytes.replace(c.from, c.to);
        } else if (c.damage == Damage::ChangedByte) {
            // the part written changed, with the sum of the part as it was
            bytes = TestSupport::ReadFile(
                write(QStringLiteral("changed.xlsx"), c.part, c.from, c.to, false));
            // 14 is the offset of the CRC-32 in a zip entry's local header; 22, used for the size
            // below, is that of the unpacked size, and 8, used at the end of the test, that of the
            // method.
            TestSupport::SetEntryField(&bytes, c.part, 14, crc);
        } else {
            // The claim is moved by 7 bytes: a part longer than it claims gets a claim 7 too
            // small, one that is shorter a claim 7 too large. The claimed figure then goes into
            // the expected message.
            const std::uint64_t claimed =
                c.damage == Damage::LongerThanClaimed ? size - 7 : size + 7;
            TestSupport::SetEntryField(&bytes, c.part, 22, static_cast<std::uint32_t>(claimed));
            reason = reason.arg(claimed);
        }
        const QString path = dir_.WriteFile(QStringLiteral("damaged.xlsx"), bytes);
        const QString damage =
            QStringLiteral("工作簿已损坏：部件“%1”").arg(QString::fromUtf8(c.part)) + reason;

        QString error;
        EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr) << c.label;
        XlsxFile book;
        QString fileError;
        const bool opened = book.Open(path, &fileError);
        // When the damage is noticed depends on the part. The workbook part is needed to open at
        // all, so XlsxFile refuses at once. Shared strings and sheets are read later, so there it
        // opens and refuses on reading the sheet.
        if (c.part == workbookPart) {
            EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + damage) << c.label;
            EXPECT_FALSE(opened) << c.label;
            EXPECT_EQ(fileError, QStringLiteral("“%1”：").arg(path) + damage) << c.label;
        } else if (c.part == stringsPart) {
            EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + damage) << c.label;
            ASSERT_TRUE(opened) << c.label << ' ' << fileError.toStdString();
            // the sheet shows a shared string: it cannot be read whole, and none of its cells
            // reads
            EXPECT_FALSE(book.ReadSheet(0)) << c.label;
            EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
            EXPECT_EQ(book.CellText(0, 1, 2), QString()) << c.label;
            EXPECT_EQ(book.LastError(), QStringLiteral("共享字符串无法读取：") + damage) << c.label;
        } else {
            // The same fault is told in the same words by both readers; the import reader puts the
            // path in front because it reports on opening the file.
            EXPECT_EQ(error, QStringLiteral("“%1”：工作表“凭证”无法读取：").arg(path) + damage)
                << c.label;
            ASSERT_TRUE(opened) << c.label << ' ' << fileError.toStdString();
            EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
            EXPECT_EQ(book.LastError(), QStringLiteral("工作表“凭证”无法读取：") + damage)
                << c.label;
        }
        // the package as it was written reads
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(sound, &error);
        // The undamaged package must read in full. Otherwise the refusals above could have a cause
        // other than the damage.
        ASSERT_NE(reader, nullptr) << c.label << ' ' << error.toStdString();
        EXPECT_EQ(reader->CellText(0, 1, 1), QStringLiteral("5")) << c.label;
        EXPECT_EQ(reader->CellText(0, 1, 2), QStringLiteral("收入")) << c.label;
        XlsxFile soundBook;
        ASSERT_TRUE(soundBook.Open(sound, &error)) << c.label;
        EXPECT_EQ(soundBook.CellText(0, 1, 1), QStringLiteral("5")) << c.label;
        EXPECT_EQ(soundBook.CellText(0, 1, 2), QStringLiteral("收入")) << c.label;
    }
    // A sheet packed by a method the zip library does not know: both readers refuse it naming
    // the sheet and the part, in the same words.
    QByteArray unknown =
        TestSupport::ReadFile(write(QStringLiteral("sound.xlsx"), sheetPart, {}, {}, false));
    TestSupport::SetEntryField(&unknown, sheetPart, 8, 97);  // the method, and the time of day 0
    const QString path = dir_.WriteFile(QStringLiteral("method.xlsx"), unknown);
    QString error;
    EXPECT_EQ(OpenWorkbookReader(path, &error), nullptr);
    XlsxFile book;
    QString fileError;
    ASSERT_TRUE(book.Open(path, &fileError)) << fileError.toStdString();
    EXPECT_EQ(book.CellText(0, 1, 1), QString());
    EXPECT_TRUE(book.LastError().startsWith(
        QStringLiteral("工作表“凭证”无法读取：部件“%1”").arg(QString::fromUtf8(sheetPart))))
        << book.LastError().toStdString();
    // The two messages are compared with each other and not with a fixed text, since the end of it
    // comes from the zip library.
    EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + book.LastError());
}

// A sheet that is no sound XML, or no worksheet, is refused by XlsxFile with the reason, naming
// the sheet and the part, and once only (the refusal is kept).
TEST_F(DamagedWorkbookTest, ASheetThatIsNoWorksheetIsRefusedSayingWhy) {
    const QByteArray head =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The three kinds are XML that breaks off, text that is no XML at all, and sound XML whose
    // root belongs to another part. The last one has no byte offset to report.
    const struct {
        const char* label;
        QByteArray sheet;
        QString reason;  // after "工作表“S”无法读取："
    } cases[] = {
        {"an element closed by another's tag",
         head + "<sheetData><row r=\"1\"><c r=\"A1\"><v>5</w></c></row></sheetData></worksheet>",
         QStringLiteral(
             "工作簿已损坏：部件“xl/worksheets/sheet1.xml”在第 %1 字节处不是完好的 XML")},
        {"a text that is no XML", "sheet",
         QStringLiteral("工作簿已损坏：部件“xl/worksheets/"
                        "sheet1.xml”在第 %1 字节处不是完好的 XML")},
        {"another part's content", "<sst/>",
         QStringLiteral("工作簿已损坏：部件“xl/worksheets/sheet1.xml”不是工作表")},
    };
    for (const auto& c : cases) {
        auto parts = TestSupport::OneSheetPackageParts();
        parts.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"), c.sheet);
        const QString path = dir_.Path(QStringLiteral("broken.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(TestSupport::WritePackage(path, parts));
        XlsxFile book;
        QString error;
        ASSERT_TRUE(book.Open(path, &error)) << c.label << ' ' << error.toStdString();
        // Opening succeeded, so the first request for a cell is what makes the sheet be read and
        // refused.
        EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
        const QString refusal = book.LastError();
        // the offset where the XML breaks is the parser's to tell
        const QStringList around = c.reason.split(QStringLiteral("%1"));
        QStringList escaped;
        for (const QString& piece : around) {
            escaped << QRegularExpression::escape(piece);
        }
        const QRegularExpression expected(QStringLiteral("^工作表“S”无法读取：") +
                                          escaped.join(QStringLiteral("\\d+")) + QLatin1Char('$'));
        EXPECT_TRUE(expected.match(refusal).hasMatch()) << c.label << ": " << refusal.toStdString();
        // Asking a second time must give the same refusal, not an empty message and not one with
        // its prefix added twice.
        EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
        EXPECT_EQ(book.LastError(), refusal) << c.label;
    }
}

// A cell that points to a shared string the table does not hold is damage, refused with the
// sheet and the cell; read as an empty text, an import would take the sheet without its texts.
TEST_F(DamagedWorkbookTest, ACellPointingToAMissingSharedStringIsRefused) {
    // The two texts become shared strings 0 and 1, so index 2 is the first one that does not
    // exist, and index 0 put into B2 makes it read "摘要", the text of A1.
    NewWorkbook made;
    NewSheet& sheet = made.AddSheet(QStringLiteral("凭证"));
    sheet.SetText(1, 1, QStringLiteral("摘要"));
    sheet.SetText(2, 2, QStringLiteral("收货款"));
    sheet.SetNumber(2, 3, 12.5);
    const QString valid = dir_.Path(QStringLiteral("valid.xlsx"));
    QString error;
    ASSERT_TRUE(made.Save(valid, &error)) << error.toStdString();
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    // The two groups hold what stands before and after the index of B2, so the index can be
    // exchanged without touching the style or anything else in the cell.
    const QRegularExpression b2(QStringLiteral("(<c r=\"B2\"[^>]*t=\"s\"[^>]*><v>)\\d+(</v>)"));
    // If the writer wrote the cell in another form, the replacement would do nothing and the cases
    // would run on a sound file. This stops the test in that case.
    ASSERT_TRUE(QString::fromUtf8(PackagePart(valid, sheetPart)).contains(b2));
    const struct {
        const char* label;
        const char* value;    // written as B2's shared-string index
        const char* message;  // empty: the sheet reads
    } cases[] = {
        {"beyond the table", "999999", "单元格“B2”引用的共享字符串“999999”不存在"},
        {"the item after the last", "2", "单元格“B2”引用的共享字符串“2”不存在"},
        {"not a number", "abc", "单元格“B2”引用的共享字符串“abc”不存在"},
        {"negative", "-1", "单元格“B2”引用的共享字符串“-1”不存在"},
        {"no index", "", "单元格“B2”引用的共享字符串“”不存在"},
        {"the first item", "0", ""},
    };
    // The whole package is written again for each case, with the one index replaced and all the
    // other parts as they were.
    for (const auto& c : cases) {
        std::vector<std::pair<QString, QByteArray>> parts;
        for (const QString& name : PackagePartNames(valid)) {
            QByteArray bytes = PackagePart(valid, name);
            if (name == sheetPart) {
                bytes = QString::fromUtf8(bytes)
                            .replace(b2, QStringLiteral("\\1%1\\2").arg(QString::fromUtf8(c.value)))
                            .toUtf8();
            }
            parts.emplace_back(name, bytes);
        }
        const QString path = dir_.Path(QStringLiteral("patched.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << c.label;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
        XlsxFile book;
        ASSERT_TRUE(book.Open(path, &error)) << c.label;
        // a sheet that cannot be read whole is refused as it is read
        EXPECT_EQ(book.ReadSheet(0), *c.message == 0) << c.label;
        // The text is fetched before the cases part, so the refused sheet is also asked for a cell
        // after its failed ReadSheet, and must give an empty text with the reason still in place.
        const QString patchText = book.CellText(0, 2, 2);
        if (*c.message == 0) {
            ASSERT_NE(reader, nullptr) << c.label << ' ' << error.toStdString();
            EXPECT_EQ(reader->CellText(0, 2, 2), QStringLiteral("摘要")) << c.label;
            EXPECT_EQ(patchText, QStringLiteral("摘要")) << c.label;
            EXPECT_TRUE(book.LastError().isEmpty()) << c.label;
            continue;
        }
        EXPECT_EQ(reader, nullptr) << c.label;
        // Both readers name the sheet, the cell and the index as it stands in the file, even an
        // empty one; the import reader adds the path.
        EXPECT_EQ(error, QStringLiteral("“%1”：工作表“凭证”已损坏：").arg(path) +
                             QString::fromUtf8(c.message))
            << c.label << ' ' << error.toStdString();
        EXPECT_EQ(patchText, QString()) << c.label;
        EXPECT_EQ(book.LastError(),
                  QStringLiteral("工作表“凭证”已损坏：") + QString::fromUtf8(c.message))
            << c.label << ' ' << book.LastError().toStdString();
    }
}

// A package of two entries of one name is refused by both readers, naming the part: each would
// read the first where a spreadsheet program reads the last (a sheet of B1 = 5, then of B1 = 6,
// imported as 5 and shown as 6), and a save would write both back.
TEST_F(DamagedWorkbookTest, TwoEntriesOfOneNameAreRefusedByBothReadersNamingThePart) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const auto sheetOf = [&main](const char* b1) -> QByteArray {
        return "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"B1\"><v>" + b1 +
               "</v></c></row></sheetData></worksheet>";
    };
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString unread = QStringLiteral("docProps/app.xml");
    const QByteArray props = "<Properties/>";
    // The repeated parts include ones that both readers need and one that neither reads. That last
    // row makes it a rule about the whole package: the names are compared for all entries and not
    // just for the parts that are looked up. The row without a repeated part is the control.
    const struct {
        const char* label;
        QString twice;  // empty: none
        QByteArray second;
        bool atTheEnd;  // the second copy is the package's last entry, else it follows the first
    } cases[] = {
        {"the sheet, B1 5 then 6", sheetPart, sheetOf("6"), true},
        {"the sheet, one copy after the other", sheetPart, sheetOf("6"), false},
        {"the workbook part", QStringLiteral("xl/workbook.xml"), "<workbook/>", true},
        {"the package's relationships", QStringLiteral("_rels/.rels"), "<Relationships/>", true},
        {"the workbook's relationships", QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships/>", true},
        {"a part no reader reads", unread, props, true},
        {"none", {}, {}, true},
    };
    for (const auto& c : cases) {
        auto parts = TestSupport::OneSheetPackageParts();
        parts.emplace_back(sheetPart, sheetOf("5"));
        parts.emplace_back(unread, props);
        // The entries are listed one by one, so a name can stand twice. The empty fields and the 0
        // say that nothing is repeated inside the part.
        std::vector<TestSupport::RepeatedEntry> entries;
        for (const auto& [name, bytes] : parts) {
            entries.push_back({name, bytes, {}, 0, {}});
            // The second copy goes either right behind the first or to the end of the package. A
            // check that compares neighbours alone would miss the second arrangement.
            if (name == c.twice && !c.atTheEnd) {
                entries.push_back({name, c.second, {}, 0, {}});
            }
        }
        if (!c.twice.isEmpty() && c.atTheEnd) {
            entries.push_back({c.twice, c.second, {}, 0, {}});
        }
        const QString path = dir_.Path(QStringLiteral("twice.xlsx"));
        ASSERT_TRUE(TestSupport::WriteRepeatedPackage(path, entries)) << c.label;
        XlsxFile book;
        QString error;
        const bool opened = book.Open(path, &error);
        QString importError;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &importError);
        // Without a repeated name the same package opens in both readers and B1 reads 5, so the
        // refusals are due to the repetition alone.
        if (c.twice.isEmpty()) {
            ASSERT_TRUE(opened) << error.toStdString();
            EXPECT_EQ(book.CellText(0, 1, 2), QStringLiteral("5"));
            ASSERT_NE(reader, nullptr) << importError.toStdString();
            EXPECT_EQ(reader->CellText(0, 1, 2), QStringLiteral("5"));
            continue;
        }
        const QString refusal =
            QStringLiteral("“%1”：工作簿已损坏：文件中有不止一个部件名为“%2”").arg(path, c.twice);
        EXPECT_FALSE(opened) << c.label;
        EXPECT_EQ(error, refusal) << c.label;
        EXPECT_EQ(reader, nullptr) << c.label;
        EXPECT_EQ(importError, refusal) << c.label;
    }
}

// A relationship given twice is refused by both readers as damage, naming the relationships
// part: of two workbooks, two shared-string tables or two styles parts each reader took the last
// where LibreOffice takes the first (another workbook, other texts and dates), and of one Id
// given to two parts the last (another sheet).
TEST_F(DamagedWorkbookTest, ARelationshipGivenTwiceIsRefusedByBothReadersNamingItsPart) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray relsHead =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Builds one relationship from its Id, the last word of its type and its target. The cases
    // below are put together from these, so each differs from a sound list by one added entry.
    const auto relation = [&rel](const char* id, const char* type,
                                 const char* target) -> QByteArray {
        return "<Relationship Id=\"" + QByteArray(id) + "\" Type=\"" + rel + "/" + type +
               "\" Target=\"" + target + "\"/>";
    };
    const QByteArray sheet = relation("rId1", "worksheet", "worksheets/sheet1.xml");
    const QByteArray sheet2 = relation("rId2", "worksheet", "worksheets/sheet2.xml");
    const QByteArray strings = relation("rId3", "sharedStrings", "sharedStrings.xml");
    const QByteArray styles = relation("rId4", "styles", "styles.xml");
    const QByteArray book = relation("rId1", "officeDocument", "xl/workbook.xml");
    const QString rootRels = QStringLiteral("_rels/.rels");
    const QString bookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
    // Two kinds of repetition are refused: a second relationship of a type that may occur once,
    // such as the styles, and one Id used twice, even when the second use is a link to something
    // outside the package. Two worksheets with different Ids are normal, which the last row shows.
    const struct {
        const char* label;
        QByteArray rootRels;  // what the package's relationships list
        QByteArray bookRels;  // what the workbook's relationships list
        QString part;         // the part refused, empty when the workbook reads
        const char* why;      // after "工作簿已损坏：部件“<part>”"
    } cases[] = {
        {"two workbooks", book + relation("rId2", "officeDocument", "xl/book2.xml"),
         sheet + strings + styles, rootRels, "指向不止一个工作簿部件"},
        {"one Id of the package's given twice",
         book + relation("rId1", "custom-properties", "docProps/custom.xml"),
         sheet + strings + styles, rootRels, "中的关系编号“rId1”出现了不止一次"},
        {"one Id given to two sheets", book,
         sheet + relation("rId1", "worksheet", "worksheets/sheet2.xml") + strings + styles,
         bookRels, "中的关系编号“rId1”出现了不止一次"},
        {"one Id given to a sheet and to something outside", book,
         sheet + "<Relationship Id=\"rId1\" Type=\"" + rel +
             "/hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/>" + strings +
             styles,
         bookRels, "中的关系编号“rId1”出现了不止一次"},
        {"two shared-string tables", book,
         sheet + strings + relation("rId5", "sharedStrings", "strings2.xml") + styles, bookRels,
         "指向不止一个共享字符串部件"},
        {"two styles parts", book,
         sheet + strings + styles + relation("rId5", "styles", "styles2.xml"), bookRels,
         "指向不止一个样式部件"},
        {"each once", book, sheet + sheet2 + strings + styles, {}, ""},
    };
    for (const auto& c : cases) {
        // The difference of the two addresses is the number of the case and gives each its own
        // file. It works because `c` is a reference into the array; as a copy it would have an
        // unrelated address.
        const QString path = dir_.Path(QStringLiteral("twice%1.xlsx").arg(&c - cases));
        // The package holds both candidates for every doubled relationship, with different
        // content: another workbook with a sheet named Other, other strings, and styles without a
        // date. A reader that chose one silently would find a complete workbook and no further
        // reason to refuse.
        ASSERT_TRUE(TestSupport::WritePackage(
            path,
            {
                {QStringLiteral("[Content_Types].xml"),
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
                {rootRels, relsHead + c.rootRels + "</Relationships>"},
                {QStringLiteral("xl/workbook.xml"),
                 "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                     "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                     "</workbook>"},
                {QStringLiteral("xl/book2.xml"),
                 "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                     "\"><sheets><sheet name=\"Other\" sheetId=\"1\" r:id=\"rId2\"/></sheets>"
                     "</workbook>"},
                {bookRels, relsHead + c.bookRels + "</Relationships>"},
                {QStringLiteral("xl/_rels/book2.xml.rels"),
                 relsHead + sheet2 + strings + styles + "</Relationships>"},
                {QStringLiteral("xl/worksheets/sheet1.xml"),
                 "<worksheet xmlns=\"" + main +
                     "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                     "s=\"1\"><v>45300</v></c></row></sheetData></worksheet>"},
                {QStringLiteral("xl/worksheets/sheet2.xml"),
                 "<worksheet xmlns=\"" + main +
                     "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"
                     "</worksheet>"},
                {QStringLiteral("xl/sharedStrings.xml"),
                 "<sst xmlns=\"" + main + "\"><si><t>第一</t></si></sst>"},
                {QStringLiteral("xl/strings2.xml"),
                 "<sst xmlns=\"" + main + "\"><si><t>第二</t></si></sst>"},
                {QStringLiteral("xl/styles.xml"), TestSupport::DateStylesPart()},
                {QStringLiteral("xl/styles2.xml"),
                 "<styleSheet xmlns=\"" + main +
                     "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/></cellXfs>"
                     "</styleSheet>"},
            }))
            << c.label;
        XlsxFile book;
        QString error;
        const bool opened = book.Open(path, &error);
        QString importError;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &importError);
        if (c.part.isEmpty()) {
            ASSERT_TRUE(opened) << c.label << ": " << error.toStdString();
            ASSERT_NE(reader, nullptr) << c.label << ": " << importError.toStdString();
            // The control is read by both readers with one set of checks. 45300 lies four days
            // after 45296, which is 2024-01-05, so with the right styles part it shows as
            // 2024-01-09.
            for (const auto& [a1, b1] :
                 {std::pair(book.CellText(0, 1, 1), book.CellText(0, 1, 2)),
                  std::pair(reader->CellText(0, 1, 1), reader->CellText(0, 1, 2))}) {
                EXPECT_EQ(a1, QStringLiteral("第一")) << c.label;
                EXPECT_EQ(b1, QStringLiteral("2024-01-09")) << c.label;
            }
            continue;
        }
        const QString refusal = QStringLiteral("“%1”：工作簿已损坏：部件“%2”").arg(path, c.part) +
                                QString::fromUtf8(c.why);
        EXPECT_FALSE(opened) << c.label;
        EXPECT_EQ(error, refusal) << c.label;
        EXPECT_EQ(reader, nullptr) << c.label;
        EXPECT_EQ(importError, refusal) << c.label;
    }
}

// A part holding a document type declaration is refused by both readers alike, naming it: its
// entities would read as their literal text in one reader (a date format lost) and not at all in
// the other.  A declaration inside an element is refused alike.
TEST_F(DamagedWorkbookTest, ADocumentTypeDeclarationIsRefusedByBothReaders) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The declaration defines an entity that none of the parts uses. Its presence alone has to be
    // the ground for refusing.
    const QByteArray doctype = "<!DOCTYPE x [<!ENTITY date \"yyyy-mm-dd\">]>";
    // The sound package is built once and copied for each case. It has a date in A1 that needs the
    // styles and a text in B1 that needs the shared strings, so damage to either part concerns the
    // sheet.
    auto sound = TestSupport::OneSheetPackageParts();
    for (auto& [name, bytes] : sound) {
        if (name == QStringLiteral("xl/_rels/workbook.xml.rels")) {
            const QByteArray added = "<Relationship Id=\"rId2\" Type=\"" + rel +
                                     "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship "
                                     "Id=\"rId3\" Type=\"" +
                                     rel + "/styles\" Target=\"styles.xml\"/>";
            bytes.replace(QByteArray("</Relationships>"), QByteArray(added + "</Relationships>"));
        }
    }
    sound.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"),
                       "<worksheet xmlns=\"" + main +
                           "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45300</v></c><c "
                           "r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
    sound.emplace_back(QStringLiteral("xl/sharedStrings.xml"),
                       "<sst xmlns=\"" + main + "\"><si><t>收入</t></si></sst>");
    sound.emplace_back(
        QStringLiteral("xl/styles.xml"),
        "<styleSheet xmlns=\"" + main +
            "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
            "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>");
    // Tells at which point XlsxFile has to refuse: on opening for the parts of the package itself,
    // or on reading the sheet for the sheet, its strings and its styles. The prefix of the message
    // differs accordingly.
    enum class Where { Package, Sheet, Strings, Styles };
    const struct {
        const char* label;
        const char* part;
        bool inside;  // the declaration inside the root element, else before it
        Where where;
        bool importReads;  // the import reader does not read the part
    } cases[] = {
        {"the package's relationships", "_rels/.rels", false, Where::Package, false},
        {"the workbook part", "xl/workbook.xml", false, Where::Package, false},
        {"the workbook's relationships", "xl/_rels/workbook.xml.rels", false, Where::Package,
         false},
        // the import reader reads nothing of the types, but refuses them so, as XlsxFile does
        {"the content types", "[Content_Types].xml", false, Where::Package, false},
        {"the sheet", "xl/worksheets/sheet1.xml", false, Where::Sheet, false},
        {"inside the sheet", "xl/worksheets/sheet1.xml", true, Where::Sheet, false},
        {"the shared strings", "xl/sharedStrings.xml", false, Where::Strings, false},
        {"the styles", "xl/styles.xml", false, Where::Styles, false},
        {"inside the styles", "xl/styles.xml", true, Where::Styles, false},
    };
    for (const auto& c : cases) {
        auto parts = sound;
        for (auto& [name, bytes] : parts) {
            if (name == QString::fromLatin1(c.part)) {
                if (c.inside) {
                    // The first ">" ends the opening tag of the root in the parts used with this
                    // flag, so the declaration lands inside the root element, where XML does not
                    // allow one. Otherwise it is put in front of everything.
                    bytes.insert(bytes.indexOf('>') + 1, doctype);
                } else {
                    bytes.prepend(doctype);
                }
            }
        }
        const QString path = dir_.Path(QStringLiteral("doctype.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(TestSupport::WritePackage(path, parts)) << c.label;
        const QString refusal =
            QStringLiteral("部件“%1”含有文档类型声明（DOCTYPE），工作簿不应含有")
                .arg(QString::fromLatin1(c.part));
        XlsxFile book;
        QString error;
        const bool opened = book.Open(path, &error);
        // Each branch checks the moment of the refusal as well as its text. Where the workbook
        // opens, ReadSheet must return false and the cell that needs the part must read empty.
        switch (c.where) {
            case Where::Package:
                EXPECT_FALSE(opened) << c.label;
                EXPECT_EQ(error, QStringLiteral("“%1”：").arg(path) + refusal) << c.label;
                break;
            case Where::Sheet:
                ASSERT_TRUE(opened) << c.label << ": " << error.toStdString();
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("工作表“S”无法读取：") + refusal)
                    << c.label;
                break;
            case Where::Strings:
                ASSERT_TRUE(opened) << c.label << ": " << error.toStdString();
                // the sheet, which shows a shared string, cannot be read whole
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("共享字符串无法读取：") + refusal)
                    << c.label;
                EXPECT_EQ(book.CellText(0, 1, 2), QString()) << c.label;
                break;
            case Where::Styles:
                ASSERT_TRUE(opened) << c.label << ": " << error.toStdString();
                // Without its styles a date would read as the bare number 45300, which looks
                // valid. So the sheet is refused as a whole instead of being shown without
                // formats.
                EXPECT_FALSE(book.ReadSheet(0)) << c.label;
                EXPECT_EQ(book.LastError(), QStringLiteral("样式无法读取：") + refusal) << c.label;
                EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
                break;
        }
        QString importError;
        std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &importError);
        if (c.importReads) {
            ASSERT_NE(reader, nullptr) << c.label << ": " << importError.toStdString();
            EXPECT_EQ(reader->CellText(0, 1, 1), QStringLiteral("2024-01-09")) << c.label;
            continue;
        }
        // The import reader refuses on opening whatever the part. It puts the sheet's name in
        // front just when the fault lies in the sheet itself.
        EXPECT_EQ(reader, nullptr) << c.label;
        EXPECT_EQ(importError, QStringLiteral("“%1”：").arg(path) +
                                   (c.where == Where::Sheet ? QStringLiteral("工作表“S”无法读取：")
                                                            : QString()) +
                                   refusal)
            << c.label;
    }
    // without the declaration both read the date its format shows
    const QString path = dir_.Path(QStringLiteral("sound.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(path, sound));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    // The undamaged package reads in both: the date through the styles part, the text through the
    // shared strings.
    EXPECT_EQ(book.CellText(0, 1, 1), QStringLiteral("2024-01-09"));
    std::unique_ptr<WorkbookReader> reader = OpenWorkbookReader(path, &error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    EXPECT_EQ(reader->CellText(0, 1, 2), QStringLiteral("收入"));
}

// A reader given a file opened by OpenWorkbookFile reads that file, whatever takes its name after
// it was opened (as an import opens a workbook once and hands it to the reader its content
// chooses).
TEST_F(DamagedWorkbookTest, AReaderGivenAnOpenedFileReadsThatFileWhateverLaterTakesItsName) {
    const QString xlsx = SheetWith(QStringLiteral("opened.xlsx"),
                                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>原来的</t></is>"
                                   "</c></row>");
    const QString xls =
        dir_.WriteFile(QStringLiteral("opened.xls"), TestSupport::SmallXlsWorkbook());
    // The two formats have separate readers, so each gets a function that opens it on a QFile that
    // is already open. A failure gives a null pointer and its reason in the WorkbookError.
    const struct {
        const char* label;
        QString path;
        std::function<std::unique_ptr<WorkbookReader>(QFile&, WorkbookError*)> open;
        QString a1;
    } cases[] = {
        {".xlsx", xlsx,
         [](QFile& file, WorkbookError* error) -> std::unique_ptr<WorkbookReader> {
             auto reader = std::make_unique<XlsxReader>();
             return reader->Open(file, error) ? std::move(reader) : nullptr;
         },
         QStringLiteral("原来的")},
        {".xls", xls,
         [](QFile& file, WorkbookError* error) -> std::unique_ptr<WorkbookReader> {
             auto reader = std::make_unique<XlsFile>();
             return reader->Open(file, error) ? std::move(reader) : nullptr;
         },
         QStringLiteral("日期")},
    };
    for (const auto& c : cases) {
        QFile file(c.path);
        // OpenWorkbookFile returns an error, which is empty on success. The read that follows
        // moves the position to byte 8, so the readers may not assume that the file stands at its
        // beginning.
        ASSERT_TRUE(OpenWorkbookFile(file).IsEmpty()) << c.label;
        (void)file.read(8);  // as OpenWorkbookReader looks at what it holds
        // the name now stands for something else
        ASSERT_TRUE(QFile::remove(c.path)) << c.label;
        // The new file under the old name starts with the signature of a zip entry and so looks
        // like a workbook at first glance, but holds none.
        dir_.WriteFile(QFileInfo(c.path).fileName(), "PK\x03\x04 not a workbook");
        WorkbookError error;
        const std::unique_ptr<WorkbookReader> reader = c.open(file, &error);
        ASSERT_NE(reader, nullptr) << c.label << ": " << error.Text().toStdString();
        EXPECT_EQ(reader->CellText(0, 1, 1), c.a1) << c.label;
        QString byName;
        // Opening by name must fail. That proves the name really stands for the other file by now,
        // and that the text read just above came through the handle.
        EXPECT_EQ(OpenWorkbookReader(c.path, &byName), nullptr) << c.label;
    }
}

TEST_F(DamagedWorkbookTest, NumbersBeyondWhatASheetHoldsAreNotTaken) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<QString, QByteArray>> parts = TestSupport::OneSheetPackageParts();
    // The stock workbook part is replaced by one whose repeated title rows run from 0 to
    // 2147483647. Row 0 does not exist and the end lies beyond the sheet, so no title rows may be
    // taken from it.
    for (auto& [name, content] : parts) {
        if (name == QStringLiteral("xl/workbook.xml")) {
            content =
                "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                "\">"
                "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
                "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">S!$0:$2147483647"
                "</definedName></definedNames></workbook>";
        }
    }
    parts.emplace_back(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        "<worksheet xmlns=\"" + main +
            "\"><cols>"
            "<col min=\"1\" max=\"1\" width=\"1e400\" customWidth=\"1\"/>"
            "<col min=\"2\" max=\"2\" width=\"-5\" customWidth=\"1\"/>"
            "<col min=\"3\" max=\"3\" width=\"99999\" customWidth=\"1\"/>"
            "<col min=\"4\" max=\"4\" width=\"12.5\" customWidth=\"1\"/></cols><sheetData>"
            "<row r=\"1\" ht=\"nan\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c></row>"
            "<row r=\"2\" ht=\"1e308\" customHeight=\"1\"/><row r=\"3\" ht=\"20\" "
            "customHeight=\"1\"/>"
            "</sheetData><pageMargins left=\"1e308\" right=\"-1\" top=\"inf\" bottom=\"0.5\" "
            "header=\"0\" footer=\"0\"/><pageSetup paperSize=\"9\" scale=\"2147483647\"/>"
            "<rowBreaks count=\"6\" manualBreakCount=\"6\"><brk id=\"2147483647\" max=\"16383\" "
            "man=\"1\"/>"
            "<brk id=\"-1\" man=\"1\"/><brk id=\"99999999999\" man=\"1\"/><brk id=\"1048576\" "
            "man=\"1\"/>"
            "<brk id=\"1048575\" man=\"1\"/><brk id=\"5\" man=\"1\"/></rowBreaks></worksheet>");
    const QString path = dir_.Path(QStringLiteral("numbers.xlsx"));
    ASSERT_TRUE(TestSupport::WritePackage(path, parts));
    XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    const PageSetup page = book.PageSetupOf(0);
    // A break is stored as the row it follows and is given as the first row of the next page, so
    // id 5 becomes 6 and id 1048575 becomes the last row. An id of 1048576 or more, or below 0,
    // has no such row and is dropped. The order is that of the file, not sorted.
    EXPECT_EQ(page.rowBreaks, (std::vector<int>{kMaxRows, 6}));
    // A scale out of range falls back to 100 percent, and the impossible title rows to 0, which
    // stands for none.
    EXPECT_EQ(page.scale, 100);
    EXPECT_EQ(page.titleFirstRow, 0);
    EXPECT_EQ(page.titleLastRow, 0);
    // Margins are read in inches and given in millimetres. One that is finite but far too large is
    // held at 49 inches, while a negative or infinite one is not taken at all and reads as -1. The
    // sound 0.5 becomes 12.7 mm.
    EXPECT_EQ(page.leftMm, 49 * 25.4);
    EXPECT_EQ(page.rightMm, -1);
    EXPECT_EQ(page.topMm, -1);
    EXPECT_EQ(page.bottomMm, 0.5 * 25.4);
    // Widths follow the same pattern: 1e400 is beyond a double and -5 makes no sense, so both read
    // as not set, while 99999 is cut to 255, the widest a column can be.
    EXPECT_EQ(book.ColumnWidth(0, 1), -1);
    EXPECT_EQ(book.ColumnWidth(0, 2), -1);
    EXPECT_EQ(book.ColumnWidth(0, 3), 255);
    EXPECT_EQ(book.ColumnWidth(0, 4), 12.5);
    // "nan" as a height counts as not set, 1e308 is cut to 409, the greatest height of a row, and
    // 20 passes unchanged.
    EXPECT_EQ(book.RowHeight(0, 1), -1);
    EXPECT_EQ(book.RowHeight(0, 2), 409);
    EXPECT_EQ(book.RowHeight(0, 3), 20);
}

// ---- workbooks beyond the limits of WorkbookLimits.h

class WorkbookLimitsTest : public ::testing::Test {
protected:
    // A package of `sheets` sheets, each the part `sheet` (its name set for each), the others
    // as OneSheetPackageParts gives them.
    QString Package(const QString& name, int sheets, const TestSupport::RepeatedEntry& sheet,
                    double claimedSizeFactor = 1) {
        const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        const QByteArray rel =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        QByteArray list;
        QByteArray rels;
        std::vector<TestSupport::RepeatedEntry> parts;
        // The stock workbook part and its relationships describe one sheet, so they are left out
        // here and written anew below with all the sheets listed.
        for (const auto& [part, content] : TestSupport::OneSheetPackageParts()) {
            if (part != QStringLiteral("xl/workbook.xml") &&
                part != QStringLiteral("xl/_rels/workbook.xml.rels")) {
                parts.push_back({part, content, {}, 0, {}});
            }
        }
        for (int i = 1; i <= sheets; ++i) {
            const QByteArray n = QByteArray::number(i);
            list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel +
                    "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
            // The sheet is copied for each number and gets the part name that the relationship
            // written above points to. The two must be built from the same number.
            TestSupport::RepeatedEntry part = sheet;
            part.name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i);
            parts.push_back(part);
        }
        parts.push_back({QStringLiteral("xl/workbook.xml"),
                         "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" +
                             list + "</sheets></workbook>",
                         {},
                         0,
                         {}});
        parts.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"),
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                         "relationships\">" +
                             rels + "</Relationships>",
                         {},
                         0,
                         {}});
        const QString path = dir_.Path(name);
        // The factor scales the size the entries state against their true one: 1 is honest, 0.5
        // makes a part that unpacks to twice its claim.
        EXPECT_TRUE(TestSupport::WriteRepeatedPackage(path, parts, claimedSizeFactor));
        return path;
    }

    // A sheet of `rows` rows, each the row `row` (rows without a number follow each other),
    // `rows` a multiple of 1,000 or below it.
    static TestSupport::RepeatedEntry Rows(const QByteArray& row, qint64 rows) {
        // A thousand rows are joined into one block and the block is repeated: 1,040,000 rows are
        // 1,040 blocks. A count that is not a multiple of 1,000, such as 1,070, repeats the single
        // row instead, as dividing would lose the remainder.
        const qint64 each = rows % 1000 == 0 ? 1000 : 1;  // rows packed together: a small file
        return {{},
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<sheetData>",
                row.repeated(each),
                rows / each,
                "</sheetData></worksheet>"};
    }

    ScratchDir dir_;
};

TEST_F(WorkbookLimitsTest, WorkbooksBeyondTheLimitsAreRefusedBeforeTheyAreRead) {
    QByteArray amounts = "<row>";  // 38 amounts, 578 bytes
    // Rows and cells are written without references. They follow each other from row 1 and column
    // 1, which keeps the sheets small for the number of cells in them.
    for (int c = 0; c < 38; ++c) {
        amounts += "<c><v>1</v></c>";
    }
    amounts += "</row>";
    QByteArray styleOnly = "<row>";  // a full row of cells holding a style alone
    // 16,384 empty cells in a row, times the 1,070 rows below, make 17,530,880 cells. They pass
    // the import's limit of 10,485,760 cells while the unpacked size stays far below 512 MB, so it
    // is the count that refuses them.
    for (int c = 0; c < kMaxCols; ++c) {
        styleOnly += "<c/>";
    }
    styleOnly += "</row>";
    // Each row exceeds one limit and keeps to the others. The six sheets, for instance, are each
    // well below 512 MB and pass it together, so the limit has to be held against the sum. The two
    // readers may name different reasons, because one counts cells and the other estimates the
    // memory of its tree.
    const struct {
        const char* label;
        QString path;
        const char* reader;  // what XlsxReader says
        const char* file;    // what XlsxFile says
    } cases[] = {
        // a valid sheet of a million rows, 600 MB unpacked, in a file of about a megabyte
        {"one sheet of 600 MB", Package(QStringLiteral("one.xlsx"), 1, Rows(amounts, 1040000)),
         "超过 512 MB", "超过 512 MB"},
        {"six sheets of 94 MB", Package(QStringLiteral("six.xlsx"), 6, Rows(amounts, 163000)),
         "要读取的部件解压后超过 512 MB", "要读取的部件解压后超过 512 MB"},
        // 17.5 million cells in 70 MB: more cells than an import takes, and a tree of more
        // than 1 GiB
        {"17.5 million cells", Package(QStringLiteral("cells.xlsx"), 1, Rows(styleOnly, 1070)),
         "单元格超过 10485760 个", "读入后约占"},
        // a part that unpacks to twice what it claims
        {"a part larger than it claims",
         Package(QStringLiteral("claims.xlsx"), 1, Rows(amounts, 1000), 0.5), "已损坏", "无法读取"},
    };
    for (const auto& c : cases) {
        QString error;
        // The import reader refuses on opening, so none of the cells can be asked for.
        EXPECT_EQ(OpenWorkbookReader(c.path, &error), nullptr) << c.label;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reader)))
            << c.label << ": " << error.toStdString();
        XlsxFile book;
        error.clear();
        // XlsxFile may refuse on opening or when the first cell is read. Whichever comes first
        // puts its message into `error`, which was cleared for that, and one check serves both.
        if (book.Open(c.path, &error)) {
            EXPECT_EQ(book.CellText(0, 1, 1), QString()) << c.label;
            error = book.LastError();
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.file)))
            << c.label << ": " << error.toStdString();
    }
    // the same sheets within the limits read
    QString error;
    std::unique_ptr<WorkbookReader> reader =
        OpenWorkbookReader(Package(QStringLiteral("fine.xlsx"), 2, Rows(amounts, 2000)), &error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    // The second sheet is read to its last cell: the same rows, built by the same functions, are
    // accepted when there are few enough of them.
    EXPECT_EQ(reader->UsedRange(1), (CellRange{1, 1, 2000, 38}));
    EXPECT_EQ(reader->CellText(1, 2000, 38), QStringLiteral("1"));
}

// ---- failed saves

class FailedSaveTest : public ::testing::Test {
protected:
    // All three tests check what a failed save leaves behind, so they need a folder that holds
    // nothing but their own files.
    ScratchDir dir_;
};

TEST_F(FailedSaveTest, ReadOnlyFolderFailsAndLeavesNoTemporaryFile) {
    const QString folder = dir_.MakeDir(QStringLiteral("只读"));
    NewWorkbook book;
    book.AddSheet(QStringLiteral("S")).SetText(1, 1, QStringLiteral("x"));
    QString error;
    {
        // The braces end the life of this object before the folder is looked at, so its read-only
        // state is confined to the attempt to save.
        TestSupport::ReadOnlyFolder readOnly(folder);
        EXPECT_FALSE(book.Save(folder + QStringLiteral("a.xlsx"), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(FilesIn(folder).isEmpty());

    // patching into the read-only folder fails too, and the original stays
    const QString original = dir_.Path(QStringLiteral("o.xlsx"));
    // The same NewWorkbook is saved again after its failure, to another folder. A failed save must
    // not spoil the workbook, since a user will try once more elsewhere.
    ASSERT_TRUE(book.Save(original, &error));
    const QByteArray before = TestSupport::ReadFile(original);
    XlsxFile patch;
    ASSERT_TRUE(patch.Open(original, &error));
    // A real change is needed here: a workbook without changes could be saved without showing
    // whether the old file survives a failed rewrite.
    ASSERT_TRUE(patch.SetCellText(0, 1, 1, QStringLiteral("y")));
    {
        TestSupport::ReadOnlyFolder readOnly(dir_.Path());
        EXPECT_FALSE(patch.Save(&error));
    }
    // The original is compared byte for byte. The new version has to be completed beside the old
    // one and take its place at the end; writing into the old file directly would have damaged it.
    EXPECT_EQ(TestSupport::ReadFile(original), before);
    EXPECT_EQ(FilesIn(dir_.Path()), QStringList{QStringLiteral("o.xlsx")});
}

TEST_F(FailedSaveTest, FailedRenameKeepsTargetAndRemovesTemporaryFile) {
    // a folder where the workbook should go: the last step (the rename) fails
    const QString target = dir_.MakeDir(QStringLiteral("book.xlsx"));
    NewWorkbook book;
    book.AddSheet(QStringLiteral("S")).SetNumber(1, 1, 1);
    QString error;
    // The path of the folder ends in a slash, which is taken off so that it reads as a file name.
    // The content can then be written to a temporary file, but a file cannot be renamed onto a
    // folder.
    EXPECT_FALSE(book.Save(target.chopped(1), &error));
    EXPECT_FALSE(error.isEmpty());
    // FilesIn lists no folders, so an empty list means that the temporary file is gone, while the
    // next check makes sure that the folder itself is still there.
    EXPECT_EQ(FilesIn(dir_.Path()), QStringList());
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(FailedSaveTest, MissingFolderFails) {
    NewWorkbook book;
    book.AddSheet(QStringLiteral("S"));
    QString error;
    // The folders on the way do not exist. The save has to report that with a reason and not
    // succeed in silence; a mistyped path would otherwise look like a saved workbook.
    EXPECT_FALSE(book.Save(dir_.Path(QStringLiteral("no/such/a.xlsx")), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
