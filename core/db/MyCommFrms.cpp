/*
 * Gives the rest of the program its small accounting rules: display names and item-kind conditions
 * for account attributes, a text search over fields, code lengths from a digit rule, and month
 * arithmetic. The larger part gives the voucher lines of pzGL new numbers for one month.
 * RenumberPzh and RenumberPzhInConn do that in one step through the same helpers, differing in who
 * owns the transaction. PlanPzhRenumbering and WritePzhRenumbering do it in pieces: the plan is
 * made with no transaction open, then each write call runs inside one, and the PzhRenumbering
 * passed between them carries the data version, the changes and how far they got.
 */
#include "core/db/MyCommFrms.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <sqlite3.h>

#include <QElapsedTimer>

#include "core/base/Codes.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/db/VoucherRenumber.h"

namespace {

// The attributes None to Unit form one unbroken run of codes, and the two fixed-asset ones lie
// outside it. An attribute added elsewhere has to be named here too, or GetFzLbName calls it
// illegal.
bool IsDefinedKjsx(int sx) {
    return (sx >= ToCode(Kjsx::None) && sx <= ToCode(Kjsx::Unit)) ||
           sx == ToCode(Kjsx::FixedAssetDepreciation) || sx == ToCode(Kjsx::FixedAssetCost);
}

const QString kIllegal = QStringLiteral("(非法)");

QString NoneName(bool blankIfNone) {
    return blankIfNone ? QString() : QStringLiteral("(无)");
}

// Ascending digit values of a code rule; characters other than digits count 0.
int DigitValue(QChar c) {
    return c.isDigit() ? c.digitValue() : 0;
}

}  // namespace

// Any int may come in: the switch has no default, so a number without a case falls through to
// kIllegal. blankIfNone affects None alone.
QString GetKjsxName(int sx, bool blankIfNone) {
    switch (static_cast<Kjsx>(sx)) {
        case Kjsx::None:
            return NoneName(blankIfNone);
        case Kjsx::Account:
            return QStringLiteral("户头");
        case Kjsx::Journal:
            return QStringLiteral("日记账");
        case Kjsx::Goods:
            return QStringLiteral("实物");
        case Kjsx::GoodsWithQuantity:
            return QStringLiteral("实物加数量");
        case Kjsx::Project:
            return QStringLiteral("项目");
        case Kjsx::Department:
            return QStringLiteral("部门");
        case Kjsx::Unit:
            return QStringLiteral("单位");
        case Kjsx::FixedAssetDepreciation:
            return QStringLiteral("固定资产折旧");
        case Kjsx::FixedAssetCost:
            return QStringLiteral("固定资产原值");
    }
    return kIllegal;
}

// Names the item kind that KjsxToFzBh gives for the attribute, so attributes sharing a kind share
// a name. Undefined numbers are turned away before the mapping, and kinds without a case here take
// the attribute's own name.
QString GetFzLbName(int sx, bool blankIfNone) {
    if (!IsDefinedKjsx(sx)) {
        return kIllegal;
    }
    if (sx == ToCode(Kjsx::None)) {
        return NoneName(blankIfNone);
    }
    switch (KjsxToFzBh(sx)) {
        case ToCode(FzBh::Account):
            return QStringLiteral("户头");
        case ToCode(FzBh::Goods):
            return QStringLiteral("实物");
        case ToCode(FzBh::FixedAssetDepreciation):
            return QStringLiteral("固定资产");
        default:
            return GetKjsxName(sx, blankIfNone);  // 项目, 部门, 单位
    }
}

int KjsxToFzBh(int sx) {
    return ItemKindFor(sx);
}

// An SQL condition on the column bh, with spaces at both ends so that it can be joined to other
// text. Attributes that go in pairs accept both kinds of the pair: Goods and GoodsWithQuantity
// each give bh 3 or 4. FzBhMatches is the same rule for values already read, so the two must be
// changed together.
QString GetFzBhFilter(int sx) {
    switch (sx) {
        case ToCode(Kjsx::Account):
        case ToCode(Kjsx::Journal):
            return QStringLiteral(" ((bh = 1) or (bh = 2)) ");
        case ToCode(Kjsx::Goods):
        case ToCode(Kjsx::GoodsWithQuantity):
            return QStringLiteral(" ((bh = 3) or (bh = 4)) ");
        case ToCode(Kjsx::Project):
        case ToCode(Kjsx::Department):
        case ToCode(Kjsx::Unit):
            // For these three the attribute's number is itself the kind's number, so it goes into
            // the text as it is.
            return QStringLiteral("  (bh = %1) ").arg(sx);
        case ToCode(Kjsx::FixedAssetDepreciation):
        case ToCode(Kjsx::FixedAssetCost):
            return QStringLiteral(" ((bh =13) or (bh =14)) ");
        default:
            return QStringLiteral("  (bh = 0) ");
    }
}

bool FzBhMatches(int sx, int bh) {
    const auto either = [bh](FzBh a, FzBh b) { return bh == ToCode(a) || bh == ToCode(b); };
    switch (sx) {
        case ToCode(Kjsx::Account):
        case ToCode(Kjsx::Journal):
            return either(FzBh::Account, FzBh::Journal);
        case ToCode(Kjsx::Goods):
        case ToCode(Kjsx::GoodsWithQuantity):
            return either(FzBh::Goods, FzBh::GoodsWithQuantity);
        case ToCode(Kjsx::Project):
        case ToCode(Kjsx::Department):
        case ToCode(Kjsx::Unit):
            return bh == sx;  // the kind of the attribute's own number
        case ToCode(Kjsx::FixedAssetDepreciation):
        case ToCode(Kjsx::FixedAssetCost):
            return either(FzBh::FixedAssetDepreciation, FzBh::FixedAssetCost);
        default:
            return bh == 0;  // no kind serves no attribute
    }
}

// Mode 0 wants equal attributes and mode 1 equal item kinds. Every other mode asks whether sx2
// will do where sx1 is wanted, so the order of the arguments matters: None accepts anything, Goods
// accepts GoodsWithQuantity but not the reverse, and Account and Journal accept each other.
bool KjsxMatches(int sx1, int sx2, int mode) {
    if (mode == 0) {
        return sx1 == sx2;
    }
    if (mode == 1) {
        return KjsxToFzBh(sx1) == KjsxToFzBh(sx2);
    }
    const auto pair = [sx1, sx2](Kjsx a, Kjsx b) { return sx1 == ToCode(a) && sx2 == ToCode(b); };
    return sx1 == ToCode(Kjsx::None) || sx1 == sx2 || pair(Kjsx::Goods, Kjsx::GoodsWithQuantity) ||
           pair(Kjsx::Account, Kjsx::Journal) || pair(Kjsx::Journal, Kjsx::Account);
}

SearchFilter::SearchFilter(QStringList fields, QString text)
    : fields_(std::move(fields)), text_(std::move(text)) {}

// One field containing the text is enough, letter case aside, and the fields after it are not
// asked for. A Null value does not match.
bool SearchFilter::Matches(const std::function<QVariant(const QString& field)>& valueOf) const {
    if (IsEmpty()) {
        return true;
    }
    for (const QString& field : fields_) {
        const QVariant value = valueOf(field);
        if (!value.isNull() && value.toString().contains(text_, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The same test for values the caller has already fetched as text. The filter's field names play
// no part here, so the caller must pass the values of the right fields.
bool SearchFilter::MatchesValues(const QStringList& values) const {
    if (IsEmpty()) {
        return true;
    }
    for (const QString& value : values) {
        if (value.contains(text_, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// Blank field names are dropped, so callers with fewer than four fields pass empty strings. The
// text is trimmed as well, which makes a text of spaces alone an empty one.
SearchFilter BuildSearchFilter(const QString& field1, const QString& field2, const QString& field3,
                               const QString& field4, const QString& text) {
    QStringList fields;
    for (const QString& field : {field1, field2, field3, field4}) {
        if (!field.trimmed().isEmpty()) {
            fields << field.trimmed();
        }
    }
    return SearchFilter(fields, text.trimmed());
}

// Each digit of the rule is the length of one level's part of the code, and the level is the
// position where the running sum equals the code's length. With rule "4222" a code of 6 characters
// is level 2 (4, then 6), while one of 5 fits no level and gives 0. Only the length is looked at,
// not the characters.
int GetKjdmLevel(const QString& kjgs, const QString& kjdm) {
    const QString rule = kjgs.trimmed();
    const qsizetype length = kjdm.trimmed().size();
    if (rule.isEmpty() || length == 0) {
        return 0;
    }
    int sum = 0;
    for (qsizetype i = 0; i < rule.size(); ++i) {
        sum += DigitValue(rule.at(i));
        if (sum == length) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// The full length of a code one level below `level`, not of its last part alone.
int GetSubKjdmLen(const QString& kjgs, int level) {
    const QString rule = kjgs.trimmed();
    if (rule.isEmpty() || level < 1 || level >= rule.size()) {
        return 0;
    }
    int sum = 0;
    // Runs up to and including index `level`, which is level + 1 digits: for "4222" and level 1
    // that is 4 + 2 = 6. The lowest level has no digit after it and was answered with 0 above.
    for (int i = 0; i <= level; ++i) {
        sum += DigitValue(rule.at(i));
    }
    return sum;
}

// With clamping, a result before the start month becomes the start month: starting at 2023/4, the
// month before 2023/4 is 2023/4 again.
YearMonth GetPrevYM(int startY, int startM, int y, int m, bool clampAtStart) {
    YearMonth prev = m > 1 ? YearMonth{y, m - 1} : YearMonth{y - 1, 12};
    if (clampAtStart && (prev.year < startY || (prev.year == startY && prev.month < startM))) {
        prev = {startY, startM};
    }
    return prev;
}

// Positive when the second month is the later one. With countMonths the result is the distance:
// 2023/11 to 2024/2 gives 24290 - 24287 = 3; otherwise it is just 1, 0 or -1.
int CompareYM(int y1, int m1, int y2, int m2, bool countMonths) {
    if (countMonths) {
        return (y2 * 12 + m2) - (y1 * 12 + m1);
    }
    if (y1 != y2) {
        return y2 > y1 ? 1 : -1;
    }
    if (m1 != m2) {
        return m2 > m1 ? 1 : -1;
    }
    return 0;
}

int QuarterEndMonth(int month) {
    if (month < 1 || month > 12) {
        return -1;
    }
    // Whole-number division rounds up to the quarter: month 4 gives 6 / 3 * 3 = 6, and month 3
    // gives 5 / 3 * 3 = 3.
    return (month + 2) / 3 * 3;
}

// Falls back to defaultLen both when the chart cannot be read and when the longest code comes out
// as 0. Only the first case sets `*error`, so a caller who must tell them apart has to look there.
int GetMaxKjdmLen(const QString& dbFile, int defaultLen, QString* error) {
    std::unique_ptr<DbQuery> qry;
    if (!OpenQuery(qry, dbFile, QStringLiteral("SELECT max(len([dm])) AS maxLen FROM kjkmGL"))) {
        if (error) {
            *error = qry ? qry->ErrorText() : QString();
        }
        // The reason above is copied first, since it is read from the query being closed.
        CloseQuery(qry);
        return defaultLen;
    }
    const int maxLen = qry->RecordCount() > 0 ? qry->AsInt(QStringLiteral("maxLen")) : 0;
    CloseQuery(qry);
    return maxLen > 0 ? maxLen : defaultLen;
}

namespace {

// Hands back Failed so that a caller can record the reason and leave in one statement.
RenumberResult RenumberFailed(QString* error, const QString& reason) {
    if (error) {
        *error = reason;
    }
    return RenumberResult::Failed;
}

bool PlanFailed(QString* error, const QString& reason) {
    RenumberFailed(error, reason);
    return false;
}

// The month's lines, read one at a time (a busy month holds a hundred thousand).
bool ReadPzhLines(DbConnection& conn, int year, int month, std::vector<PzhLine>* lines,
                  QString* error) {
    // The columns are read by position below, so the select list and the indexes 0, 1, 2 must stay
    // in step. The select has no ORDER BY: the lines come in no promised order.
    lines->clear();
    return ReadRowsInConn(
        conn, QStringLiteral("select ID, day, pzh from pzGL where year = ? and month = ?"),
        {year, month},
        [lines](const DbRow& row) {
            lines->push_back(
                {row.Int(0), static_cast<int>(row.Int(1)), static_cast<int>(row.Int(2))});
            return true;
        },
        error);
}

// The connection's page cache while a month's new numbers are written: a busy month's lines and
// their index entries (some 20 MiB for a hundred thousand lines) are then read once, and written
// at the commit rather than spilled to the file and read again while the write lock is held.
// The cache is given back when the write is done.
class WriteCache {
public:
    // Raises the cache only when the present size is in KiB and smaller than kWriteKiB: -2000 is
    // raised to -32768, while -65536 or a size in pages (above zero) is left alone. If the size
    // cannot be read, kept_ stays 0 and nothing is changed.
    explicit WriteCache(sqlite3* db) : db_(db) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            kept_ = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        // A size below zero is in KiB (the connections keep SQLite's own, 2,000 KiB).
        raised_ = kept_ < 0 && kept_ > kWriteKiB && Set(kWriteKiB);
    }
    ~WriteCache() {
        if (raised_) {
            Set(kept_);
        }
    }
    WriteCache(const WriteCache&) = delete;
    WriteCache& operator=(const WriteCache&) = delete;

private:
    static constexpr int kWriteKiB = -32768;
    bool Set(int size) {
        const QByteArray pragma =
            QByteArrayLiteral("PRAGMA cache_size = ") + QByteArray::number(size);
        return sqlite3_exec(db_, pragma.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* db_;
    int kept_ = 0;
    bool raised_ = false;
};

// Writes new numbers inside the caller's open transaction: one statement, prepared once, run for
// each line (a run of the layer's statement per line would cost many times the write itself).  A
// line that is gone fails the whole; the caller's transaction rolls back what was written.
class NumberWriter {
public:
    // An empty why_ is the sign that the writer can be used. A constructor cannot return a
    // failure, so it is kept there for Write and Why to report.
    explicit NumberWriter(DbConnection& conn) : db_(conn.State() ? conn.State()->db : nullptr) {
        if (db_ == nullptr) {
            why_ = QStringLiteral("数据库未打开");
        } else if (sqlite3_prepare_v2(db_, "update pzGL set pzh = ?1 where ID = ?2", -1, &update_,
                                      nullptr) != SQLITE_OK) {
            why_ = DbDetail::LastError(db_);
        } else {
            cache_.emplace(db_);
        }
    }
    // The statement is finalized first; the members go after this body, and with cache_ the old
    // cache size comes back.
    ~NumberWriter() { sqlite3_finalize(update_); }
    NumberWriter(const NumberWriter&) = delete;
    NumberWriter& operator=(const NumberWriter&) = delete;

    // False, with Why(), when the line cannot be written (or the statement was not prepared).
    bool Write(const PzhChange& change) {
        // A failure sticks: after one, each further call returns false with the first reason and
        // writes nothing.
        if (!why_.isEmpty()) {
            return false;
        }
        sqlite3_bind_int(update_, 1, change.pzh);
        sqlite3_bind_int64(update_, 2, change.id);
        const int rc = sqlite3_step(update_);
        // Must come before the next line is bound, as SQLite refuses to bind to a statement still
        // in a run. The error message of a failed step is still there to read after the reset.
        sqlite3_reset(update_);
        if (rc != SQLITE_DONE) {
            why_ = DbDetail::LastError(db_);
        } else if (sqlite3_changes(db_) != 1) {
            // sqlite3_changes counts only rows the update itself changed, not those its triggers
            // wrote, so the triggers on pzGL do not disturb this test.
            why_ = QStringLiteral("pzGL row %1 not found").arg(change.id);
        }
        return why_.isEmpty();
    }
    const QString& Why() const { return why_; }

private:
    sqlite3* db_;
    sqlite3_stmt* update_ = nullptr;
    // Empty until the update has been prepared, so a writer that cannot write leaves the
    // connection's cache as it was.
    std::optional<WriteCache> cache_;
    QString why_;
};

// The month's new numbers written at once, in the order the lines are kept.
RenumberResult WritePzhChanges(DbConnection& conn, std::vector<PzhChange> changes, QString* error) {
    std::sort(changes.begin(), changes.end(),
              [](const PzhChange& a, const PzhChange& b) { return a.id < b.id; });
    NumberWriter writer(conn);
    for (const PzhChange& change : changes) {
        if (!writer.Write(change)) {
            return RenumberFailed(error, writer.Why());
        }
    }
    // Asked again after the loop because with no changes Write is not called, and a statement that
    // could not be prepared would otherwise pass as Renumbered.
    return writer.Why().isEmpty() ? RenumberResult::Renumbered
                                  : RenumberFailed(error, writer.Why());
}

// The renumbering itself, on a connection inside an open transaction.
RenumberResult RenumberPzhLines(DbConnection& conn, int year, int month, bool byDay,
                                QString* error) {
    std::vector<PzhLine> lines;
    QString reason;
    if (!ReadPzhLines(conn, year, month, &lines, &reason)) {
        return RenumberFailed(error, reason);
    }
    std::vector<PzhChange> changes = PlanRenumberPzh(std::move(lines), byDay);
    // Unchanged is reported only when not numbering by day. By day, an empty plan goes on and ends
    // as Renumbered.
    if (!byDay && changes.empty()) {
        return RenumberResult::Unchanged;
    }
    return WritePzhChanges(conn, std::move(changes), error);
}

}  // namespace

RenumberResult RenumberPzh(const QString& dbFile, int year, int month, bool byDay, QString* error) {
    // Declared before the transaction guard, so that the guard is destroyed first, while the
    // connection still exists.
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        return RenumberFailed(error, conn.ErrorText());
    }
    // Begun before the lines are read, so that the numbers are planned and written within one
    // transaction.
    DbTransaction transaction(conn);
    if (!transaction.IsActive()) {
        return RenumberFailed(error, transaction.ErrorText());
    }
    const RenumberResult result = RenumberPzhLines(conn, year, month, byDay, error);
    if (result != RenumberResult::Renumbered) {
        return result;  // the guard ends the transaction, nothing written
    }
    if (!transaction.Commit()) {
        return RenumberFailed(error, transaction.ErrorText());
    }
    return RenumberResult::Renumbered;
}

// Neither commits nor rolls back. After Failed some lines may already hold new numbers, so the
// caller must roll back.
RenumberResult RenumberPzhInConn(DbConnection& conn, int year, int month, bool byDay,
                                 QString* error) {
    if (!conn.InTransaction()) {
        return RenumberFailed(error, QStringLiteral("RenumberPzhInConn: no open transaction"));
    }
    return RenumberPzhLines(conn, year, month, byDay, error);
}

// Only reads. The plan is emptied before anything can fail, so a failed call leaves no changes of
// an earlier plan behind.
bool PlanPzhRenumbering(DbConnection& conn, int year, int month, PzhRenumbering* plan,
                        QString* error) {
    *plan = PzhRenumbering{};
    plan->year = year;
    plan->month = month;
    if (conn.InTransaction()) {
        if (error) {
            *error = QStringLiteral("PlanPzhRenumbering: a transaction is open");
        }
        return false;
    }
    // The version first: a write another copy commits after it, while or after the lines are
    // read, then shows as a newer version under the write lock, and the month is read again.
    std::vector<PzhLine> lines;
    if (!ReadDataVersion(conn, &plan->readAt, error) ||
        !ReadPzhLines(conn, year, month, &lines, error)) {
        return false;
    }
    plan->plan = PlanPzhGapClosing(std::move(lines));
    return true;
}

// Writes one piece and returns true whether or not more is left; the caller looks at
// plan.Finished(). Only `written` is moved forward here: once the piece is committed, `committed`
// must be brought level with it, or the next call takes the piece as lost and plans the month
// again.
bool WritePzhRenumbering(DbConnection& conn, PzhRenumbering& plan, std::chrono::milliseconds budget,
                         QString* error, const std::function<bool()>& goOn) {
    if (!conn.InTransaction()) {
        return PlanFailed(error, QStringLiteral("WritePzhRenumbering: no open transaction"));
    }
    QElapsedTimer writing;  // a month read again counts in the piece's time
    writing.start();
    qint64 now = 0;
    QString why;
    if (!ReadDataVersion(conn, &now, &why)) {
        return PlanFailed(error, why);
    }
    if (now != plan.readAt || plan.written != plan.committed) {
        // Another connection has written since the lines were read, or the last piece did not
        // commit: the month as it is now, under the write lock.
        std::vector<PzhLine> lines;
        if (!ReadPzhLines(conn, plan.year, plan.month, &lines, &why)) {
            return PlanFailed(error, why);
        }
        plan.readAt = now;
        plan.plan = PlanPzhGapClosing(std::move(lines));
        // Both count into the old list of changes and mean nothing for the new one, which starts
        // from its first change.
        plan.committed = plan.written = 0;
    }
    const std::vector<PzhChange>& changes = plan.plan.changes;
    if (plan.Finished()) {
        return true;
    }
    NumberWriter writer(conn);
    // `written` rests on the last stop reached, so the next one is the first stop strictly beyond
    // it: with stops 3, 7, 9 and written 3, that is 7. The stops must be in ascending order for
    // this search.
    auto stop = std::upper_bound(plan.plan.stops.cbegin(), plan.plan.stops.cend(), plan.written);
    for (size_t i = plan.written; i < changes.size(); ++i) {
        if (!writer.Write(changes[i])) {
            // `written` still names the last stop passed. If this call had passed one, `written`
            // differs from `committed` after the rollback and the month is read again; if not, the
            // next call starts from the same place.
            return PlanFailed(error, writer.Why());
        }
        if (stop != plan.plan.stops.cend() && i + 1 == *stop) {
            // Moves only at a stop, which is a count of changes and hence compared with i + 1. It
            // can reach the end of the list only if the last stop equals the number of changes.
            plan.written = i + 1;
            // The time is looked at only at stops, so even a budget of 0 writes up to the next one
            // and each successful call gets further. goOn is asked only once the budget is spent,
            // and without one the piece ends here.
            if (writing.elapsed() >= budget.count() && !(goOn && goOn())) {
                break;
            }
            ++stop;
        }
    }
    return true;
}

// The text is put in as given; trimming it is the caller's part.
QString CopyCellMessage(const QString& trimmedText) {
    return QStringLiteral("已将当前格子的内容：") + trimmedText + QStringLiteral("\r\r") +
           QStringLiteral("复制到剪贴板，可粘贴到需要的位置。");
}
