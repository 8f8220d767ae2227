#pragma once
// The voucher statistics 凭证相关信息 (TfrmScPz4) without widgets: seven statistics of the
// vouchers of one account set in a year and a range of its months, each one statement with its
// grid columns.  The voucher-number statistics read the saved queries Pzh_YMPzhSum and
// Pzh_YMPzhIllegal and, for the line counts, pzGL itself; the debit and credit totals the JD_YM
// family with the whole chart ("0" to "z") and the year.  Reads only.
//
// Grid columns (row 0 the heads): 0 行号, 1 年, 2 月, 3 to 5 by the statistic (a column the
// statistic does not use is hidden).  Each cell holds the query's value as text.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "books/toolkit/BookRowSource.h"
#include "core/db/DbQuery.h"

namespace PzStats {

inline const QString kTitle = QStringLiteral("凭证相关信息");
inline constexpr int kColCount = 6;
inline constexpr int kRowHeight = 30;

// The statistics, in the order of their buttons rdoXM1 to rdoXM7.
enum class Statistic {
    MonthCounts = 1,       // 各月凭证总张数: highest number and number of vouchers per month
    Numbers = 2,           // 各月凭证号序列: each voucher number with its line count
    IllegalNumbers = 3,    // 各月非法凭证号: each line numbered 0 or below
    MonthTotals = 4,       // 各月借贷方总计
    UnbalancedMonths = 5,  // the same, only the months whose totals differ
    VoucherTotals = 6,     // 各月每张凭证借贷方总计
    UnbalancedVouchers = 7,  // the same, only the vouchers whose totals differ
};
inline constexpr Statistic kStatistics[] = {Statistic::MonthCounts,       Statistic::Numbers,
                                            Statistic::IllegalNumbers,    Statistic::MonthTotals,
                                            Statistic::UnbalancedMonths,  Statistic::VoucherTotals,
                                            Statistic::UnbalancedVouchers};

// The caption of the statistic's button.
QString Caption(Statistic statistic);
// The saved query it reads (PzStatsQueryName); "pzGL" for the line counts.
QString QueryName(Statistic statistic);

// Opens the rows of the statistic for `year`, months `month1` to `month2` (bound as numbers),
// ordered by year, month (and voucher number).  False, with the reason in the query, when it does
// not open.
bool OpenStatistic(std::unique_ptr<DbQuery>& qry, const QString& dbName, Statistic statistic,
                   int year, int month1, int month2);

QStringList Heads(Statistic statistic);
// The widths of the six columns; -1 hides a column the statistic does not use.
std::vector<int> Widths(Statistic statistic);

// The grid texts of the rows, kColCount per row, row-major, without the head row; and the same
// read on demand (the query must stay open while the grid shows them).
std::vector<QString> GridRows(const DbQuery& qry, Statistic statistic);
std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry, Statistic statistic);

// The text a cell shows: the amounts of the totals ("%12.2n": columns 3 and 4 of the month
// totals, 4 and 5 of the voucher totals) in data rows, every other text trimmed.
QString DrawnText(Statistic statistic, int col, int row, const QString& text);

// The workbook name of the export: the set's list entry + "_凭证相关信息.xls".
QString ExportName(const QString& ztEntry);

}  // namespace PzStats
