#pragma once
// Checks of what a string grid shows, for the window tests: whether a header text shows whole,
// and what the grid's fixed columns show.

#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QTableView>

#include "core/base/StringGrid.h"

namespace TestSupport {

// The part of `grid` that draws header cell (col, row): the corner for a fixed column, the
// header rows otherwise.
inline const QTableView* HeaderPart(const StringGrid& grid, int col) {
    const char* name = col < grid.FixedCols() ? "frozenCorner" : "frozenRows";
    return grid.findChild<QTableView*>(QString::fromLatin1(name));
}

// True when the text of header cell (col, row) is drawn whole: in the font and the text margins
// it is drawn with, it fits its cell and is not cut to "…".  `shown` receives the text as drawn.
inline bool HeaderShowsWhole(const StringGrid& grid, int col, int row = 0,
                             QString* shown = nullptr) {
    const QTableView* part = HeaderPart(grid, col);
    if (part == nullptr) {
        return false;
    }
    const QModelIndex index = part->model()->index(row, col);
    const QVariant fontRole = index.data(Qt::FontRole);
    const QFont font = fontRole.isValid() ? fontRole.value<QFont>() : part->font();
    const int margin = part->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, part) + 1;
    const QRect cell = part->visualRect(index);
    const int room = cell.width() - 2 * margin;
    const QString text = index.data().toString();
    const QString drawn = QFontMetrics(font).elidedText(text, part->textElideMode(), room);
    if (shown != nullptr) {
        *shown = drawn;
    }
    return drawn == text;
}

// The left `width` pixels of what `grid` shows of its cells (its scroll bars left out).
inline QImage LeftStrip(StringGrid& grid, int width) {
    return grid.grab(QRect(0, 0, width, grid.viewport()->geometry().bottom() + 1)).toImage();
}

}  // namespace TestSupport
