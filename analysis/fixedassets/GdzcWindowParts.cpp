/*
 * Builds the window pieces that the fixed-asset windows have in common and draws their grid cells.
 * A window passes its own text and alignment rules to CellDelegate as plain functions, which keeps
 * the drawing free of any ledger knowledge. InitGrid sets the layout once, and ClearGrid returns
 * the grid to a single data row before new content goes in. ChooseSet turns the chooser's text
 * into a set and its database file.
 */
#include "analysis/fixedassets/GdzcWindowParts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "books/toolkit/BookPeriodUi.h"
#include "core/app/ZtChooser.h"
#include "core/base/StringGrid.h"
#include "core/db/DbQuery.h"

namespace GdzcParts {

// The grid becomes the delegate's parent and so deletes it, which also keeps grid_ valid for the
// delegate's whole life.
CellDelegate::CellDelegate(StringGrid* grid, int firstDataRow, TextRule text, CentredRule centred)
    : QStyledItemDelegate(grid),
      grid_(grid),
      firstDataRow_(firstDataRow),
      text_(text),
      centred_(centred) {}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // Has to run first: it fills the option with the cell's stored text, which the text rule then
    // takes as input.
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = text_(index.column(), index.row(), option->text);
    option->displayAlignment =
        (centred_(index.column(), index.row()) ? Qt::AlignHCenter : Qt::AlignLeft) |
        Qt::AlignVCenter;
    if (index.row() == grid_->Row() && index.column() == grid_->Col() &&
        index.row() >= firstDataRow_) {
        option->backgroundBrush = QColor(192, 220, 192);
        // The current cell is often the selected one too, and a selected cell is painted with the
        // highlight colours. Setting both to the green and the normal text colour makes it look
        // the same either way.
        option->palette.setColor(QPalette::Highlight, QColor(192, 220, 192));
        option->palette.setColor(QPalette::HighlightedText,
                                 option->palette.color(QPalette::WindowText));
    }
}

void InitGrid(StringGrid* grid, const std::vector<QStringList>& heads,
              const std::vector<int>& widths) {
    const int headRows = static_cast<int>(heads.size());
    grid->SetColCount(static_cast<int>(widths.size()));
    // One row more than the headings, so that a row remains which is not fixed.
    grid->SetRowCount(headRows + 1);
    grid->SetFixedRows(headRows);
    grid->SetFixedCols(1);
    grid->SetDefaultRowHeight(30);
    for (int r = 0; r < headRows; ++r) {
        grid->SetRowHeights(r, 30);
        grid->SetRows(r, heads[static_cast<size_t>(r)]);
    }
    for (size_t c = 0; c < widths.size(); ++c) {
        grid->SetColWidths(static_cast<int>(c), widths[c]);
    }
}

// Cells are emptied before the row count shrinks because the first data row survives and would
// otherwise keep its old texts.
void ClearGrid(StringGrid* grid, int headRows) {
    for (int r = headRows; r < grid->RowCount(); ++r) {
        for (int c = 1; c < grid->ColCount(); ++c) {
            grid->SetCells(c, r, QString());
        }
    }
    grid->SetRowCount(headRows + 1);
    grid->SetCells(0, headRows, QStringLiteral("1"));
}

QLabel* BuildTitle(QDialog* window, const QString& title) {
    window->resize(972, 666);
    // Equal minimum and maximum sizes stop the user from resizing the window, whose controls have
    // fixed positions.
    window->setMinimumSize(972, 666);
    window->setMaximumSize(972, 666);
    auto* label = new QLabel(title, window);
    label->setObjectName(QStringLiteral("lblTitle"));
    label->setGeometry(10, 6, 952, 34);
    label->setAlignment(Qt::AlignCenter);
    QFont big = label->font();
    big.setPixelSize(22);
    big.setBold(true);
    label->setFont(big);
    return label;
}

// Hands back the up-down twice, as BookUpDown for its position and signals and as a plain widget
// for the window's member. Both point to one object owned by the window.
QLineEdit* PeriodEdit(QDialog* window, const char* name, int x, int width, int min, int max,
                      const char* upDownName, BookUpDown** upDown, QWidget** upDownWidget) {
    auto* edit = new QLineEdit(window);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, 46, width, 24);
    *upDown = new BookUpDown(edit, min, max, window);
    (*upDown)->setObjectName(QLatin1String(upDownName));
    (*upDown)->move(x + width + 1, 47);
    *upDownWidget = *upDown;
    return edit;
}

// When nothing is chosen, the list is not open or the name is not found, the result is empty and
// dbName keeps its old value. A set whose file is missing is still returned, so callers must also
// test dbName for being empty.
std::optional<BookSetInfo> ChooseSet(const std::unique_ptr<DbQuery>& sets, bool chosen,
                                     const QString& text, QString* dbName) {
    if (!chosen || !sets || !sets->IsOpen()) {
        return std::nullopt;
    }
    std::optional<BookSetInfo> set = FindBookSet(*sets, text);
    if (!set) {
        return std::nullopt;
    }
    *dbName = set->dbFile;
    if (!ZtDbExists(*dbName, true)) {
        dbName->clear();
    }
    return set;
}

}  // namespace GdzcParts
