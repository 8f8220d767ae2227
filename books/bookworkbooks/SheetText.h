#pragma once
// What the three book workbooks share in reading a grid's texts and in their look.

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

}  // namespace BookWorkbook
