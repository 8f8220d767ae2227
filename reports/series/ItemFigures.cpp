/*
 * Loads item balances, voucher sums and item records from the database, and sums the loaded
 * figures in memory. Each reader collects its rows in a local object and moves them to the target
 * once the read has succeeded, so a failed read leaves the earlier contents in place. Add stores
 * the values of a row side by side in one flat array and notes the row's index under its item.
 * SumFzRows uses that index to visit just the rows of the wanted items, with the pair of columns
 * that ItemColumnsOf derives from a fetch plan.
 */
#include "reports/series/ItemFigures.h"

#include <algorithm>
#include <cmath>

#include "core/db/DbConnection.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

namespace {

// A Null gets a key of its own, so that its rows do not mix with those of an item numbered 0.
qint64 ItemKey(const DbRow& row, int column) {
    return row.IsNull(column) ? kNoItemKey : row.Int(column);
}

// A value outside the int range becomes the nearest limit instead of wrapping round to an
// unrelated number.
int ToInt(qint64 v) {
    return static_cast<int>(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The balance columns in the order of ItemFigures: amounts by BalanceColumn, then quantities.
const char* const kBalanceColumnNames[ItemFigures::kBalanceFigures] = {
    "ncJE", "jfjeYJ", "dfjeYJ", "jfjeLJ", "dfjeLJ", "jeYE", "JE",
    "ncSL", "jfslYJ", "dfslYJ", "jfslLJ", "dfslLJ", "slYE", "SL"};

// The voucher sums read from the month sums of the lines: per year, month, code (letter case
// aside, as the lines' codes compare) and item, in the order of their key.
const QString kMonthSumsSql = QStringLiteral(
    "SELECT year, month, kjdm, fzdm1, round(total(jfJE4) / 10000.0, 2), "
    "round(total(dfJE4) / 10000.0, 2), round(total(jfSL4) / 10000.0, 4), "
    "round(total(dfSL4) / 10000.0, 4) FROM pzYjGL WHERE keyYear > ? AND keyYear <= ? "
    "GROUP BY keyYear, keyMonth, keyKjdm, keyFzdm1 "
    "ORDER BY keyYear, keyMonth, keyKjdm, keyFzdm1");

// The same of the lines of accounts with an attribute, which the month sums do not tell apart.
const QString kAttributedSumsSql = QStringLiteral(
    "SELECT year, month, kjdm, fzdm1, round(sum(jfJE), 2), round(sum(dfJE), 2), "
    "round(sum(jfSL), 4), round(sum(dfSL), 4) FROM pzGL "
    "WHERE year > ? AND year <= ? AND kjsx > 0 "
    "GROUP BY year, month, kjdm, fzdm1 ORDER BY year, month, kjdm, fzdm1");

}  // namespace

// `values` must point to columns_ doubles, since Value finds a figure by row times columns_ plus
// column. The row's index is taken before the row is appended, which makes it the new row's
// position and keeps the list of each item ascending.
void ItemFigures::Add(Row row, const double* values) {
    auto known = codes_.constFind(row.code);
    if (known == codes_.constEnd()) {
        known = codes_.insert(row.code, row.code);
    }
    // Rows with the same code share one text buffer through QString's implicit sharing, instead of
    // each holding its own copy.
    row.code = *known;
    byItem_[row.item].push_back(static_cast<uint32_t>(rows_.size()));
    rows_.push_back(std::move(row));
    values_.insert(values_.end(), values, values + columns_);
}

const std::vector<uint32_t>* ItemFigures::RowsOf(qint64 item) const {
    const auto it = byItem_.constFind(item);
    return it == byItem_.constEnd() ? nullptr : &*it;
}

bool ItemFigures::ReadBalances(DbConnection& conn, const QString& firstCode,
                               const QString& lastCode, int year, int month, QString* error) {
    ItemFigures set(kBalanceFigures);
    double values[kBalanceFigures];
    // The columns by name, found at the first row ("select *": the saved query's code range
    // reaches its inner views only so).
    int code = -1;
    int item = -1;
    int columns[kBalanceFigures];
    QString missing;
    const auto add = [&](const DbRow& row) {
        // The positions are looked up once. When the query gives no rows this never runs, and the
        // read succeeds with an empty set.
        if (code < 0) {
            code = row.ColumnIndex(QStringLiteral("kjdm"));
            item = row.ColumnIndex(QStringLiteral("fzdm1"));
            for (int c = 0; c < kBalanceFigures; ++c) {
                columns[c] = row.ColumnIndex(QLatin1String(kBalanceColumnNames[c]));
                if (columns[c] < 0) {
                    missing = QString::fromLatin1(kBalanceColumnNames[c]);
                }
            }
            if (code < 0 || item < 0 || !missing.isEmpty()) {
                // A missing balance column is the one named, the last of them if there are
                // several; the fixed text is used when just the code or item column is absent.
                missing = missing.isEmpty() ? QStringLiteral("kjdm, fzdm1") : missing;
                return false;
            }
        }
        for (int c = 0; c < kBalanceFigures; ++c) {
            values[c] = row.Double(columns[c]);  // a Null counts 0
        }
        // The year and month are the ones asked for, not read from the row, so that period
        // matching works here as it does for voucher sums.
        set.Add(Row{row.Text(code), ItemKey(row, item), year, month}, values);
        return true;
    };
    if (!ReadRowsInConn(conn, QStringLiteral("select * from JDY_YM_Kmfz5"),
                        {firstCode, lastCode, year, month}, add, error)) {
        return false;
    }
    // The row callback can only stop the read, so the missing column it noted is turned into an
    // error here, before the set is replaced.
    if (!missing.isEmpty()) {
        if (error) {
            *error = QStringLiteral("JDY_YM_Kmfz5 缺少列 %1").arg(missing);
        }
        return false;
    }
    *this = std::move(set);
    return true;
}

bool ItemFigures::ReadVoucherSums(DbConnection& conn, int firstYear, int lastYear,
                                  bool attributedOnly, QString* error) {
    ItemFigures set(kVoucherFigures);
    double values[kVoucherFigures];
    const auto add = [&](const DbRow& row) {
        for (int c = 0; c < kVoucherFigures; ++c) {
            // Columns 0 to 3 hold year, month, code and item; the figures follow from 4 in the
            // order debit amount, credit amount, debit quantity, credit quantity.
            values[c] = row.Double(4 + c);
        }
        set.Add(Row{row.Text(2), ItemKey(row, 3), ToInt(row.Int(0)), ToInt(row.Int(1))}, values);
        return true;
    };
    if (!ReadRowsInConn(conn, attributedOnly ? kAttributedSumsSql : kMonthSumsSql,
                        {firstYear - 1, lastYear}, add, error)) {
        return false;
    }
    *this = std::move(set);
    return true;
}

size_t ItemFigures::RawBytes() const {
    // Eight bytes each for item, year, month and every figure: a voucher row counts 8 * (3 + 4) =
    // 56 bytes, plus its code in UTF-8.
    size_t bytes = rows_.size() * 8 * (3 + static_cast<size_t>(columns_));
    for (const Row& r : rows_) {
        bytes += static_cast<size_t>(r.code.toUtf8().size());
    }
    return bytes;
}

size_t ItemFigures::HeldBytes() const {
    // An estimate: vectors count with their spare capacity, and each row adds one index entry
    // because it stands in the list of exactly one item.
    size_t bytes = sizeof(*this) + rows_.capacity() * sizeof(Row) +
                   values_.capacity() * sizeof(double) +
                   rows_.size() * sizeof(uint32_t);  // the rows of each item
    // Code texts are counted per distinct code, not per row, because the rows share them.
    for (auto it = codes_.constBegin(); it != codes_.constEnd(); ++it) {
        bytes += static_cast<size_t>(it->capacity()) * sizeof(QChar) + 32;
    }
    return bytes + static_cast<size_t>(byItem_.size()) * 48;
}

// ---- items ----

bool ItemTable::Read(DbConnection& conn, QString* error) {
    QHash<qint64, ItemRecord> items;
    const auto add = [&](const DbRow& row) {
        ItemRecord r{row.Int(0),  ToInt(row.Int(1)), row.Text(2), ToInt(row.Int(3)),
                     row.Text(4), row.Text(5),       row.Text(6)};
        // If an id came twice, the later row would replace the earlier one.
        items.insert(r.id, std::move(r));
        return true;
    };
    if (!ReadRowsInConn(conn, QStringLiteral("SELECT ID, bh, mc, sx, dwmc, bz, py FROM fzkmGL"), {},
                        add, error)) {
        return false;
    }
    items_ = std::move(items);
    return true;
}

const ItemRecord* ItemTable::Find(qint64 id) const {
    const auto it = items_.constFind(id);
    return it == items_.constEnd() ? nullptr : &*it;
}

bool ReadItemList(DbConnection& conn, const QStringList& codes, int firstYear, int lastYear,
                  std::vector<ItemRecord>* out, QString* error) {
    QString condition;
    QVariantList codeParams;
    for (const QString& code : codes) {
        // Two codes give " AND (x OR y)". The brackets are needed because AND binds tighter than
        // OR, and without them the second code would escape the year limits.
        condition += condition.isEmpty() ? QStringLiteral(" AND (") : QStringLiteral(" OR ");
        condition += QStringLiteral("substr(kjdm, 1, length(?)) = ? COLLATE NOCASE");
        // Bound twice, once for the length and once for the comparison: 1002 compares the first
        // four characters of 100201 and matches.
        codeParams << code << code;
    }
    if (!condition.isEmpty()) {
        condition += QLatin1Char(')');
    }
    const QString sql = QStringLiteral(
                            "SELECT a.bh, a.ID, a.mc, a.sx, a.dwmc, a.bz, a.py FROM "
                            "(SELECT fzdm1 FROM yeGL WHERE year > ? AND year <= ?") +
                        condition +
                        QStringLiteral(
                            " AND fzdm1 > 0 UNION SELECT fzdm1 FROM pzYjGL "
                            "WHERE keyYear > ? AND keyYear <= ?") +
                        condition +
                        QStringLiteral(
                            " AND fzdm1 > 0) b JOIN fzkmGL a ON a.ID = b.fzdm1 "
                            "ORDER BY a.bh, a.py, a.ID");
    QVariantList params{firstYear - 1, lastYear};
    // The order follows the placeholders in the text: years and codes for the yeGL half, then the
    // same again for the pzYjGL half. Two codes make 2 + 4 + 2 + 4 = 12 values.
    params << codeParams << firstYear - 1 << lastYear << codeParams;
    std::vector<ItemRecord> items;
    const auto add = [&](const DbRow& row) {
        // This query selects the kind before the id, the reverse of ItemTable::Read, hence the
        // swapped indexes 1 and 0.
        items.push_back(ItemRecord{row.Int(1), ToInt(row.Int(0)), row.Text(2), ToInt(row.Int(3)),
                                   row.Text(4), row.Text(5), row.Text(6)});
        return true;
    };
    if (!ReadRowsInConn(conn, sql, params, add, error)) {
        return false;
    }
    *out = std::move(items);
    return true;
}

// ---- sums ----

double SumFzRows(const ItemFigures* set, int amountColumn, int quantityColumn,
                 const ItemRowMatch& match, AmountKind what, int signMode) {
    // Every code starts with an empty prefix, so without this check an empty one would sum all
    // accounts.
    if (set == nullptr || (match.prefix.isEmpty() && !match.everyAccount)) {
        return 0.0;
    }
    // The rows of the items, in the order of the set.
    std::vector<uint32_t> merged;
    const std::vector<uint32_t>* rows = nullptr;
    // A single item's list is already in set order and is used without copying; a null list means
    // that the item has no rows.
    if (match.items.size() == 1) {
        rows = set->RowsOf(match.items.front());
    } else {
        for (const qint64 item : match.items) {
            if (const std::vector<uint32_t>* of = set->RowsOf(item)) {
                merged.insert(merged.end(), of->begin(), of->end());
            }
        }
        // The lists were joined item by item; sorting restores the set's order, on which the last
        // digits of a floating-point sum can depend. The items must be distinct, as a repeated one
        // would have its rows added twice.
        std::sort(merged.begin(), merged.end());
        rows = &merged;
    }
    if (rows == nullptr) {
        return 0.0;
    }
    double amount = 0.0;
    double quantity = 0.0;
    for (const uint32_t r : *rows) {
        const ItemFigures::Row& row = set->Rows()[r];
        if (!PeriodTakes(match.period, row.year, row.month) ||
            (!match.everyAccount && !row.code.startsWith(match.prefix))) {
            continue;
        }
        // Both columns are read whatever `what` asks for, so both numbers must be valid even when
        // only an amount is wanted.
        amount += set->Value(r, amountColumn);
        quantity += set->Value(r, quantityColumn);
    }
    double result = 0.0;
    switch (what) {
        case AmountKind::Amount:
            result = RoundTo(amount, 2);
            break;
        case AmountKind::Quantity:
            result = RoundTo(quantity, 4);
            break;
        case AmountKind::UnitPrice: {
            // The quantity is rounded before dividing, so a remainder such as 0.00004 counts as 0
            // and gives price 0. Amount 100 over quantity 3 gives 33.3333.
            const double q = RoundTo(quantity, 4);
            result = q == 0.0 || !std::isfinite(amount / q) ? 0.0 : RoundTo(amount / q, 4);
            break;
        }
    }
    return ApplySignMode(result, signMode);
}

std::pair<int, int> ItemColumnsOf(const FetchPlan& plan) {
    if (plan.source == FetchSource::VoucherSums) {
        // Quantities come after the two amounts: voucher column 1 gives the pair 1 and 3.
        const int c = static_cast<int>(plan.voucher);
        return {c, 2 + c};
    }
    const int c = static_cast<int>(plan.balance);
    return {c, kBalanceColumns + c};
}
