// The data check 数据检查 on one account set of skewed books of 1,000,000 voucher lines
// (SkewedBooks.h, written by "setup"):
//
//   basics  the master-data checks alone (checks 1 to 8: the set's database, company and
//           signers, the chart, the items, the fixed-asset set-up, the opening balances, the
//           period-end definitions, the report definition), called one after another as the run
//           calls them
//   run     the whole run over months 1 to 12 with the master-data checks, as 开始 runs it, and
//           the longest time one write transaction of a check held the set's write lock (with
//           the check's name)
//   window  the same run through the window itself (TfrmPzJc on the offscreen platform, its set
//           ticked, 开始 clicked), with the longest pause between two of the window's own event
//           turns (a timer of 1 ms the window's event loop runs whenever it takes a turn)
//   beside another copy  the run with every option of the window ticked (the master-data
//           checks and 若有空号凭证，则后续的凭证自动前移), on the books with gaps in every month
//           (the vouchers numbered 7, 108, 209, ... of each month of the year deleted first, not
//           timed), while another process saves a voucher of two lines into 2023 (outside the
//           checked year) every 50 ms through the database layer, as another program copy does
//           (its wait for the lock looks again every millisecond): the saves it made, those that
//           failed (the wait of 10 s passed), the longest a save took from its begin to its commit,
//           and how many took over 250 ms and over 1 s, as that process measured them
//   gaps, N other copies  the gap closing through the window: the same books with gaps and
//           every option ticked, 开始 clicked, alone and beside one and then two such processes
//           saving; the window's longest pause, the longest write transaction of this process
//           (from its BEGIN IMMEDIATE to its COMMIT or ROLLBACK, as its connections traced them)
//           and how many it began, and the other copies' saves
//   gaps, a plain SQLite writer  the same gap closing beside a program that is no copy of this
//           one (a backup script, another tool): python3's sqlite3 module with timeout=10, whose
//           wait is SQLite's own (it looks again at growing intervals, up to every 100 ms, and
//           raises no flag), saving the same voucher every 50 ms: its saves, those that failed
//           ("database is locked" after its 10 s), the longest a save waited and took
// then the voucher-level checks one by one, CheckPzGL beside its baseline: the same check with
// every step reading all the period's lines through its own statement.
//
// "setup ... clean" writes the clean books (SkewedBooks' option) of a set whose bookkeeping month
// is January of the next year, with these faults planted: one voucher off balance by 1.00, one
// voucher moved to a number after a gap, one empty summary, a quantity and a price on a line of
// an account without quantities, one price that disagrees with its amount, and one voucher of the
// year before in month 13.  The run over them should report exactly these.  The checks one by
// one are then timed with one month sum off by 1.00 besides, which the data check rebuilds.
//
// Each is timed on a fresh copy of the books (the first run repairs what it finds; the copy is
// not timed), with the memory the process takes at its peak above what it held before.  The
// report's length and its first findings are printed, so that what was timed can be seen.
//
// Usage:
//   bench_data_check setup <folder> <blank cwWrk.mdb> [lines] [clean]   writes <folder>/books.mdb
//                    (and copies the system database cwSys.mdb lying beside the blank)
//   bench_data_check run <folder> [runs]                        prints the medians (default 3)
//   bench_data_check gaps <folder> <other copies> [runs]   the gap closing through the window as
//                    in "gaps, N other copies" (0: alone), `runs` times (default 1): a line of
//                    figures for each run, so that a timer of the whole process sees one run
//   bench_data_check plain <folder> [runs]   the same beside a plain SQLite writer, as in "gaps,
//                    a plain SQLite writer"
//   bench_data_check save <database>   the other copy: saves until its standard input closes,
//                    then prints "saves failed longest-ms over-250-ms over-1-s first-failure"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteCallback.h"
#include "vouchers/check/ChartChecks.h"
#include "vouchers/check/IncomeExpenseChecks.h"
#include "vouchers/check/ItemBalanceChecks.h"
#include "vouchers/check/MyPzJc.h"
#include "vouchers/check/PzAutoChecks.h"
#include "vouchers/check/PzJcCheckEnv.h"
#include "vouchers/check/PzJcRun.h"
#include "vouchers/check/VoucherChecks.h"

namespace {

constexpr int kYear = 2024;

using namespace BenchTiming;
using BenchProcess::LoadAverage;
using BenchProcess::MemoryMiB;
using BenchProcess::ResetPeak;

bool clean = false;  // the books are the clean ones (books.ini)

PzJcSetRow SetRow() {
    PzJcSetRow set;
    set.id = 1;
    set.mc = QStringLiteral("基准账套");
    set.dbName = QStringLiteral("cw1.mdb");
    set.kjgs = QStringLiteral("433");
    set.dwmc = set.dwzg = set.dwkj = set.dwjz = set.dwsh = QStringLiteral("x");
    set.beginYear = kYear;
    set.beginMonth = 1;
    set.jzYear = clean ? kYear + 1 : kYear;
    set.jzMonth = clean ? 1 : 12;
    return set;
}

QString SetDb() {
    return SysDataDir + QStringLiteral("cw1.mdb");
}

// A fresh copy of the books as the set's database.
void FreshCopy(const QString& folder) {
    DbDetail::DropIdle();
    const QString target = SetDb();
    QFile::remove(target);
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("books.mdb")), target)) {
        Fail(QStringLiteral("cannot copy the books"));
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

// The system database with the set registered (ztGL), for the window.
void RegisterSet(const QString& folder) {
    QString sysDb = QDir(folder).filePath(QStringLiteral("cwSys.mdb"));
    if (!QFile::exists(sysDb)) {
        sysDb = QCoreApplication::applicationDirPath() + QStringLiteral("/../shipped/cwSys.mdb");
    }
    const QString target = SysDataDir + QStringLiteral("cwSys.mdb");
    QFile::remove(target);
    if (!QFile::copy(sysDb, target)) {
        Fail(QStringLiteral("cannot copy %1").arg(sysDb));
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const PzJcSetRow set = SetRow();
    QString error;
    if (!ExecSql(target, QStringLiteral("DELETE FROM ztGL"), {}, &error) ||
        !ExecSql(
            target,
            QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, beginMonth, "
                           "jzYear, jzMonth, dwmc, dwzg, dwkj, dwsh, dwjz, pause) VALUES (?, "
                           "?, '001', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {set.id, set.mc, set.dbName, set.kjgs, set.beginYear, set.beginMonth, set.jzYear,
             set.jzMonth, set.dwmc, set.dwzg, set.dwkj, set.dwsh, set.dwjz},
            &error)) {
        Fail(error);
    }
}

struct Measured {
    double ms = 0;
    double peakMiB = 0;
    QStringList lines;
    double cpuMs = 0;    // the process's CPU time: the figure of an idle machine when the bench
                         // shares a loaded one (SQLite works on this one thread)
    double pauseMs = 0;  // the longest pause between two of the window's event turns
    double heldMs = 0;   // the longest a write transaction held the set's write lock
    QString heldBy{};    // the check it was
    // Another program copy's saves meanwhile.
    int saves = 0;
    int failed = 0;
    double longestSaveMs = 0;
    int savesOver250 = 0;      // saves that took over 250 ms
    int savesOver1000 = 0;     // ... over 1 s
    QString failure{};         // the first failure's reason
    int writes = 0;            // this process's write transactions
    bool plainWriter = false;  // the saves were a plain SQLite writer's, not a program copy's
};

Measured Took(double ms, double peakMiB, QStringList lines, double cpuMs) {
    Measured m;
    m.ms = ms;
    m.peakMiB = peakMiB;
    m.lines = std::move(lines);
    m.cpuMs = cpuMs;
    return m;
}

// The CPU time the process has taken so far, user and system, in milliseconds.
double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

Measured Basics() {
    QStringList lines;
    PzJcHooks hooks;
    hooks.write = [&lines](const QStringList& more) { lines += more; };
    PzJcCheckEnv env(LoadPzJcContext(SetRow(), {kYear, 1, 12}), hooks, QString(), SysDataDir);
    const double before = MemoryMiB("VmRSS:");
    ResetPeak();
    const auto start = Clock::now();
    const double cpu = CpuMs();
    QString error;
    bool ok = CheckZtDatabase(env);
    CheckZtInfo(env);
    ok = ok && CheckKjkm(env, &error) && CheckFzkm(env, &error) && CheckGdzcSettings(env, &error) &&
         CheckYe(env, &error) && CheckPzAutoDefs(env, &error);
    CheckBbdyDefined(env);
    env.Flush();
    Measured m = Took(Ms(start), MemoryMiB("VmHWM:") - before, lines, CpuMs() - cpu);
    if (!ok) {
        Fail(error);
    }
    return m;
}

// The other program copy (the "save" command): a voucher of two lines saved into 2023 (outside
// the checked year) every 50 ms as a copy of this program saves one, through the database layer
// (a connection of its own, DbTransaction's BEGIN IMMEDIATE, the layer's wait for another
// connection's lock of 10 s that looks again every millisecond), each save timed from its begin
// to its commit, until its standard input closes; then one line of what it saw: the saves, those
// that failed, the longest, how many took over 250 ms and over 1 s, the first failure's reason.
int SaveAsAnotherCopy(const QString& db) {
    std::atomic<bool> stop{false};
    std::thread input([&stop] {
        while (std::getchar() != EOF) {
        }
        stop = true;
    });
    DbConnection conn;
    if (!conn.Open(db)) {
        Fail(QStringLiteral("the other copy cannot open the books: ") + conn.ErrorText());
    }
    int saves = 0;
    int failed = 0;
    int over250 = 0;
    int over1000 = 0;
    double longest = 0;
    QString failure;
    for (int pzh = 100001; !stop; ++pzh) {
        const auto start = Clock::now();
        QString why;
        bool saved = false;
        {
            DbTransaction tx(conn);
            saved = tx.IsActive() &&
                    conn.Exec(QStringLiteral(
                                  "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, "
                                  "kjdm, kjsx, fzdm1, jfJE, dfJE, IsAuto) VALUES (2023, 6, 30, "
                                  "?1, 1, 0, '另一副本', '1001', 0, 0, 12.5, 0, 0), (2023, 6, 30, "
                                  "?1, 2, 0, '另一副本', '1001', 0, 0, 0, 12.5, 0)"),
                              {pzh}, &why) &&
                    tx.Commit();
            if (!saved && why.isEmpty()) {
                why = tx.ErrorText();
            }
        }
        const double took = Ms(start);
        if (saved) {
            ++saves;
        } else {
            ++failed;
            if (failure.isEmpty()) {
                failure = why.simplified();
            }
        }
        longest = std::max(longest, took);
        over250 += took > 250 ? 1 : 0;
        over1000 += took > 1000 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    conn.Close();
    input.join();
    std::printf("%d %d %.0f %d %d %s\n", saves, failed, longest, over250, over1000,
                qPrintable(failure.isEmpty() ? QStringLiteral("-") : failure));
    return 0;
}

// A program that is no copy of this one writing the set beside the check (a backup script, another
// tool): python3's sqlite3 module with a busy timeout of 10 s, SQLite's own wait (it looks again
// after 1, 2, 5, 10, ... ms, then every 100 ms, and raises no flag on the open mark).  It saves the
// voucher SaveAsAnotherCopy saves (numbers from 200001) every 50 ms until its standard input
// closes, each save timed from its INSERT to its commit, then prints the same line.
const char kPlainWriter[] = R"py(
import sqlite3, sys, threading, time
stop = threading.Event()
threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
con = sqlite3.connect(sys.argv[1], timeout=10)
saves = failed = over250 = over1000 = 0
longest = 0.0
failure = ''
pzh = 200001
while not stop.is_set():
    start = time.monotonic()
    try:
        con.execute("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                    "fzdm1, jfJE, dfJE, IsAuto) VALUES (2023, 6, 30, ?1, 1, 0, '外部程序', "
                    "'1001', 0, 0, 12.5, 0, 0), (2023, 6, 30, ?1, 2, 0, '外部程序', '1001', 0, "
                    "0, 0, 12.5, 0)", (pzh,))
        con.commit()
        saves += 1
    except sqlite3.Error as e:
        con.rollback()
        failed += 1
        failure = failure or str(e)
    took = (time.monotonic() - start) * 1000
    longest = max(longest, took)
    over250 += took > 250
    over1000 += took > 1000
    pzh += 1
    time.sleep(0.05)
con.close()
print(saves, failed, round(longest), over250, over1000, failure or '-', flush=True)
)py";

// Another program copy saving as SaveAsAnotherCopy does, or with `plain` the plain SQLite writer
// above, in a process of its own, from its start until Stop.
class OtherCopy {
public:
    explicit OtherCopy(bool plain = false) {
        if (plain) {
            const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
            if (python.isEmpty()) {
                Fail(QStringLiteral("python3 is not installed (scripts/install-deps.sh)"));
            }
            process_.start(python,
                           {QStringLiteral("-c"), QString::fromUtf8(kPlainWriter), SetDb()});
        } else {
            process_.start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("save"), SetDb()});
        }
        if (!process_.waitForStarted(30000)) {
            Fail(QStringLiteral("the other copy did not start"));
        }
    }
    ~OtherCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    void Stop() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) {
            Fail(QStringLiteral("the other copy did not end"));
        }
        const QStringList seen =
            QString::fromUtf8(process_.readAllStandardOutput()).trimmed().split(u' ');
        if (seen.size() < 6) {
            Fail(QStringLiteral("the other copy said: ") + seen.join(u' '));
        }
        saves = seen[0].toInt();
        failed = seen[1].toInt();
        longestMs = seen[2].toDouble();
        over250 = seen[3].toInt();
        over1000 = seen[4].toInt();
        failure = failed > 0 ? seen.mid(5).join(u' ') : QString();
    }
    int saves = 0;
    int failed = 0;
    double longestMs = 0;
    int over250 = 0;
    int over1000 = 0;
    QString failure;

private:
    QProcess process_;
};

// `count` other copies saving at once, from their start until Stop: their saves added up, the
// longest save of any of them.
struct OtherCopies {
    explicit OtherCopies(int count, bool plain = false) : plain(plain) {
        for (int i = 0; i < count; ++i) {
            copies.push_back(std::make_unique<OtherCopy>(plain));
        }
    }
    void Stop(Measured* m) {
        m->plainWriter = plain;
        for (const std::unique_ptr<OtherCopy>& copy : copies) {
            copy->Stop();
            m->saves += copy->saves;
            m->failed += copy->failed;
            m->savesOver250 += copy->over250;
            m->savesOver1000 += copy->over1000;
            m->longestSaveMs = std::max(m->longestSaveMs, copy->longestMs);
            if (m->failure.isEmpty()) {
                m->failure = copy->failure;
            }
        }
    }
    bool plain;
    std::vector<std::unique_ptr<OtherCopy>> copies;
};

// The longest write transaction of this process's connections, from the end of its BEGIN
// IMMEDIATE to the end of its COMMIT or ROLLBACK, as SQLite's trace of each statement's end tells
// them: every connection opened after Install is traced.
class WriteLockTrace {
public:
    static void Install() {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(DbDetail::Caught<Trace>));
    }
    // Forgets what was seen.
    static void Reset() {
        std::lock_guard<std::mutex> lock(Mutex());
        Begun().clear();
        Longest() = 0;
        Count() = 0;
    }
    static double LongestMs() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Longest();
    }
    // How many write transactions began.
    static int Transactions() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Count();
    }

private:
    static int Trace(sqlite3* db, char**, const sqlite3_api_routines*) noexcept {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, DbDetail::Caught<StatementEnded>, nullptr);
        return SQLITE_OK;
    }
    static int StatementEnded(unsigned, void*, void* stmt, void*) noexcept {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql == nullptr || (sql[0] != 'B' && sql[0] != 'C' && sql[0] != 'R')) {
            return 0;
        }
        sqlite3* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(stmt));
        std::lock_guard<std::mutex> lock(Mutex());
        if (std::strcmp(sql, "BEGIN IMMEDIATE") == 0) {
            Begun()[db] = Clock::now();
            ++Count();
        } else if (std::strcmp(sql, "COMMIT") == 0 || std::strcmp(sql, "ROLLBACK") == 0) {
            const auto it = Begun().find(db);
            if (it != Begun().end()) {
                Longest() = std::max(Longest(), Ms(it->second));
                Begun().erase(it);
            }
        }
        return 0;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<sqlite3*, Clock::time_point>& Begun() {
        static std::map<sqlite3*, Clock::time_point> begun;
        return begun;
    }
    static double& Longest() {
        static double longest = 0;
        return longest;
    }
    static int& Count() {
        static int count = 0;
        return count;
    }
};

// The vouchers numbered 7, 108, 209, ... of each month of the checked year deleted: a gap in
// every month, which 若有空号凭证… closes.
void GapsInEveryMonth() {
    QString error;
    if (!ExecSql(SetDb(), QStringLiteral("DELETE FROM pzGL WHERE year = 2024 AND pzh % 101 = 7"),
                 {}, &error)) {
        Fail(error);
    }
}

// The whole run, with the longest write-lock hold; beside another copy's saves with `other`.
Measured WholeRun(bool other) {
    QStringList lines;
    PzJcRunHooks hooks;
    hooks.checks.write = [&lines](const QStringList& more) { lines += more; };
    double held = 0;
    QString heldBy;
    hooks.checks.writeHeld = [&](const QString& check, std::chrono::milliseconds ms) {
        if (ms.count() > held) {
            held = static_cast<double>(ms.count());
            heldBy = check;
        }
    };
    hooks.sysDataDir = SysDataDir;
    PzJcRunRequest request;
    request.sets = {SetRow()};
    request.yearText = QString::number(kYear);
    request.month1Text = QStringLiteral("1");
    request.month2Text = QStringLiteral("12");
    // Beside another copy, every option of the window: the master-data checks and the gap closing.
    request.checkBasics = true;
    request.closeGaps = other;
    const double before = MemoryMiB("VmRSS:");
    ResetPeak();
    OtherCopies copies(other ? 1 : 0);
    const auto start = Clock::now();
    const double cpu = CpuMs();
    const PzJcRunResult result = RunPzJc(request, hooks);
    Measured m = Took(Ms(start), MemoryMiB("VmHWM:") - before, lines, CpuMs() - cpu);
    m.heldMs = held;
    m.heldBy = heldBy;
    copies.Stop(&m);
    if (result.outcome != PzJcRunOutcome::Finished) {
        Fail(result.message);
    }
    return m;
}

// The run through the window: the set ticked, the period typed, 开始 clicked; a timer of 1 ms
// marks each of the window's event turns.  The run must end with the window's notice that it
// finished (a failed run's figures are no measure): `messages` records what it shows.  With
// `gapsBeside`, every option ticked, beside that many other copies saving (with `plain`, plain
// SQLite writers).
Measured WindowRun(MessageRecorder& messages, std::optional<int> gapsBeside = std::nullopt,
                   bool plain = false) {
    TfrmPzJc window;
    window.show();
    QCoreApplication::processEvents();
    if (window.chkLst->count() != 1) {
        Fail(QStringLiteral("the window lists %1 sets").arg(window.chkLst->count()));
    }
    window.chkLst->item(0)->setCheckState(Qt::Checked);
    window.edtY->setText(QString::number(kYear));
    window.edtM1->setText(QStringLiteral("1"));
    window.edtM2->setText(QStringLiteral("12"));
    window.chkSortPzh->setChecked(gapsBeside.has_value());
    QCoreApplication::processEvents();
    double pause = 0;
    auto last = Clock::now();
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        pause = std::max(pause, Ms(last));
        last = Clock::now();
    });
    const double before = MemoryMiB("VmRSS:");
    ResetPeak();
    OtherCopies copies(gapsBeside.value_or(0), plain);
    WriteLockTrace::Reset();
    const double cpu = CpuMs();
    turns.start();
    const auto start = Clock::now();
    last = start;
    messages.Clear();
    window.btnStart->click();  // the run, with the window's turns within it
    const double ms = Ms(start);
    pause = std::max(pause, Ms(last));
    turns.stop();
    const double held = WriteLockTrace::LongestMs();
    const int writes = WriteLockTrace::Transactions();
    if (messages.Count() != 1 || messages.Messages().back().kind != MsgKind::Information) {
        Fail(QStringLiteral("the window's run did not finish: ") +
             messages.Texts().join(QStringLiteral(" / ")));
    }
    Measured m = Took(ms, MemoryMiB("VmHWM:") - before, window.ReportLines(), CpuMs() - cpu);
    m.pauseMs = pause;
    m.heldMs = held;
    m.writes = writes;
    copies.Stop(&m);
    return m;
}

// The voucher-level checks one by one, with the time of each step of the set's bar inside them;
// CheckPzGL then again with every step reading all the lines (its baseline; the repairs the first
// made are then done).
void VoucherChecksByStep() {
    QStringList lines;
    std::vector<double> marks;
    auto last = Clock::now();
    PzJcHooks hooks;
    hooks.write = [&lines](const QStringList& more) { lines += more; };
    hooks.step = [&] {
        marks.push_back(Ms(last));
        last = Clock::now();
    };
    double held = 0;
    hooks.writeHeld = [&held](const QString&, std::chrono::milliseconds ms) {
        held = std::max(held, static_cast<double>(ms.count()));
    };
    PzJcCheckEnv env(LoadPzJcContext(SetRow(), {kYear, 1, 12}), hooks, QString(), SysDataDir);
    QString error;
    const std::pair<const char*, bool (*)(PzJcCheckEnv&, QString*)> checks[] = {
        {"CheckMonthSums", CheckMonthSums},
        {"CheckSzkmDirection", CheckSzkmDirection},
        {"CheckSzkmClosed", CheckSzkmClosed},
        {"CheckPzGL", CheckPzGL},
        // The same check with each step reading every line through its own statement (as
        // before one read of the lines narrowed them): the baseline of the row above.
        {"  reading every line", CheckPzGLReadingEveryLine},
    };
    for (const auto& [name, check] : checks) {
        marks.clear();
        held = 0;
        const auto start = Clock::now();
        last = start;
        if (!check(env, &error)) {
            Fail(error);
        }
        std::printf("  %-20s %7.0f ms  write lock at most %5.0f ms  steps:", name, Ms(start), held);
        for (double m : marks) {
            std::printf(" %.0f", m);
        }
        std::printf("\n");
    }
    env.Flush();
    if (qEnvironmentVariableIsSet("BENCH_REPORT")) {
        for (const QString& line : lines) {
            std::printf("    %s\n", qPrintable(line));
        }
    }
}

void Print(const char* what, const std::vector<Measured>& runs) {
    std::vector<double> ms;
    std::vector<double> peak;
    std::vector<double> cpu;
    std::vector<double> pause;
    std::vector<double> held;
    std::vector<double> save;
    for (const Measured& m : runs) {
        ms.push_back(m.ms);
        peak.push_back(m.peakMiB);
        cpu.push_back(m.cpuMs);
        pause.push_back(m.pauseMs);
        held.push_back(m.heldMs);
        save.push_back(m.longestSaveMs);
    }
    std::printf("%-8s %8.0f ms (cpu %6.0f ms)   peak +%6.1f MiB   report %lld lines   load %.1f\n",
                what, Median(ms), Median(cpu), Median(peak),
                static_cast<long long>(runs.front().lines.size()), LoadAverage());
    const Measured& first = runs.front();
    if (!first.heldBy.isEmpty()) {
        std::printf("           write lock held at most %6.0f ms (first run: %s)\n", Median(held),
                    qPrintable(first.heldBy));
    } else if (Median(held) > 0) {
        std::printf("           write lock held at most %6.0f ms, %d write transactions\n",
                    Median(held), first.writes);
    }
    if (Median(pause) > 0) {
        std::printf("           longest pause between the window's event turns %6.0f ms\n",
                    Median(pause));
    }
    if (first.saves + first.failed > 0) {
        int saves = 0;
        int failed = 0;
        int over250 = 0;
        int over1000 = 0;
        for (const Measured& m : runs) {
            saves += m.saves;
            failed += m.failed;
            over250 += m.savesOver250;
            over1000 += m.savesOver1000;
        }
        std::printf(
            "           %s: %d saves, %d failed, the longest took %6.0f ms (at most "
            "%.0f ms), %d over 250 ms, %d over 1 s%s%s\n",
            first.plainWriter ? "the plain SQLite writer" : "other copies", saves, failed,
            Median(save), *std::max_element(save.begin(), save.end()), over250, over1000,
            failed > 0 ? " (" : "", failed > 0 ? qPrintable(first.failure + u')') : "");
    }
    // The findings by the first words of each, and how often each kind came.
    QMap<QString, int> findings;
    const QStringList& lines = runs.front().lines;
    const qsizetype section = lines.indexOf(QStringLiteral("●账套之：基准账套"));
    for (qsizetype i = std::max<qsizetype>(section, 0); i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QStringLiteral("　▲")) || line.startsWith(QStringLiteral("　△")) ||
            line.startsWith(QStringLiteral("　☆")) || line.startsWith(QStringLiteral(" ▲"))) {
            QString head = line;
            if (head.endsWith(u'：') && i + 2 < lines.size()) {
                head += lines[i + 1].trimmed().isEmpty() ? lines[i + 2] : lines[i + 1];
            }
            ++findings[head.left(16)];
        }
    }
    for (auto it = findings.cbegin(); it != findings.cend(); ++it) {
        std::printf("           %4d x %s\n", it.value(), qPrintable(it.key()));
    }
}

// The "gaps" and "plain" commands: the gap closing through the window `runs` times beside `copies`
// other copies saving (0: alone), or with `plain` beside that many plain SQLite writers, each on a
// fresh copy of the books with gaps (not timed), a line of figures for each run, then their
// medians.
int GapsOnly(const QString& folder, MessageRecorder& messages, int copies, int runs,
             bool plain = false) {
    std::vector<Measured> measured;
    for (int i = 0; i < runs; ++i) {
        FreshCopy(folder);
        GapsInEveryMonth();
        const Measured m = WindowRun(messages, copies, plain);
        std::printf(
            "gaps beside %d%s: %.0f ms cpu %.0f ms pause %.0f ms held %.0f ms writes %d saves %d "
            "failed %d longest-save %.0f ms over-250 %d over-1000 %d%s%s\n",
            copies, plain ? " plain" : "", m.ms, m.cpuMs, m.pauseMs, m.heldMs, m.writes, m.saves,
            m.failed, m.longestSaveMs, m.savesOver250, m.savesOver1000, m.failed > 0 ? " " : "",
            m.failed > 0 ? qPrintable(m.failure) : "");
        std::fflush(stdout);
        measured.push_back(m);
    }
    Print(plain ? "gaps, plain writer" : copies == 0 ? "gaps alone" : "gaps beside", measured);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc == 3 && std::strcmp(argv[1], "save") == 0) {
        QCoreApplication app(argc, argv);
        return SaveAsAnotherCopy(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    WriteLockTrace::Install();
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("setup")) {
        const QString folder = args[2];
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("books.mdb"));
        QFile::remove(path);
        if (!QFile::copy(args[3], path)) {
            Fail(QStringLiteral("cannot copy %1").arg(args[3]));
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QString sysDb = QFileInfo(args[3]).dir().filePath(QStringLiteral("cwSys.mdb"));
        QFile::remove(QDir(folder).filePath(QStringLiteral("cwSys.mdb")));
        if (QFile::exists(sysDb)) {
            QFile::copy(sysDb, QDir(folder).filePath(QStringLiteral("cwSys.mdb")));
        }
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            Fail(path);
        }
        SkewedBooks::Options options;
        options.lines = args.size() > 4 ? args[4].toInt() : 1000000;
        options.year = kYear;
        options.clean = args.size() > 5 && args[5] == QLatin1String("clean");
        std::string error;
        const auto start = Clock::now();
        if (!SkewedBooks::Fill(db, options, nullptr, &error)) {
            Fail(QString::fromStdString(error));
        }
        if (options.clean) {
            // The planted faults (see the header).
            const char* const faults[] = {
                "UPDATE pzGL SET jfJE = jfJE + 1 WHERE ID = (SELECT min(ID) FROM pzGL WHERE "
                "year = 2024 AND month = 6 AND pzh = 100 AND jfJE <> 0 AND IsAuto = 0)",
                "UPDATE pzGL SET pzh = pzh + 2 WHERE year = 2024 AND month = 5 AND pzh = (SELECT "
                "max(pzh) FROM pzGL WHERE year = 2024 AND month = 5)",
                "UPDATE pzGL SET zy = '' WHERE ID = (SELECT min(ID) FROM pzGL WHERE year = 2024 "
                "AND month = 3 AND pzh = 200)",
                "UPDATE pzGL SET jfSL = 3, jfDJ = 5 WHERE ID = (SELECT min(ID) FROM pzGL WHERE "
                "year = 2024 AND month = 7 AND kjsx = 0 AND jfJE <> 0)",
                "UPDATE pzGL SET jfDJ = jfDJ + 1 WHERE ID = (SELECT min(ID) FROM pzGL WHERE "
                "year = 2024 AND month = 8 AND kjsx = 4 AND jfSL <> 0)",
                "UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND pzh = 1",
            };
            for (const char* sql : faults) {
                char* message = nullptr;
                if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
                    Fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql),
                                                      QString::fromUtf8(message)));
                }
            }
            QFile mark(QDir(folder).filePath(QStringLiteral("clean")));
            mark.open(QIODevice::WriteOnly);
        } else {
            QFile::remove(QDir(folder).filePath(QStringLiteral("clean")));
        }
        sqlite3_close(db);
        std::printf("%s: %d lines written in %.1f s\n", qPrintable(path), options.lines,
                    Ms(start) / 1000);
        return 0;
    }
    const bool gapsOnly = args.size() >= 4 && args[1] == QLatin1String("gaps");
    const bool plainOnly = args.size() >= 3 && args[1] == QLatin1String("plain");
    if (args.size() < 3 || (args[1] != QLatin1String("run") && !gapsOnly && !plainOnly)) {
        std::fprintf(stderr,
                     "usage: bench_data_check setup <folder> <blank cwWrk.mdb> [lines]\n"
                     "       bench_data_check run <folder> [runs]\n"
                     "       bench_data_check gaps <folder> <other copies> [runs]\n"
                     "       bench_data_check plain <folder> [runs]\n"
                     "       bench_data_check save <database>\n");
        return 2;
    }
    const QString folder = QDir(args[2]).absolutePath();
    const int runsAt = gapsOnly ? 4 : 3;
    const int runs =
        args.size() > runsAt ? std::max(1, args[runsAt].toInt()) : (gapsOnly || plainOnly ? 1 : 3);
    SysDataDir = QDir(folder).filePath(QStringLiteral("sysdata")) + u'/';
    QDir().mkpath(SysDataDir);
    // cw.ini (the window's switches, all on) in the bench's own folder.
    SetProgramFilePath(QDir(folder).filePath(QStringLiteral("Tavrix")));
    clean = QFile::exists(QDir(folder).filePath(QStringLiteral("clean")));
    {
        // The report definition the check looks for.
        QFile book(SysDataDir + QStringLiteral("报表定义_帐套1.xlsx"));
        book.open(QIODevice::WriteOnly);
    }
    RegisterSet(folder);
    MessageRecorder messages;
    if (gapsOnly) {
        return GapsOnly(folder, messages, std::max(0, args[3].toInt()), runs);
    }
    if (plainOnly) {
        return GapsOnly(folder, messages, 1, runs, true);
    }
    std::printf("idle: %.1f MiB resident\n", MemoryMiB("VmRSS:"));
    std::vector<Measured> basics;
    std::vector<Measured> whole;
    std::vector<Measured> window;
    std::vector<Measured> beside;
    std::vector<Measured> gapsAlone;
    std::vector<Measured> gapsBesideOne;
    std::vector<Measured> gapsBesideTwo;
    std::vector<Measured> gapsBesidePlain;
    for (int i = 0; i < runs; ++i) {
        FreshCopy(folder);
        basics.push_back(Basics());
        FreshCopy(folder);
        whole.push_back(WholeRun(false));
        FreshCopy(folder);
        window.push_back(WindowRun(messages));
        FreshCopy(folder);
        GapsInEveryMonth();
        beside.push_back(WholeRun(true));
        for (const int copies : {0, 1, 2}) {
            FreshCopy(folder);
            GapsInEveryMonth();
            (copies == 0   ? gapsAlone
             : copies == 1 ? gapsBesideOne
                           : gapsBesideTwo)
                .push_back(WindowRun(messages, copies));
        }
        FreshCopy(folder);
        GapsInEveryMonth();
        gapsBesidePlain.push_back(WindowRun(messages, 1, true));
    }
    Print("basics", basics);
    Print("run", whole);
    Print("window", window);
    Print("beside another copy", beside);
    Print("gaps alone", gapsAlone);
    Print("gaps, 1 other copy", gapsBesideOne);
    Print("gaps, 2 other copies", gapsBesideTwo);
    Print("gaps, a plain SQLite writer", gapsBesidePlain);
    FreshCopy(folder);
    if (clean) {
        // Month sums that disagree with the lines (a sum off by 1.00): the check rebuilds them.
        QString error;
        if (!ExecSql(SysDataDir + QStringLiteral("cw1.mdb"),
                     QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 10000 WHERE (keyYear, "
                                    "keyMonth, keyKjdm, keyFzdm1) = (SELECT keyYear, keyMonth, "
                                    "keyKjdm, keyFzdm1 FROM pzYjGL WHERE keyYear = 2024 AND "
                                    "keyMonth = 9 AND jfJEn > 0 LIMIT 1)"),
                     {}, &error)) {
            Fail(error);
        }
    }
    std::printf(
        "the voucher-level checks one by one (times of the bar's steps; the month sums "
        "off by 1.00 in one place):\n");
    VoucherChecksByStep();
    return 0;
}
