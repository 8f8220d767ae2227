#pragma once
// The balance figures of one account (and item) at the end of a month, computed straight from
// the rows of pzGL and yeGL without the saved queries, for the tests of the line dialog's hint,
// its price fetches and the balance pop-up: year opening = the year's opening rows; the month's
// debit and credit = that month's voucher lines; the year's = the voucher lines up to the month
// plus the earlier movements the opening row carries once its month is reached; the balance on
// the account's side.

#include <array>

#include <QString>
#include <QVariantList>

#include "core/db/DbQuery.h"
#include "core/text/Rounding.h"

namespace BalanceTest {

struct Figures {
    // 年初余额, 借方月计, 贷方月计, 借方累计, 贷方累计, 本月余额
    std::array<double, 6> amounts{};
    std::array<double, 6> quantities{};
};

inline double SumOf(const QString& db, const QString& sql, const QVariantList& params) {
    DbQuery q;
    if (!q.Open(db, sql, params) || q.IsEmpty()) {
        return 0;
    }
    q.First();
    return q.AsDouble(QStringLiteral("s"));
}

// `fzdm1` 0: every item of the account.
inline Figures Direct(const QString& db, const QString& kjdm, int fzdm1, int year, int month) {
    const QString item = fzdm1 > 0 ? QStringLiteral(" AND fzdm1 = ?") : QString();
    QVariantList y{kjdm, year};
    if (fzdm1 > 0) {
        y << fzdm1;
    }
    const QVariantList ym = y + QVariantList{month};
    Figures f;
    const char* je[] = {"ncJE", "jfJE", "dfJE", "jfjeLJ", "dfjeLJ"};
    const char* sl[] = {"ncSL", "jfSL", "dfSL", "jfslLJ", "dfslLJ"};
    for (int pass = 0; pass < 2; ++pass) {
        const char** c = pass == 0 ? je : sl;
        auto& out = pass == 0 ? f.amounts : f.quantities;
        const QString ye =
            QStringLiteral("SELECT total(%1) AS s FROM yeGL WHERE kjdm = ? AND year = ?") + item;
        const QString pz =
            QStringLiteral("SELECT total(%1) AS s FROM pzGL WHERE kjdm = ? AND year = ?") + item;
        out[0] = SumOf(db, ye.arg(QLatin1String(c[0])), y);
        out[1] = SumOf(db, pz.arg(QLatin1String(c[1])) + QStringLiteral(" AND month = ?"), ym);
        out[2] = SumOf(db, pz.arg(QLatin1String(c[2])) + QStringLiteral(" AND month = ?"), ym);
        out[3] = SumOf(db, pz.arg(QLatin1String(c[1])) + QStringLiteral(" AND month <= ?"), ym) +
                 SumOf(db, ye.arg(QLatin1String(c[3])) + QStringLiteral(" AND month <= ?"), ym);
        out[4] = SumOf(db, pz.arg(QLatin1String(c[2])) + QStringLiteral(" AND month <= ?"), ym) +
                 SumOf(db, ye.arg(QLatin1String(c[4])) + QStringLiteral(" AND month <= ?"), ym);
    }
    const bool debitSide =
        SumOf(db, QStringLiteral("SELECT fx AS s FROM kjkmGL WHERE dm = ?"), {kjdm}) == 0;
    for (auto* out : {&f.amounts, &f.quantities}) {
        const double movement = (*out)[3] - (*out)[4];
        (*out)[5] = (*out)[0] + (debitSide ? movement : -movement);
    }
    for (int i = 0; i < 6; ++i) {
        f.amounts[static_cast<size_t>(i)] = RoundTo(f.amounts[static_cast<size_t>(i)], 2);
        f.quantities[static_cast<size_t>(i)] = RoundTo(f.quantities[static_cast<size_t>(i)], 4);
    }
    return f;
}

}  // namespace BalanceTest
