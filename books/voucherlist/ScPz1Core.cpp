#include "books/voucherlist/ScPz1Core.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <QHash>

#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookText.h"
#include "core/base/Codes.h"
#include "core/base/WorkThread.h"
#include "core/db/DbFunctions.h"
#include "core/db/DbReadSnapshot.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

namespace ScPz1 {

namespace {

// Room for one more element, growing by a page at first and then by doubling (each growth maps
// memory anew), so that a push that follows cannot fail.
template <typename T>
void RoomForOneMore(MappedVector<T>& v) {
    if (v.size() == v.capacity()) {
        v.reserve(std::max(v.capacity() * 2, size_t{4096} / sizeof(T)));
    }
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

Column Col(const char* field, const QString& title, int width, Shown shown = Shown::Always) {
    return Column{QString::fromLatin1(field), title, width, shown};
}

// A bound typed into a number field, or nothing when the text is no number.
std::optional<QVariant> WholeNumber(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<QVariant>(value) : std::nullopt;
}

std::optional<QVariant> Amount(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<QVariant>(value) : std::nullopt;
}

// The grid's rows over a list of either kind.
template <typename List>
class ListRows final : public BookRowSource {
public:
    explicit ListRows(const List& list) : list_(list) {
        for (const Column& c : Columns()) {
            fields_.push_back(list.FieldIndex(c.field));
        }
    }
    int RowCount() const override { return list_.RecordCount(); }
    QString Cell(int dataRow, int col) const override {
        if (col < 0 || col >= static_cast<int>(fields_.size()) || fields_[col] < 0) {
            return {};
        }
        return FieldText(list_.ValueAt(dataRow + 1, fields_[col]));
    }

private:
    const List& list_;
    std::vector<int> fields_;  // the list's field of each grid column, -1 for none
};

}  // namespace

const std::vector<Column>& Columns() {
    static const std::vector<Column> columns{
        Col("year", QStringLiteral("年"), 40),
        Col("month", QStringLiteral("月"), 30),
        Col("day", QStringLiteral("日"), 30),
        Col("pzh", QStringLiteral("凭证号"), 40),
        Col("fjs", QStringLiteral("附件数"), 40),
        Col("zy", QStringLiteral("摘要"), 180),
        Col("kjdm", QStringLiteral("会计科目代码"), 60),
        Col("kjkmmc", QStringLiteral("会计科目名称"), 180),
        Col("fzkmmc1", QStringLiteral("辅助科目名称"), 180),
        Col("jfje", QStringLiteral("借方金额"), 90),
        Col("dfje", QStringLiteral("贷方金额"), 90),
        Col("zdRen", QStringLiteral("制单人"), 60),
        Col("shRen", QStringLiteral("审核人"), 60),
        Col("jfsl", QStringLiteral("借方数量"), 90, Shown::WithFigures),
        Col("jfdj", QStringLiteral("借方单价"), 90, Shown::WithFigures),
        Col("dfsl", QStringLiteral("贷方数量"), 90, Shown::WithFigures),
        Col("dfdj", QStringLiteral("贷方单价"), 90, Shown::WithFigures),
        Col("kjsx", QStringLiteral("kjsx"), 0, Shown::Never),
        Col("fzdm1", QStringLiteral("fzdm1"), 0, Shown::Never),
        Col("fzsx", QStringLiteral("fzsx"), 0, Shown::Never),
        Col("fzdm2", QStringLiteral("fzdm2"), 0, Shown::Never),
        Col("fzkmmc2", QStringLiteral("fzkmmc2"), 0, Shown::Never),
        Col("qtxx1", QStringLiteral("qtxx1"), 0, Shown::Never),
        Col("qtxx2", QStringLiteral("qtxx2"), 0, Shown::Never),
        Col("IsAuto1", QStringLiteral("IsAuto1"), 0, Shown::Never),
        Col("IsCheck1", QStringLiteral("IsCheck1"), 0, Shown::Never),
        Col("IsJz1", QStringLiteral("IsJz1"), 0, Shown::Never),
        Col("jzRen", QStringLiteral("jzRen"), 0, Shown::Never),
        Col("zgRen", QStringLiteral("zgRen"), 0, Shown::Never),
        Col("bz", QStringLiteral("bz"), 0, Shown::Never),
    };
    return columns;
}

QStringList FigureTitles(bool foreign) {
    return foreign ? QStringList{QStringLiteral("借方外币"), QStringLiteral("借方汇率"),
                                 QStringLiteral("贷方外币"), QStringLiteral("贷方汇率")}
                   : QStringList{QStringLiteral("借方数量"), QStringLiteral("借方单价"),
                                 QStringLiteral("贷方数量"), QStringLiteral("贷方单价")};
}

QString LineOrder(const QString& pzOrder) {
    return pzOrder == QLatin1String("0") ? QStringLiteral(" XhInPzh,id ")
                                         : QStringLiteral(" dfje,jfje,id ");
}

std::optional<ListQuery> BuildListQuery(const Conditions& c, const QString& pzOrder) {
    ListQuery q;
    q.params = {QStringLiteral("0"), QStringLiteral("z"), c.year.trimmed()};
    QStringList parts, lineParts;
    bool valid = true, names = false, items = false;
    // One condition on a bound: none for a blank text unless `always`.  `field` is A4's, `line`
    // the same read from the line (p).
    auto bound = [&](const char* field, const char* op, const QString& text, bool always,
                     bool whole) {
        if (!always && text.trimmed().isEmpty()) {
            return;
        }
        const std::optional<QVariant> value = whole ? WholeNumber(text) : Amount(text);
        if (!value) {
            valid = false;
            return;
        }
        parts << QStringLiteral("(%1 %2 ?)").arg(QLatin1String(field), QLatin1String(op));
        lineParts << QStringLiteral("(p.%1 %2 ?)").arg(QLatin1String(field), QLatin1String(op));
        q.params << *value;
    };
    auto contains = [&](const char* field, const char* line, const QString& text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            parts << QStringLiteral("(%1 like ?)").arg(QLatin1String(field));
            lineParts << QStringLiteral("(%1 like ?)").arg(QLatin1String(line));
            q.params << QString(u'%' + trimmed + u'%');
            q.byText = true;
        }
    };
    bound("month", ">=", c.month1, true, true);
    bound("month", "<=", c.month2, true, true);
    bound("pzh", ">=", c.pzh1, false, true);
    bound("pzh", "<=", c.pzh2, false, true);
    contains("zy", "p.zy", c.zy);
    contains("kjkmmc", "b.mc", c.km);
    contains("fzkmmc1", "f1.mc", c.fz);
    names = !c.km.trimmed().isEmpty();
    items = !c.fz.trimmed().isEmpty();
    bound("jfje", ">=", c.jf1, false, false);
    bound("jfje", "<=", c.jf2, false, false);
    bound("dfje", ">=", c.df1, false, false);
    bound("dfje", "<=", c.df2, false, false);
    if (!valid) {
        return std::nullopt;
    }
    q.where = parts.join(QStringLiteral(" and "));
    q.sql = QStringLiteral("select * from A4 where ") + q.where +
            QStringLiteral(" order by year, month, pzh,") + LineOrder(pzOrder);
    // The lines of the year found through the months' index ("+p.kjdm" keeps the planner off the
    // index on the code, which would read the table in code order).
    q.lineNames = names;
    q.lineItems = items;
    q.lineWhere = QStringLiteral(" where (+p.kjdm >= ?) and (+p.kjdm <= ?) and (p.year = ?) and ") +
                  lineParts.join(QStringLiteral(" and "));
    q.byEntry = pzOrder == QLatin1String("0");
    q.lineOrder =
        QStringLiteral(" order by p.year, p.month, p.pzh,") +
        (q.byEntry ? QStringLiteral(" p.XhInPzh, p.id") : QStringLiteral(" p.dfje, p.jfje, p.id"));
    return q;
}

namespace {

// The fields of A4 read from the line (p), its account's full name (b), its item (f1) and its
// counter-party (f2).
const std::pair<const char*, const char*> kLineFields[] = {
    {"id", "p.id"},
    {"year", "p.year"},
    {"month", "p.month"},
    {"day", "p.day"},
    {"pzh", "p.pzh"},
    {"XhinPzh", "p.XhinPzh"},
    {"fjs", "p.fjs"},
    {"zy", "p.zy"},
    {"kjdm", "p.kjdm"},
    {"kjsx", "p.kjsx"},
    {"fzdm1", "p.fzdm1"},
    {"fzdm2", "p.fzdm2"},
    {"fzsx", "p.fzsx"},
    {"qtxx1", "p.qtxx1"},
    {"qtxx2", "p.qtxx2"},
    {"jfSL", "p.jfSL"},
    {"jfDJ", "p.jfDJ"},
    {"jfJE", "p.jfJE"},
    {"dfSL", "p.dfSL"},
    {"dfDJ", "p.dfDJ"},
    {"dfJE", "p.dfJE"},
    {"IsAuto1", "iif(p.IsAuto, '是', '否')"},
    {"IsCheck1", "iif(p.IsCheck, '是', '否')"},
    {"IsJZ1", "iif(p.IsJZ, '是', '否')"},
    {"zdRen", "p.zdRen"},
    {"shRen", "p.shRen"},
    {"jzRen", "p.jzRen"},
    {"zgRen", "p.zgRen"},
    {"bz", "p.bz"},
    {"kjkmMc", "b.mc"},
    {"fzkmmc1", "f1.mc"},
    {"fzkmFLMC", "f1.flMC"},
    {"fzkmmc2", "f2.mc"},
};

QString FieldExpr(int field) {
    const auto& f = kLineFields[field];
    return QString::fromUtf8(f.second) + QStringLiteral(" as ") + QString::fromLatin1(f.first);
}

// The lines with every name joined.
const QString kAllJoins = QStringLiteral(
    " from pzGL p left join kjkmEndALL b on p.kjdm = b.dm left join fzkmGL f1 on p.fzdm1 = f1.id"
    " left join fzkmGL f2 on p.fzdm2 = f2.id");

// Letters A to Z as a to z, as SQLite's NOCASE compares them.
QString AsciiLower(QString text) {
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return text;
}

// The lines a block of the list holds.
constexpr int kBlockLines = 128;
// The blocks kept.
constexpr size_t kBlocksKept = 8;

// The lines of the list from pzGL (p), with the account's full name (b) and the item (f1) joined
// where the condition reads them.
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

// A pass over the year's pages: SQLite keeps few of them meanwhile.
constexpr int kListCacheKb = 1024;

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

// The lines of the year and months of `query` (the conditions on them alone) when they make up
// that part of the table's rows, taken as the span of its row ids: their count, counted from the
// months' index, which holds the year and month of every line; 0 when they make up less; nothing
// when the table cannot be read.
std::optional<qint64> LinesToScan(const QString& db, const ListQuery& query, QString* error) {
    std::optional<qint64> lines;
    const bool read = ReadRowsSparingCache(
        db, kListCacheKb,
        QStringLiteral("select (select max(id) from pzGL) - (select min(id) from pzGL) + 1, "
                       "(select count(*) from pzGL q where q.year = ? and q.month >= ? and "
                       "q.month <= ?)"),
        query.params.mid(2, 3), nullptr,
        [&lines](const DbRow& row) {
            lines = row.Int(1) * kScanRowsPerLine >= row.Int(0) ? row.Int(1) : 0;
        },
        error);
    return read ? lines : std::nullopt;
}

// The statement of the lines of `query` reading the table in its order, and its values: the
// year, typed as a whole number, is bound as one (as the column's numbers compare with it alike),
// which spares turning the text into a number for every row.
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
// (the lines of the months: no more are found unless some are saved meanwhile), the memory only
// taken as they are found.  NotPlain, nothing appended, when a value that orders the lines is no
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

// The numbers of the lines of `query` in the list's order (with `totals` their count and
// totals), read in the table's order where the lines lie close together in it, else through the
// months' index.
bool ReadNumbers(const QString& db, const ListQuery& query, LineNumbers* numbers, Totals* totals,
                 QString* error, bool* scanned = nullptr) {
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

}  // namespace

bool ReadTotals(const QString& dbFile, const ListQuery& query, Totals* totals, QString* error) {
    const std::optional<qint64> lines = LinesToScan(dbFile, query, error);
    if (!lines) {
        return false;
    }
    const bool scan = *lines > 0;
    Totals t;
    const QString sums = QStringLiteral("count(*), cents_sum(p.jfje), cents_sum(p.dfje)");
    const bool read = ReadRowsSparingCache(
        dbFile, kListCacheKb,
        scan ? ScanSql(sums, query)
             : QStringLiteral("select ") + sums + LineFrom(query) + query.lineWhere,
        scan ? ScanParams(query) : query.params, nullptr,
        [&t](const DbRow& row) {
            t.count = static_cast<int>(row.Int(0));
            t.debitCents = row.Int(1);
            t.creditCents = row.Int(2);
        },
        error);
    if (read) {
        *totals = t;
    }
    return read;
}

// ---- LineNumbers ----

namespace {

constexpr size_t kChunkBytes = size_t{64} * 1024;

template <typename T>
bool FitsIn(qint64 value) {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

}  // namespace

void* MapListMemory(size_t bytes) {
    void* at = InjectedShortages().memory ? MAP_FAILED
                                          : mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return at;
}

void UnmapListMemory(void* at, size_t bytes) {
    munmap(at, bytes);
}

Shortages& InjectedShortages() {
    static Shortages shortages;
    return shortages;
}

LineNumbers::LineNumbers() = default;

LineNumbers::~LineNumbers() {
    Clear();
}

LineNumbers::LineNumbers(LineNumbers&& other) noexcept {
    *this = std::move(other);
}

LineNumbers& LineNumbers::operator=(LineNumbers&& other) noexcept {
    if (this != &other) {
        Clear();
        pieces_.swap(other.pieces_);
        chunks_.swap(other.chunks_);
        chunkUsed_ = std::exchange(other.chunkUsed_, 0);
        waiting_ = other.waiting_;
        pending_ = std::exchange(other.pending_, 0);
    }
    return *this;
}

void LineNumbers::Clear() {
    MappedVector<Piece>().swap(pieces_);
    for (unsigned char* chunk : chunks_) {
        UnmapListMemory(chunk, kChunkBytes);
    }
    MappedVector<unsigned char*>().swap(chunks_);
    chunkUsed_ = 0;
    pending_ = 0;
}

void LineNumbers::Append(qint64 number) {
    // A full piece is packed when the next number comes: a packing that finds no memory leaves
    // the numbers as they were.
    if (pending_ == kPiece) {
        Pack();
    }
    waiting_[static_cast<size_t>(pending_++)] = number;
}

void LineNumbers::Pack() {
    RoomForOneMore(pieces_);
    Piece piece;
    piece.first = waiting_[0];
    std::array<qint64, kPiece> differences{};
    bool consecutive = true, narrow = true, fits = true;
    for (int i = 0; i < kPiece; ++i) {
        qint64 d = 0;
        if (__builtin_sub_overflow(waiting_[static_cast<size_t>(i)], piece.first, &d)) {
            fits = narrow = consecutive = false;
            break;
        }
        differences[static_cast<size_t>(i)] = d;
        consecutive = consecutive && d == i;
        narrow = narrow && FitsIn<qint16>(d);
        fits = fits && FitsIn<qint32>(d);
    }
    piece.width = consecutive ? 0 : narrow ? 2 : fits ? 4 : 8;
    const size_t bytes = size_t{piece.width} * kPiece;
    if (bytes > 0) {
        if (chunks_.empty() || chunkUsed_ + bytes > kChunkBytes) {
            RoomForOneMore(chunks_);  // the chunk mapped below is never lost
            chunks_.push_back(static_cast<unsigned char*>(MapListMemory(kChunkBytes)));
            chunkUsed_ = 0;
        }
        piece.chunk = static_cast<quint32>(chunks_.size() - 1);
        piece.offset = static_cast<quint16>(chunkUsed_);
        unsigned char* at = chunks_.back() + chunkUsed_;
        for (size_t i = 0; i < static_cast<size_t>(kPiece); ++i) {
            if (piece.width == 2) {
                const auto d = static_cast<qint16>(differences[i]);
                std::memcpy(at + i * 2, &d, 2);
            } else if (piece.width == 4) {
                const auto d = static_cast<qint32>(differences[i]);
                std::memcpy(at + i * 4, &d, 4);
            } else {
                std::memcpy(at + i * 8, &waiting_[i], 8);
            }
        }
        chunkUsed_ += bytes;
    }
    pieces_.push_back(piece);
    pending_ = 0;
}

qint64 LineNumbers::At(size_t index) const {
    const size_t p = index / kPiece, i = index % kPiece;
    if (p >= pieces_.size()) {
        return waiting_[i];
    }
    const Piece& piece = pieces_[p];
    const unsigned char* at =
        piece.width == 0 ? nullptr : chunks_[piece.chunk] + piece.offset + i * piece.width;
    switch (piece.width) {
        case 0:
            return piece.first + static_cast<qint64>(i);
        case 2: {
            qint16 d = 0;
            std::memcpy(&d, at, 2);
            return piece.first + d;
        }
        case 4: {
            qint32 d = 0;
            std::memcpy(&d, at, 4);
            return piece.first + d;
        }
        default: {
            qint64 whole = 0;
            std::memcpy(&whole, at, 8);
            return whole;
        }
    }
}

size_t LineNumbers::Bytes() const {
    return pieces_.capacity() * sizeof(Piece) + chunks_.capacity() * sizeof(chunks_[0]) +
           chunks_.size() * kChunkBytes;
}

struct LineList::Block {
    int first = 0;  // the index among the shown lines of its first line
    std::unique_ptr<DbQuery> lines;
    std::vector<int> recNo;  // of each of its lines in `lines`
};

LineList::LineList() = default;
LineList::~LineList() = default;

const QStringList& LineList::FieldNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const auto& f : kLineFields) {
            n << QString::fromLatin1(f.first);
        }
        return n;
    }();
    return names;
}

int LineList::FieldIndex(const QString& name) const {
    const QStringList& names = FieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

std::function<void()>& BetweenTotalsAndLines() {
    static std::function<void()> hook;
    return hook;
}

bool LineList::Open(const QString& dbFile, const ListQuery& query, QString* error) {
    const auto start = std::chrono::steady_clock::now();
    db_ = dbFile;
    query_ = query;
    listed_.Clear();
    shown_.Clear();
    blocks_.clear();
    names_.reset();
    totals_ = {};
    spans_ = {};
    bool read = false;
    try {
        read = OpenAtOneMoment(dbFile, query, error);
    } catch (const std::bad_alloc&) {
        read = false;
        if (error != nullptr) {
            *error = NoMemoryText(false);
        }
    }
    if (!read) {
        listed_.Clear();
        totals_ = {};
    }
    spans_.whole = MsSince(start);
    return read;
}

bool LineList::OpenAtOneMoment(const QString& dbFile, const ListQuery& query, QString* error) {
    // The totals and the lines are read at one moment of the database: a voucher that another
    // copy saves or deletes meanwhile is in neither or (once the moment is over) in both.
    const DbReadSnapshot moment(dbFile);
    if (!moment.IsHeld()) {
        if (error != nullptr) {
            *error = moment.ErrorText();
        }
        return false;
    }
    Totals t;
    bool read = false;
    if (query.byText) {
        const auto start = std::chrono::steady_clock::now();
        read = ReadNumbers(dbFile, query, &listed_, &t, error, &scanned_);
        spans_.numbers = MsSince(start);
    } else {
        // The totals by a statement of their own (the aggregate cents_sum), on a thread and a
        // connection of their own at the same moment, beside the lines; where that moment cannot
        // be had at once beside it, or the thread cannot start, after the lines on this
        // connection.  The thread is joined before this call ends, however it ends.
        std::optional<bool> summed;
        QString sumError;
        double beside = 0;
        std::optional<WorkThread> summing;
        const auto start = std::chrono::steady_clock::now();
        if (!InjectedShortages().thread) {
            summing.emplace([&] {
                const auto began = std::chrono::steady_clock::now();
                if (InjectedShortages().memoryBeside) {
                    throw std::bad_alloc();
                }
                {
                    const DbReadSnapshot snapshot(dbFile, moment);
                    if (snapshot.IsHeld()) {
                        summed = ReadTotals(dbFile, query, &t, &sumError);
                    }
                }
                beside = MsSince(began);
            });
            if (!summing->Started()) {
                summing.reset();  // no thread to be had: the totals after the lines
            }
        }
        // Waits for the totals' thread, if any; what ended it short of its end fails the totals.
        const auto joinSumming = [&] {
            if (summing && summing->Wait().Failed()) {
                summed = false;
                sumError = summing->Wait().Text(QStringLiteral("读取"));
            }
            summing.reset();
        };
        if (BetweenTotalsAndLines()) {
            joinSumming();
            BetweenTotalsAndLines()();
        }
        read = ReadNumbers(dbFile, query, &listed_, nullptr, error, &scanned_);
        spans_.numbers = MsSince(start);
        const auto waitFrom = std::chrono::steady_clock::now();
        joinSumming();
        spans_.waited = MsSince(waitFrom);
        spans_.beside = beside;
        spans_.totalsBeside = summed.has_value();
        if (!summed) {
            read = read && ReadTotals(dbFile, query, &t, error);
        } else if (read && !*summed) {
            read = false;
            if (error != nullptr) {
                *error = sumError;
            }
        }
    }
    if (read && static_cast<size_t>(t.count) != listed_.Size()) {
        // Two statements of one moment that count differently (a line the reading connection
        // itself wrote in between, a damaged index): both from one pass.
        listed_.Clear();
        read = ReadNumbers(dbFile, query, &listed_, &t, error);
    }
    if (read) {
        totals_ = t;
    }
    return read;
}

const LineList::Block* LineList::BlockOf(int recNo, int* row) const {
    const int index = recNo - 1;
    if (index < 0 || index >= RecordCount()) {
        return nullptr;
    }
    const int first = index - index % kBlockLines;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i]->first == first) {
            if (i + 1 != blocks_.size()) {
                std::rotate(blocks_.begin() + static_cast<std::ptrdiff_t>(i),
                            blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, blocks_.end());
            }
            *row = blocks_.back()->recNo[static_cast<size_t>(index - first)];
            return blocks_.back().get();
        }
    }
    auto block = std::make_unique<Block>();
    block->first = first;
    const int count = std::min(kBlockLines, RecordCount() - first);
    QStringList select, marks;
    for (int f = 0; f < static_cast<int>(std::size(kLineFields)); ++f) {
        select << FieldExpr(f);
    }
    QVariantList ids;
    for (int i = 0; i < count; ++i) {
        marks << QStringLiteral("?");
        ids << Shown().At(static_cast<size_t>(first + i));
    }
    const QString inBlock = QStringLiteral(" where p.id in (") + marks.join(u',') + u')';
    // The accounts' full names are read once for the list; a block joins those of its codes,
    // given as values (compared as the lines' codes compare, letter case aside).
    if (!names_) {
        QHash<QString, QString> names;
        if (!ReadRows(db_, QStringLiteral("select dm, mc from kjkmEndALL"), {}, nullptr,
                      [&names](const DbRow& row) {
                          if (!row.IsNull(0)) {
                              names.insert(AsciiLower(row.Text(0)),
                                           row.IsNull(1) ? QString() : row.Text(1));
                          }
                      })) {
            return nullptr;
        }
        names_ = std::move(names);
    }
    QStringList codes;
    QVariantList codeNames;
    if (!ReadRows(db_, QStringLiteral("select distinct p.kjdm from pzGL p") + inBlock, ids, nullptr,
                  [&](const DbRow& row) {
                      const auto found = names_->constFind(AsciiLower(row.Text(0)));
                      if (!row.IsNull(0) && found != names_->cend()) {
                          codes << (codes.isEmpty() ? QStringLiteral("select ? as dm, ? as mc")
                                                    : QStringLiteral("select ?, ?"));
                          codeNames << row.Text(0) << *found;
                      }
                  })) {
        return nullptr;
    }
    const QString names = codes.isEmpty() ? QStringLiteral("select null as dm, null as mc where 0")
                                          : codes.join(QStringLiteral(" union all "));
    if (!OpenQuery(block->lines, db_,
                   QStringLiteral("select ") + select.join(u',') +
                       QStringLiteral(" from pzGL p left join (") + names +
                       QStringLiteral(") b on p.kjdm = b.dm left join fzkmGL f1 on p.fzdm1 = "
                                      "f1.id left join fzkmGL f2 on p.fzdm2 = f2.id") +
                       inBlock,
                   codeNames + ids)) {
        return nullptr;
    }
    QHash<qint64, int> at;
    for (int r = 1; r <= block->lines->RecordCount(); ++r) {
        at.insert(block->lines->ValueAt(r, 0).toLongLong(), r);
    }
    block->recNo.resize(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        block->recNo[static_cast<size_t>(i)] =
            at.value(Shown().At(static_cast<size_t>(first + i)), 0);
    }
    if (blocks_.size() >= kBlocksKept) {
        blocks_.erase(blocks_.begin());
    }
    blocks_.push_back(std::move(block));
    *row = blocks_.back()->recNo[static_cast<size_t>(index - first)];
    return blocks_.back().get();
}

QVariant LineList::ValueAt(int recNo, int field) const {
    int row = 0;
    const Block* block = BlockOf(recNo, &row);
    return block != nullptr && row > 0 ? block->lines->ValueAt(row, field) : QVariant();
}

DbRecord LineList::RecordAt(int recNo) const {
    int row = 0;
    const Block* block = BlockOf(recNo, &row);
    return block != nullptr && row > 0 ? block->lines->RecordAt(row) : DbRecord();
}

// ---- The order of a title click ----
//
// A title click reads only the field of each line (in the table's own order where the list makes
// up a good part of the table, as the list itself is read), with the line's number, finds the
// line's place in the list by its number, and sorts the lines by field and place in memory of
// their own, given back once the new order is packed.  Texts are met once each and sorted apart
// by their GBK keys: each line then sorts by its text's rank.

namespace {

// The texts a pass meets, each kept once.
class TextSet {
public:
    // The index of `text`, kept when new.
    quint32 Add(std::string_view text) {
        if ((spans_.size() + 1) * 2 > slots_.size()) {
            Rehash();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t at = std::hash<std::string_view>()(text) & mask;; at = (at + 1) & mask) {
            const quint32 slot = slots_[at];
            if (slot == 0) {
                RoomForOneMore(spans_);
                const size_t offset = bytes_.size();
                if (bytes_.capacity() < offset + text.size()) {
                    bytes_.reserve(
                        std::max({bytes_.capacity() * 2, offset + text.size(), size_t{65536}}));
                }
                bytes_.insert(bytes_.end(), text.begin(), text.end());
                spans_.push_back({offset, text.size()});
                slots_[at] = static_cast<quint32>(spans_.size());
                return slots_[at] - 1;
            }
            if (At(slot - 1) == text) {
                return slot - 1;
            }
        }
    }
    size_t Size() const { return spans_.size(); }
    std::string_view At(quint32 index) const {
        const auto& [offset, length] = spans_[index];
        return {bytes_.data() + offset, length};
    }
    // Each text's rank in GBK order (DbFunctions::CompareGbk), texts that compare equal (letters
    // A to Z as a to z) alike.
    MappedVector<quint32> Ranks() const {
        MappedVector<char> keyBytes;
        MappedVector<std::pair<size_t, size_t>> keys;
        keys.reserve(spans_.size());
        for (quint32 i = 0; i < spans_.size(); ++i) {
            const std::string_view text = At(i);
            const std::string key =
                DbFunctions::GbkSortKey(text.data(), static_cast<int>(text.size()));
            keys.push_back({keyBytes.size(), key.size()});
            keyBytes.insert(keyBytes.end(), key.begin(), key.end());
        }
        const auto keyOf = [&](quint32 i) {
            return std::string_view(keyBytes.data() + keys[i].first, keys[i].second);
        };
        MappedVector<quint32> order(spans_.size());
        std::iota(order.begin(), order.end(), quint32{0});
        std::sort(order.begin(), order.end(),
                  [&](quint32 a, quint32 b) { return keyOf(a) < keyOf(b); });
        MappedVector<quint32> ranks(spans_.size());
        quint32 rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && keyOf(order[i]) != keyOf(order[i - 1])) {
                ++rank;
            }
            ranks[order[i]] = rank;
        }
        return ranks;
    }

private:
    void Rehash() {
        MappedVector<quint32> table(std::max<size_t>(slots_.size() * 2, 1024), 0);
        const size_t mask = table.size() - 1;
        for (quint32 i = 0; i < spans_.size(); ++i) {
            size_t at = std::hash<std::string_view>()(At(i)) & mask;
            while (table[at] != 0) {
                at = (at + 1) & mask;
            }
            table[at] = i + 1;
        }
        slots_.swap(table);
    }

    MappedVector<char> bytes_;
    MappedVector<std::pair<size_t, size_t>> spans_;  // each text's offset and length in bytes_
    MappedVector<quint32> slots_;                    // 1 + the index of a text, or 0
};

// A line's field as a key of 64 bits that orders as a title click sorts: null first (0), then
// numbers by value, then texts by their rank.  A number's bits read as an unsigned number with
// the sign bit flipped, or every bit for a negative number, order as the numbers do and lie
// between 0 and the key of +inf; the texts lie above, where only NaNs (never stored) would.
constexpr quint64 kNullKey = 0;
constexpr quint64 kFirstTextKey = 0xFFF0000000000001ULL;

quint64 NumberKey(double value) {
    value += 0.0;  // -0 as 0
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr quint64 kSign = quint64{1} << 63;
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

// A line in a title click's order: its key, and its number as the distance from the smallest
// number of the list.
struct SortLine {
    quint64 key = 0;
    quint32 offset = 0;
};

// An array of `size` plain values in memory of its own, as the system gives it: zeros.
template <typename T>
class MappedArray {
public:
    explicit MappedArray(size_t size)
        : size_(size), at_(size > 0 ? static_cast<T*>(MapListMemory(size * sizeof(T))) : nullptr) {}
    ~MappedArray() {
        if (at_ != nullptr) {
            UnmapListMemory(at_, size_ * sizeof(T));
        }
    }
    MappedArray(const MappedArray&) = delete;
    MappedArray& operator=(const MappedArray&) = delete;
    void swap(MappedArray& other) noexcept {
        std::swap(size_, other.size_);
        std::swap(at_, other.at_);
    }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return at_[i]; }
    const T& operator[](size_t i) const { return at_[i]; }
    T* begin() { return at_; }
    T* end() { return at_ + size_; }
    const T* begin() const { return at_; }
    const T* end() const { return at_ + size_; }

private:
    static_assert(std::is_trivially_copyable_v<T>);
    size_t size_ = 0;
    T* at_ = nullptr;
};

// A line's number as the distance from the smallest number of the list, with its place.
struct NumberPlace {
    quint32 offset = 0;
    quint32 place = 0;
};

// Sorts `lines` by key, stably (a byte of the key at a time, from the lowest; a byte that all
// keys share is passed over), through `spare` of as many lines.
void SortByKey(MappedArray<SortLine>& lines, MappedArray<SortLine>& spare) {
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const SortLine& line : lines) {
        for (size_t b = 0; b < 8; ++b) {
            ++counts[b][(line.key >> (8 * b)) & 0xFF];
        }
    }
    for (size_t b = 0; b < 8; ++b) {
        std::array<size_t, 256>& at = counts[b];
        if (std::find(at.begin(), at.end(), lines.size()) != at.end()) {
            continue;  // every key has the same byte here
        }
        size_t sum = 0;
        for (size_t& c : at) {
            sum += std::exchange(c, sum);
        }
        for (const SortLine& line : lines) {
            spare[at[(line.key >> (8 * b)) & 0xFF]++] = line;
        }
        lines.swap(spare);
    }
}

// Where the field a title click sorts on comes from: the line itself, or a name looked up by the
// line's account code or item.
enum class Source { Line, AccountName, Item };

// The places of a list's lines by their numbers, each number as its distance from the smallest:
// in an array over the span of the numbers where they lie close together, else sorted by number.
class PlaceFinder {
public:
    static constexpr quint32 kNone = std::numeric_limits<quint32>::max();

    explicit PlaceFinder(const LineNumbers& listed) : count_(listed.Size()) {
        qint64 most = std::numeric_limits<qint64>::min();
        for (size_t i = 0; i < count_; ++i) {
            least_ = std::min(least_, listed.At(i));
            most = std::max(most, listed.At(i));
        }
        qint64 span = 0;
        plain_ = count_ < kNone && (count_ == 0 || (!__builtin_sub_overflow(most, least_, &span) &&
                                                    span < static_cast<qint64>(kNone)));
        if (!plain_ || count_ == 0) {
            return;
        }
        dense_ = static_cast<quint64>(span) < 4 * count_ + 65536;
        if (dense_) {
            MappedArray<quint32>(static_cast<size_t>(span) + 1).swap(placeAt_);
            for (size_t i = 0; i < count_; ++i) {
                placeAt_[static_cast<size_t>(listed.At(i) - least_)] = static_cast<quint32>(i) + 1;
            }
        } else {
            MappedArray<NumberPlace>(count_).swap(byNumber_);
            for (size_t i = 0; i < count_; ++i) {
                byNumber_[i] = {static_cast<quint32>(listed.At(i) - least_),
                                static_cast<quint32>(i)};
            }
            std::sort(
                byNumber_.begin(), byNumber_.end(),
                [](const NumberPlace& a, const NumberPlace& b) { return a.offset < b.offset; });
        }
    }

    // Whether the numbers lie within 2^32 of one another (and are fewer).
    bool Plain() const { return plain_; }
    qint64 Least() const { return least_; }
    // The place of the line `number` in the list, with its distance from the smallest number;
    // kNone for a number not listed.  Numbers asked for in their order are found at once.
    quint32 Find(qint64 number, quint32* offset) {
        qint64 d = 0;
        if (count_ == 0 || __builtin_sub_overflow(number, least_, &d) || d < 0 ||
            d >= static_cast<qint64>(kNone)) {
            return kNone;
        }
        *offset = static_cast<quint32>(d);
        if (dense_) {
            return *offset < placeAt_.size() ? placeAt_[*offset] - 1 : kNone;  // 0 - 1: kNone
        }
        if (next_ >= count_ || byNumber_[next_].offset != *offset) {
            const auto found = std::lower_bound(
                byNumber_.begin(), byNumber_.end(), *offset,
                [](const NumberPlace& a, quint32 sought) { return a.offset < sought; });
            if (found == byNumber_.end() || found->offset != *offset) {
                return kNone;
            }
            next_ = static_cast<size_t>(found - byNumber_.begin());
        }
        return byNumber_[next_++].place;
    }

private:
    size_t count_ = 0;
    qint64 least_ = std::numeric_limits<qint64>::max();
    bool plain_ = false, dense_ = false;
    MappedArray<quint32> placeAt_{0};       // dense: 1 + the place of each number, 0 for none
    MappedArray<NumberPlace> byNumber_{0};  // else: the places in the order of their numbers
    size_t next_ = 0;                       // where the next number is sought first
};

// The field of a list's lines a title click sorts on, as the keys of the lines: read from the
// line itself, or a name looked up by the line's account code (letters A to Z as a to z, as the
// codes compare) or item.
class FieldKeys {
public:
    explicit FieldKeys(int field) {
        const QString expr = QString::fromUtf8(kLineFields[field].second);
        column_ = expr;
        if (expr.startsWith(QLatin1String("b."))) {
            source_ = Source::AccountName;
            column_ = QStringLiteral("p.kjdm");
        } else if (expr.startsWith(QLatin1String("f1.")) || expr.startsWith(QLatin1String("f2."))) {
            source_ = Source::Item;
            column_ = expr.startsWith(QLatin1String("f1.")) ? QStringLiteral("p.fzdm1")
                                                            : QStringLiteral("p.fzdm2");
            itemField_ = expr.mid(3);
        }
    }

    // What a line's statement reads for the field (from the line, p).
    const QString& Column() const { return column_; }

    // Reads the names the field looks up.  False, with the reason, when they cannot be read.
    bool ReadNames(const QString& db, QString* error) {
        if (source_ == Source::AccountName) {
            return ReadRows(
                db, QStringLiteral("select dm, mc from kjkmEndALL"), {}, nullptr,
                [this](const DbRow& row) {
                    if (row.Type(0) == SQLITE_TEXT) {
                        const quint64 key = NameKey(row, 1);
                        accountNames_.insert_or_assign(Lowered(row.Utf8(0)), key);
                    }
                },
                error);
        }
        if (source_ == Source::Item) {
            return ReadRows(
                db, QStringLiteral("select id, ") + itemField_ + QStringLiteral(" from fzkmGL"), {},
                nullptr,
                [this](const DbRow& row) {
                    if (row.Type(0) == SQLITE_INTEGER) {
                        itemNames_.insert_or_assign(row.Int(0), NameKey(row, 1));
                    }
                },
                error);
        }
        return true;
    }

    // The key of the field read in column `col`; nothing for a value the keys do not order
    // (a blob, a whole number beyond 2^53 in size): the list's own statement sorts those.
    std::optional<quint64> KeyOf(const DbRow& row, int col) {
        switch (source_) {
            case Source::Line:
                switch (row.Type(col)) {
                    case SQLITE_NULL:
                        return kNullKey;
                    case SQLITE_INTEGER: {
                        // A whole number orders exactly as a double below 2^53 in size.
                        const qint64 value = row.Int(col);
                        return value < (qint64{1} << 53) && value > -(qint64{1} << 53)
                                   ? std::optional<quint64>(NumberKey(static_cast<double>(value)))
                                   : std::nullopt;
                    }
                    case SQLITE_FLOAT:
                        return NumberKey(row.Double(col));
                    case SQLITE_TEXT:
                        return TextKey(row.Utf8(col));
                    default:
                        return std::nullopt;
                }
            case Source::AccountName: {
                const auto name = row.Type(col) == SQLITE_TEXT
                                      ? accountNames_.find(Lowered(row.Utf8(col)))
                                      : accountNames_.end();
                return name != accountNames_.end() ? name->second : kNullKey;
            }
            case Source::Item: {
                const auto name = row.Type(col) == SQLITE_INTEGER ? itemNames_.find(row.Int(col))
                                                                  : itemNames_.end();
                return name != itemNames_.end() ? name->second : kNullKey;
            }
        }
        return std::nullopt;
    }

    // The keys of texts made their ranks in GBK order.
    void RankTexts(MappedArray<SortLine>& lines) const {
        if (texts_.Size() == 0) {
            return;
        }
        const MappedVector<quint32> ranks = texts_.Ranks();
        for (SortLine& line : lines) {
            if (line.key >= kFirstTextKey) {
                line.key = kFirstTextKey + ranks[static_cast<size_t>(line.key - kFirstTextKey)];
            }
        }
    }

private:
    quint64 TextKey(std::string_view text) { return kFirstTextKey + texts_.Add(text); }
    quint64 NameKey(const DbRow& row, int col) {
        return row.Type(col) == SQLITE_NULL ? kNullKey : TextKey(row.Utf8(col));
    }
    const std::string& Lowered(std::string_view text) {
        code_.assign(text);
        for (char& c : code_) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return code_;
    }

    Source source_ = Source::Line;
    QString column_, itemField_;
    TextSet texts_;  // the texts met; a key of a text is its index until ranked
    std::unordered_map<std::string, quint64> accountNames_;
    std::unordered_map<qint64, quint64> itemNames_;
    std::string code_;  // a code as it is looked up
};

}  // namespace

enum class LineList::Sorted { Done, Failed, Changed, NotPlain };

bool LineList::SortBy(const QString& field, bool descending, QString* error) {
    const auto start = std::chrono::steady_clock::now();
    const int f = FieldIndex(field);
    if (f < 0) {
        return false;
    }
    spans_ = {};
    bool sorted = false;
    try {
        const Sorted inMemory = SortInMemory(f, descending, error);
        sorted = inMemory == Sorted::Done ||
                 (inMemory == Sorted::NotPlain && SortThroughQuery(f, descending, error));
    } catch (const std::bad_alloc&) {
        sorted = false;
        if (error != nullptr) {
            *error = NoMemoryText(true);
        }
    }
    spans_.whole = MsSince(start);
    return sorted;
}

LineList::Sorted LineList::SortInMemory(int field, bool descending, QString* error) {
    auto start = std::chrono::steady_clock::now();
    std::optional<PlaceFinder> places(std::in_place, listed_);
    if (!places->Plain()) {
        return Sorted::NotPlain;
    }
    FieldKeys keys(field);
    if (!keys.ReadNames(db_, error)) {
        return Sorted::Failed;
    }
    // The field of every line, each put at its place in the list: read in the table's order
    // where the list was (it makes up a good part of the table), else through the months' index.
    const size_t count = listed_.Size();
    MappedArray<SortLine> lines(count);
    size_t found = 0;
    bool plain = true, same = true;
    const QString columns = QStringLiteral("p.id, ") + keys.Column();
    const bool read = ReadRowsSparingCache(
        db_, kListCacheKb,
        scanned_
            ? QString(ScanSql(columns, query_) + QStringLiteral(" order by p.id"))
            : QString(QStringLiteral("select ") + columns + LineFrom(query_) + query_.lineWhere),
        scanned_ ? ScanParams(query_) : query_.params, nullptr,
        [&](const DbRow& row) {
            if (!plain || !same) {
                return;
            }
            // A line not listed (or listed no more): the lines changed since the list was read.
            quint32 offset = 0;
            const quint32 place =
                found < count ? places->Find(row.Int(0), &offset) : PlaceFinder::kNone;
            if (place == PlaceFinder::kNone) {
                same = false;
                return;
            }
            ++found;
            const std::optional<quint64> key = keys.KeyOf(row, 1);
            plain = key.has_value();
            lines[place] = {key.value_or(0), offset};
        },
        error);
    if (!read) {
        return Sorted::Failed;
    }
    if (!plain) {
        return Sorted::NotPlain;
    }
    if (!same || found != count) {
        return Sorted::Changed;  // the lines changed since the list was read: the order stays
    }
    const qint64 least = places->Least();
    places.reset();
    spans_.keys = MsSince(start);

    // Sorted stably from the list's order, the keys reversed for a descending order: equal
    // fields keep the list's order either way.
    start = std::chrono::steady_clock::now();
    keys.RankTexts(lines);
    if (descending) {
        for (SortLine& line : lines) {
            line.key = ~line.key;
        }
    }
    {
        MappedArray<SortLine> spare(count);
        SortByKey(lines, spare);
    }
    spans_.sorted = MsSince(start);

    start = std::chrono::steady_clock::now();
    LineNumbers shown;
    for (const SortLine& line : lines) {
        shown.Append(least + line.offset);
    }
    shown_ = std::move(shown);
    blocks_.clear();
    spans_.numbers = MsSince(start);
    return Sorted::Done;
}

// The field of every line in the list's order read whole through the list's statement and
// sorted as a query sorts it: for values the sort in memory does not order (a blob, a whole
// number beyond 2^53).
bool LineList::SortThroughQuery(int field, bool descending, QString* error) {
    std::unique_ptr<DbQuery> keys;
    if (!OpenQuery(keys, db_,
                   QStringLiteral("select p.id as id, ") + FieldExpr(field) + kAllJoins +
                       query_.lineWhere + query_.lineOrder,
                   query_.params)) {
        if (error != nullptr) {
            *error = keys ? keys->ErrorText() : QString();
        }
        return false;
    }
    keys->SortBy(QString::fromLatin1(kLineFields[field].first), descending);
    LineNumbers shown;
    for (int r = 1; r <= keys->RecordCount(); ++r) {
        shown.Append(keys->ValueAt(r, 0).toLongLong());
    }
    if (shown.Size() != listed_.Size()) {
        return false;  // the set changed since the query: the order shown stays
    }
    shown_ = std::move(shown);
    blocks_.clear();
    return true;
}

bool LineList::ReadAll(std::unique_ptr<DbQuery>& all, const QString& sortField, bool descending,
                       QString* error) const {
    if (!OpenQuery(all, db_, query_.sql, query_.params)) {
        if (error != nullptr) {
            *error = all ? all->ErrorText() : QString();
        }
        return false;
    }
    if (!sortField.isEmpty()) {
        all->SortBy(sortField, descending);
    }
    return true;
}

Totals Sum(const LineList& list) {
    return list.ListTotals();
}

Totals Sum(const DbQuery& list) {
    Totals t;
    t.count = list.RecordCount();
    const int jf = list.FieldIndex(QStringLiteral("jfje"));
    const int df = list.FieldIndex(QStringLiteral("dfje"));
    for (int r = 1; r <= t.count; ++r) {
        t.debitCents += ToCents(list.ValueAt(r, jf).toDouble());
        t.creditCents += ToCents(list.ValueAt(r, df).toDouble());
    }
    return t;
}

QString NoMemoryText(bool sorting) {
    return WorkFailure(WorkFailure::Kind::Memory)
        .Text(sorting ? QStringLiteral("排序") : QStringLiteral("读取"));
}

QString CentsText(qint64 cents) {
    const qint64 magnitude = std::llabs(cents);
    QString text = (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
    const int fraction = static_cast<int>(magnitude % 100);
    if (fraction != 0) {
        text += u'.' + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (text.endsWith(u'0')) {
            text.chop(1);
        }
    }
    return text;
}

QString TotalsText(const Totals& t) {
    return QStringLiteral("●记 录 数：") + QString::number(t.count) + QStringLiteral("    ") +
           QStringLiteral("●借方合计：") + CentsText(t.debitCents) + QStringLiteral("     ") +
           QStringLiteral("●贷方合计：") + CentsText(t.creditCents);
}

QString FieldText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::Double) {
        return BookText::GeneralNumber(value.toDouble());
    }
    return value.toString();
}

std::shared_ptr<const BookRowSource> RowSource(const DbQuery& list) {
    return std::make_shared<ListRows<DbQuery>>(list);
}

std::shared_ptr<const BookRowSource> RowSource(const LineList& list) {
    return std::make_shared<ListRows<LineList>>(list);
}

Rgb LineColour(const QString& isAuto1, qint64 pzh) {
    const bool even = pzh % 2 == 0;
    if (isAuto1 == QStringLiteral("是")) {
        return even ? Rgb{175, 235, 235} : Rgb{224, 255, 255};
    }
    return even ? Rgb{255, 255, 255} : Rgb{218, 248, 218};
}

QString JournalText(const DbRecord& line) {
    if (!line.IsValid() || !IsJournal(line.AsInt(QStringLiteral("kjsx")))) {
        return {};
    }
    return QStringLiteral("日记账信息：●对方单位：") + line.AsString(QStringLiteral("fzkmmc2")) +
           QStringLiteral("  ") + QStringLiteral("●票据名称：") +
           line.AsString(QStringLiteral("qtxx1")) + QStringLiteral("  ") +
           QStringLiteral("●票据号码：") + line.AsString(QStringLiteral("qtxx2"));
}

bool ShowsForeignFigures(const DbRecord& line) {
    if (!line.IsValid()) {
        return false;
    }
    bool figures = false;
    for (const char* field : {"jfsl", "jfdj", "dfsl", "dfdj"}) {
        figures = figures || line.AsDouble(QString::fromLatin1(field)) != 0.0;
    }
    return figures && IsForeignCurrency(line.AsInt(QStringLiteral("fzsx")));
}

Sort NextSort(const Sort& now, const QString& field) {
    const bool ascendingOnIt = !now.descending && !now.field.isEmpty() &&
                               now.field.compare(field, Qt::CaseInsensitive) == 0;
    return Sort{field, ascendingOnIt};
}

QString ExportName(const QString& ztName) {
    return ztName + QStringLiteral("_凭证一览表.xls");
}

DbGridData ExportData(const DbQuery& list, bool figuresShown, const QStringList& figureTitles) {
    DbGridData data;
    data.open = list.IsOpen();
    const std::vector<Column>& columns = Columns();
    for (int c = 0; c < kColCount; ++c) {
        const Column& col = columns[static_cast<size_t>(c)];
        DbGridColumn out;
        out.caption = col.title;
        if (c >= kColFirstFigure && c <= kColLastFigure &&
            c - kColFirstFigure < figureTitles.size()) {
            out.caption = figureTitles[c - kColFirstFigure];
        }
        out.visible =
            col.shown == Shown::Always || (col.shown == Shown::WithFigures && figuresShown);
        out.hasField = list.HasField(col.field);
        data.columns.push_back(out);
    }
    const std::shared_ptr<const BookRowSource> rows = RowSource(list);
    data.records.reserve(static_cast<size_t>(rows->RowCount()));
    for (int r = 0; r < rows->RowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < kColCount; ++c) {
            texts << rows->Cell(r, c);
        }
        data.records.push_back(std::move(texts));
    }
    return data;
}

VoucherPrintRequest PrintRequest(const BookSetInfo& set, const Conditions& conditions) {
    VoucherPrintRequest print;
    print.dbName = set.dbFile;
    print.ztName = set.ztName;
    print.dwmc = set.dwmc;
    print.year = conditions.year;
    print.month = conditions.month1;
    print.pzh1 = conditions.pzh1;
    print.pzh2 = conditions.pzh2;
    return print;
}

}  // namespace ScPz1
