#pragma once
// The general ledger without widgets: its grid layout, the statement it opens (the saved query
// Zbzz13 of the first-level account over all its sub-accounts, in ledger order), its rows as grid
// texts and the first-level accounts in use for the account list's use filters.  The month
// balances and the totals-only filter are those of the detail ledger (MxLedgerCore.h).
//
// Grid columns (row 0 the heads): 0 row number, 1 年, 2 月, 3 日, 4 凭证号, 5 附件数, 6 摘要,
// 7 借方, 8 贷方, 9 余额.

#include <array>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "books/toolkit/BookRowSource.h"
#include "core/db/DbQuery.h"

// What the general ledger window is opened with; the launcher opens it with these values.
struct ZzLedgerRequest {
    // The saved query of the ledger rows (ZzLedgerQuery).
    QString ledgerQuery = QStringLiteral("zbzz13");
    // The table of the account list (ZzKjkmTable): the chart of accounts kjkmGL, whose
    // first-level accounts the list holds.
    QString kjkmTable = QStringLiteral("kjkmGL");
};

namespace ZzLedger {

inline const QString kTitle = QStringLiteral("总分类账");
inline constexpr int kColCount = 10;
inline constexpr int kRowHeight = 35;
inline constexpr int kCodePad = 10;  // an account entry's code part

QStringList Heads();
std::vector<int> Widths();

// The rows of the first-level account `code` (its sub-accounts included: codes from `code` to
// `code` + "z") of `ledgerQuery` (a ledger saved query LedgerRows knows, e.g. "zbzz13") for
// `year`, months `month1` to `month2` (bound as values).  False, with the reason in the query,
// when it does not open; false without a query for a name LedgerRows does not know.
bool OpenLedger(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& ledgerQuery,
                const QString& code, const QString& year, const QString& month1,
                const QString& month2);

// The grid texts of the shown rows, kColCount per row, row-major, without the head row.  With
// `monthBalances`, the month-total rows carry their month's closing balance in 余额.
std::vector<QString> GridRows(const DbQuery& qry, const std::array<QString, 12>* monthBalances);

// The same rows read on demand, for the grid: the query must stay open, with the same filter,
// while the grid shows them (a large ledger is shown without making every row's texts first).
std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry,
                                               const std::array<QString, 12>* monthBalances);

// The first-level accounts with a voucher line or an opening row under them (`use` 1), in `year`
// only (`use` 2); empty for use 0 (every account).
QStringList UsedFirstLevelCodes(const QString& dbName, int use, const QString& year);

// The export file name: set, title and account entry joined by "_", with ".xls", blanks removed.
QString ExportName(const QString& ztName, const QString& title, const QString& kmEntry);

}  // namespace ZzLedger
