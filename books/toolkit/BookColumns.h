#pragma once
// The widths the columns of a book grid take in the room the window gives the grid.
//
// A column of figures is never narrower than its widest figure: a 13-digit amount (or quantity,
// price, rate) with its decimals, sign and thousands separators.  When the columns the operator
// must see (the amounts) do not fit into the room, the text columns before them (摘要, 对方单位,
// ...) give up width, each in proportion to what it can give, down to the narrowest width given
// for it; the other columns keep theirs.  Columns after the last one to be kept in view keep
// their widths and are reached by scrolling sideways, as are all columns when even the narrowest
// text columns leave too little room.

#include <vector>

#include <QString>

namespace BookColumns {

// The digits of the widest figure a column shows whole.
inline constexpr int kFigureDigits = 13;
// A text column gives way down to this many characters (or its own width when narrower).
inline constexpr int kTextLeastChars = 6;

struct Column {
    int width = 0;            // the designed width; 0 or less: hidden, left as it is
    int least = 0;            // a text column's narrowest width; a figure column's widest figure
    bool givesWay = false;    // a text column
    bool keepInView = false;  // an amount the fit keeps in view
};

// The widths of `columns` (in the order they are shown) in a view `room` pixels wide.
std::vector<int> Fit(const std::vector<Column>& columns, int room);

// The widest figure of kFigureDigits digits with `decimals` of them after the point, as a cell
// shows it: "-99,999,999,999.99" for amounts.
QString WidestFigure(int decimals);

}  // namespace BookColumns
