#include "core/base/MyStringGrid.h"

#include <vector>

#include <QGuiApplication>

#include "core/base/GridSort.h"
#include "core/base/StringGrid.h"

void SortStringGrid(StringGrid& grid, int col, int kind) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<int> order = SortedRowOrder(grid.Snapshot(), col, kind);
    const int first = grid.FixedRows();
    const int cols = grid.ColCount();
    // Take every data row's items out, then put them back in the new order.
    std::vector<std::vector<QTableWidgetItem*>> taken(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        taken[k].resize(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            taken[k][static_cast<size_t>(c)] = grid.takeItem(first + static_cast<int>(k), c);
        }
    }
    const bool sorting = grid.isSortingEnabled();
    grid.setSortingEnabled(false);
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t from = static_cast<size_t>(order[k] - first);
        for (int c = 0; c < cols; ++c) {
            if (QTableWidgetItem* item = taken[from][static_cast<size_t>(c)]) {
                grid.setItem(first + static_cast<int>(k), c, item);
            }
        }
    }
    grid.setSortingEnabled(sorting);
    if (!order.empty()) {
        grid.SetRow(first);
    }
    QGuiApplication::restoreOverrideCursor();
}
