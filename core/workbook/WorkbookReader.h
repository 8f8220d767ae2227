#pragma once
// Reading the values of any workbook the operator gives to an import: an .xlsx (XlsxReader) or a
// legacy .xls (XlsFile, read through FreeXL).  The file's content decides which, not its name.
// Sheets are numbered from 0, rows and columns from 1; every value comes back as text, numbers
// as the General format shows them with "." (FormatGeneralNumber).

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/workbook/CellStyle.h"

namespace Xlsx {

class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    virtual QStringList SheetNames() const = 0;
    // The rectangle of the cells present; empty when the sheet has none.
    virtual CellRange UsedRange(int sheet) const = 0;
    virtual QString CellText(int sheet, int row, int col) const = 0;
};

// Opens `path` as .xlsx or .xls by its content.  Null, with the reason in `*error`, when it is
// neither or cannot be read.
std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, QString* error);

// A legacy .xls workbook (BIFF2 to BIFF8), read completely when opened; never written.  A
// formula cell gives the result stored with it (ReadXlsFormulaResults: BIFF5 and BIFF8); a
// number that shows a date reads as "2024-01-05", as XlsxReader gives it.
class XlsFile final : public WorkbookReader {
public:
    // False, with the reason in `*error`, when the file cannot be read, is not an .xls
    // workbook or is protected by a password.
    [[nodiscard]] bool Open(const QString& path, QString* error);
    QStringList SheetNames() const override { return names_; }
    CellRange UsedRange(int sheet) const override;
    QString CellText(int sheet, int row, int col) const override;

private:
    struct Sheet {
        std::vector<std::vector<QString>> rows;  // rows[row - 1][col - 1]
        CellRange used;
    };
    QStringList names_;
    std::vector<Sheet> sheets_;
};

}  // namespace Xlsx
