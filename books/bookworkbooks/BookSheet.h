#pragma once
// What the three book workbooks share: reading a grid's figures, and the look of their sheets.

#include <QString>

namespace Xlsx {
struct CellStyle;
}

namespace BookWorkbook {

// The number of a grid cell's text: plain decimal text as the grids hold it; an empty or
// unreadable text counts 0.
double CellNumber(const QString& text);

// The look every cell of a book's sheet starts from: "宋体" 9, vertically centred, and
// horizontally as given.
Xlsx::CellStyle SheetFont(bool centred);
// The figures: that font, right-aligned, in `numberFormat` ("#,##0.00" by default).
Xlsx::CellStyle SheetFigures(const QString& numberFormat = QString());
// The title: that font at 16 points, bold.
Xlsx::CellStyle SheetTitle(bool centred);

}  // namespace BookWorkbook
