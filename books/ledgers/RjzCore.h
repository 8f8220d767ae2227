#pragma once
// The cash and bank journal without widgets: its grid layout, the statement it opens (the saved
// query Zbmf15 of one account and one 户头 item, in ledger order), its rows as grid texts, the
// item-list entries and the messages.
//
// Grid columns (row 0 the heads): 0 row number, 1 年, 2 月, 3 日, 4 凭证号, 5 附件数, 6 摘要,
// 7 对方单位, 8 票据类型, 9 票据号码 (a 日记账 account only), 10 借方, 11 贷方, 12 余额,
// 13-18 foreign amounts and rates (a foreign-currency item, when asked for).

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "books/toolkit/BookRowSource.h"
#include "core/db/DbQuery.h"

namespace RjzLedger {

inline constexpr int kColCount = 19;
inline constexpr int kRowHeight = 35;
inline const QString kTitle = QStringLiteral("日记账");

QStringList Heads();         // columns 0-12; 13-18 empty
QStringList ForeignHeads();  // the heads of columns 13-18
std::vector<int> Widths();   // columns 0-12 (7-9 as for a 日记账 account)
// The order the grid shows its columns in: 借方, 贷方 and 余额 (10-12) right after 摘要, then
// 对方单位, 票据类型, 票据号码 (7-9) and the foreign figures.
std::vector<int> ShownOrder();

// The width of column `col` for an account of attribute `kjsx` and an item of attribute `fzsx`
// (1 a foreign-currency item), the foreign columns asked for or not; -1 hides it.
int ColumnWidth(int col, int kjsx, int fzsx, bool foreignShown);

// The journal rows of item `fzdm1` under account `code` for `year`, months `month1` to `month2`
// (all bound as values), in ledger order.  False, with the reason in the query, when it does not
// open.
bool OpenLedger(std::unique_ptr<DbQuery>& qry, const QString& dbName, const QString& code,
                const QString& year, const QString& month1, const QString& month2,
                const QString& fzdm1);

// The grid texts of the rows, kColCount per row, row-major, without the head row.
std::vector<QString> GridRows(const DbQuery& qry);

// The same rows read on demand, for the grid: the query must stay open while the grid shows them.
std::shared_ptr<const BookRowSource> RowSource(const DbQuery& qry);

// An item entry: the name, 30 blanks, the id; read back as the first 30 characters and the last
// 15 characters, trimmed.
QString FzEntry(const QString& name, const QString& id);
QString FzEntryName(const QString& entry);
QString FzEntryId(const QString& entry);

// The export file name: set, "日记账", account entry and item entry joined by "_", with ".xls",
// every blank removed.
QString ExportName(const QString& ztName, const QString& kmEntry, const QString& fzEntry);

// The message of a set without journal accounts.
QString NoJournalMessage();

}  // namespace RjzLedger
