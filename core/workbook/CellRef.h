#pragma once
// Cell references of a sheet: column letters ("A" to "XFD") and references such as "B12", as
// workbook files, formulas and range texts spell them.  Rows and columns count from 1.

#include <QString>

namespace Xlsx {

// Letters of column `col` (1 = "A", 27 = "AA", 16384 = "XFD"); empty outside 1 to 16384.
QString ColumnLetters(int col);

// Column number of letters such as "AB" (case ignored); 0 when they name no column.
int ColumnNumber(QStringView letters);

// "B12" for row 12, column 2; empty when the cell is outside the sheet.
QString CellRefText(int row, int col);

// Reads a reference such as "B12" or "$B$12"; false (and nothing set) when it is not one.
bool ParseCellRef(QStringView ref, int* row, int* col);

}  // namespace Xlsx
