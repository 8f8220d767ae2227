#pragma once
// The values of an .xlsx workbook for the imports, read once and kept compact (CellStore.h):
// the styles, each sheet and the shared strings are unpacked and scanned piece by piece (never
// held whole, never built into a tree), so the memory reading takes follows the cells the file
// really holds, never the sizes or counts it claims: of the styles only what each number
// format shows (a date, a time) is kept, and of the shared strings only those a cell uses.  A
// workbook of 120,000 rows is read in a few times the memory of its unpacked sheet.  Patching and
// styles go through XlsxFile; this class only reads.
//
// Values as WorkbookReader gives them: numbers as the General format shows them, shared,
// inline and rich strings as their plain text, booleans "TRUE"/"FALSE", a formula cell as its
// cached result, an error value as "".  A number whose cell shows a date reads as the date,
// "2024-01-05" (with " 14:30:00" when it shows a time of day too; "14:30:00" for a time
// alone), as the legacy .xls reader gives it (DateSerialText).  Cells stand at their references
// and values are read as XlsxFile reads them (SheetXml.h); every part is read in its own
// encoding (PartText.h).

#include <vector>

#include <QString>
#include <QStringList>

#include "core/workbook/CellStore.h"
#include "core/workbook/WorkbookReader.h"

namespace Xlsx {

class XlsxReader final : public WorkbookReader {
public:
    // Reads every sheet.  False, with the reason in `*error`, when the file is not an .xlsx
    // workbook, is damaged (a part that claims more than its data can hold or is not what its
    // entry claims, a relationship given twice, a row beyond row 1,048,576 or a column beyond
    // column 16,384, a place or a value that is none), has a part in an encoding not read or not
    // in its own, or is larger than the limits of WorkbookLimits.h.
    [[nodiscard]] bool Open(const QString& path, WorkbookError* error);
    // The same from `file` (its name set, or opened already by OpenWorkbookFile): only the one
    // file opened is read, whatever later takes its name.
    [[nodiscard]] bool Open(QFile& file, WorkbookError* error);
    QStringList SheetNames() const override { return names_; }
    CellRange UsedRange(int sheet) const override;
    QString CellText(int sheet, int row, int col) const override;

private:
    QStringList names_;
    std::vector<StoredSheet> sheets_;
    TextStore shared_;
    bool date1904_ = false;
};

}  // namespace Xlsx
