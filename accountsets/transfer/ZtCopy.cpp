#include "accountsets/transfer/ZtCopy.h"

#include <sqlite3.h>

#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "accountsets/sets/NameCodes.h"
#include "accountsets/sets/NewAccountSet.h"
#include "accountsets/transfer/SetDatabaseCheck.h"
#include "accountsets/transfer/ZTCopyCore.h"
#include "core/base/MyPubStatus.h"
#include "core/base/WorkThread.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbFileCopy.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MonthSums.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteCallback.h"

namespace {

const QString kSysDb = QStringLiteral("cwSys.mdb");
// The company name of a partial copy without 基本信息.
const QString kNoCompany = QStringLiteral("(单位名称)");

// Calls `busy` about ten times a second while a statement of the connection runs.
class BusyWhileRunning {
public:
    BusyWhileRunning(DbConnection& conn, const std::function<void()>& busy)
        : db_(conn.State() ? conn.State()->db : nullptr), busy_(busy) {
        if (db_ != nullptr && busy_) {
            timer_.start();
            // A `busy` that throws interrupts the statement, which then fails.
            sqlite3_progress_handler(db_, 20000, DbDetail::CaughtOr<&BusyWhileRunning::Tick, 1>,
                                     this);
        }
    }
    ~BusyWhileRunning() {
        if (db_ != nullptr && busy_) {
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        }
    }
    BusyWhileRunning(const BusyWhileRunning&) = delete;
    BusyWhileRunning& operator=(const BusyWhileRunning&) = delete;

private:
    static int Tick(void* self) {
        auto* me = static_cast<BusyWhileRunning*>(self);
        if (me->timer_.elapsed() >= 100) {
            me->timer_.restart();
            me->busy_();
        }
        return 0;
    }

    sqlite3* db_;
    const std::function<void()>& busy_;
    QElapsedTimer timer_;
};

// Runs `work` on a thread of its own while this one calls `busy` about ten times a second (the
// window paints meanwhile); without `busy`, here.  `work` must touch nothing the caller uses
// meanwhile.  What it answers; false, with the reason in `why`, also when no thread could start
// or the work threw (no memory): the copy fails as any other failed copy.
bool RunWhileBusy(const std::function<bool()>& work, const std::function<void()>& busy,
                  QString* why) {
    bool done = false;
    const auto run = [&] { done = work(); };
    WorkFailure failure;
    if (busy) {
        WorkThread copying(run);
        failure = copying.Wait(busy);
    } else {
        failure = RunCaught(run);
    }
    if (failure.Failed()) {
        *why = failure.Text(QStringLiteral("复制"));
        return false;
    }
    return done;
}

// The hooks of one copy: the progress bar and the tests' failure points.
struct CopySteps {
    const ZtCopyOptions& options;
    void Progress(int position) const {
        if (options.progress) {
            options.progress(position);
        }
    }
    bool Fails(ZtCopyStep step) const { return options.stepDone && !options.stepDone(step); }
};

// The source set's row, read inside the registration.
struct SourceSet {
    qint64 id = 0;
    QString dbname;
    YearMonth start;
    YearMonth jz;
    QVariant kjgs, bbMode, eMail, dwmc, dwzg, dwkj, dwsh, dwjz;
};

bool ReadSource(DbConnection& sys, qint64 id, SourceSet* source, QString* why) {
    DbQuery q;
    if (!q.Open(sys, QStringLiteral("SELECT * FROM ztGL WHERE ID = ?"), {id})) {
        *why = q.ErrorText();
        return false;
    }
    if (q.IsEmpty()) {
        return true;  // source->id stays 0
    }
    source->id = id;
    source->dbname = q.AsString(QStringLiteral("dbname")).trimmed();
    source->start = {q.AsInt(QStringLiteral("beginYear")), q.AsInt(QStringLiteral("beginMonth"))};
    source->jz = {q.AsInt(QStringLiteral("jzYear")), q.AsInt(QStringLiteral("jzMonth"))};
    source->kjgs = q.Value(QStringLiteral("kjgs"));
    source->bbMode = q.Value(QStringLiteral("bbMode"));
    source->eMail = q.Value(QStringLiteral("eMail"));
    source->dwmc = q.Value(QStringLiteral("dwmc"));
    source->dwzg = q.Value(QStringLiteral("dwzg"));
    source->dwkj = q.Value(QStringLiteral("dwkj"));
    source->dwsh = q.Value(QStringLiteral("dwsh"));
    source->dwjz = q.Value(QStringLiteral("dwjz"));
    return true;
}

bool ReadNames(DbConnection& conn, QStringList* names, QString* why) {
    DbQuery q;
    if (!q.Open(conn, QStringLiteral("SELECT mc FROM ztGL"))) {
        *why = q.ErrorText();
        return false;
    }
    names->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        names->append(q.AsString(QStringLiteral("mc")));
    }
    return true;
}

bool InsertCopyRow(DbConnection& sys, const NewAccountSet& set, const ZtCopyRequest& r,
                   const SourceSet& s, QString* why) {
    const bool keepBase = r.complete || r.base;
    const YearMonth start = r.complete ? s.start : YearMonth{r.beginYear, r.beginMonth};
    const YearMonth jz = r.complete ? s.jz : YearMonth{r.beginYear, r.beginMonth};
    const QVariant empty{};
    return sys.Exec(
        QStringLiteral("INSERT INTO ztGL (ID, mc, py, wb, dbname, bbXls, kjgs, bbMode, eMail, "
                       "beginYear, beginMonth, jzYear, jzMonth, dwmc, dwzg, dwkj, dwsh, dwjz) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {set.Id(), r.name, ZtPyCode(r.name), ZtWbCode(r.name), set.DbName(), set.BookName(), s.kjgs,
         s.bbMode, s.eMail, start.year, start.month, jz.year, jz.month,
         keepBase ? s.dwmc : QVariant(kNoCompany), keepBase ? s.dwzg : empty,
         keepBase ? s.dwkj : empty, keepBase ? s.dwsh : empty, keepBase ? s.dwjz : empty},
        why);
}

// The source rows of the opening balances are gathered in a table of the connection's temporary
// database first (before the balances and lines go), then read back a bounded number at a time.
const QString kBalanceTable = QStringLiteral("temp.copied_balances");
constexpr int kRowsAtATime = 2000;

double Number(const DbQuery& q, const QString& field) {
    return q.IsNull(field) ? 0.0 : q.AsDouble(field);
}

// The source rows of the plan, from the snapshot, into the temporary table; their number.
bool GatherSourceBalances(DbConnection& conn, const CopiedBalancePlan& plan, int* count,
                          QString* why) {
    if (!conn.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kBalanceTable), {}, why) ||
        !conn.Exec(QStringLiteral("CREATE TABLE %1 (kjdm, fzdm1, kjsx, fzsx, ncJE, ncSL, jeYE, "
                                  "slYE, jfjeLJ, jfslLJ, dfjeLJ, dfslLJ)")
                       .arg(kBalanceTable),
                   {}, why)) {
        return false;
    }
    const QString insert =
        QStringLiteral(
            "INSERT INTO %1 SELECT kjdm, fzdm1, kjsx, fzsx, ncJE, ncSL, jeYE, slYE, "
            "jfjeLJ, jfslLJ, dfjeLJ, dfslLJ FROM ")
            .arg(kBalanceTable);
    const bool gathered =
        plan.fromOpeningRows
            ? conn.Exec(insert + QStringLiteral(
                                     "(SELECT kjdm, fzdm1, kjsx, fzsx, je AS jeye, sl AS slye, "
                                     "ncje, ncsl, jfjelj, jfsllj, dfjelj, dfsllj FROM yeGL "
                                     "WHERE year = ? AND month = ? ORDER BY kjdm, fzdm1, ID)"),
                        {plan.month.year, plan.month.month}, why)
            : conn.Exec(
                  insert +
                      QStringLiteral("(SELECT c.*, d.sx AS fzsx FROM (SELECT * FROM JDY_YM_Kmfz5) "
                                     "AS c LEFT JOIN fzkmGL AS d ON c.fzdm1 = d.id "
                                     "ORDER BY c.kjdm, c.fzdm1)"),
                  {QStringLiteral("0"), QStringLiteral("z"), plan.month.year, plan.month.month},
                  why);
    if (!gathered) {
        return false;
    }
    DbQuery n;
    if (!n.Open(conn, QStringLiteral("SELECT count(*) AS n FROM %1").arg(kBalanceTable))) {
        *why = n.ErrorText();
        return false;
    }
    *count = n.AsInt(QStringLiteral("n"));
    return true;
}

// The new set's opening rows from the gathered source rows, in their order.  Nulls count as 0,
// the attributes' too (an account without an item has no item to give its attribute); the key
// (code and item) is kept as the source has it.
bool WriteOpeningRows(DbConnection& conn, const ZtCopyRequest& r, bool laterYear,
                      const ZtCopyOptions& options, int* written, QString* why) {
    const QString insert = QStringLiteral(
        "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, ncSL, JE, SL, jfjeLJ, "
        "jfslLJ, dfjeLJ, dfslLJ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    qint64 after = 0;
    while (true) {
        DbQuery q;
        if (!q.Open(conn,
                    QStringLiteral("SELECT rowid AS n, * FROM %1 WHERE rowid > ? ORDER BY rowid "
                                   "LIMIT ?")
                        .arg(kBalanceTable),
                    {after, kRowsAtATime})) {
            *why = q.ErrorText();
            return false;
        }
        if (q.IsEmpty()) {
            return true;
        }
        for (q.First(); !q.Eof(); q.Next()) {
            after = q.AsInt64(QStringLiteral("n"));
            SourceBalance f;
            f.ncJE = Number(q, QStringLiteral("ncJE"));
            f.ncSL = Number(q, QStringLiteral("ncSL"));
            f.jeYE = Number(q, QStringLiteral("jeYE"));
            f.slYE = Number(q, QStringLiteral("slYE"));
            f.jfjeLJ = Number(q, QStringLiteral("jfjeLJ"));
            f.jfslLJ = Number(q, QStringLiteral("jfslLJ"));
            f.dfjeLJ = Number(q, QStringLiteral("dfjeLJ"));
            f.dfslLJ = Number(q, QStringLiteral("dfslLJ"));
            const CopiedOpening o = CopiedOpeningRow(f, r.beginMonth, laterYear);
            if (!conn.Exec(insert,
                           {r.beginYear, r.beginMonth, q.Value(QStringLiteral("kjdm")),
                            q.Value(QStringLiteral("fzdm1")), Number(q, QStringLiteral("kjsx")),
                            Number(q, QStringLiteral("fzsx")), o.ncJE, o.ncSL, o.JE, o.SL, o.jfjeLJ,
                            o.jfslLJ, o.dfjeLJ, o.dfslLJ},
                           why)) {
                return false;
            }
            ++*written;
            if (options.balanceRowWritten) {
                options.balanceRowWritten();
            }
        }
    }
}

bool HasSchemaObject(DbConnection& conn, const QString& type, const QString& name) {
    DbQuery q;
    return q.Open(conn,
                  QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? "
                                 "COLLATE NOCASE"),
                  {type, name}) &&
           !q.IsEmpty();
}

// Every voucher line goes, and with the lines their month sums.  The table is emptied in one
// step: its triggers (those that keep the month sums among them) are set aside for the one
// DELETE and made again from their own texts, inside the transaction; with no line left there is
// no month sum either.
bool RemoveAllLines(DbConnection& conn, QString* why) {
    DbQuery triggers;
    if (!triggers.Open(conn, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE "
                                            "type = 'trigger' AND tbl_name = 'pzGL' COLLATE NOCASE "
                                            "ORDER BY rowid"))) {
        *why = triggers.ErrorText();
        return false;
    }
    for (triggers.First(); !triggers.Eof(); triggers.Next()) {
        if (!conn.Exec(QStringLiteral("DROP TRIGGER ") +
                           DbSchema::QuoteIdentifier(triggers.AsString(QStringLiteral("name"))),
                       {}, why)) {
            return false;
        }
    }
    if (!conn.Exec(QStringLiteral("DELETE FROM pzGL"), {}, why)) {
        return false;
    }
    const bool sums = HasSchemaObject(conn, QStringLiteral("table"), QStringLiteral("pzYjGL"));
    if (sums && !conn.Exec(QStringLiteral("DELETE FROM pzYjGL"), {}, why)) {
        return false;
    }
    for (triggers.First(); !triggers.Eof(); triggers.Next()) {
        if (!conn.Exec(triggers.AsString(QStringLiteral("sql")), {}, why)) {
            return false;
        }
    }
    int differing = 0;
    if (sums && (!CountMonthSumsDifferingFromLines(conn, &differing, why) || differing != 0)) {
        if (why->isEmpty()) {
            *why = QStringLiteral("月计与凭证不符");
        }
        return false;
    }
    return true;
}

// The partial copy's work on the snapshot `scratch`, written compacted to `target`.
bool RebuildPartialCopy(const QString& scratch, const QString& target, const ZtCopyRequest& r,
                        const SourceSet& source, const ZtCopyOptions& options,
                        const CopySteps& steps, int* rowsWritten, QString* why) {
    DbConnection conn;
    if (!conn.Open(scratch)) {
        *why = conn.ErrorText();
        return false;
    }
    // The snapshot is this copy's alone and is thrown away whatever fails: it needs neither a
    // journal nor flushes while it is rebuilt (the compacted result is flushed).
    if (!conn.Exec(QStringLiteral("PRAGMA journal_mode = OFF"), {}, why) ||
        !conn.Exec(QStringLiteral("PRAGMA synchronous = OFF"), {}, why)) {
        return false;
    }
    BusyWhileRunning busy(conn, options.busy);
    bool laterYear = false;
    int rows = 0;
    if (r.csye) {
        const CopiedBalancePlan plan =
            PlanCopiedBalances({r.beginYear, r.beginMonth}, source.start, source.jz);
        laterYear = plan.laterYear;
        if (!GatherSourceBalances(conn, plan, &rows, why)) {
            return false;
        }
    }
    {
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            *why = tx.ErrorText();
            return false;
        }
        // Opening balances keep the items they are kept by.
        if (!r.fzkm && !r.csye && !conn.Exec(QStringLiteral("DELETE FROM fzkmGL"), {}, why)) {
            return false;
        }
        if (!conn.Exec(QStringLiteral("DELETE FROM yeGL"), {}, why)) {
            return false;
        }
        steps.Progress(50);
        if (r.csye) {
            if (options.balanceRowsStarted) {
                options.balanceRowsStarted(rows);
            }
            if (!WriteOpeningRows(conn, r, laterYear, options, rowsWritten, why)) {
                return false;
            }
        }
        steps.Progress(60);
        if (!r.qmpz && (!conn.Exec(QStringLiteral("DELETE FROM pzAutoMcGL2"), {}, why) ||
                        !conn.Exec(QStringLiteral("DELETE FROM pzAutoDyGL2"), {}, why))) {
            return false;
        }
        steps.Progress(70);
        if (!RemoveAllLines(conn, why)) {
            return false;
        }
        if (!tx.Commit()) {
            *why = tx.ErrorText();
            return false;
        }
    }
    if (r.csye && !conn.Exec(QStringLiteral("DROP TABLE %1").arg(kBalanceTable), {}, why)) {
        return false;
    }
    // Written anew without the free pages the removed lines left.
    if (!conn.Exec(QStringLiteral("VACUUM INTO ?"), {target}, why) || !SyncFileToDisk(target)) {
        if (why->isEmpty()) {
            *why = QStringLiteral("无法将数据库 %1 写入磁盘").arg(target);
        }
        QFile::remove(target);
        return false;
    }
    conn.Close();
    DbDetail::DropIdle(scratch);
    QFile::remove(scratch);
    return true;
}

// The workbooks of the source copied under the new set's names: the report definition and every
// month report of the report folder.
bool CopyWorkbooks(NewAccountSet& set, qint64 sourceId, QString* why) {
    const QString book = SysDataDir + QStringLiteral("报表定义_帐套%1.xlsx").arg(sourceId);
    if (QFileInfo(book).isFile() &&
        !set.CopyFileIn(book, NewSetFolder::SysData, set.BookName(), why)) {
        return false;
    }
    if (ReportDir.isEmpty()) {
        return true;
    }
    const QDir reports(ReportDir);
    const QStringList names =
        reports.entryList({QStringLiteral("报表_帐套%1_*.xlsx").arg(sourceId)},
                          QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QString renamed = RenamedReportBook(name, sourceId, set.Id());
        if (renamed.isEmpty()) {
            continue;  // the pattern's "*" also matched "报表_帐套13_…" for set 1: not this set's
        }
        if (!set.CopyFileIn(reports.filePath(name), NewSetFolder::Reports, renamed, why)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadAllZtNames(QStringList* names, QString* why) {
    DbConnection conn;
    if (!conn.Open(GetDbFullName(kSysDb))) {
        *why = conn.ErrorText();
        return false;
    }
    return ReadNames(conn, names, why);
}

bool CopyZt(const ZtCopyRequest& request, const ZtCopyOptions& options, ZtCopyResult* result) {
    *result = ZtCopyResult();
    const CopySteps steps{options};
    QString why;
    const auto failed = [&](const QString& message) {
        result->message = message;
        return false;
    };
    const auto failedBecause = [&]() { return failed(DbFailureText(ZtCopyMsgFailed(), why)); };

    // The registration holds the write lock of cwSys.mdb from here to its commit.
    NewAccountSet set;
    if (!set.Begin(&why)) {
        return failedBecause();
    }
    steps.Progress(0);
    SourceSet source;
    if (!ReadSource(set.Sys(), request.sourceId, &source, &why)) {
        return failedBecause();
    }
    if (source.id == 0) {
        return failed(ZtCopyMsgNoSource());
    }
    const QString sourcePath = GetDbFullName(source.dbname);
    if (source.dbname.isEmpty() || !QFileInfo(sourcePath).isFile()) {
        return failed(ZtCopyMsgNoSourceDb());
    }
    // The name again, now that no other program copy can register a set before this one.
    QStringList names;
    if (!ReadNames(set.Sys(), &names, &why)) {
        return failedBecause();
    }
    if (ZtNameTaken(request.name, names)) {
        return failed(ZtCopyMsgSameName());
    }
    if (!set.ChooseId(&why) || !InsertCopyRow(set.Sys(), set, request, source, &why)) {
        return failedBecause();
    }
    if (steps.Fails(ZtCopyStep::RowWritten)) {
        return failed(ZtCopyMsgFailed());
    }
    steps.Progress(20);

    // The snapshot of the source: the new database itself for a complete copy, the scratch that
    // a partial copy rebuilds.
    // The source passes the test of a set's database meanwhile, on a thread of its own.
    SetDatabaseCheckRun check(sourcePath, source.dbname);
    // The window paints while the snapshot is written (a large set takes a while).
    const bool made = RunWhileBusy(
        [&] {
            return request.complete ? set.MakeDatabase(sourcePath, NewSetSource::OwnData, &why)
                                    : set.MakeScratch(sourcePath, NewSetSource::OwnData, &why);
        },
        options.busy, &why);
    if (!made) {
        return failedBecause();
    }
    if (steps.Fails(ZtCopyStep::DatabaseCopied)) {
        return failed(ZtCopyMsgFailed());
    }
    steps.Progress(30);
    steps.Progress(40);
    if (!request.complete) {
        if (!check.Wait(&why, options.busy)) {
            return failed(ZtCopyMsgFailed() + QStringLiteral("\n\n") + why);
        }
        if (!RebuildPartialCopy(set.ScratchPath(), set.DatabaseTempPath(), request, source, options,
                                steps, &result->balanceRows, &why)) {
            return failedBecause();
        }
        set.DatabaseWritten();
    }
    if (steps.Fails(ZtCopyStep::DatabaseReady)) {
        return failed(ZtCopyMsgFailed());
    }
    steps.Progress(80);

    if ((request.complete || request.bbsj) && !CopyWorkbooks(set, source.id, &why)) {
        return failedBecause();
    }
    if (steps.Fails(ZtCopyStep::WorkbooksCopied)) {
        return failed(ZtCopyMsgFailed());
    }
    steps.Progress(90);

    // The copy of a damaged or foreign database is never registered.
    if (!check.Wait(&why, options.busy)) {
        return failed(ZtCopyMsgFailed() + QStringLiteral("\n\n") + why);
    }
    // Into place, never over a file of the same name (one may have appeared meanwhile).
    QString existing;
    if (!set.Place(&existing, &why, [&] { return !steps.Fails(ZtCopyStep::DatabaseInPlace); })) {
        return existing.isEmpty() ? failedBecause() : failed(ZtCopyMsgFileExists(existing));
    }
    if (steps.Fails(ZtCopyStep::Registered)) {
        return failed(ZtCopyMsgFailed());
    }
    if (!set.Commit(&why)) {
        return failedBecause();
    }
    if (options.stepDone) {
        (void)options.stepDone(ZtCopyStep::Committed);
    }
    set.Finish();
    result->id = set.Id();
    steps.Progress(100);
    return true;
}
