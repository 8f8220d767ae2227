#pragma once
// The contents of a string grid as plain values, so that rules on grids (sorting, export to a
// workbook, totals) are written and tested without a window.  Rows and columns are numbered as
// in the grid: row 0 is the first fixed (header) row, data rows follow the fixed rows.

#include <vector>

#include <QString>
#include <QStringList>

struct GridData {
    int fixedRows = 1;
    int fixedCols = 0;
    std::vector<int> colWidths;     // pixels, one per column; 0 or a few pixels means hidden
    std::vector<QStringList> rows;  // every row, fixed rows first, each holding ColCount() cells

    int ColCount() const { return static_cast<int>(colWidths.size()); }
    int RowCount() const { return static_cast<int>(rows.size()); }
    // Text of a cell; empty outside the grid.
    QString Cell(int col, int row) const {
        if (row < 0 || row >= RowCount() || col < 0 ||
            col >= rows[static_cast<size_t>(row)].size()) {
            return {};
        }
        return rows[static_cast<size_t>(row)].at(col);
    }
};
