#pragma once
// The detail and item ledgers without widgets: the grid layout the detail ledger window and its
// pop-up share, the statements they open (ZbmxA13 for an account, Zbmf14 for an item of an
// account, read through the ledger order of LedgerRows), the month closing balances, the rows
// as grid texts, and the account and item lists with their use filters.
//
// Grid columns (row 0 the heads): 0 row number, 1 年, 2 月, 3 日, 4 凭证号, 5 附件数, 6 摘要,
// 7 借方, 8 贷方, 9 余额, 10-15 quantities (or foreign amounts) and unit prices (or rates) of an
// item ledger.  Every figure is plain text (BookText::PlainNumber); a voucher row is a row of
// flag 3, the others are opening rows (0, 1), month totals (8) and cumulative rows (9).

#include <array>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "books/toolkit/BookRowSource.h"
#include "core/db/DbQuery.h"

namespace MxLedger {

inline const QString kTitle = QStringLiteral("明细分类账");
inline constexpr int kColCount = 16;
inline constexpr int kRowHeight = 35;

QStringList Heads();        // the 16 heads; columns 10-15 empty
std::vector<int> Widths();  // the widths of columns 0-9 (the rest hidden)
// The heads of columns 10-15: quantity heads for attribute 4 (they win), foreign-currency heads
// for a foreign-currency item, else empty texts.
QStringList FigureHeads(int kjsx, int fzsx);
// Whether an item ledger shows columns 10-15 (a quantity account or a foreign-currency item).
bool HasFigures(int kjsx, int fzsx);

// The balance side of an account (its `fx`) as the window shows it: "余额方向：借方" or
// "余额方向：贷方".
QString BalanceSideText(int fx);

// What follows an item ledger's caption: "(计量单位：" + `dwmc` + ")" for an item of an account
// with quantities or a foreign-currency item that names its unit; empty otherwise.
QString UnitCaption(int kjsx, int fzsx, const QString& dwmc);

// ---- ledgers ----

// The rows of `code` for `year`, months `month1` to `month2` (texts as typed, bound as values),
// in ledger order: the account ledger (ZbmxA13), or with `fzdm1` not empty the ledger of that
// item of the account (Zbmf14).  False, with the reason in the query, when it does not open.
bool OpenLedger(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                const QString& year, const QString& month1, const QString& month2,
                const QString& fzdm1 = QString());
// The whole year of the account's detail ledger, or with `fzdm1` of that item's ledger.
bool OpenLedgerYear(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                    const QString& year, const QString& fzdm1 = QString());

// Whether `code` is an account of the chart that is not a leaf: it carries no line of its own,
// its figures are those of its sub-accounts.  False for a leaf, for a code the chart does not
// hold and when the chart cannot be read.
bool IsParentAccount(const QString& dbName, const QString& code);

// The whole year of one account as the pop-up shows it: the detail ledger of a leaf (ZbmxA13,
// as OpenLedgerYear) or, for a parent account, its general ledger over all its sub-accounts
// (Zbzz13 with the codes from `code` to `code` + "z"), whose detail ledger would always be empty.
bool OpenAccountYear(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                     const QString& year);

// The closing balance of months 1-12 as text (empty where none): walking from the last row to
// the first, at every month-total row the row before it gives its balance under its month.
std::array<QString, 12> MonthBalances(const DbQuery& qry);

// Shows only the month-total and cumulative rows (flag <> 3) when `totalsOnly`, every row
// otherwise.
void ApplyTotalsOnly(DbQuery& qry, bool totalsOnly);

// The grid texts of the shown rows of the query, kColCount per row, row-major, row 0 first
// (without the head row).  Columns 10-15 only with `figures`.  With `monthBalances` given, the
// month-total rows carry their month's closing balance in 余额.
std::vector<QString> GridRows(const DbQuery& qry, bool figures,
                              const std::array<QString, 12>* monthBalances);

// The same rows read on demand, for the grid (BookRowSource): the query must stay open, with the
// same filter, while the grid shows them.  The month balances are copied.
std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry, bool figures,
                                               const std::array<QString, 12>* monthBalances);

// ---- lists ----

// The codes of the accounts in use: with a voucher line or an opening row (`use` 1), in `year`
// only (`use` 2).  Empty for use 0 (every account).
QStringList UsedCodes(const QString& dbName, int use, const QString& year);

// The item query of an account: `py`, `wb`, `mc`, `id`, `sx`, `dwmc` of the items serving the
// attribute (use 0), or of the items its lines and opening rows carry (use 1), in `year` only
// (use 2), by search code.  An item id with no item is listed with an empty name.
bool OpenItems(std::unique_ptr<DbQuery>& qry, const QString& dbName, int use, const QString& code,
               int kjsx, const QString& year);

// The export file name: set, title, account entry (and item entry) joined by "_", with ".xls",
// every blank removed.
QString ExportName(const QString& ztName, const QString& title, const QString& kmEntry,
                   const QString& fzEntry);

}  // namespace MxLedger
