#pragma once
// The basic and account functions of the report formulas: the company and signer names, the
// texts of the report period, account names, and ledger amounts by fetch code (CW), one month's
// debit or credit (JF1, JF2, DF1, DF2) and a month-end balance (YE1, YE2).  Every value comes
// from the run's context and the run's books (FormulaBooks.h): the balances of the report month,
// the voucher month sums of the report year and the year before, balances of other months and
// the chart, each read once per run.
//
// An account code in a formula stands for itself and every account below it: the rows summed are
// those whose leaf code begins with the code (letter case counts; a trailing "*" is ignored; an
// empty code and "*" select nothing).  Sums are rounded to cents (RoundTo).
//
// Where these functions differ from a literal reading of their rules:
// - a fetch code outside the table (0, 18, 36, 100, a text that is no number) fails the call,
//   whatever the books hold;
// - YE1 with a month outside 1..M, and YE2 with a moved month outside 1..12, give 0, as JF and
//   DF do, rather than the balances of another period;
// - YE1, YE2 with "1002*" read what "1002" reads;
// - DAY and YMD for a report month outside 1..12 fail the call (the month has no last day).
//
// Pinyin glosses: dwmc company name, dwzg unit head, dwkj chief accountant, km account (name),
// cw the ledger-amount function, jf/df debit/credit, ye balance, nc year opening, yj month sum,
// lj sum from January.

#include <optional>

#include <QString>

#include "reports/FormulaFunctions.h"
#include "reports/PeriodBalances.h"
#include "reports/ReportFormulaContext.h"

class FormulaBooks;

// Which rows of a dataset a sum takes: 0 every row, 1 those of `year`, 2 those of `year` and
// `month1`, 3 those of `year` with a month from `month1` to `month2`; any other kind none.
struct AccountRowPeriod {
    int kind = 0;
    int year = 0;
    int month1 = 0;
    int month2 = 0;
};

// True when a row of `year` and `month` lies in the period.
bool PeriodTakes(const AccountRowPeriod& period, int year, int month);

// What becomes of a sum: 100 keeps it when above 0 (else 0), 200 when below 0 (else 0), 300
// gives its absolute value when below 0 (else 0); any other mode keeps it.
double ApplySignMode(double value, int signMode);

// The summing rule over the balances of one month: `column` over the rows of `set` in the
// period whose code begins with the code, rounded to cents, then the sign mode.  0 for a missing
// set, an empty code or "*".
double SumAccountRows(const PeriodBalances* set, BalanceColumn column, const QString& code,
                      const AccountRowPeriod& period, int signMode);

// The columns of the voucher month sums: the debit (jfjeHJ) and the credit (dfjeHJ) of a month
// and account.
enum class VoucherSumColumn { Debit = 0, Credit = 1 };

// Where a fetch code reads: the balances of the report month (every row), the balances of
// another month, or the voucher month sums of the report year and the year before.
enum class FetchSource { ReportMonth, Balances, VoucherSums };

// What a fetch code reads (the fetch code table of CW, which the auxiliary-item functions share:
// their amount and quantity columns stand where the balance and voucher-sum columns stand).
struct FetchPlan {
    FetchSource source = FetchSource::ReportMonth;
    BalanceColumn balance = BalanceColumn::YE;
    VoucherSumColumn voucher = VoucherSumColumn::Debit;
    int year = 0;  // the month whose balances are read (FetchSource::Balances)
    int month = 0;
    AccountRowPeriod rows;
    int signMode = 0;  // 100, 200, 300 for the sign variants, else 0
};

// The plan of `fetchCode` with the month shift `shift` (bounded to -11..12; it moves the month of
// codes 2 to 6 only) for the report period of `context`; empty for a code outside the table.
std::optional<FetchPlan> PlanFetchCode(int fetchCode, int shift,
                                       const ReportFormulaContext& context);

class AccountFunctions {
public:
    AccountFunctions(const ReportFormulaContext& context, FormulaBooks& books)
        : context_(context), books_(books) {}

    FunctionValue Dwmc() const;
    FunctionValue Dwmc2() const;
    FunctionValue Dwzg() const;
    FunctionValue Dwkj() const;
    FunctionValue Year(const QString& arg) const;
    FunctionValue Month(const QString& arg) const;
    FunctionValue Day(const QString& arg) const;
    FunctionValue YM(const QString& shift, const QString& flag) const;
    FunctionValue YMD() const;
    FunctionValue YM1M2() const;
    FunctionValue YQ() const;
    FunctionValue Km(const QString& code, const QString& level);
    FunctionValue Cw(const QString& code, const QString& fetchCode, const QString& shift);
    FunctionValue JfDf(MonthMode mode, EntrySide side, const QString& code,
                       const QString& monthArg);
    FunctionValue Ye(MonthMode mode, const QString& code, const QString& monthArg);

    // The amount of fetch code `fetchCode` (with its month shift) for the code: what CW gives.
    // Empty when the fetch code is not in the table.
    std::optional<double> Amount(const QString& code, int fetchCode, int shift);

    // The summing rule over the voucher month sums of the report year and the year before:
    // `column` over the month sums of the period whose code begins with the code, in the order
    // year, month, code, rounded to cents, then the sign mode.  0 for an empty code or "*", for a
    // year other than those two, and when the voucher lines cannot be read.
    double SumVoucherSums(VoucherSumColumn column, const QString& code,
                          const AccountRowPeriod& period, int signMode);

private:
    // The balances of (year, month) for the code (those of every account when held).
    double SumPeriodBalances(BalanceColumn column, const QString& code, int year, int month,
                             const AccountRowPeriod& period, int signMode);

    const ReportFormulaContext& context_;
    FormulaBooks& books_;
};

// The number of days of a month (28 to 31, Gregorian leap years); 0 for a month outside 1..12
// (named apart from the voucher copy's DaysInMonth, which gives 31 there).
int FormulaDaysInMonth(int year, int month);
