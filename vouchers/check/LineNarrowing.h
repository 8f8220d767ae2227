#pragma once
// The lines or vouchers of the checked period that a step of the voucher check (VoucherChecks.h)
// must read through its own statement: the others are known to give it nothing.  `all` when they
// could not be told apart this way or too many are named; then the step reads every line of the
// period.

#include <cstddef>
#include <utility>
#include <vector>

#include <QString>

struct LineNarrowing {
    static constexpr size_t kMostNamed = 1000;
    bool all = false;
    std::vector<qint64> lines;                        // IDs
    std::vector<std::pair<qint64, qint64>> vouchers;  // (month, pzh) of the checked year
    void AddLine(qint64 id) {
        if (!all && (lines.size() < kMostNamed || (all = true, lines.clear(), false))) {
            lines.push_back(id);
        }
    }
    void AddVoucher(qint64 month, qint64 pzh) {
        if (!all && (vouchers.size() < kMostNamed || (all = true, vouchers.clear(), false))) {
            vouchers.emplace_back(month, pzh);
        }
    }
    void All() {
        all = true;
        lines.clear();
        vouchers.clear();
    }
    bool None() const { return !all && lines.empty() && vouchers.empty(); }
    // A step's statement still runs when nothing is named (it fails as before where the books
    // lack what it reads), on no line: " AND (0)".
    static QString NoLine() { return QStringLiteral(" AND (0)"); }
    // Nothing when every line is read, else NoLine() (the step reads them all or none).
    QString AllOrNone() const { return all || !None() ? QString() : NoLine(); }
    // " AND (ID IN (...))" on the lines named (nothing when all are read); `alias` before ID.
    QString LinesAmong(const QString& alias = QString()) const;
    // " AND ((month = m AND pzh IN (...)) OR ...)" on the vouchers named (nothing when all).
    QString VouchersAmong() const;
};
