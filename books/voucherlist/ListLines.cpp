#include "books/voucherlist/ListLines.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "books/voucherlist/ListMemory.h"
#include "books/voucherlist/MappedArray.h"
#include "core/db/DbRowReader.h"
#include "core/text/Rounding.h"

namespace ScPz1 {

QString LineFrom(const ListQuery& query) {
    QString from = QStringLiteral(" from pzGL p");
    if (query.lineNames) {
        from += QStringLiteral(" left join kjkmEndALL b on p.kjdm = b.dm");
    }
    if (query.lineItems) {
        from += QStringLiteral(" left join fzkmGL f1 on p.fzdm1 = f1.id");
    }
    return from;
}

namespace {

// A line of a voucher with what orders it among the voucher's lines (its number in the voucher,
// or its credit and debit amounts).
struct VoucherLine {
    qint64 id = 0;
    double first = 0, second = 0;
};

// A value read as the number it orders as, when it is a whole number (below 2^53 in size, so
// exact as a double) or with `fractions` any number; nothing for Null or a text.
std::optional<double> PlainNumber(const DbRow& row, int col, bool fractions) {
    const int type = row.Type(col);
    if (type == SQLITE_INTEGER) {
        const qint64 value = row.Int(col);
        return value < (qint64{1} << 53) && value > -(qint64{1} << 53)
                   ? std::optional<double>(static_cast<double>(value))
                   : std::nullopt;
    }
    return fractions && type == SQLITE_FLOAT ? std::optional<double>(row.Double(col))
                                             : std::nullopt;
}

// ---- The lines read in the order they are stored ----
//
// Through the months' index the lines come in the list's order, each fetched from the table by
// its number: the table's pages are read in turn while the lines lie in the table as they do in
// the list (entered month after month), but read again and again once the months are interleaved
// along the row ids (lines entered late, imported or moved between months), the page cache being
// kept small.  So when the lines of the year and months make up a good part of the table, the
// table is read once in its own order and the lines found are put in the list's order in memory.

// The table is read in its order when the lines of the months make up at least a part in this
// many of its rows: a row passed over costs about half of a line fetched in order through the
// index, and a small part of one fetched from pages read again.
constexpr qint64 kScanRowsPerLine = 3;

// The lines found at this many points spread along the table's row ids judge whether the lines of
// the months make up that part of it.
constexpr int kProbes = 64;
// Room made at once for at most this many lines found by a read in the table's order (more are
// found all the same, the room grown as they come).
constexpr qint64 kMostRoomAtOnce = qint64{1} << 22;

}  // namespace

std::optional<qint64> LinesToScan(const QString& db, const ListQuery& query, QString* error) {
    std::optional<qint64> lines;
    const bool read = ReadRowsSparingCache(
        db, kListCacheKb,
        QStringLiteral(
            "with recursive probe(k, at) as (select 0, 0.5 union all select k + 1, k + 1 + "
            "((k + 1) * 0.6180339887498949 - cast((k + 1) * 0.6180339887498949 as integer)) from "
            "probe where k + 1 < %1), ids(least, most) as (select (select min(id) from pzGL), "
            "(select max(id) from pzGL)) select most - least + 1, (select count(*) from probe "
            "where (select q.year = ? and q.month >= ? and q.month <= ? from pzGL q where q.id >= "
            "least + cast((most - least) * (at / %1.0) as integer) order by q.id limit 1)) from ids")
            .arg(kProbes),
        query.params.mid(2, 3), nullptr,
        [&lines](const DbRow& row) {
            const qint64 span = row.Int(0), found = row.Int(1);
            if (span <= 0 || found * kScanRowsPerLine < kProbes) {
                lines = 0;
                return;
            }
            const double part = static_cast<double>(span) * static_cast<double>(found + 2) /
                                static_cast<double>(kProbes);
            lines = std::max<qint64>(
                1, static_cast<qint64>(std::min(
                       {part, static_cast<double>(span), static_cast<double>(kMostRoomAtOnce)})));
        },
        error);
    return read ? lines : std::nullopt;
}

QString ScanSql(const QString& columns, const ListQuery& query) {
    return QStringLiteral("select ") + columns + QStringLiteral(" from pzGL p not indexed") +
           LineFrom(query).mid(QStringLiteral(" from pzGL p").size()) + query.lineWhere;
}

QVariantList ScanParams(const ListQuery& query) {
    QVariantList params = query.params;
    const QString year = params.value(2).toString();
    bool whole = !year.isEmpty() && year.size() <= 9;
    for (const QChar c : year) {
        whole = whole && c >= u'0' && c <= u'9';
    }
    if (whole) {
        params[2] = year.toLongLong();
    }
    return params;
}

namespace {

// A line found by the scan with what orders it in the list: its month, voucher number, its
// order in the voucher (`Key`) and its row id as the distance from the first line found.
template <typename Key>
struct ScannedLine {
    Key key{};
    qint32 month = 0, pzh = 0;
    quint32 offset = 0;
};

// The line's number in its voucher, or its credit and debit amounts.
using EntryKey = qint32;
using AmountKey = std::pair<double, double>;

std::optional<qint32> SmallWhole(const DbRow& row, int col) {
    if (row.Type(col) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    const qint64 value = row.Int(col);
    return value >= std::numeric_limits<qint32>::min() &&
                   value <= std::numeric_limits<qint32>::max()
               ? std::optional<qint32>(static_cast<qint32>(value))
               : std::nullopt;
}

enum class Scan { Read, Failed, NotPlain };

// Reads the lines of `query` in the table's order and appends their numbers to `numbers` in the
// list's order, with `totals` their count and totals; room is made for `expected` lines at once
// (about as many as the months hold: the room grows should more be found), the memory only taken
// as they are found.  NotPlain, nothing appended, when a value that orders the lines is no
// whole number of 32 bits (an amount no number), or the lines found lie 2^32 row ids apart or
// more: the index then reads them.
template <typename Key>
Scan ScanNumbers(const QString& db, const ListQuery& query, qint64 expected, LineNumbers* numbers,
                 Totals* totals, QString* error) {
    constexpr bool byEntry = std::is_same_v<Key, EntryKey>;
    MappedVector<ScannedLine<Key>> lines;
    lines.reserve(static_cast<size_t>(std::max<qint64>(expected, 0)));
    Totals t;
    bool plain = true;
    qint64 base = 0;
    const int jf = byEntry ? 4 : 5;
    const bool read = ReadRowsSparingCache(
        db, kListCacheKb,
        ScanSql(QStringLiteral("p.id, p.month, p.pzh, ") +
                    (byEntry ? QStringLiteral("p.XhInPzh") : QStringLiteral("p.dfje, p.jfje")) +
                    (totals != nullptr ? QStringLiteral(", p.jfje, p.dfje") : QString()),
                query) +
            QStringLiteral(" order by p.id"),
        ScanParams(query), nullptr,
        [&](const DbRow& row) {
            if (!plain) {
                return;
            }
            const qint64 id = row.Int(0);
            if (lines.empty()) {
                base = id;
            }
            const std::optional<qint32> month = SmallWhole(row, 1), pzh = SmallWhole(row, 2);
            ScannedLine<Key> line;
            if constexpr (byEntry) {
                const std::optional<qint32> entry = SmallWhole(row, 3);
                plain = entry.has_value();
                line.key = entry.value_or(0);
            } else {
                const std::optional<double> df = PlainNumber(row, 3, true),
                                            jf = PlainNumber(row, 4, true);
                plain = df && jf;
                line.key = {df.value_or(0), jf.value_or(0)};
            }
            // The rows come in the order of their ids (the table's, so without a sort), from the
            // first found on.
            plain = plain && month && pzh && id >= base &&
                    id - base <= std::numeric_limits<quint32>::max();
            if (!plain) {
                return;
            }
            line.month = *month;
            line.pzh = *pzh;
            line.offset = static_cast<quint32>(id - base);
            lines.push_back(line);
            if (totals != nullptr) {
                ++t.count;
                t.debitCents += ToCents(row.Double(jf));
                t.creditCents += ToCents(row.Double(jf + 1));
            }
        },
        error);
    if (!read) {
        return Scan::Failed;
    }
    if (!plain) {
        return Scan::NotPlain;
    }
    const auto before = [](const ScannedLine<Key>& a, const ScannedLine<Key>& b) {
        return std::tie(a.month, a.pzh, a.key, a.offset) <
               std::tie(b.month, b.pzh, b.key, b.offset);
    };
    // Lines stored in the list's order are so already.
    if (!std::is_sorted(lines.begin(), lines.end(), before)) {
        std::sort(lines.begin(), lines.end(), before);
    }
    for (const ScannedLine<Key>& line : lines) {
        numbers->Append(base + line.offset);
    }
    if (totals != nullptr) {
        *totals = t;
    }
    return Scan::Read;
}

// Appends the numbers of the lines of `query` to `numbers` in the list's order; with `totals`
// also sums their count and totals in the same pass.  The lines come through the months' index by
// year, month, voucher number and line number (id), and the lines of each voucher are put in
// their order here, which spares SQLite a sort of every voucher; should a value of that order be
// no plain number (Null, a text), the lines are read again in the order of the statement itself.
bool ReadNumbersInListOrder(const QString& db, const ListQuery& query, LineNumbers* numbers,
                            Totals* totals, QString* error) {
    const QString from = LineFrom(query);
    const QString sums = totals != nullptr ? QStringLiteral(", p.jfje, p.dfje") : QString();
    const int keys = query.byEntry ? 1 : 2;
    const int jf = 3 + keys, df = jf + 1;
    Totals t;
    bool plain = true;
    std::vector<VoucherLine> voucher;
    double month = 0, pzh = 0;
    auto flush = [&] {
        const auto before = [](const VoucherLine& a, const VoucherLine& b) {
            return a.first < b.first || (a.first == b.first && a.second < b.second);
        };
        // A voucher's few lines are sorted in place, a long one stably through a buffer.
        constexpr size_t kFew = 32;
        if (voucher.size() > kFew) {
            std::stable_sort(voucher.begin(), voucher.end(), before);
        } else {
            for (size_t i = 1; i < voucher.size(); ++i) {
                const VoucherLine line = voucher[i];
                size_t j = i;
                for (; j > 0 && before(line, voucher[j - 1]); --j) {
                    voucher[j] = voucher[j - 1];
                }
                voucher[j] = line;
            }
        }
        for (const VoucherLine& line : voucher) {
            numbers->Append(line.id);
        }
        voucher.clear();
    };
    const bool read = ReadRowsSparingCache(
        db, kListCacheKb,
        QStringLiteral("select p.id, p.month, p.pzh, ") +
            (query.byEntry ? QStringLiteral("p.XhInPzh") : QStringLiteral("p.dfje, p.jfje")) +
            sums + from + query.lineWhere +
            QStringLiteral(" order by p.year, p.month, p.pzh, p.id"),
        query.params, nullptr,
        [&](const DbRow& row) {
            if (!plain) {
                return;
            }
            // The year is the one asked for (a whole number, as the column keeps it).
            std::array<std::optional<double>, 4> values;
            for (int col = 1; col < 3 + keys; ++col) {
                values[static_cast<size_t>(col - 1)] =
                    PlainNumber(row, col, col >= 3 && !query.byEntry);
                if (!values[static_cast<size_t>(col - 1)]) {
                    plain = false;
                    return;
                }
            }
            if (voucher.empty() || *values[0] != month || *values[1] != pzh) {
                flush();
                month = *values[0];
                pzh = *values[1];
            }
            voucher.push_back({row.Int(0), *values[2], keys > 1 ? *values[3] : 0.0});
            if (totals != nullptr) {
                ++t.count;
                t.debitCents += ToCents(row.Double(jf));
                t.creditCents += ToCents(row.Double(df));
            }
        },
        error);
    if (!read) {
        return false;
    }
    if (plain) {
        flush();
    } else {
        numbers->Clear();
        t = {};
        const bool again = ReadRowsSparingCache(
            db, kListCacheKb,
            QStringLiteral("select p.id") + sums + from + query.lineWhere + query.lineOrder,
            query.params, nullptr,
            [&](const DbRow& row) {
                numbers->Append(row.Int(0));
                if (totals != nullptr) {
                    ++t.count;
                    t.debitCents += ToCents(row.Double(1));
                    t.creditCents += ToCents(row.Double(2));
                }
            },
            error);
        if (!again) {
            return false;
        }
    }
    if (totals != nullptr) {
        *totals = t;
    }
    return true;
}

}  // namespace

bool ReadNumbers(const QString& db, const ListQuery& query, LineNumbers* numbers, Totals* totals,
                 QString* error, bool* scanned) {
    const std::optional<qint64> scan = LinesToScan(db, query, error);
    if (!scan) {
        return false;
    }
    if (scanned != nullptr) {
        *scanned = *scan > 0;
    }
    if (*scan > 0) {
        const Scan read = query.byEntry
                              ? ScanNumbers<EntryKey>(db, query, *scan, numbers, totals, error)
                              : ScanNumbers<AmountKey>(db, query, *scan, numbers, totals, error);
        if (read != Scan::NotPlain) {
            return read == Scan::Read;
        }
    }
    return ReadNumbersInListOrder(db, query, numbers, totals, error);
}

bool CountListed(const QString& db, const LineNumbers& listed, Totals* totals,
                 std::vector<qint64>* gone, QString* error) {
    gone->clear();
    const size_t count = listed.Size();
    if (count == 0) {
        *totals = {};
        return true;
    }
    MappedArray<qint64> numbers(count);
    for (size_t i = 0; i < count; ++i) {
        numbers[i] = listed.At(i);
    }
    std::sort(numbers.begin(), numbers.end());
    Totals t;
    size_t next = 0;
    const bool read = ReadRowsSparingCache(
        db, kListCacheKb,
        QStringLiteral("select p.id, p.jfje, p.dfje from pzGL p where p.id >= ? and p.id <= ? "
                       "order by p.id"),
        {numbers[0], numbers[count - 1]}, nullptr,
        [&](const DbRow& row) {
            const qint64 id = row.Int(0);
            for (; next < count && numbers[next] < id; ++next) {
                gone->push_back(numbers[next]);
            }
            for (; next < count && numbers[next] == id; ++next) {
                ++t.count;
                t.debitCents += ToCents(row.Double(1));
                t.creditCents += ToCents(row.Double(2));
            }
        },
        error);
    if (!read) {
        gone->clear();
        return false;
    }
    for (; next < count; ++next) {
        gone->push_back(numbers[next]);
    }
    *totals = t;
    return true;
}

}  // namespace ScPz1
