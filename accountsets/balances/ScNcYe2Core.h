#pragma once
// The opening-balance table (TfrmScNcYe2, "初始余额表") without widgets: the saved query of each
// level (general-ledger accounts, leaf accounts, leaf account and item), the 14 grid columns with
// the widths each level and the month-start switch give them, one grid row per result row, and
// the six column totals that a click on a column shows.
//
// The three saved queries YE_NC_Kmzz1, YE_NC_Kmmx1 and YE_NC_Kmfz1 read yeGL with the account's
// balance side (kjfx) for a code range and a year: "0" to "z" covers every code.

#include <QString>
#include <QStringList>
#include <vector>

class DbQuery;
class DbRecord;

enum class NcYeLevel { Zz = 0, Mx = 1, Fz = 2 };

// "YE_NC_kmzz1", "YE_NC_kmmx1", "YE_NC_kmfz1".
QString NcYeQueryName(NcYeLevel level);

// The 14 column titles of row 0.
QStringList NcYeTitles();
// Column widths (-1 hidden): 4 only at the item level, the quantity columns 7, 11..13 hidden at
// the two account levels, the month-start columns 8..13 hidden unless `showMonthStart`.
std::vector<int> NcYeWidths(NcYeLevel level, bool showMonthStart);

// The debit and credit sums of the columns, each rounded to 2 decimals.
struct NcYeTotals {
    double ncDebit = 0, ncCredit = 0;  // 年初余额 of the debit-side and of the credit-side rows
    double jfLJ = 0, dfLJ = 0;         // 月初借方累计, 月初贷方累计
    double jeDebit = 0, jeCredit = 0;  // 月初余额 by side
};
NcYeTotals SumNcYe(const DbQuery& query, NcYeLevel level);

// Grid row n (1-based) of a result row: every figure that is not zero in its shortest decimal
// text (amounts rounded to 2 decimals, quantities to 4), zero figures blank.
QStringList NcYeRow(const DbRecord& record, NcYeLevel level, int n);

// The text of lblSum after a click on column `col` ("本列借方合计=…\n本列贷方合计=…" for 6 and 10,
// "本列合计=…" for 8 and 9, empty for the others).
QString NcYeColumnTotal(const NcYeTotals& totals, int col);

// How a cell of columns 6..13 is drawn: "%12.2n" for the amounts, "%14.4n" for the quantities; an
// empty cell stays empty, other columns unchanged.
QString NcYeCellDisplay(int col, const QString& text);

// The grid's hint.
QString NcYeGridHint();
