// The data upgrade at start-up and the backup, on one account set of the skewed books of every
// ledger benchmark (SkewedBooks.h, 1,000,000 voucher lines by default).
//
//   setup <folder> <shipped folder> [lines]
//       lays out a data root in <folder>: cw.ini, sysdata/ with the shipped cwSys.mdb, cwFrm.mdb
//       and cwWrk.mdb, and the set cw1.mdb (registered in ztGL at level 82), whose books are
//       written into a copy of the blank set and which is then turned into a set of an earlier
//       version: its saved queries, registry and statistics gone, pzGL and yeGL in older
//       definitions (code columns of another type, pzGL without its indexes), so that the
//       upgrade rebuilds its two largest tables.  A copy of it is kept as old-cw1.mdb.
//   upgrade <folder> [runs]
//       each run in a process of its own: the old set is copied into place, cw.ini asks for the
//       upgrade, and the start-up's upgrade runs; prints its time, the longest time the progress
//       window went without being painted, the process's memory before the upgrade and at its
//       peak, and the medians.
//   idle <folder> [runs]
//       a start with nothing to do (cw.ini ver 84, every subfolder present): the folder migration
//       and the upgrade as the start-up calls them, timed in one process over many calls; prints
//       the median and the worst call.
//   backup <folder> [runs]
//       the backup's copy of the data root into a fresh folder, and, in the same run, a plain
//       sqlite3_backup of cw1.mdb into a new file, in turn; prints both medians and their ratio.

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "accountsets/sets/BackUpCore.h"
#include "accountsets/sets/DataUpgrade.h"
#include "accountsets/sets/MyDBUpgrade.h"
#include "bench/BenchTiming.h"
#include "bench/SkewedBooks.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/ProgressDisplay.h"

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

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Fail(QStringLiteral("%1: %2").arg(QLatin1String(sql), QString::fromUtf8(message)));
    }
}

void UseFolder(const QString& folder) {
    ResetProcessState();
    DataRootDir = QDir(folder).absolutePath() + u'/';
    SysDataDir = DataRootDir + QStringLiteral("sysdata/");
}

int Setup(const QString& folder, const QString& shipped, int lines) {
    QDir().mkpath(folder + QStringLiteral("/sysdata"));
    for (const char* sub : {"报表", "快捷报表", "其他"}) {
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
    const QString old = SysDataDir + QStringLiteral("old-cw1.mdb");
    QFile::remove(old);
    QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), old);
    QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(old).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        Fail(old);
    }
    const auto start = Clock::now();
    SkewedBooks::Options options;
    options.lines = lines;
    SkewedBooks::Summary summary;
    std::string error;
    if (!SkewedBooks::Fill(db, options, &summary, &error)) {
        Fail(QString::fromStdString(error));
    }
    // An earlier version: no saved queries, half a registry, no statistics; pzGL and yeGL in
    // older definitions.
    Exec(db, "PRAGMA legacy_alter_table = ON");
    Exec(db, "BEGIN");
    sqlite3_stmt* views = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'view'", -1, &views,
                       nullptr);
    std::vector<std::string> names;
    while (sqlite3_step(views) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(views, 0)));
    }
    sqlite3_finalize(views);
    for (const std::string& name : names) {
        Exec(db, ("DROP VIEW \"" + name + "\"").c_str());
    }
    Exec(db, "DELETE FROM sysQueryParams WHERE rowid % 2 = 0");
    Exec(db, "DROP TABLE IF EXISTS sqlite_stat1");
    Exec(db, "ALTER TABLE pzGL RENAME TO pzGL_before");
    Exec(db,
         "CREATE TABLE pzGL (ID INTEGER PRIMARY KEY AUTOINCREMENT, year SMALLINT, month SMALLINT, "
         "day SMALLINT, pzh SMALLINT, XhinPzh SMALLINT, fjs SMALLINT, zy VARCHAR(40), "
         "kjdm VARCHAR(10), kjsx TINYINT, fzdm1 INTEGER, fzdm2 INTEGER, fzsx TINYINT, "
         "qtxx1 VARCHAR(20), qtxx2 VARCHAR(10), jfSL DOUBLE, jfDJ DOUBLE, jfJE DOUBLE, "
         "dfSL DOUBLE, dfDJ DOUBLE, dfJE DOUBLE, IsAuto BOOLEAN, IsCheck BOOLEAN, IsJZ BOOLEAN, "
         "zdRen VARCHAR(8), shRen VARCHAR(8), jzRen VARCHAR(8), zgRen VARCHAR(8), bz VARCHAR(20))");
    Exec(db, "INSERT INTO pzGL SELECT * FROM pzGL_before");
    Exec(db, "DROP TABLE pzGL_before");
    Exec(db, "CREATE INDEX pzGL_ymp ON pzGL (year, month, pzh)");
    Exec(db, "ALTER TABLE yeGL RENAME TO yeGL_before");
    Exec(db,
         "CREATE TABLE yeGL (ID INTEGER PRIMARY KEY AUTOINCREMENT, year SMALLINT, month SMALLINT, "
         "kjdm INTEGER, fzdm1 INTEGER, kjsx TINYINT, fzsx TINYINT, ncJE DOUBLE, jfjeLJ DOUBLE, "
         "dfjeLJ DOUBLE, JE DOUBLE, ncSL DOUBLE, jfslLJ DOUBLE, dfslLJ DOUBLE, SL DOUBLE)");
    Exec(db, "INSERT INTO yeGL SELECT * FROM yeGL_before");
    Exec(db, "DROP TABLE yeGL_before");
    Exec(db, "COMMIT");
    Exec(db, "VACUUM");
    sqlite3_close(db);
    if (!ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("delete from ztGL")) ||
        !ExecSql(QStringLiteral("cwSys.mdb"),
                 QStringLiteral("insert into ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                                "beginMonth, jzYear, jzMonth, bbMode) values (1, '大账套', "
                                "'001', 'cw1.mdb', '433', 2024, 1, 2024, 12, 82)"))) {
        Fail(QStringLiteral("cwSys.mdb"));
    }
    std::printf("%s: %d lines written and turned old in %.1f s (%.0f MiB)\n", qPrintable(old),
                lines, Ms(start) / 1000, QFileInfo(old).size() / 1048576.0);
    return 0;
}

// Remembers the longest time the progress window went without being painted.
class GapDisplay final : public ProgressDisplay {
public:
    GapDisplay() { previous_ = SetProgressDisplay(this); }
    ~GapDisplay() override { SetProgressDisplay(previous_); }
    GapDisplay(const GapDisplay&) = delete;
    GapDisplay& operator=(const GapDisplay&) = delete;

    bool IsOpen() const override { return open_; }
    void Open() override { open_ = true; }
    void SetTitle(const QString&) override {}
    void SetBarShown(ProgressBarId, bool) override {}
    void SetRange(ProgressBarId, int, int, int) override {}
    void Show() override { Painted(); }
    void Step(ProgressBarId) override {
        ++steps;
        Painted();
    }
    void Fill(ProgressBarId) override { Painted(); }
    void Close() override {
        Painted();
        open_ = false;
    }

    double longestGapMs = 0;
    int steps = 0;

private:
    void Painted() {
        if (started_) {
            longestGapMs = std::max(longestGapMs, Ms(last_));
        }
        started_ = true;
        last_ = Clock::now();
    }

    ProgressDisplay* previous_;
    bool open_ = false;
    bool started_ = false;
    Clock::time_point last_;
};

// One upgrade of the old set, in this process: "time gap steps rss peak".
int UpgradeChild(const QString& folder) {
    UseFolder(folder);
    const QString live = SysDataDir + QStringLiteral("cw1.mdb");
    QFile::remove(live);
    QFile::remove(live + QStringLiteral("-journal"));
    if (!QFile::copy(SysDataDir + QStringLiteral("old-cw1.mdb"), live) ||
        !ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("update ztGL set bbMode = 82")) ||
        !IniWriteString(DataRootDir + QStringLiteral("cw.ini"), QStringLiteral("general"),
                        QStringLiteral("ver"), QStringLiteral("83"))) {
        Fail(QStringLiteral("cannot put the old set in place"));
    }
    QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
    // The copy on the disk, as it would be after a reboot, is not what is timed: its pages are
    // read once first.
    QFile warm(live);
    if (warm.open(QIODevice::ReadOnly)) {
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }
    DbDetail::DropIdle();
    const double rss = MemoryMiB("VmRSS:");
    GapDisplay display;
    const auto start = Clock::now();
    if (!RunDataUpgrade()) {
        Fail(QStringLiteral("the upgrade failed"));
    }
    const double ms = Ms(start);
    std::printf("%.0f %.0f %d %.1f %.1f\n", ms, display.longestGapMs, display.steps, rss,
                MemoryMiB("VmHWM:"));
    return 0;
}

int Upgrade(const QString& self, const QString& folder, int runs) {
    std::vector<double> times;
    std::vector<double> gaps;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--upgrade-child"), folder});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            Fail(QStringLiteral("the upgrade run failed"));
        }
        const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
        if (v.size() != 5) {
            Fail(QStringLiteral("unexpected output"));
        }
        times.push_back(v[0].toDouble());
        gaps.push_back(v[1].toDouble());
        std::printf(
            "run %d: upgrade %.2f s, progress unpainted at most %.0f ms (%d steps), "
            "memory %.1f MiB before, %.1f MiB at the peak\n",
            run + 1, v[0].toDouble() / 1000, v[1].toDouble(), v[2].toInt(), v[3].toDouble(),
            v[4].toDouble());
        std::fflush(stdout);
    }
    std::printf("median: upgrade %.2f s, progress unpainted at most %.0f ms\n",
                Median(times) / 1000, Median(gaps));
    return 0;
}

int Idle(const QString& folder, int runs) {
    UseFolder(folder);
    if (!IniWriteString(DataRootDir + QStringLiteral("cw.ini"), QStringLiteral("general"),
                        QStringLiteral("ver"), kDataVersion) ||
        !IniDeleteKey(DataRootDir + QStringLiteral("cw.ini"), QStringLiteral("general"),
                      QStringLiteral("upgrade"))) {
        Fail(QStringLiteral("cw.ini"));
    }
    SetProgramFilePath(folder + QStringLiteral("/Tavrix"));
    std::vector<double> times;
    const int calls = std::max(runs, 1) * 100;
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        MoveOldFilesToSubDirs();
        if (!UpgradeData()) {
            Fail(QStringLiteral("the upgrade failed"));
        }
        times.push_back(Ms(start));
    }
    std::printf("nothing to do, %d calls: median %.3f ms, worst %.3f ms\n", calls, Median(times),
                *std::max_element(times.begin(), times.end()));
    return 0;
}

// A plain copy of cw1.mdb by SQLite's backup API into a new file, in one step.
double PlainBackup(const QString& source, const QString& target) {
    const auto start = Clock::now();
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr || sqlite3_backup_step(backup, -1) != SQLITE_DONE) {
        Fail(QStringLiteral("sqlite3_backup"));
    }
    sqlite3_backup_finish(backup);
    sqlite3_close(to);
    sqlite3_close(from);
    return Ms(start);
}

int Backup(const QString& folder, int runs) {
    UseFolder(folder);
    const QString live = SysDataDir + QStringLiteral("cw1.mdb");
    if (!QFileInfo::exists(live)) {
        QFile::copy(SysDataDir + QStringLiteral("old-cw1.mdb"), live);
    }
    // The kept old copy is no part of the data root that is timed.
    const QString kept = DataRootDir + QStringLiteral("old-cw1.mdb.kept");
    QFile::rename(SysDataDir + QStringLiteral("old-cw1.mdb"), kept);
    std::vector<double> ours;
    std::vector<double> plain;
    for (int run = 0; run <= runs; ++run) {
        QTemporaryDir target(QDir(folder).absoluteFilePath(QStringLiteral("../backup-XXXXXX")));
        QTemporaryDir raw(QDir(folder).absoluteFilePath(QStringLiteral("../raw-XXXXXX")));
        const auto start = Clock::now();
        BackUpReport report;
        if (!BackUpDataRoot(target.path() + u'/', {}, &report)) {
            Fail(report.failures.join(u'\n'));
        }
        const double a = Ms(start);
        const double b = PlainBackup(live, raw.filePath(QStringLiteral("cw1.mdb")));
        if (run == 0) {
            continue;  // warm-up
        }
        ours.push_back(a);
        plain.push_back(b);
        std::printf("run %d: backup of the data root %.0f ms, sqlite3_backup of cw1.mdb %.0f ms\n",
                    run, a, b);
    }
    QFile::rename(kept, SysDataDir + QStringLiteral("old-cw1.mdb"));
    std::printf("median: backup %.0f ms, sqlite3_backup %.0f ms, ratio %.2f\n", Median(ours),
                Median(plain), Median(ours) / Median(plain));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    const QString folder = args.value(2);
    if (mode == u"--upgrade-child" && !folder.isEmpty()) {
        return UpgradeChild(folder);
    }
    if (mode == u"setup" && args.size() >= 4) {
        return Setup(folder, args[3], args.size() > 4 ? args[4].toInt() : 1000000);
    }
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;
    if (mode == u"upgrade" && !folder.isEmpty()) {
        return Upgrade(QCoreApplication::applicationFilePath(), folder, runs);
    }
    if (mode == u"idle" && !folder.isEmpty()) {
        return Idle(folder, runs);
    }
    if (mode == u"backup" && !folder.isEmpty()) {
        return Backup(folder, runs);
    }
    std::fprintf(stderr,
                 "usage: bench_data_upgrade setup <folder> <shipped folder> [lines]\n"
                 "       bench_data_upgrade upgrade|idle|backup <folder> [runs]\n");
    return 2;
}
