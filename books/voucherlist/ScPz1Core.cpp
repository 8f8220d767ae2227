#include "books/voucherlist/ScPz1Core.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "books/ledgers/BookSet.h"
#include "books/toolkit/BookText.h"
#include "books/voucherlist/FieldKeys.h"
#include "books/voucherlist/KeySort.h"
#include "books/voucherlist/ListLines.h"
#include "books/voucherlist/MappedArray.h"
#include "books/voucherlist/PlaceFinder.h"
#include "core/base/Codes.h"
#include "core/base/WorkThread.h"
#include "core/db/DbFunctions.h"
#include "core/db/DbReadSnapshot.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

namespace ScPz1 {

namespace {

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

// The grid's rows over a list of either kind; for a LineList, lines not held show as such.
template <typename List>
class ListRows final : public BookRowSource {
public:
    explicit ListRows(const List& list, std::function<void(int recNo)> wanted = {})
        : list_(list), wanted_(std::move(wanted)) {
        for (const Column& c : Columns()) {
            fields_.push_back(list.FieldIndex(c.field));
        }
    }
    int RowCount() const override { return list_.RecordCount(); }
    QString Cell(int dataRow, int col) const override {
        if (col < 0 || col >= static_cast<int>(fields_.size()) || fields_[col] < 0) {
            return {};
        }
        const int recNo = dataRow + 1;
        if constexpr (std::is_same_v<List, LineList>) {
            if (!list_.Held(recNo) && recNo <= list_.RecordCount()) {
                if (wanted_) {
                    wanted_(recNo);
                }
                return list_.Failed(recNo) ? kLineNotRead : kLineBeingRead;
            }
            if (list_.Gone(recNo)) {
                return kLineGone;
            }
        }
        return FieldText(list_.ValueAt(recNo, fields_[col]));
    }

private:
    const List& list_;
    std::function<void(int recNo)> wanted_;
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

std::optional<ListQuery> BuildListQuery(const Conditions& c, const QString& pzOrder,
                                        Bound* noNumber) {
    ListQuery q;
    q.params = {QStringLiteral("0"), QStringLiteral("z"), c.year.trimmed()};
    QStringList parts, lineParts;
    bool valid = true, names = false, items = false;
    // One condition on a bound: none for a blank text unless `always`.  `field` is A4's, `line`
    // the same read from the line (p).
    auto bound = [&](Bound which, const char* field, const char* op, const QString& text,
                     bool always, bool whole) {
        if (!always && text.trimmed().isEmpty()) {
            return;
        }
        const std::optional<QVariant> value = whole ? WholeNumber(text) : Amount(text);
        if (!value) {
            if (valid && noNumber != nullptr) {
                *noNumber = which;
            }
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
    bound(Bound::Month1, "month", ">=", c.month1, true, true);
    bound(Bound::Month2, "month", "<=", c.month2, true, true);
    bound(Bound::Pzh1, "pzh", ">=", c.pzh1, false, true);
    bound(Bound::Pzh2, "pzh", "<=", c.pzh2, false, true);
    contains("zy", "p.zy", c.zy);
    contains("kjkmmc", "b.mc", c.km);
    contains("fzkmmc1", "f1.mc", c.fz);
    names = !c.km.trimmed().isEmpty();
    items = !c.fz.trimmed().isEmpty();
    bound(Bound::Jf1, "jfje", ">=", c.jf1, false, false);
    bound(Bound::Jf2, "jfje", "<=", c.jf2, false, false);
    bound(Bound::Df1, "dfje", ">=", c.df1, false, false);
    bound(Bound::Df2, "dfje", "<=", c.df2, false, false);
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

// The lines with every name joined.
const QString kAllJoins = QStringLiteral(
    " from pzGL p left join kjkmEndALL b on p.kjdm = b.dm left join fzkmGL f1 on p.fzdm1 = f1.id"
    " left join fzkmGL f2 on p.fzdm2 = f2.id");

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

LineList::LineList() = default;
LineList::~LineList() = default;

const QStringList& LineList::FieldNames() {
    return LineBlocks::FieldNames();
}

int LineList::FieldIndex(const QString& name) const {
    return LineBlocks::FieldIndex(name);
}

std::function<void()>& BetweenTotalsAndLines() {
    static std::function<void()> hook;
    return hook;
}

bool LineList::Open(const QString& dbFile, const ListQuery& query, QString* error) {
    const auto start = std::chrono::steady_clock::now();
    db_ = dbFile;
    query_ = query;
    // A sort's work still holding the lines read before keeps them; this list reads its own.
    listed_ = std::make_shared<const LineNumbers>();
    shown_.Clear();
    blocks_.Renew(true);
    gone_.reset();
    totals_ = {};
    seenAt_.reset();
    spans_ = {};
    scanned_ = false;
    bool read = false;
    try {
        auto listed = std::make_shared<LineNumbers>();
        read = OpenAtOneMoment(dbFile, query, listed.get(), error);
        if (read) {
            listed_ = std::move(listed);
        }
    } catch (const std::bad_alloc&) {
        read = false;
        if (error != nullptr) {
            *error = NoMemoryText(false);
        }
    }
    if (!read) {
        totals_ = {};
    }
    spans_.tableOrder = read && scanned_;
    spans_.whole = MsSince(start);
    return read;
}

bool LineList::OpenAtOneMoment(const QString& dbFile, const ListQuery& query, LineNumbers* listed,
                               QString* error) {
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
        read = ReadNumbers(dbFile, query, listed, &t, error, &scanned_);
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
        read = ReadNumbers(dbFile, query, listed, nullptr, error, &scanned_);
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
    if (read && static_cast<size_t>(t.count) != listed->Size()) {
        // Two statements of one moment that count differently (a line the reading connection
        // itself wrote in between, a damaged index): both from one pass.
        listed->Clear();
        read = ReadNumbers(dbFile, query, listed, &t, error);
    }
    if (read) {
        totals_ = t;
        seenAt_ = moment.ChangeCounter();
    }
    return read;
}

bool LineList::Held(int recNo) const {
    return recNo >= 1 && recNo <= RecordCount() && blocks_.Held(recNo - 1);
}

bool LineList::Failed(int recNo) const {
    return recNo >= 1 && recNo <= RecordCount() && blocks_.Failed(recNo - 1);
}

bool LineList::Gone(int recNo) const {
    return recNo >= 1 && recNo <= RecordCount() && blocks_.Gone(recNo - 1);
}

std::optional<LineList::BlockRead> LineList::BlockWork(int recNo) const {
    return ListBlockRead(blocks_.Work(db_, Shown(), recNo - 1));
}

std::optional<LineList::BlockRead> LineList::BlockWorkAgain(int recNo) const {
    return ListBlockRead(blocks_.WorkAgain(db_, Shown(), recNo - 1));
}

std::optional<LineList::BlockRead> LineList::ListBlockRead(
    std::optional<LineBlocks::Read> block) const {
    if (!block) {
        return std::nullopt;
    }
    BlockRead read;
    read.block = std::move(*block);
    read.listed = listed_;
    read.gone = gone_;
    return read;
}

void LineList::BlockRead::Do() {
    totals.reset();
    nowGone.reset();
    block.Do();
    if (!block.read || !listed) {
        return;
    }
    bool counted = true;
    for (const qint64 number : block.Gone()) {
        counted = counted && gone && std::binary_search(gone->begin(), gone->end(), number);
    }
    if (counted) {
        return;
    }
    // A line the list still counts is no more: the lines listed counted as they are now.
    QString error;
    try {
        Totals now;
        auto found = std::make_shared<std::vector<qint64>>();
        if (CountListed(block.db, *listed, &now, found.get(), &error)) {
            totals = now;
            nowGone = std::move(found);
            return;
        }
    } catch (const std::bad_alloc&) {
        error = NoMemoryText(false);
    }
    // The block is not shown without the count and totals that hold none of its lines gone.
    block.read = false;
    block.error = error;
    block.lines.reset();
    block.recNo.clear();
}

LineList::Taken LineList::TakeBlock(BlockRead read, QString* error) {
    const bool counted = read.totals && read.nowGone && read.listed == listed_;
    const Taken taken =
        blocks_.Take(std::move(read.block), static_cast<size_t>(RecordCount()), error);
    if (taken == Taken::Kept && counted) {
        totals_ = *read.totals;
        gone_ = std::move(read.nowGone);
        // A block held that shows one of them as a line still there is read again, as it is now.
        blocks_.Forget(*gone_);
    }
    return taken;
}

bool LineList::ReadBlock(int recNo, QString* error) {
    std::optional<BlockRead> work = BlockWork(recNo);
    if (!work) {
        return Held(recNo);
    }
    work->Do();
    return TakeBlock(std::move(*work), error) == Taken::Kept;
}

QVariant LineList::ValueAt(int recNo, int field) const {
    return recNo >= 1 && recNo <= RecordCount() ? blocks_.ValueAt(recNo - 1, field) : QVariant();
}

DbRecord LineList::RecordAt(int recNo) const {
    return recNo >= 1 && recNo <= RecordCount() ? blocks_.RecordAt(recNo - 1) : DbRecord();
}

// ---- The order of a title click ----
//
// A title click reads only the field of each line (in the table's own order where the list makes
// up a good part of the table, as the list itself is read), with the line's number, finds the
// line's place in the list by its number, and sorts the lines by field and place in memory of
// their own, given back once the new order is packed.  Texts are met once each and sorted apart
// by their GBK keys: each line then sorts by its text's rank.

namespace {

enum class Sorted { Done, Failed, Changed, NotPlain };

// Sorts the lines `listed` (read in the table's order when `tableOrder`) into `work->shown` in
// memory of the list's own; with `now`, the count and totals of the lines as they are now are
// summed in the same pass (else their amounts are not read).  Changed, nothing sorted, when the
// lines are no longer those listed.  The moment the lines are read at, when given, is let go
// once they are read, before they are sorted.
Sorted SortInMemory(LineList::Sorting* work, const LineNumbers& listed, bool tableOrder,
                    Totals* now, std::optional<DbReadSnapshot>* moment = nullptr) {
    const QString& db = work->db;
    const ListQuery& query = work->query;
    auto start = std::chrono::steady_clock::now();
    std::optional<PlaceFinder> places(std::in_place, listed);
    if (!places->Plain()) {
        return Sorted::NotPlain;
    }
    FieldKeys keys(LineBlocks::FieldSource(work->field));
    if (!keys.ReadNames(db, &work->error)) {
        return Sorted::Failed;
    }
    // The field of every line, each put at its place in the list: read in the table's order
    // where the list was (it makes up a good part of the table), else through the months' index.
    const size_t count = listed.Size();
    MappedArray<SortLine> lines(count);
    size_t found = 0;
    bool plain = true, same = true;
    Totals sums;
    const QString columns =
        (now != nullptr ? QStringLiteral("p.id, p.jfje, p.dfje, ") : QStringLiteral("p.id, ")) +
        keys.Column();
    const int keyCol = now != nullptr ? 3 : 1;
    const bool read = ReadRowsSparingCache(
        db, kListCacheKb,
        tableOrder
            ? QString(ScanSql(columns, query) + QStringLiteral(" order by p.id"))
            : QString(QStringLiteral("select ") + columns + LineFrom(query) + query.lineWhere),
        tableOrder ? ScanParams(query) : query.params, nullptr,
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
            if (now != nullptr) {
                ++sums.count;
                sums.debitCents += ToCents(row.Double(1));
                sums.creditCents += ToCents(row.Double(2));
            }
            const std::optional<quint64> key = keys.KeyOf(row, keyCol);
            plain = key.has_value();
            lines[place] = {key.value_or(0), offset};
        },
        &work->error);
    if (moment != nullptr) {
        moment->reset();
    }
    if (!read) {
        return Sorted::Failed;
    }
    if (!plain) {
        return Sorted::NotPlain;
    }
    if (!same || found != count) {
        return Sorted::Changed;
    }
    if (now != nullptr) {
        *now = sums;
    }
    const qint64 least = places->Least();
    places.reset();
    work->spans.keys = MsSince(start);

    // Sorted stably from the list's order, the keys reversed for a descending order: equal
    // fields keep the list's order either way.
    start = std::chrono::steady_clock::now();
    keys.RankTexts(lines);
    if (work->descending) {
        for (SortLine& line : lines) {
            line.key = ~line.key;
        }
    }
    {
        MappedArray<SortLine> spare(count);
        SortByKey(lines, spare);
    }
    work->spans.sorted = MsSince(start);

    start = std::chrono::steady_clock::now();
    LineNumbers shown;
    for (const SortLine& line : lines) {
        shown.Append(least + line.offset);
    }
    work->shown = std::move(shown);
    work->spans.numbers = MsSince(start);
    return Sorted::Done;
}

// The lines read again as they are now, with their count and totals, and sorted, at one moment of
// the database: for lines that changed since the list was read.
Sorted SortAsTheyAreNow(LineList::Sorting* work) {
    std::optional<DbReadSnapshot> moment(std::in_place, work->db);
    if (!moment->IsHeld()) {
        work->error = moment->ErrorText();
        return Sorted::Failed;
    }
    const std::optional<quint32> seenAt = moment->ChangeCounter();
    auto lines = std::make_shared<LineNumbers>();
    Totals totals;
    bool tableOrder = false;
    if (!ReadNumbers(work->db, work->query, lines.get(), &totals, &work->error, &tableOrder)) {
        return Sorted::Failed;
    }
    // The totals were read with the lines, at this moment.
    const Sorted sorted = SortInMemory(work, *lines, tableOrder, nullptr, &moment);
    if (sorted == Sorted::Done) {
        work->renewed = std::move(lines);
        work->totals = totals;
        work->renewedTableOrder = tableOrder;
        work->seenAt = seenAt;
    }
    return sorted;
}

// The field of every line in the list's order read whole through the list's statement, as the
// lines are now, with their amounts, and sorted as a query sorts it: for values the sort in memory
// does not order (a blob, a whole number beyond 2^53), or lines that changed again.
bool SortThroughQuery(LineList::Sorting* work) {
    std::unique_ptr<DbQuery> keys;
    // The amounts as SQLite takes them for a number (as the list's totals read them).
    if (!OpenQuery(keys, work->db,
                   QStringLiteral("select p.id as id, p.jfje + 0.0 as jf_sum, p.dfje + 0.0 as "
                                  "df_sum, ") +
                       LineBlocks::FieldExpr(work->field) + kAllJoins + work->query.lineWhere +
                       work->query.lineOrder,
                   work->query.params)) {
        work->error = keys ? keys->ErrorText() : QString();
        return false;
    }
    auto lines = std::make_shared<LineNumbers>();
    Totals totals;
    for (int r = 1; r <= keys->RecordCount(); ++r) {
        lines->Append(keys->ValueAt(r, 0).toLongLong());
        ++totals.count;
        totals.debitCents += ToCents(keys->ValueAt(r, 1).toDouble());
        totals.creditCents += ToCents(keys->ValueAt(r, 2).toDouble());
    }
    bool same = lines->Size() == work->listed->Size();
    for (size_t i = 0; same && i < lines->Size(); ++i) {
        same = lines->At(i) == work->listed->At(i);
    }
    keys->SortBy(LineBlocks::FieldNames()[work->field], work->descending);
    LineNumbers shown;
    for (int r = 1; r <= keys->RecordCount(); ++r) {
        shown.Append(keys->ValueAt(r, 0).toLongLong());
    }
    work->shown = std::move(shown);
    if (!same || totals != work->listedTotals) {
        work->renewed = std::move(lines);
        work->totals = totals;
        work->renewedTableOrder = work->tableOrder;
    }
    work->seenAt.reset();  // read at no one moment: the next click reads the amounts again
    return true;
}

}  // namespace

LineList::Sorting LineList::SortWork(const QString& field, bool descending) const {
    Sorting work;
    work.db = db_;
    work.query = query_;
    work.listed = listed_;
    work.listedTotals = totals_;
    work.listedAt = seenAt_;
    work.tableOrder = scanned_;
    work.field = FieldIndex(field);
    work.descending = descending;
    return work;
}

void LineList::Sorting::Do() {
    const auto start = std::chrono::steady_clock::now();
    spans = {};
    sorted = false;
    error.clear();
    if (field < 0 || !listed) {
        return;
    }
    try {
        Sorted done = Sorted::Failed;
        // The field of every line at one moment of the database, which tells whether anything was
        // written since the list was read.  When nothing was, the lines and their amounts are
        // those listed, and only the field is read; else the amounts are summed in the same pass,
        // so that an amount another copy changed on a line listed gives the totals the lines hold
        // now.
        std::optional<DbReadSnapshot> moment(std::in_place, db);
        if (!moment->IsHeld()) {
            error = moment->ErrorText();
            moment.reset();
        } else {
            seenAt = moment->ChangeCounter();
            const bool unchanged = listedAt.has_value() && seenAt == listedAt;
            spans.amountsRead = !unchanged;
            Totals now;
            done = SortInMemory(this, *listed, tableOrder, unchanged ? nullptr : &now, &moment);
            if (done == Sorted::Done && !unchanged && now != listedTotals) {
                // The same lines, an amount of one changed: the totals the lines hold now.
                renewed = listed;
                totals = now;
                renewedTableOrder = tableOrder;
            }
        }
        moment.reset();
        if (done == Sorted::Changed) {
            // The lines changed since the list was read (another copy saved, changed or deleted
            // one): the list becomes the lines as they are now.
            done = SortAsTheyAreNow(this);
        }
        sorted = done == Sorted::Done ||
                 ((done == Sorted::NotPlain || done == Sorted::Changed) && SortThroughQuery(this));
    } catch (const std::bad_alloc&) {
        sorted = false;
        renewed.reset();
        error = NoMemoryText(true);
    }
    if (sorted && !shown.Empty()) {
        // The lines first shown in the new order are read with it.
        const int index = std::clamp(firstShown, 1, static_cast<int>(shown.Size())) - 1;
        BlockRead read;
        read.block = LineBlocks::ReadOf(db, shown, index);
        read.listed = renewed ? renewed : listed;
        read.Do();
        if (read.block.read) {
            block = std::move(read);
        }
    }
    spans.whole = MsSince(start);
}

bool LineList::TakeSort(Sorting sorting, QString* error) {
    if (sorting.listed != listed_) {
        return false;  // the list was read again meanwhile: the order is of other lines
    }
    spans_ = sorting.spans;
    if (!sorting.sorted) {
        if (error != nullptr) {
            *error = sorting.error;
        }
        return false;
    }
    const bool renewed = sorting.renewed != nullptr;
    if (renewed) {
        listed_ = std::move(sorting.renewed);
        totals_ = sorting.totals;
        scanned_ = sorting.renewedTableOrder;
    }
    // The lines and totals held are those of the sort's moment.
    seenAt_ = sorting.seenAt;
    shown_ = std::move(sorting.shown);
    // The lines shown are others; the accounts' names are read again with the lines' next block
    // when the lines changed.
    blocks_.Renew(renewed);
    // The block the sort read in its new order.
    if (renewed) {
        gone_.reset();  // the lines as they are now: none is gone
    }
    if (sorting.block && sorting.block->block.read) {
        sorting.block->block.order = blocks_.Order();
        (void)TakeBlock(std::move(*sorting.block), nullptr);
    }
    return true;
}

bool LineList::SortBy(const QString& field, bool descending, QString* error) {
    Sorting work = SortWork(field, descending);
    work.Do();
    return TakeSort(std::move(work), error);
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

std::shared_ptr<const BookRowSource> RowSource(const LineList& list,
                                               std::function<void(int recNo)> wanted) {
    return std::make_shared<ListRows<LineList>>(list, std::move(wanted));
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

bool ReadExport(const QString& dbFile, const ListQuery& query, const Sort& sort, bool figuresShown,
                const QStringList& figureTitles, DbGridData* data, QString* error) {
    std::unique_ptr<DbQuery> all;
    if (!OpenQuery(all, dbFile, query.sql, query.params)) {
        if (error != nullptr) {
            *error = all ? all->ErrorText() : QString();
        }
        CloseQuery(all, true);
        return false;
    }
    if (!sort.field.isEmpty()) {
        all->SortBy(sort.field, sort.descending);
    }
    *data = ExportData(*all, figuresShown, figureTitles);
    CloseQuery(all, true);
    return true;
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
