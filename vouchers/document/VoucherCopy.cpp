/*
 * Copies a range of vouchers into a target month, or moves them when source and target are one
 * set, and finds and lists the sets of another installation. RunVoucherCopy checks rights and
 * typed input, then CopyUnderLock reads the source lines, compares accounts, maps items, plans
 * numbers and writes, all target changes inside one transaction. Results travel back as an
 * Outcome, which becomes a message after the connections have gone out of scope. The column order
 * of PzGLColumns is shared by the SELECT, SourceRow and the INSERT, and the rows must stay sorted
 * by pzh for the numbering.
 */
#include "vouchers/document/VoucherCopy.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringBuilder>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/document/VoucherToolWrite.h"

namespace {

// The outcome of the work done under the connections: a message to show once they are closed
// (so that no lock is held while the operator reads it).
struct Outcome {
    // Refused means a rule of the copy was not met and `text` is shown as it is; Failed means
    // `text` is a technical reason that RunVoucherCopy wraps in a failure message.
    enum Kind { Done, Refused, Failed } kind = Done;
    QString text;
    // Vouchers copied or moved, not lines; filled only for Done.
    int count = 0;
};

Outcome Refuse(const QString& text) {
    return {Outcome::Refused, text, 0};
}

Outcome Fail(const QString& reason) {
    return {Outcome::Failed, reason, 0};
}

// Surrounding blanks are accepted; text that is not an integer gives false and leaves 0 in
// `*value`. The range is not checked, so a month of 13 passes here.
bool ParseInt(const QString& text, int* value) {
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// A source line as read: its values in PzGLColumns order.
struct SourceRow {
    // Indexed by ColumnIndex, so a value is found by name and not by a fixed position.
    std::vector<QVariant> values;
    qint64 id = 0;
    int pzh = 0;
};

// The voucher range includes both ends. With pzh1 above pzh2 the query matches nothing, and the
// operator is told that there is nothing to copy.
struct Range {
    int srcYear = 0, srcMonth = 0, pzh1 = 0, pzh2 = 0, dstYear = 0, dstMonth = 0;
};

// Gives -1 for a name outside PzGLColumns. Callers cast the result to size_t without a test, so
// the names they pass must stay in that list.
int ColumnIndex(const QString& name) {
    return static_cast<int>(PzGLColumns().indexOf(name));
}

// Selects the columns in PzGLColumns order, which makes a field's index equal to its ColumnIndex.
// Sorting by pzh keeps a voucher's lines together, as SourceNumbers needs, and XhInPzh then ID
// keep the lines in sequence when they are inserted again.
bool ReadSourceRows(DbConnection& conn, const Range& r, std::vector<SourceRow>* rows,
                    QString* error) {
    DbQuery q;
    if (!q.Open(conn,
                QStringLiteral("SELECT ") % PzGLColumns().join(QStringLiteral(", ")) %
                    QStringLiteral(" FROM pzGL WHERE year = ? AND month = ? AND pzh >= ? AND "
                                   "pzh <= ? ORDER BY pzh, XhInPzh, ID"),
                {r.srcYear, r.srcMonth, r.pzh1, r.pzh2})) {
        *error = q.ErrorText();
        return false;
    }
    const int idCol = ColumnIndex(QStringLiteral("ID"));
    const int pzhCol = ColumnIndex(QStringLiteral("pzh"));
    // Records count from 1 but fields from 0.
    for (int rec = 1; rec <= q.RecordCount(); ++rec) {
        SourceRow row;
        for (int f = 0; f < q.FieldCount(); ++f) {
            row.values.push_back(q.ValueAt(rec, f));
        }
        row.id = row.values[static_cast<size_t>(idCol)].toLongLong();
        row.pzh = row.values[static_cast<size_t>(pzhCol)].toInt();
        rows->push_back(std::move(row));
    }
    return true;
}

// The target's leaves must carry every (account, attribute) pair of the lines.
std::optional<QString> CheckTargetAccounts(DbConnection& dst, const std::vector<SourceRow>& rows,
                                           const QString& dstSetName, QString* error) {
    DbQuery km;
    if (!km.Open(dst, QStringLiteral("SELECT dm, sx FROM kjkmGL WHERE mj <> 0"))) {
        *error = km.ErrorText();
        // An empty text with `*error` set reports a failed query, not a refusal; the caller has to
        // look at `error` first.
        return QString();
    }
    // Leaf accounts only: a code that exists in the target as a parent account is reported as
    // missing, since lines can't be booked there.
    QHash<QString, int> leaves;
    for (km.First(); !km.Eof(); km.Next()) {
        leaves.insert(km.AsString(QStringLiteral("dm")), km.AsInt(QStringLiteral("sx")));
    }
    const int kjdmCol = ColumnIndex(QStringLiteral("kjdm"));
    const int kjsxCol = ColumnIndex(QStringLiteral("kjsx"));
    // The set checks a pair once however many lines use it, and in code order, so the mismatch
    // reported is the one with the lowest code. A code used with two attributes, say 3 and 5,
    // yields two pairs, and at least one of them must fail against the single attribute of the
    // target's leaf.
    std::set<std::pair<QString, int>> pairs;
    for (const SourceRow& row : rows) {
        pairs.insert({row.values[static_cast<size_t>(kjdmCol)].toString(),
                      row.values[static_cast<size_t>(kjsxCol)].toInt()});
    }
    const QString head = QStringLiteral("要复制的凭证里面会计科目代码：");
    for (const auto& [code, sx] : pairs) {
        const auto leaf = leaves.constFind(code);
        if (leaf == leaves.constEnd()) {
            return head + code + QStringLiteral("\n在目标账套里面不存在该科目！\n请先在【") +
                   dstSetName + QStringLiteral("】里面补充该科目后再复制。");
        }
        if (*leaf != sx) {
            return head + code + QStringLiteral(" 的属性为：") + GetKjsxName(sx, false) +
                   QStringLiteral("\n但在【") + dstSetName + QStringLiteral("】里属性为：") +
                   GetKjsxName(*leaf, false) + QStringLiteral("\n两者不一样，无法复制！");
        }
    }
    return std::nullopt;
}

// Items are matched by bh and mc alone, because IDs differ between sets. sx is carried along for
// the INSERT of a missing item and is not compared.
struct ItemKey {
    int bh = 0;
    QString mc;
    int sx = 0;
};

// Maps the source's item ids to the target's by (bh, mc), adding the items the lines use as
// their own item (fzdm1) that the target lacks.  Counter-parties (fzdm2) are only mapped.
class ItemMap {
public:
    // Has to run before AddMissing and Find, which work only on the two maps filled here. Both
    // tables are read whole, so no query per line is needed later.
    bool Read(DbConnection& src, DbConnection& dst, QString* error) {
        DbQuery s;
        if (!s.Open(src, QStringLiteral("SELECT ID, bh, mc, sx FROM fzkmGL"))) {
            *error = s.ErrorText();
            return false;
        }
        for (s.First(); !s.Eof(); s.Next()) {
            source_.insert(s.AsInt64(QStringLiteral("ID")),
                           {s.AsInt(QStringLiteral("bh")), s.AsString(QStringLiteral("mc")),
                            s.AsInt(QStringLiteral("sx"))});
        }
        DbQuery t;
        if (!t.Open(dst, QStringLiteral("SELECT ID, bh, mc FROM fzkmGL ORDER BY ID"))) {
            *error = t.ErrorText();
            return false;
        }
        for (t.First(); !t.Eof(); t.Next()) {
            const auto key =
                std::make_pair(t.AsInt(QStringLiteral("bh")), t.AsString(QStringLiteral("mc")));
            // emplace keeps an existing entry, and the rows come in ID order, so among duplicates
            // the item with the lowest ID is used.
            target_.emplace(key, t.AsInt64(QStringLiteral("ID")));  // the first of a kind and name
        }
        return true;
    }

    bool AddMissing(DbConnection& dst, const std::set<qint64>& usedIds, QString* error) {
        for (qint64 id : usedIds) {
            const auto item = source_.constFind(id);
            // A line may hold an ID its own set no longer has. It is passed over here, and Find
            // later turns it into 0 in the copy.
            if (item == source_.constEnd()) {
                continue;
            }
            const auto key = std::make_pair(item->bh, item->mc);
            if (target_.count(key)) {
                continue;
            }
            // Runs on the connection that holds the target's transaction, so new items stand or
            // fall together with the copied lines.
            if (!dst.Exec(QStringLiteral("INSERT INTO fzkmGL (bh, sx, mc) VALUES (?, ?, ?)"),
                          {item->bh, item->sx, item->mc}, error)) {
                return false;
            }
            // Recording the new ID at once lets Find see it, and stops a second source item of the
            // same bh and mc from being inserted again.
            target_.emplace(key, dst.LastInsertId());
        }
        return true;
    }

    // The target id of source item `id`; 0 for none or an item the target lacks.
    qint64 Find(qint64 id) const {
        if (id <= 0) {
            return 0;
        }
        const auto item = source_.constFind(id);
        if (item == source_.constEnd()) {
            return 0;
        }
        const auto found = target_.find(std::make_pair(item->bh, item->mc));
        return found == target_.end() ? 0 : found->second;
    }

private:
    QHash<qint64, ItemKey> source_;
    std::map<std::pair<int, QString>, qint64> target_;
};

// PzGLColumns is joined straight into SQL text, so its names are checked against the schema before
// any statement is built. The answer is worked out on the first call and kept for the life of the
// process.
bool ColumnsKnown() {
    static const bool known = [] {
        for (const QString& c : PzGLColumns()) {
            if (!DbSchema::IsKnownColumn(QStringLiteral("pzGL"), c)) {
                return false;
            }
        }
        return true;
    }();
    return known;
}

// The numbers the target month holds now.
bool ReadTargetNumbers(DbConnection& dst, const Range& r, std::vector<int>* used, QString* error) {
    DbQuery q;
    if (!q.Open(dst, QStringLiteral("SELECT DISTINCT pzh FROM pzGL WHERE year = ? AND month = ?"),
                {r.dstYear, r.dstMonth})) {
        *error = q.ErrorText();
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        used->push_back(q.AsInt(QStringLiteral("pzh")));
    }
    return true;
}

// The source vouchers' numbers in the order of their rows.
std::vector<int> SourceNumbers(const std::vector<SourceRow>& rows) {
    // Compares only with the previous number, which suffices because the rows are sorted by pzh:
    // rows numbered 3, 3, 5 give 3, 5.
    std::vector<int> sources;
    for (const SourceRow& row : rows) {
        if (sources.empty() || sources.back() != row.pzh) {
            sources.push_back(row.pzh);
        }
    }
    return sources;
}

// Adds to the target the items the source lines use as their own item (fzdm1) that it lacks.
bool AddItemsTheLinesUse(ItemMap& items, DbConnection& dst, const std::vector<SourceRow>& rows,
                         QString* error) {
    const int fzdm1Col = ColumnIndex(QStringLiteral("fzdm1"));
    std::set<qint64> usedItems;
    for (const SourceRow& row : rows) {
        // A null fzdm1 converts to 0, the value for a line without an item, and is left out below.
        const qint64 id = row.values[static_cast<size_t>(fzdm1Col)].toLongLong();
        if (id != 0) {
            usedItems.insert(id);
        }
    }
    return items.AddMissing(dst, usedItems, error);
}

// ID is left out so that the database assigns a new one. The remaining columns follow PzGLColumns
// order, and CopiedValues must skip the same column, or values would land in the wrong fields.
QString InsertStatement() {
    QStringList insertColumns;
    QStringList marks;
    for (const QString& c : PzGLColumns()) {
        if (c != QStringLiteral("ID")) {
            insertColumns << c;
            marks << QStringLiteral("?");
        }
    }
    return QStringLiteral("INSERT INTO pzGL (") % insertColumns.join(QStringLiteral(", ")) %
           QStringLiteral(") VALUES (") % marks.join(QStringLiteral(", ")) % QStringLiteral(")");
}

// Where the copies go and how their values are taken over.
struct CopyTarget {
    // Held by reference: the Range must outlive this struct, as the one in CopyUnderLock does.
    const Range& range;
    int days = 0;          // the target month's days: a later day becomes its last
    const ItemMap* items;  // another set's items mapped to the target's; nullptr in the same set
};

// The values of the copy of `row` under number `target` (InsertStatement's columns).
QVariantList CopiedValues(const SourceRow& row, int target, const CopyTarget& to) {
    const QStringList& columns = PzGLColumns();
    QVariantList values;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QString& name = columns[c];
        const QVariant& v = row.values[static_cast<size_t>(c)];
        if (name == QStringLiteral("ID")) {
            continue;
        } else if (name == QStringLiteral("year")) {
            values << to.range.dstYear;
        } else if (name == QStringLiteral("month")) {
            values << to.range.dstMonth;
        } else if (name == QStringLiteral("pzh")) {
            values << target;
        } else if (name == QStringLiteral("day")) {
            // A null day stays null. Otherwise a day past the month's end is pulled back: day 31
            // copied into a 30-day month becomes 30, while day 12 stays 12.
            values << (v.isNull() ? v : QVariant(std::min(v.toInt(), to.days)));
        } else if (to.items &&
                   (name == QStringLiteral("fzdm1") || name == QStringLiteral("fzdm2"))) {
            // Gives 0 when the target has no such item. That can happen for fzdm2, whose missing
            // items are not added; the copied line then loses its counter-party.
            values << to.items->Find(v.toLongLong());
        } else {
            // Everything else is taken over unchanged, including the line's place within its
            // voucher.
            values << v;
        }
    }
    return values;
}

// Copies (or, with `move`, moves) the rows of the planned vouchers; `*count` the vouchers done.
bool WriteCopies(DbConnection& dst, const std::vector<SourceRow>& rows,
                 const std::vector<CopyNumbering>& plan, const CopyTarget& to, bool move,
                 int* count, QString* error) {
    // Translates old numbers to new ones, because the plan has one entry per voucher while the
    // rows are lines.
    std::map<int, int> targetOf;
    for (const CopyNumbering& p : plan) {
        targetOf[p.source] = p.target;
    }
    const QString insertSql = InsertStatement();
    std::set<int> done;
    for (const SourceRow& row : rows) {
        const int target = targetOf[row.pzh];
        // The plan uses 0 for a voucher to be left out, so all its lines are passed over and it is
        // not counted.
        if (target == 0) {
            continue;
        }
        done.insert(row.pzh);
        if (move) {
            // A move rewrites the existing line, which keeps its ID, items and remaining columns.
            // Addressing it by ID matters: were lines addressed by number, a voucher just moved
            // onto a number could be caught again by a later update.
            if (!dst.Exec(QStringLiteral("UPDATE pzGL SET year = ?, month = ?, pzh = ?, "
                                         "day = min(day, ?) WHERE ID = ?"),
                          {to.range.dstYear, to.range.dstMonth, target, to.days, row.id}, error)) {
                return false;
            }
            continue;
        }
        if (!dst.Exec(insertSql, CopiedValues(row, target, to), error)) {
            return false;
        }
    }
    *count = static_cast<int>(done.size());
    return true;
}

// Reads the source rows of another set, before and without the target's lock.
Outcome ReadOtherSetRows(const VoucherCopyRequest& request, const Range& r, DbConnection& src,
                         std::vector<SourceRow>* rows) {
    // Mode 1 opens the path exactly as given and read-only; the other mode that gets here resolves
    // the name through GetDbFullName first.
    const bool opened = request.mode == 1 ? src.OpenReadOnly(request.srcDbFile)
                                          : src.Open(GetDbFullName(request.srcDbFile));
    if (!opened) {
        return Fail(src.ErrorText());
    }
    QString error;
    if (!ReadSourceRows(src, r, rows, &error)) {
        return Fail(error);
    }
    if (rows->empty()) {
        return Refuse(QStringLiteral("没有可复制的凭证！"));
    }
    return {};
}

// Does the database work and returns an Outcome instead of showing messages. A return before
// Commit leaves the transaction uncommitted, so the checks that can refuse come before the first
// write. `step` reports stages 7 to 9 from inside.
Outcome CopyUnderLock(const VoucherCopyRequest& request, const Range& r, bool move,
                      const VoucherStoreOptions& options, const std::function<void(int)>& step) {
    QString error;
    if (!ColumnsKnown()) {
        return Fail(QStringLiteral("凭证表 pzGL 的列与数据库结构不符"));
    }
    const bool sameSet = request.mode == 3;
    // Declared at this level because ItemMap still reads the source's items through it after the
    // target has been locked.
    DbConnection srcConn;
    std::vector<SourceRow> rows;
    if (!sameSet) {
        if (Outcome read = ReadOtherSetRows(request, r, srcConn, &rows);
            read.kind != Outcome::Done) {
            return read;
        }
    }
    // Declared before the transaction, so that on leaving the function the transaction object is
    // destroyed first, while its connection still exists.
    VoucherToolConnection held;
    if (!held.Open(request.dstDbFile, options, &error)) {
        return Fail(error);
    }
    DbConnection& dst = held.Conn();
    DbTransaction tx(dst);
    if (!tx.IsActive()) {
        return Fail(tx.ErrorText());
    }
    // Within the set the rows are read under the lock.
    if (sameSet) {
        // Reading under the lock keeps the lines from changing between this read and the writes,
        // which matters for a move that updates them by ID.
        if (!ReadSourceRows(dst, r, &rows, &error)) {
            return Fail(error);
        }
        if (rows.empty()) {
            return Refuse(QStringLiteral("没有可复制的凭证！"));
        }
    }
    step(7);

    // Another set's accounts must be the target's; its items are mapped to the target's.
    ItemMap items;
    if (!sameSet) {
        // Emptied because the next test tells a failed query from a refusal by whether `error`
        // holds text.
        error.clear();
        if (auto refusal = CheckTargetAccounts(dst, rows, request.dstSetName, &error)) {
            return error.isEmpty() ? Refuse(*refusal) : Fail(error);
        }
        step(8);
        if (!items.Read(srcConn, dst, &error)) {
            return Fail(error);
        }
    }

    // The numbers, under the lock: the target month as it is now.
    std::vector<int> used;
    // Read inside the transaction, so that numbers found free here are still free when the copies
    // are written.
    if (!ReadTargetNumbers(dst, r, &used, &error)) {
        return Fail(error);
    }
    const std::vector<int> sources = SourceNumbers(rows);
    // One clash stops the whole run, and this is decided before items are added. Copying within
    // the same month of one set is therefore refused under this policy, since the source numbers
    // are themselves among the used ones.
    if (request.policy == CopyNumberPolicy::RefuseAll) {
        const std::set<int> taken(used.begin(), used.end());
        for (int n : sources) {
            if (taken.count(n)) {
                return Refuse(QStringLiteral("存在重号的凭证：") + QString::number(n) +
                              QStringLiteral("，全部凭证都没有被复制"));
            }
        }
    }
    // Has to precede WriteCopies, which would otherwise find no target ID for these items and
    // write 0. Within one set the IDs are already right.
    if (!sameSet && !AddItemsTheLinesUse(items, dst, rows, &error)) {
        return Fail(error);
    }
    step(9);

    // The null map makes CopiedValues keep fzdm1 and fzdm2 as they are when source and target are
    // the same set.
    const CopyTarget to{r, DaysInMonth(r.dstYear, r.dstMonth), sameSet ? nullptr : &items};
    int count = 0;
    if (!WriteCopies(dst, rows, PlanCopyNumbers(sources, used, request.policy), to, move, &count,
                     &error)) {
        return Fail(error);
    }
    // Up to here nothing is final; a failed commit is reported as a failure and the count is not
    // passed on.
    if (!tx.Commit()) {
        return Fail(tx.ErrorText());
    }
    return {Outcome::Done, QString(), count};
}

}  // namespace

// For a month outside 1 to 12 the answer is 31, which leaves ordinary days uncapped. February
// follows the year: 29 for 2024, 28 for 2023.
int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) {
        return 31;
    }
    return QDate(year, month, 1).daysInMonth();
}

// Decides a number for each source voucher without touching the database. With sources 3, 8 and
// used 3, 7, AtEnd starts from 7: 3 is taken and becomes 8, and then 8 is taken too and becomes 9.
// Skip gives 3 the target 0 and leaves 8 as it is. A free number is kept under each policy.
std::vector<CopyNumbering> PlanCopyNumbers(const std::vector<int>& sources,
                                           const std::vector<int>& targetUsed,
                                           CopyNumberPolicy policy) {
    std::set<int> taken(targetUsed.begin(), targetUsed.end());
    // The month's largest number at the start (1 for an empty month).
    int last = taken.empty() ? 1 : *taken.rbegin();
    std::vector<CopyNumbering> plan;
    for (int n : sources) {
        // RefuseAll has no branch below, so a taken number would be kept; CopyUnderLock has
        // already turned such a run away before it calls this.
        int target = n;
        if (taken.count(n)) {
            if (policy == CopyNumberPolicy::Skip) {
                target = 0;
            } else if (policy == CopyNumberPolicy::AtEnd) {
                // Numbers given in this run count as taken: a moved voucher must not land on the
                // number another moved voucher took.
                do {
                    // Steps past numbers already taken, including free source numbers kept earlier
                    // in this run that lie above the starting maximum.
                    ++last;
                } while (taken.count(last));
                target = last;
            }
        }
        // 0 marks a skipped voucher and must not enter the set as if it were a number in use.
        if (target != 0) {
            taken.insert(target);
        }
        plan.push_back({n, target});
    }
    return plan;
}

// Returns true only after a commit. Stages 1 to 6 are checks on the request alone, so a refusal
// there opens no voucher database in this function. Both `copyCount` and `progress` may be left
// empty.
bool RunVoucherCopy(const VoucherCopyRequest& request, int* copyCount,
                    const VoucherStoreOptions& options, const std::function<void(int)>& progress) {
    if (copyCount) {
        *copyCount = 0;
    }
    auto step = [&progress](int n) {
        if (progress) {
            progress(n);
        }
    };
    // The move flag counts only in mode 3; in the other modes it is ignored and the vouchers are
    // copied.
    const bool move = request.mode == 3 && request.move;
    // A move needs both rights 55 and 56 of group 50, a copy only right 52. On a missing right the
    // function ends here without a message of its own.
    if (move ? !(HasRight(50, 55) && HasRight(50, 56)) : !HasRight(50, 52)) {
        return false;
    }
    step(1);
    if (request.srcDbFile.trimmed().isEmpty()) {
        ShowInformation(QStringLiteral("请选择一个正确的源账套！"));
        return false;
    }
    step(2);
    Range r;
    // Stops at the first text that is not an integer; the message covers all six fields and does
    // not say which one failed.
    if (!ParseInt(request.srcYear, &r.srcYear) || !ParseInt(request.srcMonth, &r.srcMonth) ||
        !ParseInt(request.pzh1, &r.pzh1) || !ParseInt(request.pzh2, &r.pzh2) ||
        !ParseInt(request.dstYear, &r.dstYear) || !ParseInt(request.dstMonth, &r.dstMonth)) {
        ShowInformation(QStringLiteral("请输入正确的年、月、凭证号！"));
        return false;
    }
    step(3);
    // Years are compared first and months only within the starting year: with a start of 2023.5,
    // 2023.4 is refused while 2023.5 and 2024.1 pass.
    if (r.dstYear < request.dstBeginYear ||
        (r.dstYear == request.dstBeginYear && r.dstMonth < request.dstBeginMonth)) {
        ShowInformation(QStringLiteral("目标年月：") + request.dstYear.trimmed() + u'.' +
                        request.dstMonth.trimmed() + QStringLiteral("\n\n不能早于【") +
                        request.dstSetName + QStringLiteral("】启用年月：") +
                        QString::number(request.dstBeginYear) + u'.' +
                        QString::number(request.dstBeginMonth));
        return false;
    }
    step(4);
    // Account codes can be compared between sets only if both split them by the same rule. In mode
    // 3 there is one set, so there is nothing to compare.
    if (request.mode != 3 && request.srcKjgs.trimmed() != request.dstKjgs.trimmed()) {
        ShowInformation(QStringLiteral("双方的会计科目编码规则不相同，无法复制！\n\n") +
                        QStringLiteral("源　账套的会计科目编码规则：") + request.srcKjgs +
                        QStringLiteral("\n目标账套的会计科目编码规则：") + request.dstKjgs);
        return false;
    }
    step(5);
    step(6);
    // Its connections are local to the call, so they are gone by the time the switch below shows a
    // message and waits for the operator.
    const Outcome outcome = CopyUnderLock(request, r, move, options, step);
    switch (outcome.kind) {
        case Outcome::Refused:
            ShowInformation(outcome.text);
            return false;
        case Outcome::Failed:
            ShowError(
                DbFailureText((move ? QStringLiteral("移动失败！") : QStringLiteral("复制失败！")) +
                                  QStringLiteral("目标账套中的凭证和辅助科目保持原样。"),
                              outcome.text));
            return false;
        case Outcome::Done:
            break;
    }
    step(10);
    // Can be 0 on success: under Skip, when all the source numbers are taken in the target month,
    // nothing is written and the run still ends as done.
    if (copyCount) {
        *copyCount = outcome.count;
    }
    ShowInformation(QStringLiteral("复制完毕！共复制【") + QString::number(outcome.count) +
                    QStringLiteral("】份凭证。"));
    return true;
}

// Returns the folder that holds cwSys.mdb, with a closing slash, or an empty text once the
// operator has been told why the choice won't do. Both the system folder itself and its parent may
// be chosen.
QString FindOtherInstallation(const QString& chosenFolder, const QString& ownSysDataDir) {
    QString folder = QDir::fromNativeSeparators(chosenFolder);
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    QString sysDir;
    if (QFileInfo::exists(folder + QStringLiteral("cwSys.mdb"))) {
        sysDir = folder;
    }
    // Tested second and overwrites the first find, so the sysdata subfolder wins when both places
    // hold the file.
    if (QFileInfo::exists(folder + QStringLiteral("sysdata/cwSys.mdb"))) {
        sysDir = folder + QStringLiteral("sysdata/");
    }
    if (sysDir.isEmpty()) {
        ShowInformation(QStringLiteral("所选的文件夹中没有Vantrel系统，无法复制！"));
        return {};
    }
    // Canonical paths resolve links and relative parts, so the running system is recognised under
    // another spelling of its path. The result is empty when the folder doesn't exist, and the
    // comparison is then left out.
    const QString mine = QFileInfo(ownSysDataDir).canonicalFilePath();
    if (!mine.isEmpty() && QFileInfo(sysDir).canonicalFilePath() == mine) {
        ShowInformation(QStringLiteral("不能从当前的Vantrel系统中复制！"));
        return {};
    }
    return sysDir;
}

// `sysDir` must end with a slash, as FindOtherInstallation returns it, because the file name is
// simply appended. The database is opened read-only, and the list is cleared first, so a failure
// leaves it empty rather than holding an earlier installation's sets.
bool ReadOtherInstallationSets(const QString& sysDir, std::vector<OtherSetRow>* rows,
                               QString* error) {
    rows->clear();
    DbConnection conn;
    if (!conn.OpenReadOnly(sysDir + QStringLiteral("cwSys.mdb"))) {
        *error = conn.ErrorText();
        return false;
    }
    DbQuery q;
    if (!q.Open(conn, QStringLiteral("SELECT mc, dbname, kjgs FROM ztGL ORDER BY ID"))) {
        *error = q.ErrorText();
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        rows->push_back({q.AsString(QStringLiteral("mc")), q.AsString(QStringLiteral("dbname")),
                         q.AsString(QStringLiteral("kjgs"))});
    }
    return true;
}
