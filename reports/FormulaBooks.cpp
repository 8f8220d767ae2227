#include "reports/FormulaBooks.h"

#include <algorithm>
#include <limits>

#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"

namespace {

int ToInt(qint64 v) {
    return static_cast<int>(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The code after every code that begins with a text: the text followed by the last code point.
const QString kLastCodePoint = QString::fromUcs4(U"\U0010FFFF", 1);

}  // namespace

// The voucher lines of a year in the order of the index of the lines by year and code (a covering
// index: no sort and no table read), those without a code first.
const QString FormulaBooks::kLinesWithoutCodeSql = QStringLiteral(
    "SELECT month, pzh, kjdm, jfJE, dfJE FROM pzGL WHERE year = ? AND kjdm IS NULL "
    "ORDER BY month, pzh");
const QString FormulaBooks::kLinesWithCodeSql = QStringLiteral(
    "SELECT month, pzh, kjdm, jfJE, dfJE FROM pzGL WHERE year = ? AND kjdm IS NOT NULL "
    "ORDER BY kjdm, month, pzh");

FormulaBooks::FormulaBooks() = default;
FormulaBooks::~FormulaBooks() = default;

void FormulaBooks::Attach(DbConnection* conn, const QString& why) {
    Forget();
    conn_ = conn;
    unavailable_ = why;
}

void FormulaBooks::Forget() {
    blocked_.clear();
    accountReads_.clear();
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
    const auto key = std::make_tuple(prefix, year, month);
    if (balancesOf_.count(key) == 0 && ++accountReads_[{year, month}] > kAccountReadsPerMonth &&
        balances_.count({year, month}) == 0) {
        // Many accounts of one month: the balances of every account, read once, answer the rest.
        if (const PeriodBalances* all = Balances(year, month)) {
            return all;
        }
    }
    Held<PeriodBalances>& held = balancesOf_[key];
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
    VoucherYear::Builder builder(year);
    const auto add = [&](const DbRowView& row) {
        builder.AddUtf8(ToInt(row.AsInt64(0)), ToInt(row.AsInt64(1)), row.Utf8(2), row.AsDouble(3),
                        row.AsDouble(4));
        return true;
    };
    if (!ReadRowsInConn(conn, kLinesWithoutCodeSql, {year}, add, error) ||
        !ReadRowsInConn(conn, kLinesWithCodeSql, {year}, add, error)) {
        return false;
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
