#include "core/base/GridSort.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <optional>

#include <QCollator>
#include <QLocale>

#include "core/text/NumberText.h"

namespace {

QCollator ChineseCollator() {
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

// A 32-bit integer: optional leading blanks, an optional sign, digits; else 0.
long long IntegerKey(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    const long long value = trimmed.toLongLong(&ok);
    if (!ok || trimmed.contains(QLatin1Char(',')) || value < INT_MIN || value > INT_MAX) {
        return 0;
    }
    return value;
}

double DecimalKey(const QString& text) {
    return TextToFloat(text).value_or(0.0);
}

}  // namespace

std::vector<int> SortedRowOrder(const GridData& grid, int col, int kind) {
    const int first = std::max(grid.fixedRows, 0);
    std::vector<int> order;
    for (int r = first; r < grid.RowCount(); ++r) {
        order.push_back(r);
    }
    if (kind == kSortText) {
        const QCollator collator = ChineseCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(order.size());
        for (const int r : order) {
            keys.push_back(collator.sortKey(grid.Cell(col, r)));
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return keys[static_cast<size_t>(x - first)].compare(
                       keys[static_cast<size_t>(y - first)]) < 0;
        });
    } else if (kind == kSortInteger || kind == kSortDecimal) {
        std::vector<double> keys;
        keys.reserve(order.size());
        for (const int r : order) {
            const QString cell = grid.Cell(col, r);
            keys.push_back(kind == kSortInteger ? static_cast<double>(IntegerKey(cell))
                                                : DecimalKey(cell));
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return keys[static_cast<size_t>(x - first)] < keys[static_cast<size_t>(y - first)];
        });
    }
    return order;
}

std::vector<int> SortGridRows(GridData& grid, int col, int kind) {
    const std::vector<int> order = SortedRowOrder(grid, col, kind);
    std::vector<QStringList> sorted;
    sorted.reserve(order.size());
    for (const int r : order) {
        sorted.push_back(grid.rows[static_cast<size_t>(r)]);
    }
    const size_t first = static_cast<size_t>(std::max(grid.fixedRows, 0));
    for (size_t k = 0; k < sorted.size(); ++k) {
        grid.rows[first + k] = std::move(sorted[k]);
    }
    return order;
}
