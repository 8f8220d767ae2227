/*
 * Reads the datasets that formulas need from the account books and, except for the item list of
 * ReadItems, keeps them until they are dropped. A getter looks in its cache first; on the first
 * request it checks Readable, runs the read, and then either keeps the value or lets Failed record
 * the reason. Requests for one account prefix go through MonthOf, which changes from small reads
 * to one read of the whole month once many prefixes are asked for. Pointers handed out are valid
 * until the next Forget or Attach.
 */
#include "reports/FormulaBooks.h"

#include <algorithm>
#include <limits>

#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"

namespace {

// SQLite integers have 64 bits; a value beyond int is pinned to the nearest limit instead of
// wrapping, so 3000000000 becomes 2147483647.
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

// The connection is borrowed and is not closed or deleted here. `why` matters only with a null
// connection, where Readable reports it.
void FormulaBooks::Attach(DbConnection* conn, const QString& why) {
    Forget();
    conn_ = conn;
    unavailable_ = why;
}

// Pointers returned earlier dangle after this. The connection and wholeMonths_ stay as they are.
// Clearing blocked_ and the tried marks lets the next request go to the database again, also for
// datasets that had failed.
void FormulaBooks::Forget() {
    blocked_.clear();
    balances_.clear();
    vouchers_.clear();
    chart_ = Held<AccountChart>();
    itemBalances_.clear();
    itemSums_.clear();
    items_ = Held<ItemTable>();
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
        // Readable hands this text to the reads that follow, and their failures come back here
        // with it, which leaves the mark as it is.
        blocked_ = reason;
    }
}

// Writes `why` only when the answer is false. After true, conn_ is not null and may be
// dereferenced.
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

template <typename T, typename Read>
const T* FormulaBooks::ReadOnce(Held<T>& held, Read read) {
    if (!held.tried) {
        // Marked before the read, so a dataset that failed is not tried again until Forget; later
        // calls get nullptr without reaching the database.
        held.tried = true;
        QString why;
        auto value = std::make_unique<T>();
        // The set is filled apart and moved in only on success, so a half-read one is never handed
        // out.
        if (Readable(&why) && read(*conn_, *value, &why)) {
            held.value = std::move(value);
        } else {
            Failed(why);
        }
    }
    return held.value.get();
}

namespace {

// This and kReadItemBalances give two differently named methods one signature, so that WholeMonth
// and MonthOf can serve both kinds of set.
const auto kReadBalances = [](DbConnection& conn, PeriodBalances& set, const QString& first,
                              const QString& last, int year, int month, QString* why) {
    return set.Read(conn, first, last, year, month, why);
};

const auto kReadItemBalances = [](DbConnection& conn, ItemFigures& set, const QString& first,
                                  const QString& last, int year, int month, QString* why) {
    return set.ReadBalances(conn, first, last, year, month, why);
};

}  // namespace

template <typename T, typename Read>
const T* FormulaBooks::WholeMonth(MonthSets<T>& sets, int year, int month, Read read) {
    // The [] creates the entry, which stays without a value when the read fails. MonthOf takes
    // such an entry as the sign that the whole month was tried in vain.
    return ReadOnce(sets.whole[{year, month}], [&](DbConnection& conn, T& set, QString* why) {
        return read(conn, set, QStringLiteral("0"), QStringLiteral("z"), year, month, why);
    });
}

template <typename T, typename Read>
const T* FormulaBooks::MonthOf(MonthSets<T>& sets, const QString& prefix, int year, int month,
                               Read read) {
    // A whole month answers for any prefix, even one read on its own before. It also holds other
    // accounts, so the caller still has to select by prefix.
    const auto whole = sets.whole.find({year, month});
    if (whole != sets.whole.end() && whole->second.value != nullptr) {
        return whole->second.value.get();
    }
    if (wholeMonths_) {
        return WholeMonth(sets, year, month, read);
    }
    const auto key = std::make_tuple(prefix, year, month);
    // The tests run from left to right, so the counter rises only for a prefix not yet asked for:
    // with a limit of 8, the ninth distinct prefix of a month brings the whole read. `whole` was
    // looked up earlier, so a month whose whole read had already failed goes straight to the
    // prefix read.
    if (sets.ofPrefix.count(key) == 0 && ++sets.reads[{year, month}] > kAccountReadsPerMonth &&
        whole == sets.whole.end()) {
        // Many accounts of one month: the set of every account, read once, answers the rest.
        if (const T* all = WholeMonth(sets, year, month, read)) {
            return all;
        }
    }
    // Also reached when the whole read has just failed. For the prefix 1002 the bounds are 1002
    // and 1002 plus the last code point, which takes in 100201 but not 1003.
    return ReadOnce(sets.ofPrefix[key], [&](DbConnection& conn, T& set, QString* why) {
        return read(conn, set, prefix, prefix + kLastCodePoint, year, month, why);
    });
}

const PeriodBalances* FormulaBooks::Balances(int year, int month) {
    return WholeMonth(balances_, year, month, kReadBalances);
}

// Uses find, not [], because an entry created by merely asking would look to MonthOf like a failed
// read.
bool FormulaBooks::HoldsBalances(int year, int month) const {
    const auto it = balances_.whole.find({year, month});
    return it != balances_.whole.end() && it->second.value != nullptr;
}

const PeriodBalances* FormulaBooks::BalancesOf(const QString& prefix, int year, int month) {
    return MonthOf(balances_, prefix, year, month, kReadBalances);
}

const ItemFigures* FormulaBooks::ItemBalances(int year, int month) {
    return WholeMonth(itemBalances_, year, month, kReadItemBalances);
}

const ItemFigures* FormulaBooks::ItemBalancesOf(const QString& prefix, int year, int month) {
    return MonthOf(itemBalances_, prefix, year, month, kReadItemBalances);
}

// Follows the one-try rule of ReadOnce. The reference `held` stays valid because std::map does not
// move its elements.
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
    return ReadOnce(chart_, [](DbConnection& conn, AccountChart& chart, QString* why) {
        return chart.Read(conn, why);
    });
}

// Each span and flag is a set of its own: 2023 to 2024 does not reuse 2023 to 2023.
const ItemFigures* FormulaBooks::ItemVoucherSums(int firstYear, int lastYear, bool attributedOnly) {
    return ReadOnce(itemSums_[{firstYear, lastYear, attributedOnly}],
                    [&](DbConnection& conn, ItemFigures& set, QString* why) {
                        return set.ReadVoucherSums(conn, firstYear, lastYear, attributedOnly, why);
                    });
}

const ItemTable* FormulaBooks::Items() {
    return ReadOnce(items_, [](DbConnection& conn, ItemTable& items, QString* why) {
        return items.Read(conn, why);
    });
}

bool FormulaBooks::ReadItems(const QStringList& codes, int firstYear, int lastYear,
                             std::vector<ItemRecord>* out) {
    QString why;
    if (Readable(&why) && ReadItemList(*conn_, codes, firstYear, lastYear, out, &why)) {
        return true;
    }
    Failed(why);
    // A read that fails midway may have added items; the caller gets an empty list instead of a
    // partial one.
    out->clear();
    return false;
}

bool FormulaBooks::ReadVoucherYear(DbConnection& conn, int year, VoucherYear* out, QString* error) {
    VoucherYear::Builder builder(year);
    const auto add = [&](const DbRow& row) {
        // Columns are taken by position, so both statements must keep the order month, pzh, kjdm,
        // jfJE, dfJE.
        const std::string_view code = row.Utf8(2);
        builder.AddUtf8(ToInt(row.Int(0)), ToInt(row.Int(1)),
                        QByteArrayView(code.data(), static_cast<qsizetype>(code.size())),
                        row.Double(3), row.Double(4));
        return true;
    };
    if (!ReadRowsInConn(conn, kLinesWithoutCodeSql, {year}, add, error) ||
        !ReadRowsInConn(conn, kLinesWithCodeSql, {year}, add, error)) {
        return false;
    }
    // The window keeps its turns while a large year is put in order in memory.
    *out = builder.Finish([&conn] { BusyTicks::Poll(conn); });
    return true;
}

// Counts what is in memory without reading anything; failed datasets add nothing. A month held
// both by prefix and whole counts in both, since the prefix sets stay until Forget.
FormulaBooks::Stats FormulaBooks::CacheStats() const {
    Stats s;
    for (const auto& [key, held] : balances_.whole) {
        if (held.value) {
            s.rows += held.value->Rows().size();
            s.rawBytes += held.value->RawBytes();
            s.heldBytes += held.value->HeldBytes();
        }
    }
    for (const auto& [key, held] : balances_.ofPrefix) {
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
    // Generic because the three maps it serves have different key types.
    const auto addItems = [&s](const auto& map) {
        for (const auto& [key, held] : map) {
            if (held.value) {
                s.rows += held.value->Rows().size();
                s.rawBytes += held.value->RawBytes();
                s.heldBytes += held.value->HeldBytes();
            }
        }
    };
    addItems(itemBalances_.whole);
    addItems(itemBalances_.ofPrefix);
    addItems(itemSums_);
    if (chart_.value) {
        s.rows += chart_.value->Accounts().size();
        s.rawBytes += chart_.value->RawBytes();
        s.heldBytes += chart_.value->HeldBytes();
    }
    return s;
}
