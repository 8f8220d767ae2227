#pragma once
// Sorting the data rows of a window's string grid by one column, as a click in its header asks
// (the rule itself is SortGridRows in GridSort.h).

class StringGrid;

// Reorders the data rows of `grid` ascending by column `col` (counted from 0, fixed columns
// included) compared as `kind` (kSortText, kSortInteger, kSortDecimal).  Whole rows move, with
// every cell's text and data; fixed rows, widths and heights stay.  The first data row becomes
// the current row; the current column stays.  Shows the wait cursor while it works.
void SortStringGrid(StringGrid& grid, int col, int kind);
