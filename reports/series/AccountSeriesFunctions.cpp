/*
 * Lists the chart's accounts that pass a filter and gives a text or an amount for one of them.
 * FilterAccounts stores the filter as well as using it, so it has to run before Text, which skips
 * accounts that the stored filter rejects. Amount does not look at the filter and hands its
 * arguments straight to the account functions.
 */
#include "reports/series/AccountSeriesFunctions.h"

#include <algorithm>

#include "reports/AccountFunctions.h"
#include "reports/FormulaArguments.h"
#include "reports/FormulaBooks.h"

bool AccountPassesFilter(const AccountSeriesFilter& filter, const QString& code, int level) {
    // With filter code 1002, the account 1002 itself is rejected by the first comparison, 100201
    // passes both, and 1003 sorts after 1002z and is rejected by the second.
    if (filter.byCode && (CompareNoCase(code, filter.code) <= 0 ||
                          CompareNoCase(code, QString(filter.code + QLatin1Char('z'))) > 0)) {
        return false;
    }
    return !filter.byLevel || level <= filter.level;
}

std::vector<QString> AccountSeriesFunctions::FilterAccounts(const AccountSeriesFilter& filter) {
    filter_ = filter;
    std::vector<QString> codes;
    if (const AccountChart* chart = books_.Chart()) {
        for (const AccountChart::Account& a : chart->Accounts()) {
            if (AccountPassesFilter(filter_, a.code, a.level)) {
                codes.push_back(a.code);
            }
        }
    }
    return codes;
}

FunctionValue AccountSeriesFunctions::Text(const QString& code, AccountTextKind what) {
    const AccountChart* chart = books_.Chart();
    if (chart == nullptr) {
        return FunctionValue::Text(QString());
    }
    for (const int at : chart->Find(code.trimmed())) {
        const AccountChart::Account& a = chart->Accounts()[static_cast<size_t>(at)];
        if (!AccountPassesFilter(filter_, a.code, a.level)) {
            continue;
        }
        switch (what) {
            case AccountTextKind::Code:
                return FunctionValue::Text(a.code);
            case AccountTextKind::Name:
                // Level 3 gives four blanks; the clamp keeps a level of 0 from asking for a
                // negative count.
                return FunctionValue::Text(QString(2 * std::max(a.level - 1, 0), QLatin1Char(' ')) +
                                           a.name);
            case AccountTextKind::Direction:
                return FunctionValue::Text(a.side == 0 ? QStringLiteral("借方")
                                                       : QStringLiteral("贷方"));
        }
    }
    return FunctionValue::Text(QString());
}

FunctionValue AccountSeriesFunctions::Amount(const QString& code, const QString& fetchCode,
                                             const QString& shift) {
    // The walk asks for every account of the period: its balances are read once, whole.
    books_.SetWholeMonths(true);
    const FunctionValue value = accounts_.Cw(code, fetchCode, shift);
    // Switched off again before returning, so that the setting covers this one call.
    books_.SetWholeMonths(false);
    return value;
}
