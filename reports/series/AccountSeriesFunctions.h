#pragma once
// The account series functions: one value per account of the chart, for the walk of an account
// series formula (SeriesFormulas.h) over the accounts that pass its filter: the code, the name
// indented by level, the balance side, or an amount by fetch code exactly as CW gives it
// (AccountFunctions.h), so that a parent account's amount is the total of its sub-accounts.
//
// The list is the run's chart (FormulaBooks::Chart, in code order); the walk sets its filter
// (FilterAccounts) and the text functions answer only for accounts that pass it.  The amounts
// read the run's balances: the report month's and, for another period, every account's balances
// of that month, read once for the run.
//
// Pinyin glosses: kj account, dm code, mc name, jc level, fx balance side.

#include <vector>

#include <QString>

#include "reports/FormulaFunctions.h"
#include "reports/ReportFormulaContext.h"

class AccountFunctions;
class FormulaBooks;

// Which accounts an account series walks: with a code, the accounts below it (a code after it and
// at most the code followed by "z", letter case aside, as the books compare codes), not the
// account itself; with a level, the accounts of that level and the levels above it (jc at most
// the level).  Both are plain comparisons: a code holding "'", "%" or "_" is only itself.
struct AccountSeriesFilter {
    bool byCode = false;
    QString code;
    bool byLevel = false;
    int level = 0;
};

// True when the account passes the filter.
bool AccountPassesFilter(const AccountSeriesFilter& filter, const QString& code, int level);

class AccountSeriesFunctions {
public:
    AccountSeriesFunctions(FormulaBooks& books, AccountFunctions& accounts)
        : books_(books), accounts_(accounts) {}

    // Sets the walk's filter; the codes of the accounts that pass it, in chart order (none when
    // the chart cannot be read).
    std::vector<QString> FilterAccounts(const AccountSeriesFilter& filter);

    // The code, the name after (jc - 1) x two blanks, or "借方" / "贷方" of the first account of
    // the filtered list whose code is the trimmed `code`; the empty text when none is.
    FunctionValue Text(const QString& code, AccountTextKind what);
    // What CW gives for the code, fetch code and month shift.
    FunctionValue Amount(const QString& code, const QString& fetchCode, const QString& shift);

    // Back to the unfiltered list (a new run).
    void Forget() { filter_ = AccountSeriesFilter(); }

private:
    FormulaBooks& books_;
    AccountFunctions& accounts_;
    AccountSeriesFilter filter_;
};
