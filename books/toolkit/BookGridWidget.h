#pragma once
// The grid of the book windows: a table of plain texts addressed as Cells(col, row), row 0 the
// heads (drawn as the header), the data from row 1, every figure held as plain text and turned
// into its shown form only when a cell is drawn (the window's CellText), so that filling a
// ledger of tens of thousands of rows costs one pass over the rows and scrolling reads nothing
// again.  Columns of width 0 or -1 are hidden; the first FixedCols columns are drawn in the
// button face and stay in view when the grid scrolls sideways; the first FixedRows data rows
// (heading rows below the head, none by default) stay in view when it scrolls down; cells may be
// drawn together as one (SetSpan); a right-button release copies the current cell (not the cell
// under the pointer); the current cell may have a colour of its own.
//
// Unlike the shared string grid (core/base/StringGrid, one item object per cell), the texts live
// in one vector of the grid's model, which a ledger fills in a single move.  The frozen columns,
// the fixed rows and their corner are views of their own laid over the grid; each holds the
// grid's rows (its row header keeps some bytes a row) only while it shows, so that a grid of a
// million rows without them holds its rows once.

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTableView>

#include "books/toolkit/BookRowSource.h"
#include "core/base/GridData.h"

class BookGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int cols = 0;
    int rows = 1;  // the head row included
    // Without a source every row's texts, row-major; with one, the head row only.
    std::vector<QString> cells;
    std::shared_ptr<const BookRowSource> source;
    QHash<qint64, QString> overrides;         // texts set on data rows of a source
    std::function<QColor(int col)> headFill;  // the background of a head cell, or invalid

    QString Text(int col, int row) const;
    void SetText(int col, int row, const QString& text);
    void Reset(int colCount, int rowCount);  // keeps the texts that still fit; drops a source
    void Begin() { beginResetModel(); }
    void End() { endResetModel(); }
    void Changed(int col, int row);
};

// How a column takes the room the window gives the grid (BookColumns.h).
enum class BookColumnRole {
    Fixed,   // keeps its width
    Text,    // gives way, down to a few characters, so that the amounts stay in view
    Figure,  // never narrower than its widest figure
    Amount,  // a figure kept in view
};

class BookGridWidget : public QTableView {
    Q_OBJECT
public:
    explicit BookGridWidget(QWidget* parent = nullptr);

    int ColCount() const { return model_->cols; }
    void SetColCount(int count);
    int RowCount() const { return model_->rows; }
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    // The data rows 1 to `count` stay in view below the head while the rows after them scroll
    // (heading rows of a table); 0, the default, lets every data row scroll.
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    // Whether the head (row 0, drawn as the header) shows, in the frozen columns too; a window
    // whose heading rows are data rows hides it, so that the grid begins with them.
    void SetHeadShown(bool shown);
    // Draws the cells of `colSpan` columns and `rowSpan` rows from (col, row), a data row, as one
    // cell with the text of (col, row).  SetColCount, SetRowCount, SetDataRows and
    // SetDataSource end every span.
    void SetSpan(int col, int row, int colSpan, int rowSpan);
    void ClearSpans();

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    QStringList Rows(int row) const;
    // Empties rows 1 onward and columns 1 onward (the fixed column keeps its numbers).
    void ClearData();
    // Replaces every data row by `cells` (ColCount() texts per row, row-major); at least one
    // (empty) data row stays.
    void SetDataRows(std::vector<QString>&& cells);
    // Replaces every data row by the rows of `source`, read when drawn or asked for; at least
    // one (empty) data row stays.  SetRowCount, SetColCount, ClearData and SetDataRows end it.
    void SetDataSource(std::shared_ptr<const BookRowSource> source);

    // The designed width of a column; the width shown may differ (SetColRole).
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);  // 0 or -1 hides the column
    // The widths of the columns 0, 1, ... (those past `widths` keep theirs) as SetColWidths sets
    // them one by one, the columns fitted and the frozen ones laid out once, after the last.
    void SetColWidths(const std::vector<int>& widths);
    // How column `col` takes the room; a figure column's widest figure has `decimals` places.
    void SetColRole(int col, BookColumnRole role, int decimals = 2);
    // Shows the columns in this order (every column once); the texts, the export and the
    // numbering of the columns stay as they are.
    void SetShownOrder(const std::vector<int>& cols);
    void SetDefaultRowHeight(int height);
    // Hides or shows the data row `row` (from 1), in the fixed columns too.
    void SetRowHidden(int row, bool hidden);
    bool IsRowHidden(int row) const { return row >= 1 && isRowHidden(row - 1); }

    int Col() const;
    int Row() const;
    void SetCol(int col);
    void SetRow(int row);
    void SetCurrentCell(int col, int row);
    int TopRow() const;  // the first data row in view
    void SetTopRow(int row);

    // The text drawn for a cell (default: the text itself) and its alignment (default centred).
    std::function<QString(int col, int row, const QString& text)> cellText;
    std::function<Qt::Alignment(int col, int row)> cellAlignment;
    // The fill of the current cell; invalid for the selection colour.
    QColor currentCellColor;
    // The fill of a data cell that is neither current nor in a fixed column (default, or an
    // invalid colour: the base colour).
    std::function<QColor(int col, int row)> cellFill;
    // The current cell's text drawn at its top-left corner, neither centred nor padded.
    bool currentCellTopLeft = false;
    // The background of the head cell of a column (an invalid colour: the header's own).
    void SetHeadFill(std::function<QColor(int col)> fill);

    // The contents for the workbook export: the data cells as drawn (CellText), hidden columns
    // with width 0; the head and the fixed rows are its fixed rows.
    GridData Snapshot() const;

Q_SIGNALS:
    void CurrentCellChanged(int col, int row);
    void CellDoubleClicked(int col, int row);
    void RightButtonReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A view over the same model laid over this one (the frozen columns, the fixed rows and
    // their corner).
    QTableView* MakeOverlay(const char* name, bool shareSelection);
    // Gives `overlay` the grid's rows, their current cell, spans and hidden rows, or takes them
    // away while it is hidden.
    void ShareRows(QTableView* overlay, bool share);
    bool SharesRows(const QTableView* overlay) const { return overlay->model() == model_; }
    void UpdateFrozen();
    // The band of fixed rows and the corner where it meets the frozen columns; `frozenWidth` is
    // the width of the frozen columns shown.
    void UpdateFixedRows(int frozenWidth);
    int FixedRowsHeight() const;
    // Gives the columns their widths in the room of the view; only when the room changed unless
    // `always` (the widths an operator dragged stay until then).
    void FitColumns(bool always);
    // Column `col`'s width kept and shown (hidden for 0 or less), before FitColumns.
    void PlaceColWidth(int col, int width);
    BookGridModel* model_;
    QTableView* frozen_ = nullptr;
    QTableView* fixedBand_ = nullptr;
    QTableView* corner_ = nullptr;
    struct Span {
        int row, col, rowSpan, colSpan;  // as QTableView::setSpan takes them
    };
    std::vector<Span> spans_;  // the spans set since they were last cleared
    std::vector<int> widths_;
    std::vector<BookColumnRole> roles_;
    std::vector<int> decimals_;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int fittedRoom_ = -1;
    bool fitting_ = false;
};

class BookGridDelegate : public QStyledItemDelegate {
public:
    explicit BookGridDelegate(BookGridWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    BookGridWidget* grid_;
};
