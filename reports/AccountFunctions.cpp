/*
 * Computes the values of the report formulas' account functions: period texts, account names and
 * amounts. For an amount, Cw turns its text arguments into numbers, and Amount has PlanFetchCode
 * choose a source, a column, a period and a sign mode, then sums the accounts under the code's
 * prefix from the period balances or the vouchers' month sums. JfDf and Ye choose their month
 * themselves and join the same sums. All of them read the report's date from context_ and the
 * accounting data through books_. An amount without data is 0, while an unknown fetch code is a
 * failure.
 */
#include "reports/AccountFunctions.h"

#include <algorithm>

#include <QStringList>

#include "core/text/Rounding.h"
#include "reports/FormulaArguments.h"
#include "reports/FormulaBooks.h"

namespace {

QString Num(qint64 n) {
    return QString::number(n);
}

// Year and month stay unset: Amount takes the balances of the report month from the context for
// this source, and kind 0 lets any period pass.
FetchPlan ReportMonth(BalanceColumn column) {
    FetchPlan p;
    p.source = FetchSource::ReportMonth;
    p.balance = column;
    p.rows.kind = 0;
    return p;
}

// The balances of (year, month), kind 2 of that month (or kind 1 of the year).
FetchPlan OfMonth(BalanceColumn column, int year, int month, int kind = 2) {
    FetchPlan p;
    p.source = FetchSource::Balances;
    p.balance = column;
    p.year = year;
    p.month = month;
    p.rows = AccountRowPeriod{kind, year, month, month};
    return p;
}

// Both months are included. The year stands only in the row period, which is where SumVoucherSums
// looks for it.
FetchPlan Sums(VoucherSumColumn column, int year, int month1, int month2) {
    FetchPlan p;
    p.source = FetchSource::VoucherSums;
    p.voucher = column;
    p.rows = AccountRowPeriod{3, year, month1, month2};
    return p;
}

// The month-end balance columns of a month, in the order of fetch codes 2 to 6, 42 to 46 and
// 52 to 56.
const BalanceColumn kMonthColumns[] = {BalanceColumn::JfYJ, BalanceColumn::DfYJ,
                                       BalanceColumn::JfLJ, BalanceColumn::DfLJ, BalanceColumn::YE};

// The balance at the start of month `month` of the report year: the year opening for January,
// else the balance at the end of the month before.
FetchPlan StartOf(int year, int month) {
    // For March this is the closing balance of February. January uses the opening column of its
    // own year, so the year before is not needed.
    return month == 1 ? OfMonth(BalanceColumn::NcYE0, year, 1)
                      : OfMonth(BalanceColumn::YE, year, month - 1);
}

// The plan of base fetch code `base` (sign variants already taken off) with the month shift `s`
// (already bounded to -11..12); empty for a code outside the table.
std::optional<FetchPlan> PlanFetch(int base, int s, bool signVariant,
                                   const ReportFormulaContext& c) {
    const int y = c.FormulaYear;
    const int m = c.FormulaMonth;
    const int q = QuarterStartMonth(m);
    // Sign variants exist only for these five codes: 106 is code 6 with a sign mode, while 102 has
    // no plan and makes Cw fail.
    if (signVariant && base != 1 && base != 6 && base != 7 && base != 12 && base != 13) {
        return std::nullopt;
    }
    if (base >= 1 && base <= 6) {
        const BalanceColumn column = base == 1 ? BalanceColumn::NcYE0 : kMonthColumns[base - 2];
        // The shift counts for codes 2 to 6 without a sign mode; code 1 and the sign variants
        // ignore it and use the report month.
        if (s != 0 && base >= 2 && !signVariant) {
            // Month s of the report year, or |s| months before the report month.
            if (s > 0) {
                // A positive shift is a month number, not a distance: 5 means May whatever the
                // report month is.
                return OfMonth(column, y, s);
            }
            // From February, a shift of -3 gives 2 - 3 = -1, hence month 11 of the year before.
            // With the shift held at -11 or above, one year back is always enough for a report
            // month of 1 to 12.
            return m + s >= 1 ? OfMonth(column, y, m + s) : OfMonth(column, y - 1, m + s + 12);
        }
        return ReportMonth(column);
    }
    switch (base) {
        case 7:
            // Kind 1 compares only the year, as the year's opening balance does not depend on the
            // month.
            return OfMonth(BalanceColumn::NcYE0, y - 1, m, 1);
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            return OfMonth(kMonthColumns[base - 8], y - 1, m);
        case 13:
            // In the month the books begin there is no earlier month to take a closing balance
            // from, so the opening comes from a column of that month itself.
            if (y == c.FormulaBeginYear && m == c.FormulaBeginMonth) {
                return OfMonth(BalanceColumn::NcYE1, y, m);
            }
            return StartOf(y, m);
        case 14:
        case 15: {
            const BalanceColumn column = base == 14 ? BalanceColumn::JfYJ : BalanceColumn::DfYJ;
            return m == 1 ? OfMonth(column, y - 1, 12) : OfMonth(column, y, m - 1);
        }
        case 16:
            return OfMonth(BalanceColumn::JfLJ, y - 1, 12);
        case 17:
            return OfMonth(BalanceColumn::DfLJ, y - 1, 12);
        case 32:
            // The sum runs from month q up to the report month, not to the end of the quarter.
            // Codes 62 and 63 take the same months of the year before.
            return Sums(VoucherSumColumn::Debit, y, q, m);
        case 33:
            return Sums(VoucherSumColumn::Credit, y, q, m);
        case 34:
            return Sums(VoucherSumColumn::Debit, y, c.FormulaMonth1, c.FormulaMonth2);
        case 35:
            return Sums(VoucherSumColumn::Credit, y, c.FormulaMonth1, c.FormulaMonth2);
        case 38:
            return Sums(VoucherSumColumn::Debit, y - 1, c.FormulaMonth1, c.FormulaMonth2);
        case 39:
            return Sums(VoucherSumColumn::Credit, y - 1, c.FormulaMonth1, c.FormulaMonth2);
        case 41:
            // The fifties repeat the forties for the second month of the report's range: 41 and 51
            // are opening balances, the others month columns.
            return StartOf(y, c.FormulaMonth1);
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
            return OfMonth(kMonthColumns[base - 42], y, c.FormulaMonth1);
        case 51:
            return StartOf(y, c.FormulaMonth2);
        case 52:
        case 53:
        case 54:
        case 55:
        case 56:
            return OfMonth(kMonthColumns[base - 52], y, c.FormulaMonth2);
        case 62:
            return Sums(VoucherSumColumn::Debit, y - 1, q, m);
        case 63:
            return Sums(VoucherSumColumn::Credit, y - 1, q, m);
        default:
            return std::nullopt;
    }
}

// The year and month of JF, DF and YE: mode 3 a given month of the report year (0 the report
// month; a month below 0, above 12 or after the report month is month 0), mode 4 a month moved
// from the report month (into the year before when it falls before January).
std::pair<int, qint64> ChosenMonth(MonthMode mode, int n, const ReportFormulaContext& c) {
    if (mode == MonthMode::Given) {
        const int month = n == 0 ? c.FormulaMonth : n;
        if (n < 0 || n > 12 || n > c.FormulaMonth) {
            return {c.FormulaYear, 0};
        }
        return {c.FormulaYear, month};
    }
    // Added in 64 bits, because n comes from the formula's text and a large value could overflow
    // an int.
    const qint64 m = qint64{c.FormulaMonth} + n;
    // Only one year is stepped back. February moved by -3 is November of the year before, but
    // moved by -20 it is month -6; such months, like those above 12, are left to the callers to
    // handle.
    return m >= 1 ? std::pair<int, qint64>{c.FormulaYear, m}
                  : std::pair<int, qint64>{c.FormulaYear - 1, m + 12};
}

}  // namespace

std::optional<FetchPlan> PlanFetchCode(int fetchCode, int shift, const ReportFormulaContext& c) {
    const int f = fetchCode;
    // The hundreds choose the sign mode: 206 is base 6 with mode 200. Exactly 100, 200 or 300 gets
    // mode 0 and, like a base above 63, finds no plan.
    const int signMode = f > 100 && f < 200 ? 100 : f > 200 && f < 300 ? 200 : f > 300 ? 300 : 0;
    // The shift is limited here, before PlanFetch does its month arithmetic: -20 counts as -11 and
    // 15 as 12.
    std::optional<FetchPlan> plan =
        PlanFetch(f - signMode, std::clamp(shift, -11, 12), signMode != 0, c);
    if (plan) {
        plan->signMode = signMode;
    }
    return plan;
}

// For a value of -50 the modes 100, 200 and 300 give 0, -50 and 50; for 50 they give 50, 0 and 0.
double ApplySignMode(double value, int signMode) {
    switch (signMode) {
        case 100:
            return value > 0 ? value : 0.0;
        case 200:
            return value < 0 ? value : 0.0;
        case 300:
            return value < 0 ? -value : 0.0;
        default:
            return value;
    }
}

// Kind 0 takes every period, 1 a year, 2 a single month (month1), 3 the months from month1 to
// month2 inclusive. An unknown kind takes nothing, so its sum is 0.
bool PeriodTakes(const AccountRowPeriod& p, int year, int month) {
    switch (p.kind) {
        case 0:
            return true;
        case 1:
            return year == p.year;
        case 2:
            return year == p.year && month == p.month1;
        case 3:
            return year == p.year && month >= p.month1 && month <= p.month2;
        default:
            return false;
    }
}

double SumAccountRows(const PeriodBalances* set, BalanceColumn column, const QString& code,
                      const AccountRowPeriod& period, int signMode) {
    const QString prefix = AccountCodePrefix(code);
    if (set == nullptr || prefix.isEmpty() || !PeriodTakes(period, set->Year(), set->Month())) {
        return 0.0;
    }
    // Rounded before the sign is looked at, so a remainder such as -0.004 counts as zero and not
    // as a negative balance.
    return ApplySignMode(RoundTo(set->Sum(column, prefix), 2), signMode);
}

// ---- company and period texts ----

FunctionValue AccountFunctions::Dwmc() const {
    return FunctionValue::Text(context_.FormulaDwmc);
}

FunctionValue AccountFunctions::Dwmc2() const {
    return FunctionValue::Text(QStringLiteral("编制单位：") + context_.FormulaDwmc);
}

FunctionValue AccountFunctions::Dwzg() const {
    return FunctionValue::Text(context_.FormulaDwzg);
}

FunctionValue AccountFunctions::Dwkj() const {
    return FunctionValue::Text(context_.FormulaDwkj);
}

FunctionValue AccountFunctions::Year(const QString& arg) const {
    const QString n = Num(context_.FormulaYear);
    // The argument "1" asks for the bare number, "2024"; anything else gives "2024年". Month and
    // Day follow the same rule.
    return FunctionValue::Text(arg.trimmed() == u"1" ? n : n + u'年');
}

FunctionValue AccountFunctions::Month(const QString& arg) const {
    const QString n = Num(context_.FormulaMonth);
    return FunctionValue::Text(arg.trimmed() == u"1" ? n : n + u'月');
}

int FormulaDaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        // Day and YMD use this 0 as the sign of an invalid month and return a failure.
        return 0;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

FunctionValue AccountFunctions::Day(const QString& arg) const {
    const int days = FormulaDaysInMonth(context_.FormulaYear, context_.FormulaMonth);
    if (days == 0) {
        return FunctionValue::Failure();
    }
    return FunctionValue::Text(arg.trimmed() == u"1" ? Num(days) : Num(days) + u'日');
}

FunctionValue AccountFunctions::YM(const QString& shift, const QString& flag) const {
    // Only months back are possible: a positive shift becomes 0, the report month.
    const int n = std::clamp(WholeNumberArgument(shift), -11, 0);
    const QString f = flag.trimmed().isEmpty() ? QStringLiteral("0") : flag.trimmed();
    const int y = context_.FormulaYear;
    const int m = context_.FormulaMonth;
    // A month in the year before keeps its year whatever the flag says: February 2024 moved by -3
    // is "2023年11月.". Within the report year any flag but "0" or empty drops the year.
    if (m + n < 1) {
        return FunctionValue::Text(Num(y - 1) + u'年' + Num(m + n + 12) + QStringLiteral("月."));
    }
    const QString month = Num(m + n) + QStringLiteral("月.");
    return FunctionValue::Text(f == u"0" ? Num(y) + u'年' + month : month);
}

FunctionValue AccountFunctions::YMD() const {
    const int y = context_.FormulaYear;
    const int m = context_.FormulaMonth;
    if (FormulaDaysInMonth(y, m) == 0) {
        return FunctionValue::Failure();
    }
    return FunctionValue::Text(Num(y) + u'年' + Num(m) + u'月' + Num(FormulaDaysInMonth(y, m)) +
                               QStringLiteral("日."));
}

FunctionValue AccountFunctions::YM1M2() const {
    return FunctionValue::Text(Num(context_.FormulaYear) + u'年' + Num(context_.FormulaMonth1) +
                               QStringLiteral("月至") + Num(context_.FormulaMonth2) + u'月');
}

FunctionValue AccountFunctions::YQ() const {
    const int m = context_.FormulaMonth;
    // Months 4 to 6 give (m - 1) / 3 + 1 = 2. A month outside the year leaves the number out but
    // keeps the rest of the text.
    const QString n = m >= 1 && m <= 12 ? Num((m - 1) / 3 + 1) : QString();
    return FunctionValue::Text(Num(context_.FormulaYear) + QStringLiteral("年第") + n +
                               QStringLiteral("季度"));
}

// ---- account names ----

FunctionValue AccountFunctions::Km(const QString& code, const QString& level) {
    const QString c = code.trimmed();
    if (c.isEmpty()) {
        return FunctionValue::Text(QString());
    }
    const AccountChart* chart = books_.Chart();
    // Without a chart the formula fails, while a code the chart does not hold is just an empty
    // text.
    if (chart == nullptr) {
        return FunctionValue::Failure();
    }
    const std::vector<int> found = chart->Find(c);
    if (found.empty()) {
        return FunctionValue::Text(QString());
    }
    // When a code occurs more than once, the earliest row counts.
    const int at = found.front();
    const auto& accounts = chart->Accounts();
    const AccountChart::Account& account = accounts[static_cast<size_t>(at)];
    const int jc = account.level;
    const QString l = level.trimmed();
    if (jc == 1 || l.isEmpty() || l == u"0") {
        return FunctionValue::Text(account.name);
    }
    // The names by level 1..8, the account's own at its level, its ancestors' at theirs.
    constexpr int kLevels = 8;
    QString names[kLevels + 1];
    if (jc >= 1 && jc <= kLevels) {
        names[jc] = account.name;
    }
    // Ancestors are found by cutting one character at a time off the end of the code, so the
    // lengths of the levels need not be known: from 100201 the search tries 10020, then 1002.
    for (qsizetype len = c.size() - 1; len >= 1; --len) {
        bool firstLevel = false;
        const std::vector<int> rows = chart->Find(c.left(len));
        // Searched from the account back to the first row: the earliest row put last wins.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            // Rows after the account itself are not taken as its ancestors.
            if (*it > at) {
                continue;
            }
            const AccountChart::Account& a = accounts[static_cast<size_t>(*it)];
            if (a.level >= 1 && a.level <= kLevels) {
                names[a.level] = a.name;
            }
            firstLevel = firstLevel || a.level == 1;
        }
        // A first-level account ends the search; a still shorter code could otherwise overwrite
        // the names already found.
        if (firstLevel) {
            break;
        }
    }
    if (l == u"1") {
        return FunctionValue::Text(names[1]);
    }
    if (l == u"2") {
        // The level directly above the account: for a level 3 account, the name at level 2.
        return FunctionValue::Text(jc - 1 >= 1 && jc - 1 <= kLevels ? names[jc - 1] : QString());
    }
    if (l == u"3") {
        QStringList parts;
        // The full path from level 1 down to the account. A level with no account found leaves an
        // empty part between the dashes.
        for (int k = 1; k <= std::min(jc, kLevels); ++k) {
            parts << names[k];
        }
        return FunctionValue::Text(parts.join(QStringLiteral("－")));
    }
    return FunctionValue::Text(QString());
}

// ---- amounts ----

double AccountFunctions::SumVoucherSums(VoucherSumColumn column, const QString& code,
                                        const AccountRowPeriod& period, int signMode) {
    const QString prefix = AccountCodePrefix(code);
    if (prefix.isEmpty()) {
        return 0.0;
    }
    const int y = context_.FormulaYear;
    std::vector<int> years;
    // Only the report year and the year before can be summed; a period of another year leaves the
    // list empty and the result 0.
    if (period.kind == 0) {
        years = {y - 1, y};
    } else if (period.kind >= 1 && period.kind <= 3 && (period.year == y - 1 || period.year == y)) {
        years = {period.year};
    }
    double sum = 0.0;
    for (const int year : years) {
        const VoucherYear* lines = books_.Vouchers(year);
        if (lines == nullptr) {
            return 0.0;
        }
        const auto& sums = lines->MonthSums();
        const auto& codes = lines->Codes();
        for (const int month : lines->SumMonths()) {
            if (!PeriodTakes(period, year, month)) {
                continue;
            }
            const auto [b, e] = lines->MonthSumsOf(month);
            // The month's rows, from b up to but not including e, must be in the order of their
            // codes. Codes that share the prefix then lie side by side: the search jumps to the
            // first and the loop stops at the first that differs, so for 1002 it takes 1002 and
            // 100201 and ends at 1003.
            auto it = std::lower_bound(sums.begin() + static_cast<qsizetype>(b),
                                       sums.begin() + static_cast<qsizetype>(e), prefix,
                                       [&](const VoucherYear::MonthSum& s, const QString& p) {
                                           return codes[s.code] < p;
                                       });
            for (; it != sums.begin() + static_cast<qsizetype>(e) &&
                   codes[it->code].startsWith(prefix);
                 ++it) {
                sum += column == VoucherSumColumn::Debit ? it->debit : it->credit;
            }
        }
    }
    // Rounded once over the whole sum, and only then is the sign mode applied, as in
    // SumAccountRows.
    return ApplySignMode(RoundTo(sum, 2), signMode);
}

double AccountFunctions::SumPeriodBalances(BalanceColumn column, const QString& code, int year,
                                           int month, const AccountRowPeriod& period,
                                           int signMode) {
    const QString prefix = AccountCodePrefix(code);
    if (prefix.isEmpty()) {
        return 0.0;
    }
    // The code is passed on whole, because SumAccountRows derives the prefix itself and also turns
    // a null set into 0.
    return SumAccountRows(books_.BalancesOf(prefix, year, month), column, code, period, signMode);
}

std::optional<double> AccountFunctions::Amount(const QString& code, int fetchCode, int shift) {
    const std::optional<FetchPlan> plan = PlanFetchCode(fetchCode, shift, context_);
    if (!plan) {
        return std::nullopt;
    }
    const int signMode = plan->signMode;
    switch (plan->source) {
        case FetchSource::ReportMonth:
            // Checked first so that the report month's balances are not asked for when there is no
            // code to sum.
            if (AccountCodePrefix(code).isEmpty()) {
                return 0.0;
            }
            return SumAccountRows(books_.Balances(context_.FormulaYear, context_.FormulaMonth),
                                  plan->balance, code, plan->rows, signMode);
        case FetchSource::Balances:
            return SumPeriodBalances(plan->balance, code, plan->year, plan->month, plan->rows,
                                     signMode);
        case FetchSource::VoucherSums:
            return SumVoucherSums(plan->voucher, code, plan->rows, signMode);
    }
    return std::nullopt;
}

FunctionValue AccountFunctions::Cw(const QString& code, const QString& fetchCode,
                                   const QString& shift) {
    const std::optional<double> value =
        Amount(code, WholeNumberArgument(fetchCode), WholeNumberArgument(shift));
    return value ? FunctionValue::Number(*value) : FunctionValue::Failure();
}

FunctionValue AccountFunctions::JfDf(MonthMode mode, EntrySide side, const QString& code,
                                     const QString& monthArg) {
    const auto [year, month] = ChosenMonth(mode, WholeNumberArgument(monthArg), context_);
    // The range is checked while the month is still 64 bits wide, before the cast below narrows
    // it.
    if (month < -32768 || month > 32767) {
        return FunctionValue::Number(0.0);  // no month sums lie there
    }
    const int m = static_cast<int>(month);
    return FunctionValue::Number(SumVoucherSums(
        side == EntrySide::Debit ? VoucherSumColumn::Debit : VoucherSumColumn::Credit, code,
        AccountRowPeriod{2, year, m, m}, 0));
}

FunctionValue AccountFunctions::Ye(MonthMode mode, const QString& code, const QString& monthArg) {
    const auto [year, month] = ChosenMonth(mode, WholeNumberArgument(monthArg), context_);
    // Before the books start there is no balance; nor in a month outside the year (a given
    // month out of range, a moved month beyond January to December).
    if (month < 1 || month > 12) {
        return FunctionValue::Number(0.0);
    }
    // With books begun in March 2024, February 2024 and all of 2023 give 0 without the balances
    // being read.
    if (year < context_.FormulaBeginYear ||
        (year == context_.FormulaBeginYear && month < context_.FormulaBeginMonth)) {
        return FunctionValue::Number(0.0);
    }
    const int m = static_cast<int>(month);
    return FunctionValue::Number(
        SumPeriodBalances(BalanceColumn::YE, code, year, m, AccountRowPeriod{2, year, m, m}, 0));
}
