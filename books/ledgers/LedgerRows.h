#pragma once
// The rows of the ledger saved queries of an account set (data/cwWrk/queries): the general
// ledger Zbzz13, the detail ledger ZbmxA13, the account-and-item ledgers Zbmf14 and Zbmf15, and
// the fixed-asset rows gdzc_mx1.  Each gives, per account (and item) and year, an opening row,
// the voucher rows with the balance after each, a month-total row and a cumulative row per
// month; every balance is computed over the whole year, so a reader may select a month range.
//
// SQLite keeps no order through a where clause or a sub-query, so every reader that relies on
// the order of the rows names it again: LedgerMonthRangeSql gives the statement the windows use.

#include <QString>

namespace LedgerRows {

// The summary text (`zy`) of a row that is not a voucher row, by its flag (LedgerFlag,
// core/base/Codes.h); empty for a voucher row and any other value.
QString FlagText(int flag);

// The order in which a ledger query gives its rows, as an ORDER BY list (without the words
// "order by"), for "Zbzz13", "ZbmxA13", "Zbmf13", "Zbmf14", "Zbmf15", "gdzc_mx1" and the
// column-renaming views "Zbzz16", "ZbmxA16", "Zbmf16" (names in any letter case); empty for any
// other name.  Within a month the opening row comes first, then the voucher rows by number (and
// summary or line number), then the month total, then the cumulative row.
//
// The same for the ordered queries of balances, totals and statistics (data/cwWrk/queries/4*):
// the JDY_YM_ chain and wb_ye by code and item, the JD_ totals by year, month, voucher, code
// and item, the Pzh_ statistics by year, month and number, the YE_NC_ listings, NC1 and NC6,
// and the fixed-asset lists gdzc_pcb and gdzc_zjb1 by card name, gdzc_zjb2 by expense account.
QString OrderBy(const QString& query);

// "select * from <query> where (month >= ?) and (month <= ?) order by <OrderBy(query)>": the rows
// of a month range in ledger order.  Its values are the query's (first code, last code, year)
// followed by the first and the last month (the Pzh_ statistics have no values of their own).
// Empty for a name OrderBy does not know and for a query of one month or of no month (the
// balances at a month, the yearly totals, the opening rows, next-year and fixed-asset lists), so
// no other text is ever spliced into it.
QString LedgerMonthRangeSql(const QString& query);

}  // namespace LedgerRows
