#pragma once
// What the two fixed-asset windows (固定资产盘存表 and 固定资产明细账) build alike, window-side:
// the fixed window with its title, the grid's cell drawing, the year and month inputs with their
// up-downs, and the choice of an account set from the chooser's text.

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include "books/ledgers/BookSet.h"

class BookUpDown;
class DbQuery;
class QDialog;
class QLabel;
class QLineEdit;
class StringGrid;

namespace GdzcParts {

// Figures, alignment and the current cell (from `firstDataRow`) on light green, by the texts and
// alignment the window's rules give.
class CellDelegate : public QStyledItemDelegate {
public:
    using TextRule = QString (*)(int col, int row, const QString& text);
    using CentredRule = bool (*)(int col, int row);
    CellDelegate(StringGrid* grid, int firstDataRow, TextRule text, CentredRule centred);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    StringGrid* grid_;
    int firstDataRow_;
    TextRule text_;
    CentredRule centred_;
};

// The grid laid out: `heads` as its fixed rows (30 pixels high), one empty row under them
// numbered 1, column 0 fixed, the columns `widths` wide.
void InitGrid(StringGrid* grid, const std::vector<QStringList>& heads,
              const std::vector<int>& widths);
// Every row under the `headRows` heading rows emptied (the row numbers kept), one left.
void ClearGrid(StringGrid* grid, int headRows);

// The window fixed at 972 × 666 with its title label lblTitle across the top.
QLabel* BuildTitle(QDialog* window, const QString& title);

// A line edit named `name` at (x, 46) with an up-down named `upDownName` beside it.
QLineEdit* PeriodEdit(QDialog* window, const char* name, int x, int width, int min, int max,
                      const char* upDownName, BookUpDown** upDown, QWidget** upDownWidget);

// The set of the list `sets` named `text` when one is chosen; `*dbName` its database file, left
// empty (after the missing-file message) when the file is not there.
std::optional<BookSetInfo> ChooseSet(const std::unique_ptr<DbQuery>& sets, bool chosen,
                                     const QString& text, QString* dbName);

}  // namespace GdzcParts
