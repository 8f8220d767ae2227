#include "reports/FormulaBooks.h"

#include <QStringList>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "reports/FormulaArguments.h"

namespace {

// The voucher lines of a year, by the index of the lines by year and code: with the code Null,
// with any other code, below a code, between two codes, from a code on.  Codes compare as the books
// compare them.
const QString kLinesNull = QStringLiteral(
    "SELECT month, pzh, kjdm, jfJE, dfJE FROM pzGL WHERE year = ? AND kjdm IS NULL "
    "ORDER BY month, pzh");
const QString kLinesBelow = QStringLiteral(
    "SELECT month, pzh, kjdm, jfJE, dfJE FROM pzGL WHERE year = ? AND kjdm < ? "
    "ORDER BY kjdm, month, pzh");
const QString kLinesBetween = QStringLiteral(
    "SELECT month, pzh, kjdm, jfJE, dfJE FROM pzGL WHERE year = ? AND kjdm >= ? AND kjdm < ? "
    "ORDER BY kjdm, month, pzh");
const QString kLinesNotNull = QStringLiteral(
    "SELECT month, pzh, kjdm, jfJE, dfJE FROM pzGL WHERE year = ? AND kjdm IS NOT NULL "
    "ORDER BY kjdm, month, pzh");
const QString kLinesFrom = QStringLiteral(
    "SELECT month, pzh, kjdm, jfJE, dfJE FROM pzGL WHERE year = ? AND kjdm >= ? "
    "ORDER BY kjdm, month, pzh");

// The code after every code that begins with a text: the text followed by the last code point.
const QString kLastCodePoint = QString::fromUcs4(U"\U0010FFFF", 1);

double Amount(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

}  // namespace

FormulaBooks::FormulaBooks() = default;
FormulaBooks::~FormulaBooks() = default;

void FormulaBooks::Attach(DbConnection* conn, const QString& why) {
    Forget();
    conn_ = conn;
    unavailable_ = why;
}

void FormulaBooks::Forget() {
    blocked_.clear();
    balances_.clear();
    balancesOf_.clear();
    vouchers_.clear();
    chart_ = Held<AccountChart>();
    firstError_.clear();
}

void FormulaBooks::Failed(const QString& why) {
    const QString reason = why.isEmpty() ? QStringLiteral("无法读取账套数据") : why;
    if (firstError_.isEmpty()) {
        firstError_ = reason;
    }
    // Another program holds the database past the busy timeout: the reads after this one would
    // each wait as long again, so they fail at once until the run reads the books again.
    if (reason.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        reason.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive)) {
        blocked_ = reason;
    }
}

bool FormulaBooks::Readable(QString* why) const {
    if (conn_ == nullptr) {
        *why = unavailable_;
        return false;
    }
    if (!blocked_.isEmpty()) {
        *why = blocked_;
        return false;
    }
    return true;
}

const PeriodBalances* FormulaBooks::Balances(int year, int month) {
    Held<PeriodBalances>& held = balances_[{year, month}];
    if (!held.tried) {
        held.tried = true;
        QString why;
        auto set = std::make_unique<PeriodBalances>();
        if (Readable(&why) &&
            set->Read(*conn_, QStringLiteral("0"), QStringLiteral("z"), year, month, &why)) {
            held.value = std::move(set);
        } else {
            Failed(why);
        }
    }
    return held.value.get();
}

bool FormulaBooks::HoldsBalances(int year, int month) const {
    const auto it = balances_.find({year, month});
    return it != balances_.end() && it->second.value != nullptr;
}

const PeriodBalances* FormulaBooks::BalancesOf(const QString& prefix, int year, int month) {
    if (HoldsBalances(year, month)) {
        return balances_[{year, month}].value.get();
    }
    Held<PeriodBalances>& held = balancesOf_[{prefix, year, month}];
    if (!held.tried) {
        held.tried = true;
        QString why;
        auto set = std::make_unique<PeriodBalances>();
        if (Readable(&why) &&
            set->Read(*conn_, prefix, prefix + kLastCodePoint, year, month, &why)) {
            held.value = std::move(set);
        } else {
            Failed(why);
        }
    }
    return held.value.get();
}

const VoucherYear* FormulaBooks::Vouchers(int year) {
    Held<VoucherYear>& held = vouchers_[year];
    if (!held.tried) {
        held.tried = true;
        QString why;
        auto lines = std::make_unique<VoucherYear>();
        if (Readable(&why) && ReadVoucherYear(*conn_, year, lines.get(), &why)) {
            held.value = std::move(lines);
        } else {
            Failed(why);
        }
    }
    return held.value.get();
}

const AccountChart* FormulaBooks::Chart() {
    if (!chart_.tried) {
        chart_.tried = true;
        QString why;
        auto chart = std::make_unique<AccountChart>();
        if (Readable(&why) && chart->Read(*conn_, &why)) {
            chart_.value = std::move(chart);
        } else {
            Failed(why);
        }
    }
    return chart_.value.get();
}

bool FormulaBooks::ReadVoucherYear(DbConnection& conn, int year, VoucherYear* out, QString* error) {
    // The stretches: split at the first-level accounts of the chart (codes equal but for letter
    // case split once).  Without a chart the year is read in one stretch.
    QStringList splits;
    {
        std::unique_ptr<DbQuery> q;
        if (OpenQueryInConn(q, conn,
                            QStringLiteral("SELECT dm FROM kjkmGL WHERE jc = 1 AND dm IS NOT NULL "
                                           "ORDER BY dm"))) {
            for (int r = 1; r <= q->RecordCount(); ++r) {
                const QString dm = q->ValueAt(r, 0).toString();
                if (splits.isEmpty() || CompareNoCase(splits.last(), dm) < 0) {
                    splits << dm;
                }
            }
        }
    }
    VoucherYear::Builder builder(year);
    auto readStretch = [&](const QString& sql, const QVariantList& params) {
        std::unique_ptr<DbQuery> q;
        if (!OpenQueryInConn(q, conn, sql, params)) {
            if (error) {
                *error = q ? q->ErrorText() : QString();
            }
            return false;
        }
        const int rows = q->RecordCount();
        for (int r = 1; r <= rows; ++r) {
            builder.Add(q->ValueAt(r, 0).toInt(), q->ValueAt(r, 1).toInt(),
                        q->ValueAt(r, 2).toString(), Amount(q->ValueAt(r, 3)),
                        Amount(q->ValueAt(r, 4)));
        }
        return true;
    };
    if (!readStretch(kLinesNull, {year})) {
        return false;
    }
    if (splits.isEmpty()) {
        if (!readStretch(kLinesNotNull, {year})) {
            return false;
        }
    } else {
        if (!readStretch(kLinesBelow, {year, splits.first()})) {
            return false;
        }
        for (qsizetype i = 0; i + 1 < splits.size(); ++i) {
            if (!readStretch(kLinesBetween, {year, splits[i], splits[i + 1]})) {
                return false;
            }
        }
        if (!readStretch(kLinesFrom, {year, splits.last()})) {
            return false;
        }
    }
    *out = builder.Finish();
    return true;
}

FormulaBooks::Stats FormulaBooks::CacheStats() const {
    Stats s;
    for (const auto& [key, held] : balances_) {
        if (held.value) {
            s.rows += held.value->Rows().size();
            s.rawBytes += held.value->RawBytes();
            s.heldBytes += held.value->HeldBytes();
        }
    }
    for (const auto& [key, held] : balancesOf_) {
        if (held.value) {
            s.rows += held.value->Rows().size();
            s.rawBytes += held.value->RawBytes();
            s.heldBytes += held.value->HeldBytes();
        }
    }
    for (const auto& [key, held] : vouchers_) {
        if (held.value) {
            s.rows += held.value->RowCount() + held.value->MonthSums().size();
            s.rawBytes += held.value->RawBytes();
            s.heldBytes += held.value->HeldBytes();
        }
    }
    if (chart_.value) {
        s.rows += chart_.value->Accounts().size();
        s.rawBytes += chart_.value->RawBytes();
        s.heldBytes += chart_.value->HeldBytes();
    }
    return s;
}
