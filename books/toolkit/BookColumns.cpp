/*
 * Works out column widths in two passes: the first takes the starting widths and finds the last
 * column to keep in view, the second weighs the columns up to that one against the room. The
 * excess comes off the columns that give way, and the caller gets the new widths by value. Nothing
 * is kept between calls, so the same designed widths and room give the same result.
 */
#include "books/toolkit/BookColumns.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "books/toolkit/BookText.h"

namespace BookColumns {

std::vector<int> Fit(const std::vector<Column>& columns, int room) {
    std::vector<int> widths;
    widths.reserve(columns.size());
    int lastInView = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        if (c.width <= 0) {
            // Hidden columns still get an entry, so that the results keep the indexes of
            // `columns`.
            widths.push_back(c.width);
            continue;
        }
        widths.push_back(c.givesWay ? c.width : std::max(c.width, c.least));
        if (c.keepInView) {
            lastInView = static_cast<int>(i);
        }
    }
    if (lastInView < 0) {
        return widths;
    }
    long long spanned = 0;
    long long slack = 0;
    for (int i = 0; i <= lastInView; ++i) {
        if (widths[i] <= 0) {
            continue;
        }
        spanned += widths[i];
        if (columns[i].givesWay) {
            slack += std::max(0, widths[i] - std::max(columns[i].least, 0));
        }
    }
    const long long excess = spanned - std::max(room, 0);
    if (excess <= 0 || slack <= 0) {
        return widths;
    }
    // Text columns of 200 and 100 (least 80 each), an amount of 120 and room 349 give excess 71
    // and slack 140. The cuts round down to 60 and 10, and the last pixel comes off the first
    // column: 139, 90 and 120.
    const long long take = std::min(excess, slack);
    long long taken = 0;
    std::vector<int> gives;  // the text columns in the span, to spread what rounding leaves
    for (int i = 0; i <= lastInView; ++i) {
        if (widths[i] <= 0 || !columns[i].givesWay) {
            continue;
        }
        const int give = std::max(0, widths[i] - std::max(columns[i].least, 0));
        const int cut = static_cast<int>(take * give / slack);
        widths[i] -= cut;
        taken += cut;
        gives.push_back(i);
    }
    // The few pixels the proportions left, one each from the columns that can still give.
    for (size_t k = 0; taken < take && !gives.empty(); k = (k + 1) % gives.size()) {
        const int i = gives[k];
        if (widths[i] > std::max(columns[i].least, 0)) {
            --widths[i];
            ++taken;
        } else if (std::none_of(gives.begin(), gives.end(),
                                [&](int j) { return widths[j] > std::max(columns[j].least, 0); })) {
            break;
        }
    }
    return widths;
}

QString WidestFigure(int decimals) {
    decimals = std::clamp(decimals, 0, kFigureDigits - 1);
    const double largest = std::pow(10.0, kFigureDigits - decimals) - std::pow(10.0, -decimals);
    return BookText::FormatN(-largest, 0, decimals);
}

}  // namespace BookColumns
