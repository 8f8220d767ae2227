#pragma once
// The rules of the line dialog (unit MyPzSr2, window TfrmPzSr2 "输入凭证的辅助信息"), without
// any widget: the dialog's in/out values, the kind of line it is opened for, how amount, quantity
// (or foreign amount) and unit price (or rate) are kept consistent as the fields are left, the
// hint of the quantity (foreign) balance before this line, the three unit-price fetches and the
// last price and rate saved, and the copying of a voucher line into the values and back.
//
// The balance and the fetched prices come from the saved query JDY_YM_Kmfz5 of the account-set
// database (parameters: first account code, last account code, year, month): one row per
// account and item with the month-end quantity balance slYE and amount balance jeYE.

#include <optional>

#include <QString>

class VoucherDocument;

// The dialog's values (PzSr2*): voucher entry fills them from the line, the dialog works on them
// and hands them back (PzSr2Result).
struct PzSr2Params {
    QString DbName;       // account-set database file
    QString Year, Month;  // the voucher's year and month as typed
    QString Kjdm;         // account code (column 6)
    QString Kjsx;         // account attribute (column 7): "4"/"14" quantity, "2" journal
    QString Fzdm1;        // item id (column 8)
    QString Fzsx;         // item attribute (column 9): "1" foreign currency
    int Kjfx = 0;         // balance side of the account: 0 debit, 1 credit
    int Side = 0;         // 0 opened from the debit amount, 1 from the credit amount
    double JE = 0;        // amount
    double SL = 0;        // quantity or foreign amount
    double DJ = 0;        // unit price or rate
    int Fzdm2 = 0;        // counter-party item id
    QString Fzmc2;        // counter-party name
    QString Qtxx1;        // bill kind
    QString Qtxx2;        // bill number
    bool Qmth = false;    // adjustment line: zero quantity or price allowed
};

// The last unit price and the last rate saved in the dialog (F7 brings them back).  The line
// dialog's link keeps them from one opening to the next for the program's run (0 at start),
// beyond the entry window.
struct PzSr2LastPrices {
    double dj = 0;  // PzSr2LastDJ: unit price
    double hl = 0;  // PzSr2LastHL: rate
};

// What voucher entry hands the line dialog (TfrmPzSr2) and what it hands back.
struct PzSr2Request {
    PzSr2Params params;
    int pzh = 0;      // the entry window's voucher number and grid row: the calculator keeps its
    int gridRow = 0;  // lines per number and row
    PzSr2LastPrices last;
};
// The values as the dialog left them, however it was closed (a quantity typed or a
// counter-party picked counts at once), and the last price and rate.
struct PzSr2Result {
    PzSr2Params params;
    PzSr2LastPrices last;
};

// ---- the kind of line ----
bool PzSr2IsQuantityLine(const PzSr2Params& p);  // attribute "4" or "14"
bool PzSr2IsForeignLine(const PzSr2Params& p);   // item attribute "1"
bool PzSr2IsJournalLine(const PzSr2Params& p);   // attribute "2"
// Which panels the dialog shows: the amount panel on a quantity or foreign line; the journal
// panel on a journal line whose item attribute is "0" or "1".
bool PzSr2ShowsAmountPanel(const PzSr2Params& p);
bool PzSr2ShowsJournalPanel(const PzSr2Params& p);

// The captions of the amount panel and of the adjustment box for the line.
struct PzSr2Captions {
    QString je, sl, dj, qmth;
};
PzSr2Captions PzSr2CaptionsFor(const PzSr2Params& p);

// The five lines of the key help beside the price field.
QString PzSr2KeyHelp();

// A number as the dialog's fields show it: plain decimal text (up to 15 significant digits).
QString PzSr2NumberText(double value);

// ---- keeping amount, quantity and price consistent (RecalcAuxAmount) ----
struct PzSr2Fields {
    QString je, sl, dj;  // texts of edtJE, edtSL, edtDJ
};
enum class PzSr2Changed { Amount = 1, Quantity = 2, Price = 3 };
// Recomputes after the field `changed` was left: empty fields become "0"; with `qmth` nothing
// else changes; otherwise the amount is set from quantity x price only when it is 0, leaving the
// amount or quantity re-derives the price, leaving the price re-derives the quantity when it
// is 0 or when the price no longer agrees within 0.01 (rounded to 4 decimals on a quantity line,
// to 2 on a foreign one).  A value that cannot be computed (a divisor that is 0 after rounding,
// a result beyond the range of numbers) is not written: its field keeps its text and
// `*refused` gets the message for the operator.
void RecalcAuxAmount(PzSr2Changed changed, PzSr2Fields& fields, bool qmth, bool quantityLine,
                     bool foreignLine, QString* refused = nullptr);

// ---- the balance hint ----
struct PzSr2BalanceHint {
    QString text;
    bool red = false;
};
// The hint for a balance `balance` (sum of slYE) and the quantity typed: "【此前数量余额为：" (or
// 外币) + balance "%12.2n" trimmed + "】", red when the balance after this line would be below 0.
PzSr2BalanceHint PzSr2MakeBalanceHint(const PzSr2Params& p, double balance, double quantity);
// The quantity (foreign) balance of the line's account and item at the end of the voucher's
// month: the sum of slYE of JDY_YM_Kmfz5, each rounded to 4 decimals (0 without rows).  Nothing
// (with the reason) when the query cannot be opened.
std::optional<double> PzSr2ReadBalance(const PzSr2Params& p, QString* error = nullptr);

// ---- unit-price fetches ----
// The period F5 reads: the month before the voucher's ("1" goes to the previous year, "12").
struct PzSr2Period {
    QString year, month;
};
PzSr2Period PzSr2PreviousPeriod(const QString& year, const QString& month);
// F5 (previous month end) and F6 (end of the voucher's month): jeYE / slYE of the line's account
// and item, rounded to 4 decimals.  Nothing when the query fails, has no row, or the row's
// quantity is 0.
std::optional<double> PzSr2FetchPrice(const PzSr2Params& p, int fkey, QString* error = nullptr);
// F7: the last rate on a foreign line, else the last unit price.
double PzSr2LastPrice(const PzSr2Params& p, const PzSr2LastPrices& last);

// ---- saving ----
// 保存: the adjustment flag, the journal texts and the three numbers from the fields (a text that
// is no number keeps the value), rounded; the rate (foreign line) or unit price is kept in
// `last`.
void PzSr2SaveFields(PzSr2Params& p, PzSr2LastPrices& last, bool qmth, const PzSr2Fields& fields,
                     const QString& fzmc2, const QString& qtxx1, const QString& qtxx2);

// ---- the voucher line in and out ----
// The values for the amount cell (col 4 debit, 5 credit) of grid row `row`; the line's empty
// numeric cells are filled with "0" first, as voucher entry does before opening the dialog.
PzSr2Params PzSr2ParamsFromLine(VoucherDocument& doc, int col, int row, const QString& year,
                                const QString& month);
// Writes the values back into the line (flag, counter-party, bill, quantity, price, amount of
// the side) and marks the line changed and the voucher modified.
void PzSr2ApplyToLine(VoucherDocument& doc, int col, int row, const PzSr2Params& p);

// True when the account-set database has the saved query JDY_YM_Kmfz5.
bool PzSr2BalanceQueryExists(const QString& dbName);
