#pragma once
// Lets GoogleTest print the workbook layer's values readably in failure messages.

#include <ostream>

#include "core/workbook/CellStyle.h"

namespace Xlsx {

inline void PrintTo(const CellRange& r, std::ostream* os) {
    *os << r.firstRow << ',' << r.firstCol << ':' << r.lastRow << ',' << r.lastCol;
}

}  // namespace Xlsx
