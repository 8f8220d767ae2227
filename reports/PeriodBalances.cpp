/*
 * Loads one month's account balances from a query into a vector sorted by code, then answers
 * prefix sums from memory. Read replaces the whole object and goes through the constructor that
 * sorts, and RowsWithPrefix relies on that order for its binary search. Sum adds over the range it
 * returns, while RawBytes and HeldBytes measure the rows held.
 */
#include "reports/PeriodBalances.h"

#include <algorithm>
#include <memory>

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

// The columns of JDY_YM_Kmmx1 in the order of BalanceColumn (found without regard to letter case).
const char* const kColumnNames[kBalanceColumns] = {"ncYE0", "jfYJ", "dfYJ", "jfLJ",
                                                   "dfLJ",  "YE",   "ncYE1"};

}  // namespace

PeriodBalances::PeriodBalances(int year, int month, std::vector<Row> rows)
    : year_(year), month_(month), rows_(std::move(rows)) {
    // Stable, so rows with equal codes are added in the order read; another order could change the
    // last bits of a sum of doubles.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row& a, const Row& b) { return a.code < b.code; });
}

bool PeriodBalances::Read(DbConnection& conn, const QString& firstCode, const QString& lastCode,
                          int year, int month, QString* error) {
    *this = PeriodBalances();
    std::unique_ptr<DbQuery> q;
    if (!OpenQueryInConn(q, conn, QStringLiteral("select * from JDY_YM_Kmmx1"),
                         {firstCode, lastCode, year, month})) {
        // q can still be null when the opening fails, and the error text is then empty.
        if (error) {
            *error = q ? q->ErrorText() : QString();
        }
        return false;
    }
    // Columns are looked up once before the row loop, and a missing one fails the read instead of
    // counting as 0.
    const int code = q->FieldIndex(QStringLiteral("kjdm"));
    int columns[kBalanceColumns];
    for (int c = 0; c < kBalanceColumns; ++c) {
        columns[c] = q->FieldIndex(QLatin1String(kColumnNames[c]));
        if (columns[c] < 0 || code < 0) {
            if (error) {
                *error =
                    QStringLiteral("JDY_YM_Kmmx1 缺少列 %1")
                        .arg(code < 0 ? QStringLiteral("kjdm") : QLatin1String(kColumnNames[c]));
            }
            return false;
        }
    }
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(q->RecordCount()));
    // Record numbers run from 1 to RecordCount inclusive.
    for (int r = 1; r <= q->RecordCount(); ++r) {
        Row row;
        row.code = q->ValueAt(r, code).toString();
        for (int c = 0; c < kBalanceColumns; ++c) {
            const QVariant v = q->ValueAt(r, columns[c]);
            row.values[c] = v.isNull() ? 0.0 : v.toDouble();
        }
        rows.push_back(std::move(row));
    }
    *this = PeriodBalances(year, month, std::move(rows));
    return true;
}

// With codes 1001, 100101 and 1002, prefix "1001" gives [0, 2). An empty prefix gives every row
// here, so Sum tests for it first.
std::pair<size_t, size_t> PeriodBalances::RowsWithPrefix(const QString& prefix) const {
    const auto first = std::lower_bound(rows_.begin(), rows_.end(), prefix,
                                        [](const Row& r, const QString& p) { return r.code < p; });
    auto last = first;
    while (last != rows_.end() && last->code.startsWith(prefix)) {
        ++last;
    }
    return {static_cast<size_t>(first - rows_.begin()), static_cast<size_t>(last - rows_.begin())};
}

double PeriodBalances::Sum(BalanceColumn column, const QString& prefix) const {
    if (prefix.isEmpty()) {
        return 0.0;
    }
    const auto [first, last] = RowsWithPrefix(prefix);
    double sum = 0.0;
    for (size_t r = first; r < last; ++r) {
        sum += rows_[r].values[static_cast<int>(column)];
    }
    return sum;
}

size_t PeriodBalances::RawBytes() const {
    size_t bytes = 0;
    for (const Row& r : rows_) {
        // Year and month count once per row: code "1001" gives 8 * 9 + 4 = 76 bytes.
        bytes += 8 * (2 + kBalanceColumns) + static_cast<size_t>(r.code.toUtf8().size());
    }
    return bytes;
}

size_t PeriodBalances::HeldBytes() const {
    // Capacity, not size, so reserved but unused room counts too.
    size_t bytes = sizeof(*this) + rows_.capacity() * sizeof(Row);
    for (const Row& r : rows_) {
        bytes += static_cast<size_t>(r.code.capacity()) * sizeof(QChar);
    }
    return bytes;
}
