#pragma once
// The ledgers of a code range for one year, computed in one pass over the year's voucher lines
// (pzGL) and opening rows (yeGL) with the chart (kjkmGL), and offered to SQL as table-valued
// functions that every connection registers:
//
//     ledger_mx(kjdm1, kjdm2, year)   the detail ledger: the rows of the saved query ZbmxA13,
//                                     made month by month while they are read (DetailLedger.h)
//     ledger_zz(kjdm1, kjdm2, year)   the general ledger: the rows of the saved query Zbzz13,
//                                     made month by month while they are read (GeneralLedger.h)
//     ledger_mf(kjdm1, kjdm2, year)   the ledger by account and auxiliary item with quantities:
//                                     the rows of the saved query Zbmf13, made while they are
//                                     read (ItemLedger.h)
//
// and, beside the ledgers, the balances of every account and item at the end of a month, read
// from the month sums of the lines (MonthBalances.h):
//
//     balance_ym(kjdm1, kjdm2, year, month)    the rows of the saved query JDY_YM_Kmfz3
//     balance_ymx(kjdm1, kjdm2, year, month)   the rows of JDY_YM_Kmfz5: those of JDY_YM_Kmfz4
//                                              (with the chart's columns) and the month-end
//                                              balances slYE, jeYE
//     balance_ymzz(kjdm1, kjdm2, year, month)  the rows of JDY_YM_Kmzz1 (per first-level account
//                                              and balance side)
//
// and the voucher totals of every month per first-level account (MonthTotals.h):
//
//     totals_ymzz(kjdm1, kjdm2, year)          the rows of the saved query JD_YM_Kmzz
//
// The detail and general ledgers read the lines and opening rows whose code lies in [kjdm1, kjdm2]
// (letter case aside, as the code columns compare) and whose year is `year`, and give, per account
// (detail: each code of the lines and opening rows; general: each first-level account, the jc = 1
// code that begins the row's code, letter case aside, shown as the chart spells it), month by
// month: the opening row (flag 0 "上年结转" in month 1,
// flag 1 "上月结转" in a later month), the voucher rows (flag 3: the lines of one voucher with one
// summary on one account and side summed), the month total (flag 8 "月    计") and the cumulative
// total from January (flag 9 "累    计").  Columns: kjdm, flag, kjfx, kjsx (detail only), year,
// month, day, pzh, fjs, zy, jfje, dfje, yeje.
//
// The rules are those the SQL chains ZbmxA2..ZbmxA12 and Zbzz2..Zbzz12 of the saved queries
// spell out, row for row and value for value:
// - kjfx is the balance side of the line's account in the chart (Null when the code is missing
//   from the chart); a code the chart holds twice counts its lines twice.  Opening balances `JE`
//   go to the debit column of a debit-side account (kjfx 0) and to the credit column otherwise.
// - The running balance yeje of an opening or voucher row counts every row of the same account
//   (detail: the same code; general: the same first-level account, both sides together) that
//   comes before it in the order (month, pzh, zy by GBK) or ties with it; it is debit minus
//   credit when the row's kjfx is 0, else credit minus debit, rounded to cents.  Opening rows
//   then show 0 as their amounts.
// - Detail voucher rows and cumulative totals carry unrounded sums; month totals are rounded to
//   cents.  General voucher rows, month totals and cumulative totals are rounded to cents.
// - Sums follow SQL: Null when every amount summed is Null, a whole number when every amount is
//   one, else a real.
//
// Their rows come in ledger order: kjdm, year, month, flag, pzh, zy, then kjsx (detail) or kjfx
// (general).  zy is declared COLLATE GBK (and kjdm COLLATE NOCASE, as the code columns), so a
// statement that orders the rows by these columns in this order, or by the first few of them, gets
// them without a sort.
//
// A failure to read the tables, or no memory for the rows (SqliteCallback.h), makes the statement
// fail with SQLite's reason.

#include <QString>

struct sqlite3;

namespace LedgerTables {

// Registers ledger_mx, ledger_zz, ledger_mf, balance_ym, balance_ymx, balance_ymzz and
// totals_ymzz on `db`.
// False, with the reason in `*error`, when SQLite refuses the registration.
[[nodiscard]] bool Register(sqlite3* db, QString* error);

// The statements the functions run, with ?1, ?2, ?3 the code range and the year (for tests that
// pin how SQLite runs them).
extern const char kLinesSql[];
extern const char kOpeningRowsSql[];
extern const char kChartSql[];
extern const char kFirstLevelSql[];
extern const char kItemLinesSql[];
extern const char kItemLinesOfItemSql[];  // with ?4 the item
extern const char kItemOpeningRowsSql[];
extern const char kItemOpeningRowsOfItemSql[];

}  // namespace LedgerTables
