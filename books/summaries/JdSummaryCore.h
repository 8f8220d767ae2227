#pragma once
// The account summary 科目汇总表 (TfrmScJd2) without widgets: the debit and credit totals of the
// voucher lines of one account set per account and month, over a month range of one year, at
// one of three levels (first-level accounts, leaf accounts, leaf accounts by auxiliary item with
// the totals of the lines' quantities or foreign amounts, marked ☆), read from the saved queries
// JD_YM_Kmzz, JD_YM_Kmmx1 and JD_YM_Kmfz1 with the whole chart ("0" to "z") and the year; the
// column totals in whole cents; the period's voucher and attachment counts from pzGL; and what a
// double click on a row hands the detail ledger pop-up.  Reads only.
//
// Grid columns (row 0 the heads): 0 row number, 1 年, 2 月, 3 科目代码, 4 科目名称, 5 辅助科目
// (item level only), 6 借方合计, 7 贷方合计, 8 ☆ 借方合计, 9 ☆ 贷方合计 (item level only).  A
// total is held as its plain text rounded to 2 decimals (quantities 4); a total of 0 leaves its
// cell empty.

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "books/ledgers/DspMxRequest.h"
#include "books/toolkit/BookRowSource.h"
#include "core/db/DbQuery.h"

namespace JdSummary {

inline const QString kTitle = QStringLiteral("科目汇总表");
inline constexpr int kColCount = 10;
inline constexpr int kRowHeight = 35;

// The level of the summary: 总帐科目 (rdoZZ), 明细科目 (rdoMX), 辅助科目 (rdoFZ).
enum class Level { FirstLevel, Leaf, Item };

// The saved query of a level as the window names it (JdQueryName): "JD_YM_kmzz", "JD_YM_kmmx1",
// "JD_YM_kmfz1".
QString QueryName(Level level);

QStringList Heads();
// The widths of the ten columns: 辅助科目 only at the item level, the ☆ columns only there with
// `showQuantities`; -1 hides a column.
std::vector<int> Widths(Level level, bool showQuantities);

// Opens the summary of `level` for `year`, months `month1` to `month2` (bound as numbers), every
// account code, ordered by code, year and month (at the item level by code, item name, year and
// month).  False, with the reason in the query, when it does not open.
bool OpenSummary(std::unique_ptr<DbQuery>& qry, const QString& dbName, Level level, int year,
                 int month1, int month2);

// The grid texts of the rows of an open summary, kColCount per row, row-major, without the head
// row; and the same read on demand for the grid (the query must stay open while the grid shows
// them).
std::vector<QString> GridRows(const DbQuery& qry, Level level);
std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry, Level level);

// The text a cell shows: in data rows the totals "%12.2n" (columns 6 and 7) and "%14.4n"
// (columns 8 and 9); every text trimmed.
QString DrawnText(int col, int row, const QString& text);
// Columns 3 to 5 of data rows are left-aligned, every other cell centred.
bool LeftAligned(int col, int row);

// The debit and credit totals of every row of the summary, in whole cents.
struct Totals {
    qint64 jfCents = 0;
    qint64 dfCents = 0;
};
Totals SumTotals(const DbQuery& qry);
// The exact decimal text of a number of cents, shortest ("1234.56", "1234.5", "-7", "0").
QString CentsText(qint64 cents);
// lblSum for a click on column `col`: "本列合计=" + the debit total (6) or the credit total (7);
// empty for any other column.
QString SumLabel(const Totals& totals, int col);

// The vouchers of the period and their attachments: each voucher (year, month, number) once,
// with the largest attachment count its lines carry.  `found` is false when the statement fails
// or the period has no voucher; the counts are then "0".
struct VoucherCounts {
    bool found = false;
    QString pzCount = QStringLiteral("0");
    QString fjsCount = QStringLiteral("0");
};
VoucherCounts CountVouchers(const QString& dbName, int year, int month1, int month2);

// ---- the detail ledger of a row ----

// What a double click reads of the current grid row (the cells as the grid holds them).
struct RowPick {
    int col = 0;    // the current column
    int recNo = 0;  // the grid row, which is the summary's record of the same number
    QString year, month, kjdm, kjmc, fzmc;
};

// The id (as text) of the item of a summary row: that of record `recNo` when it is the row of
// `kjdm` and the item named `fzmc`, else that of the first record of `kjdm` and an item of that
// name; empty when none.
QString ItemIdOfRow(const DbQuery& qry, int recNo, const QString& kjdm, const QString& fzmc);

// The request for the detail ledger pop-up of a double click, or nothing (no set with a
// database, or a row without an account code).  The item's ledger only for a click on column 5
// of an item row that names an item; the account's otherwise.  `qry` is the open summary (for
// the item's id), or null.
std::optional<DspMxRequest> LedgerRequest(const RowPick& pick, Level level, const DbQuery* qry,
                                          const QString& dbName, const QString& ztName);

}  // namespace JdSummary
