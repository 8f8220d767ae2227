// The data check 数据检查 on one account set of skewed books of 1,000,000 voucher lines
// (SkewedBooks.h, written by "setup"):
//
//   basics  the master-data checks alone (checks 1 to 8: the set's database, company and
//           signers, the chart, the items, the fixed-asset set-up, the opening balances, the
//           period-end definitions, the report definition), called one after another as the run
//           calls them
//   run     the whole run over months 1 to 12 with the master-data checks, as 开始 runs it, with
//           the time of each check (the set's bar moves between them), and the longest time the
//           set's bar stands still
//   run+busy  the same with the window's busy hook, which moves the bar within a long check too
//           (the baseline of the bar's pauses is "run")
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
//   bench_data_check run <folder> [runs]                        prints the medians (default 3)

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/check/ChartChecks.h"
#include "vouchers/check/IncomeExpenseChecks.h"
#include "vouchers/check/ItemBalanceChecks.h"
#include "vouchers/check/PzAutoChecks.h"
#include "vouchers/check/PzJcCheckEnv.h"
#include "vouchers/check/PzJcRun.h"
#include "vouchers/check/VoucherChecks.h"

namespace {

constexpr int kYear = 2024;

using namespace BenchTiming;

// The load of the machine over the last minute (/proc/loadavg), printed beside the medians.
double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// Resident memory now ("VmRSS:") or at its peak ("VmHWM:"), in MiB.
double MemoryMiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ')[0].toDouble() /
                   1024.0;
        }
    }
    return 0;
}

void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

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

// A fresh copy of the books as the set's database.
void FreshCopy(const QString& folder) {
    DbDetail::DropIdle();
    const QString target = SysDataDir + QStringLiteral("cw1.mdb");
    QFile::remove(target);
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("books.mdb")), target)) {
        Fail(QStringLiteral("cannot copy the books"));
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

struct Measured {
    double ms = 0;
    double peakMiB = 0;
    QStringList lines;
    double cpuMs = 0;    // the process's CPU time: the figure of an idle machine when the bench
                         // shares a loaded one (SQLite works on this one thread)
    double pauseMs = 0;  // the longest time the set's bar stood still (no step, no busy tick)
};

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
    Measured m{Ms(start), MemoryMiB("VmHWM:") - before, lines, CpuMs() - cpu};
    if (!ok) {
        Fail(error);
    }
    return m;
}

// The whole run; with `busy`, the window's hook of a long check (BusyTicks) as the window sets
// it, marking the bar's move as the window's does (without the window's repaint).
Measured WholeRun(bool busy) {
    QStringList lines;
    PzJcRunHooks hooks;
    hooks.checks.write = [&lines](const QStringList& more) { lines += more; };
    auto last = Clock::now();
    double pause = 0;
    auto mark = [&] {
        pause = std::max(pause, Ms(last));
        last = Clock::now();
    };
    hooks.checks.step = mark;
    if (busy) {
        hooks.checks.busy = mark;
    }
    hooks.sysDataDir = SysDataDir;
    PzJcRunRequest request;
    request.sets = {SetRow()};
    request.yearText = QString::number(kYear);
    request.month1Text = QStringLiteral("1");
    request.month2Text = QStringLiteral("12");
    const double before = MemoryMiB("VmRSS:");
    ResetPeak();
    const auto start = Clock::now();
    const double cpu = CpuMs();
    last = start;
    const PzJcRunResult result = RunPzJc(request, hooks);
    mark();
    Measured m{Ms(start), MemoryMiB("VmHWM:") - before, lines, CpuMs() - cpu, pause};
    if (result.outcome != PzJcRunOutcome::Finished) {
        Fail(result.message);
    }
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
        const auto start = Clock::now();
        last = start;
        if (!check(env, &error)) {
            Fail(error);
        }
        std::printf("  %-20s %7.0f ms  steps:", name, Ms(start));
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
    for (const Measured& m : runs) {
        ms.push_back(m.ms);
        peak.push_back(m.peakMiB);
        cpu.push_back(m.cpuMs);
        pause.push_back(m.pauseMs);
    }
    std::printf(
        "%-8s %8.0f ms (cpu %6.0f ms)   bar still at most %6.0f ms   peak +%6.1f MiB   report "
        "%lld lines   load %.1f\n",
        what, Median(ms), Median(cpu), Median(pause), Median(peak),
        static_cast<long long>(runs.front().lines.size()), LoadAverage());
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
    if (args.size() < 3 || args[1] != QLatin1String("run")) {
        std::fprintf(stderr,
                     "usage: bench_data_check setup <folder> <blank cwWrk.mdb> [lines]\n"
                     "       bench_data_check run <folder> [runs]\n");
        return 2;
    }
    const QString folder = QDir(args[2]).absolutePath();
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;
    SysDataDir = QDir(folder).filePath(QStringLiteral("sysdata")) + u'/';
    QDir().mkpath(SysDataDir);
    clean = QFile::exists(QDir(folder).filePath(QStringLiteral("clean")));
    {
        // The report definition the check looks for.
        QFile book(SysDataDir + QStringLiteral("报表定义_帐套1.xlsx"));
        book.open(QIODevice::WriteOnly);
    }
    MessageRecorder messages;
    std::printf("idle: %.1f MiB resident\n", MemoryMiB("VmRSS:"));
    std::vector<Measured> basics;
    std::vector<Measured> whole;
    std::vector<Measured> busy;
    for (int i = 0; i < runs; ++i) {
        FreshCopy(folder);
        basics.push_back(Basics());
        FreshCopy(folder);
        whole.push_back(WholeRun(false));
        FreshCopy(folder);
        busy.push_back(WholeRun(true));
    }
    Print("basics", basics);
    Print("run", whole);
    Print("run+busy", busy);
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
