#pragma once
// Moving a sheet formula to another cell as a spreadsheet program fills it there: the relative
// references (those without "$") move with it.  A shared formula is written once, in the first
// cell of its group, and each other cell of the group means that formula moved to it; patching
// the first cell writes the others out on their own with this.

#include <QString>

namespace Xlsx {

// `formula` (A1 references, without "=") moved by `rows` rows and `cols` columns.  Texts in
// quotes, quoted sheet names, error values and structured references in brackets stay as they
// are; names, numbers and function names ("LOG10(") are not references.  A reference that would
// leave the sheet becomes "#REF!" (a range, wholly).
QString ShiftFormula(const QString& formula, int rows, int cols);

}  // namespace Xlsx
