#pragma once
// The column-dimension layout of the universal summary ("最后一个勾选项目作为列名"), without
// widgets: the result of the summary statement rearranged so that the last ticked item becomes
// column groups of six figures (one group per distinct value, a "合计" group at the right) and
// the other items the rows (one row per key combination, a "合计" row at the bottom).
//
// The table: rows 0 to 2 are headings (column numbers; key names and the value with its unit;
// the six figure names), the key rows follow from row 3, numbered by their row index, then the
// "合计" row.  Figures are texts in the general number form; a unit price is amount over
// quantity, unrounded, and left empty when it would be 0.
//
// Each result row finds its grid row through a map of the key texts and its group through a map
// of the value, so the table is built in one pass over the result.

#include <functional>

#include <QString>
#include <QStringList>

#include "analysis/summary/ScTotalCore.h"
#include "core/base/GridData.h"

namespace ScTotal {

inline const QString kEmptyValue = QStringLiteral("（空）");
// The heading rows 0 to 2.
inline constexpr int kPivotHeadRows = 3;

// The value list: the distinct values of column `valueColumn` (the last item's caption) padded
// as the kind asks (month and day to 2 characters, voucher numbers to the widest number of the
// result, at least 3), "（空）" for a missing or blank one, sorted as text.
QStringList ValueList(const TotalResult& result, int lastKind, const QString& valueColumn);

// The group heading of a value: its text with the unit 月, 日 or 号 of the kind.
QString ValueHeading(int lastKind, const QString& value);

// The whole table, kept as the key texts of its rows and four sums per row and group (debit
// and credit quantity and amount); its cells are made when asked for.
class PivotTable {
public:
    // `firstDataCol` is F (FirstDataCol(order, true)); `progress` (optional) is told the step
    // it is at and the steps of the current stage.
    PivotTable(const TotalResult& result, int lastKind, const QString& valueColumn,
               int firstDataCol, const QStringList& values,
               const std::function<void(int position, int maximum)>& progress = {});

    int ColCount() const { return cols_; }
    int RowCount() const { return kPivotHeadRows + dataRows_ + 1; }
    int FirstDataCol() const { return F_; }
    QString Cell(int col, int row) const;
    const std::vector<int>& Widths() const { return widths_; }
    GridData ToGridData() const;

private:
    // The sum `f` (0 jfSL, 1 jfJE, 2 dfSL, 3 dfJE) of a data row (the total row is dataRows_)
    // and group, and whether its cell holds it.
    size_t Index(int dataRow, int group, int f) const {
        return (static_cast<size_t>(dataRow) * static_cast<size_t>(groups_) +
                static_cast<size_t>(group)) *
                   4 +
               static_cast<size_t>(f);
    }
    QString Figure(int dataRow, int group, int offset) const;

    int F_ = 1;
    int groups_ = 1;  // the value groups and the "合计" group
    int cols_ = 0;
    int dataRows_ = 0;
    QStringList heads_;     // row 1 of the key columns
    QStringList headings_;  // per group: the value with its unit, or "合计"
    std::vector<QStringList> keys_;
    std::vector<double> sums_;
    std::vector<char> written_;
    std::vector<int> widths_;
};

// PivotTable(...).ToGridData().
GridData PivotGrid(const TotalResult& result, int lastKind, const QString& valueColumn,
                   int firstDataCol, const QStringList& values,
                   const std::function<void(int position, int maximum)>& progress = {});

// The drawn form of a cell: the text trimmed; a figure (rows from 3, columns from F) with two
// decimals and thousands separators.
QString PivotCellText(int col, int row, int firstDataCol, const QString& text);

// The background of a value heading (row 1, columns from F) as 0xRRGGBB: light green
// RGB(144, 238, 144) for the first six columns of every twelve, light blue RGB(135, 206, 250)
// for the next six.
unsigned PivotHeadingColor(int col, int firstDataCol);

}  // namespace ScTotal
