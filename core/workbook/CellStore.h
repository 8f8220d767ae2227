#pragma once
// The values of a workbook read for an import, kept compact: a cell takes 16 bytes plus its
// text, and the texts of a sheet share one buffer.  The .xlsx reader (XlsxReader) and the
// legacy .xls reader (XlsFile) fill the same store, so both give a value the same text: numbers
// as the General format shows them, a number whose cell shows a date as the date
// (DateSerialText), booleans "TRUE"/"FALSE".

#include <cstdint>
#include <string_view>
#include <vector>

#include <QString>

#include "core/workbook/CellStyle.h"

namespace Xlsx {

enum class StoredKind : std::uint8_t { Number, Date, DateTime, Time, Shared, Text, True, False };

struct StoredCell {
    std::uint32_t row;
    std::uint16_t col;
    StoredKind kind;
    union {
        double number;
        std::uint32_t text;  // index into the shared strings or the sheet's own texts
    };
};

// Many texts in one buffer.
class TextStore {
public:
    std::uint32_t Add(const QString& text);
    QString At(std::uint32_t index) const;
    std::uint32_t Count() const {
        return starts_.empty() ? 0 : static_cast<std::uint32_t>(starts_.size() - 1);
    }
    void Squeeze();

private:
    QString chars_;
    std::vector<std::uint32_t> starts_;  // one per text, and the end
};

struct StoredSheet {
    std::vector<StoredCell> cells;  // by row, then column, once Finish has run
    TextStore texts;
    CellRange used;

    // Counts a cell in the used range (a cell without a value, a style alone, counts too).
    void Extend(int row, int col);
    // Adds a value; cells may come in any order.
    void Add(const StoredCell& cell);
    // Puts the cells in order, the last value of a place counting, and gives back spare memory.
    void Finish();
    // The text of a cell, or the empty text.
    QString CellText(int row, int col, const TextStore& shared, bool date1904) const;

private:
    bool sorted_ = true;
};

// A spreadsheet number format shows a date and/or a time of day: 0 neither, 1 a date, 2 a date
// and a time, 3 a time alone.  Built-in formats by number (`id`), others by their code (as
// UTF-8: only its ASCII characters decide).
int DateFormatKind(int id, std::string_view code);
int DateFormatKind(int id, const QString& code);

// A date serial number as LibreOffice shows it in a cell of that kind (see DateFormatKind),
// in the calendar of 1900 (day 0 is 1899-12-30) or of 1904 (day 0 is 1904-01-01):
//   1  "2024-01-05": the day, which turns only in the last half millisecond before midnight;
//   2  "2024-01-05 14:30:00": the time of day cut to the second, the day turning when it
//      rounds to midnight;
//   3  "14:30:00": the time of day cut to the second, never midnight of the next day.
// The General number when the date falls outside the years 1 to 9999 or `kind` shows no date.
QString DateSerialText(double serial, int kind, bool date1904);

}  // namespace Xlsx
