// Copying an account set (复制账套) on the skewed books of every ledger benchmark (SkewedBooks.h,
// 1,000,000 voucher lines of 2024 by default).
//
//   setup <folder> <shipped folder> [lines]
//       lays out a data root in <folder>: cw.ini, sysdata/ with the shipped cwSys.mdb, cwFrm.mdb
//       and cwWrk.mdb, the set cw1.mdb (a copy of the blank set filled with the books, its month
//       sums kept by the triggers as every write keeps them), registered in ztGL at level 84
//       with start month 2024.01 and bookkeeping month 2024.12, its report definition and twelve
//       month reports in 报表/.
//   complete <folder> [runs]
//       in turn, CopyDbToNewFile of cw1.mdb into a new file alone, and the complete copy of the
//       set (ztGL row, snapshot, the check of the new database, workbooks, placing and the
//       commit); prints both medians and their ratio.  The new set is removed after each run.
//   partial <folder> [runs]
//       the partial copy with opening balances, period-end definitions and workbooks, started at
//       the next January (2025.01), each run in a process of its own: its time, how many times
//       the window would have been painted (the bars and the calls while a long statement runs)
//       and the longest time without, the process's memory before and at its peak, the new
//       file's size against the source's and its free pages.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include "accountsets/transfer/ZtCopy.h"
#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFileCopy.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

using namespace BenchTiming;

// Resident memory of the process now and at its peak, in MiB (from /proc/self/status).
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

void UseFolder(const QString& folder) {
    ResetProcessState();
    DataRootDir = QDir(folder).absolutePath() + u'/';
    SysDataDir = DataRootDir + QStringLiteral("sysdata/");
    ReportDir = DataRootDir + QStringLiteral("报表/");
}

void WriteBytes(const QString& path, int size) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        Fail(path);
    }
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(size);
    for (char& c : bytes) {
        c = static_cast<char>(generator.bounded(256));
    }
    out.write(bytes);
}

int Setup(const QString& folder, const QString& shipped, int lines) {
    for (const char* sub : {"sysdata", "报表", "快捷报表", "其他"}) {
        QDir().mkpath(folder + u'/' + QString::fromUtf8(sub));
    }
    UseFolder(folder);
    for (const char* name : {"cwSys.mdb", "cwFrm.mdb", "cwWrk.mdb"}) {
        QFile::remove(SysDataDir + QString::fromLatin1(name));
        if (!QFile::copy(QDir(shipped).filePath(QString::fromLatin1(name)),
                         SysDataDir + QString::fromLatin1(name))) {
            Fail(QStringLiteral("cannot copy %1").arg(QString::fromLatin1(name)));
        }
        QFile::setPermissions(SysDataDir + QString::fromLatin1(name),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    QFile ini(DataRootDir + QStringLiteral("cw.ini"));
    if (!ini.open(QIODevice::WriteOnly)) {
        Fail(ini.fileName());
    }
    ini.write("[general]\nver=84\n");
    ini.close();
    const QString set = SysDataDir + QStringLiteral("cw1.mdb");
    QFile::remove(set);
    QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), set);
    QFile::setPermissions(set, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(set).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        Fail(set);
    }
    const auto start = Clock::now();
    SkewedBooks::Options options;
    options.lines = lines;
    SkewedBooks::Summary summary;
    std::string error;
    if (!SkewedBooks::Fill(db, options, &summary, &error)) {
        Fail(QString::fromStdString(error));
    }
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (!ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("delete from ztGL")) ||
        !ExecSql(
            QStringLiteral("cwSys.mdb"),
            QStringLiteral("insert into ztGL (ID, mc, xh, dbname, bbXls, kjgs, beginYear, "
                           "beginMonth, jzYear, jzMonth, dwmc, bbMode) values (1, '大账套', "
                           "'001', 'cw1.mdb', '报表定义_帐套1.xlsx', '433', 2024, 1, 2024, 12, "
                           "'大账套有限公司', 84)"))) {
        Fail(QStringLiteral("cwSys.mdb"));
    }
    WriteBytes(SysDataDir + QStringLiteral("报表定义_帐套1.xlsx"), 200000);
    for (int month = 1; month <= 12; ++month) {
        WriteBytes(ReportDir +
                       QStringLiteral("报表_帐套1_2024%1.xlsx").arg(month, 2, 10, QLatin1Char('0')),
                   60000);
    }
    std::printf("%s: %d lines written in %.1f s (%.0f MiB)\n", qPrintable(set), lines,
                Ms(start) / 1000, QFileInfo(set).size() / 1048576.0);
    return 0;
}

// Removes every set but set 1, with its files.
void RemoveCopies() {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, QStringLiteral("cwSys.mdb"),
                   QStringLiteral("select ID from ztGL where ID <> 1"))) {
        Fail(q->ErrorText());
    }
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 id = q->AsInt64(QStringLiteral("ID"));
        QFile::remove(SysDataDir + QStringLiteral("cw%1.mdb").arg(id));
        QFile::remove(SysDataDir + QStringLiteral("报表定义_帐套%1.xlsx").arg(id));
        for (const QString& name :
             QDir(ReportDir).entryList({QStringLiteral("报表_帐套%1_*").arg(id)}, QDir::Files)) {
            QFile::remove(ReportDir + name);
        }
    }
    DbDetail::DropIdle();
    if (!ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("delete from ztGL where ID <> 1"))) {
        Fail(QStringLiteral("cwSys.mdb"));
    }
}

void WarmUp(const QString& path) {
    QFile warm(path);
    if (warm.open(QIODevice::ReadOnly)) {
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }
}

int Complete(const QString& folder, int runs) {
    UseFolder(folder);
    RemoveCopies();
    const QString source = SysDataDir + QStringLiteral("cw1.mdb");
    const QString plainTarget = SysDataDir + QStringLiteral("plain-copy.mdb");
    std::vector<double> plain;
    std::vector<double> ours;
    for (int run = 0; run <= runs; ++run) {
        WarmUp(source);
        QFile::remove(plainTarget);
        QString why;
        auto start = Clock::now();
        if (!CopyDbToNewFile(source, plainTarget, &why)) {
            Fail(why);
        }
        const double a = Ms(start);
        QFile::remove(plainTarget);

        ZtCopyRequest request;
        request.complete = true;
        request.name = QStringLiteral("复制%1").arg(run);
        request.sourceId = 1;
        ZtCopyResult result;
        start = Clock::now();
        if (!CopyZt(request, {}, &result)) {
            Fail(result.message);
        }
        const double b = Ms(start);
        RemoveCopies();
        if (run == 0) {
            continue;  // warm-up
        }
        plain.push_back(a);
        ours.push_back(b);
        std::printf("run %d: CopyDbToNewFile %.0f ms, complete copy %.0f ms\n", run, a, b);
        std::fflush(stdout);
    }
    std::printf("median: CopyDbToNewFile %.0f ms, complete copy %.0f ms, ratio %.2f\n",
                Median(plain), Median(ours), Median(ours) / Median(plain));
    return 0;
}

// One partial copy in this process: "ms paints longestGap rss peak size freePages rows".
int PartialChild(const QString& folder) {
    UseFolder(folder);
    WarmUp(SysDataDir + QStringLiteral("cw1.mdb"));
    const double rss = MemoryMiB("VmRSS:");
    int paints = 0;
    double longest = 0;
    auto last = Clock::now();
    const auto painted = [&] {
        ++paints;
        longest = std::max(longest, Ms(last));
        last = Clock::now();
    };
    ZtCopyOptions options;
    options.progress = [&](int) { painted(); };
    options.balanceRowsStarted = [&](int) { painted(); };
    int rows = 0;
    options.balanceRowWritten = [&] {
        if (++rows % 50 == 0) {
            painted();
        }
    };
    options.busy = painted;
    ZtCopyRequest request;
    request.name = QStringLiteral("下一年");
    request.sourceId = 1;
    request.beginYear = 2025;
    request.beginMonth = 1;
    request.fzkm = true;
    request.csye = true;
    ZtCopyResult result;
    const auto start = Clock::now();
    last = start;
    if (!CopyZt(request, options, &result)) {
        Fail(result.message);
    }
    const double ms = Ms(start);
    const QString made = SysDataDir + QStringLiteral("cw%1.mdb").arg(result.id);
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, made, QStringLiteral("pragma freelist_count"))) {
        Fail(q->ErrorText());
    }
    std::printf("%.0f %d %.0f %.1f %.1f %lld %lld %d\n", ms, paints, longest, rss,
                MemoryMiB("VmHWM:"), static_cast<long long>(QFileInfo(made).size()),
                q->ValueAt(1, 0).toLongLong(), result.balanceRows);
    return 0;
}

int Partial(const QString& self, const QString& folder, int runs) {
    UseFolder(folder);
    const double sourceMiB = QFileInfo(SysDataDir + QStringLiteral("cw1.mdb")).size() / 1048576.0;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        RemoveCopies();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--partial-child"), folder});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            Fail(QStringLiteral("the partial copy failed"));
        }
        const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
        if (v.size() != 8) {
            Fail(QStringLiteral("unexpected output"));
        }
        times.push_back(v[0].toDouble());
        std::printf(
            "run %d: partial copy %.2f s, %d paints, at most %.0f ms without, memory %.1f MiB "
            "before, %.1f MiB at the peak; %d opening rows; new file %.2f MiB (source %.0f MiB), "
            "%lld free pages\n",
            run + 1, v[0].toDouble() / 1000, v[1].toInt(), v[2].toDouble(), v[3].toDouble(),
            v[4].toDouble(), v[7].toInt(), v[5].toLongLong() / 1048576.0, sourceMiB,
            v[6].toLongLong());
        std::fflush(stdout);
    }
    RemoveCopies();
    std::printf("median: partial copy %.2f s\n", Median(times) / 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    const QString folder = args.value(2);
    if (mode == u"--partial-child" && !folder.isEmpty()) {
        return PartialChild(folder);
    }
    if (mode == u"setup" && args.size() >= 4) {
        return Setup(folder, args[3], args.size() > 4 ? args[4].toInt() : 1000000);
    }
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;
    if (mode == u"complete" && !folder.isEmpty()) {
        return Complete(folder, runs);
    }
    if (mode == u"partial" && !folder.isEmpty()) {
        return Partial(QCoreApplication::applicationFilePath(), folder, runs);
    }
    std::fprintf(stderr,
                 "usage: bench_zt_copy setup <folder> <shipped folder> [lines]\n"
                 "       bench_zt_copy complete|partial <folder> [runs]\n");
    return 2;
}
