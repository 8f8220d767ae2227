#pragma once
// The row sort of string grids: a click in a grid's header sorts its data rows ascending by the
// clicked column.  Fixed (header) rows stay; every cell of a data row, fixed columns included,
// moves with its row.  The sort is stable: rows with equal keys keep their order.
//
// Kinds of comparison: text (the Chinese collation, case ignored: Chinese text orders by
// pronunciation, "abc" equals "ABC", "100" sorts before "12"), integer (a text that is not a
// 32-bit integer counts 0) and decimal (a text that is not a number counts 0).  Any other kind
// leaves the order as it is.

#include <vector>

#include "core/base/GridData.h"

constexpr int kSortText = 0;
constexpr int kSortInteger = 1;
constexpr int kSortDecimal = 2;

// The new order of the data rows: entry k names the grid row (counted from 0, fixed rows
// included) that becomes data row k.  `col` numbers the columns from 0, fixed columns included.
std::vector<int> SortedRowOrder(const GridData& grid, int col, int kind);

// Reorders the data rows of `grid` by SortedRowOrder; returns that order.
std::vector<int> SortGridRows(GridData& grid, int col, int kind);
