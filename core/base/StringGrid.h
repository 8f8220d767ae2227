#pragma once
// The string grid of the program's windows: a table of texts addressed as Cells(col, row), whose
// first FixedRows rows are header rows that stay in place while the data rows scroll, and whose
// first FixedCols columns are drawn as headers too and stay in place while the other columns
// scroll sideways.  Rows and columns are numbered as the windows' rules number them: row 0 is
// the first header row, the data begin at row FixedRows().
//
// Headers are ordinary rows of the grid (not a separate header widget), so a window can write
// several header lines, and code that fills a grid by index needs no translation.  Fixed cells
// draw their text one pixel from the cell's edges, and a header text that is still too wide for
// its column takes a smaller font, so that a two-character header such as 行号 shows whole in the
// narrow column made for it.
//
// With editing on, the paste key in a cell that no editor is open on opens the editor and pastes
// the clipboard's text into it, replacing the cell's text as a typed character does.

#include <QTableWidget>

#include "core/base/GridData.h"

class QTableView;

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    int ColCount() const { return columnCount(); }
    void SetColCount(int count);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);

    // Text of a cell; empty outside the grid.
    QString Cells(int col, int row) const;
    // Sets the text of a cell inside the grid (outside it nothing happens).
    void SetCells(int col, int row, const QString& text);
    // Texts of a whole row, one per column.
    QStringList Rows(int row) const;
    // Sets a whole row; missing texts clear their cells, extra texts are ignored.
    void SetRows(int row, const QStringList& texts);
    // Empties every cell, keeping the size.
    void ClearCells();

    int ColWidths(int col) const { return columnWidth(col); }
    void SetColWidths(int col, int width);
    int RowHeights(int row) const { return rowHeight(row); }
    void SetRowHeights(int row, int height);
    int DefaultRowHeight() const;
    // Gives every row, and the rows added later, the height `height`.  Nothing happens when it
    // is the default height already: rows given a height of their own then keep it.
    void SetDefaultRowHeight(int height);

    // The current cell.
    int Col() const { return currentColumn(); }
    int Row() const { return currentRow(); }
    void SetCol(int col);
    void SetRow(int row);

    // Whole-row selection (the current row drawn selected) instead of a single cell.
    void SetRowSelect(bool rowSelect);
    // Cells of data rows can be edited by typing.
    void SetEditing(bool editing);

    // Horizontal alignment of the texts of one column (data and header rows).
    void SetColAlignment(int col, Qt::Alignment alignment);

    // The contents as plain values (every row, fixed ones first, and the column widths).
    GridData Snapshot() const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidgetItem* ItemAt(int col, int row);
    void StyleCell(QTableWidgetItem* item, int col, int row) const;
    void RestyleAll();
    void UpdateFrozenRows();
    void UpdateFrozenCols();
    int FixedHeight() const;
    int FixedWidth() const;
    // Gives the header cells of column `col` the largest font, at most the grid's own, in which
    // their texts fit the column.
    void FitHeaderFont(int col);
    void FitHeaderFonts();

    int fixedRows_ = 1;
    int fixedCols_ = 0;
    int hiddenRows_ = 0;  // rows 0 .. hiddenRows_ - 1 are hidden in the scrolling part
    bool editing_ = false;
    std::vector<Qt::Alignment> alignments_;
    bool inGeometryUpdate_ = false;
    QTableView* frozen_ = nullptr;      // shows the header rows above the scrolling data rows
    QTableView* frozenCols_ = nullptr;  // shows the fixed columns beside the scrolling columns
    QTableView* corner_ = nullptr;      // shows the header cells of the fixed columns
};
