#pragma once
// The values of a workbook read for an import, kept compact: a cell takes 16 bytes plus its
// text, and the texts of a sheet share one buffer.  The .xlsx reader (XlsxReader) and the
// legacy .xls reader (XlsFile) fill the same store, so both give a value the same text: numbers
// as the General format shows them, a number whose cell shows a date as the date
// (DateSerialText), booleans "TRUE"/"FALSE".  What the store keeps is counted against the
// workbook's budget (ImportBudget) before it is allocated, so that no file makes a reader keep
// more than kMaxImportMemory, whatever it holds.

#include <cstdint>
#include <deque>
#include <string_view>

#include <QString>
#include <QStringView>

#include "core/workbook/CellStyle.h"
#include "core/workbook/WorkbookLimits.h"

namespace Xlsx {

// What an import reader keeps of one workbook, counted as it reads, against kMaxImportMemory:
// the cells (16 bytes each), the texts (two bytes a character and four for their place), the
// date kind of each cell format and number format (a byte each), and for as long as it is held
// what is read before it is kept (a value's text, a sort's scratch).  Both readers take what
// they are about to allocate before they allocate it, and refuse the workbook when it does not
// fit (Exceeded), so reading it never takes more, whatever the file holds.
class ImportBudget {
public:
    explicit ImportBudget(std::uint64_t limit = kMaxImportMemory) : left_(limit) {}

    // Takes `bytes`; false, taking nothing, when fewer are left.
    [[nodiscard]] bool Take(std::uint64_t bytes) {
        if (bytes > left_) {
            return false;
        }
        left_ -= bytes;
        return true;
    }
    // Gives back `bytes` taken before, once what they were taken for is freed.
    void Give(std::uint64_t bytes) { left_ += bytes; }
    std::uint64_t Left() const { return left_; }
    // Why a workbook beyond the budget is refused:  工作簿过大：读入的值超出可用的 256 MB 内存
    static QString Exceeded();

private:
    std::uint64_t left_;
};

// Empty: a value that reads as nothing (an error value), yet is a value of its place.
enum class StoredKind : std::uint8_t {
    Number,
    Date,
    DateTime,
    Time,
    Elapsed,
    Shared,
    Text,
    True,
    False,
    Empty
};

struct StoredCell {
    std::uint32_t row;
    std::uint16_t col;
    StoredKind kind;
    union {
        double number;
        std::uint32_t text;  // index into the shared strings or the sheet's own texts
    };
};

// Many texts in one buffer.  A text is added only once `budget` gave what it takes; otherwise
// Add is false and the store is as it was.  The places of the texts are kept in blocks, so that
// the store grows without copying what it holds.
class TextStore {
public:
    [[nodiscard]] bool Add(QStringView text, ImportBudget& budget, std::uint32_t* index);
    // A text as an .xlsx part holds it: UTF-8 (converted into the store as QString::fromUtf8
    // converts it, without a copy beside it), its "_x000D_" escapes resolved (DecodeEscapes).
    [[nodiscard]] bool AddXmlText(std::string_view utf8, ImportBudget& budget,
                                  std::uint32_t* index);
    QString At(std::uint32_t index) const;
    std::uint32_t Count() const {
        return starts_.empty() ? 0 : static_cast<std::uint32_t>(starts_.size() - 1);
    }
    void Squeeze();

private:
    // Takes the place of a text of at most `chars` characters; false when it does not fit.
    bool Reserve(std::uint64_t chars, ImportBudget& budget);
    // Ends the text begun at `start` (the size of the buffer before it), giving back what it
    // took beyond its `chars` characters.
    std::uint32_t Close(qsizetype start, std::uint64_t reserved, ImportBudget& budget);

    QString chars_;
    std::deque<std::uint32_t> starts_;  // one per text, and the end
};

// The cells of one sheet, kept in blocks: the store grows without copying what it holds (a
// vector doubling as it grows would hold the cells twice while it moves them).
struct StoredSheet {
    std::deque<StoredCell> cells;  // by row, then column, once Finish has run
    TextStore texts;
    CellRange used;

    // Counts a cell in the used range (a cell without a value, a style alone, counts too).
    void Extend(int row, int col);
    // Adds a value once `budget` gave its 16 bytes; false, adding nothing, when it did not.
    // Cells may come in any order.
    [[nodiscard]] bool Add(const StoredCell& cell, ImportBudget& budget);
    // Puts the cells in order, the last value of a place counting, and gives back spare memory.
    // False, the cells as they were, when the scratch of putting them in order does not fit
    // `budget` (only for cells that came out of order, which no spreadsheet program writes).
    [[nodiscard]] bool Finish(ImportBudget& budget);
    // The text of a cell, or the empty text.
    QString CellText(int row, int col, const TextStore& shared, bool date1904) const;

private:
    bool sorted_ = true;
};

// Takes from `budget` what a sheet holds before its first cell (its store's first blocks, its
// place in the workbook, its name of `nameChars` characters), before the sheet is made: false
// when it does not fit.  A workbook may list far more sheets than its parts or records make
// plain (a list of chart sheets, one part listed again and again).
[[nodiscard]] bool TakeSheet(qsizetype nameChars, ImportBudget& budget);

// A spreadsheet number format shows a date and/or a time of day: 0 neither, 1 a date, 2 a date
// and a time, 3 a time alone, 4 a time elapsed (hours, minutes or seconds counted past a day:
// "[h]:mm", "[mm]:ss", "[h]:mm:ss").  Built-in formats by number (`id`), others by their code
// (as UTF-8: only its ASCII characters decide).
int DateFormatKind(int id, std::string_view code);
int DateFormatKind(int id, const QString& code);
// How a number is kept whose cell shows what DateFormatKind `kind` tells.
StoredKind NumberKind(int kind);

// A date serial number as LibreOffice shows it in a cell of that kind (see DateFormatKind),
// in the calendar of 1900 (day 0 is 1899-12-30) or of 1904 (day 0 is 1904-01-01):
//   1  "2024-01-05": the day, which turns only in the last half millisecond before midnight;
//   2  "2024-01-05 14:30:00": the time of day cut to the second, the day turning when it
//      rounds to midnight;
//   3  "14:30:00": the time of day cut to the second, never midnight of the next day;
//   4  "36:00:00", "-06:30:00": the time elapsed, its hours past 24 and its sign kept, rounded
//      to the second, as LibreOffice shows it under "[hh]:mm:ss" (whatever the elapsed format:
//      as a time of day reads "14:30:00" whether its format shows the seconds or not).
// The General number when the date falls outside the years 1 to 9999, the time elapsed reaches
// 2^32 seconds (LibreOffice shows no time then) or `kind` shows no date.
QString DateSerialText(double serial, int kind, bool date1904);

}  // namespace Xlsx
