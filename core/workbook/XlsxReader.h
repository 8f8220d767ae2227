#pragma once
// The values of an .xlsx workbook for the imports, read once and kept compact: each sheet is
// unpacked and scanned piece by piece (never held whole, never built into a tree), and a cell
// takes 16 bytes plus its text.  A workbook of 120,000 rows is read in a few times the memory
// of its unpacked sheet.  Patching and styles go through XlsxFile; this class only reads.
//
// Values as WorkbookReader gives them: numbers as the General format shows them, shared,
// inline and rich strings as their plain text, booleans "TRUE"/"FALSE", a formula cell as its
// cached result, an error value as "".  A number whose cell shows a date reads as the date,
// "2024-01-05" (with " 14:30:00" when it shows a time of day too; "14:30:00" for a time
// alone), as the legacy .xls reader gives it.

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/workbook/WorkbookReader.h"

namespace Xlsx {

class XlsxReader final : public WorkbookReader {
public:
    // Reads every sheet.  False, with the reason in `*error`, when the file is not an .xlsx
    // workbook, or is damaged: a part that claims more than its data can hold, a row beyond
    // row 1,048,576 or a column beyond column 16,384.
    [[nodiscard]] bool Open(const QString& path, QString* error);
    QStringList SheetNames() const override { return names_; }
    CellRange UsedRange(int sheet) const override;
    QString CellText(int sheet, int row, int col) const override;

    enum class Kind : std::uint8_t { Number, Date, DateTime, Time, Shared, Text, True, False };
    struct Cell {
        std::uint32_t row;
        std::uint16_t col;
        Kind kind;
        union {
            double number;
            std::uint32_t text;  // index into the shared strings or the sheet's own texts
        };
    };
    struct Texts {  // many texts in one buffer
        QString chars;
        std::vector<std::uint32_t> starts;  // one per text, and the end
        std::uint32_t Add(const QString& text);
        QString At(std::uint32_t index) const;
        std::uint32_t Count() const {
            return starts.empty() ? 0 : static_cast<std::uint32_t>(starts.size() - 1);
        }
    };
    struct Sheet {
        std::vector<Cell> cells;  // by row, then column
        Texts texts;
        CellRange used;
    };

private:
    QStringList names_;
    std::vector<Sheet> sheets_;
    Texts shared_;
    bool date1904_ = false;
};

// A spreadsheet number format shows a date and/or a time of day: 0 neither, 1 a date, 2 a date
// and a time, 3 a time alone.  Built-in formats by number (`id`), others by their code.
int DateFormatKind(int id, const QString& code);
// The text of a date serial number as the readers give it ("2024-01-05", "2024-01-05 14:30:00",
// "14:30:00"); the General number when the serial is out of the calendar's range.
QString DateSerialText(double serial, int kind, bool date1904);

}  // namespace Xlsx
