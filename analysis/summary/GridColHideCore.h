#pragma once
// The column hide dialog 不导出某些列 (TfrmScGridColHide) without widgets: the list of a grid's
// columns it offers and the widths its choice gives them.  A hidden column (width 0 or less) is
// listed with a marker and stays hidden; the grid export skips every column of width 10 or
// less, so a hidden column never reaches a workbook.

#include <vector>

#include <QString>
#include <QStringList>

namespace GridColHide {

inline const QString kHiddenMarker = QStringLiteral(" (已隐藏，不会导出)");

// One entry per grid column from 1 ("第3列"), with the marker for a hidden one; `widths` are
// the grid's column widths, column 0 included.
QStringList Entries(const std::vector<int>& widths);

// The widths after applying: -1 for a ticked entry or one listed as hidden, 120 for the others;
// column 0 keeps its width.
std::vector<int> Apply(const std::vector<int>& widths, const QStringList& entries,
                       const std::vector<bool>& ticked);

}  // namespace GridColHide
