// A second program copy for the tests of failure messages (DbFailureTest.cpp): it brings about
// the conditions that a test process cannot bring about in itself.
//
//   db_failure_helper hold <db>
//       Takes the write lock of the database (BEGIN IMMEDIATE), says "locked" and holds it until
//       its standard input closes or a line arrives, at most 30 seconds.
//   db_failure_helper full <folder> <program folder>
//       In a mount namespace of its own (a user namespace too when not run by the superuser),
//       mounts a small memory file system on <folder>, makes a database there, fills the rest of
//       the file system and then writes a row through the database layer, as the program does.
//       The program appears to run from <program folder> (the failure log goes there).  Says
//       "E <the layer's reason>" and "M <the operator's message>", or "SKIP <why>" when the file
//       system cannot be mounted here.
//   db_failure_helper nomem <db> <statement> <program folder> [parts | ticks]
//       Reads the rows of <statement> from <db> through the database layer at one moment of the
//       database, as the voucher list reads its lines, where the first allocation of ours on the
//       reading thread after the statement calls fail_next_allocation() fails for want of memory
//       (std::bad_alloc), until it calls fail_no_allocation(); so does the first one after the
//       statement names the table fail_while_prepared (one row: value 0), which happens while the
//       statement is prepared.  With "parts", a wide balance is cut into parts that the reading
//       connection makes itself (its helpers find no file); with "ticks", the reading connection
//       gives a window its turns (BusyTicks), each of which allocates as a repaint does.  Says "E
//       <the layer's reason>" and "M <the operator's message>", or "O <rows>" when the read went
//       through, or "U <the failure>" when the failure came back as an exception; then, as the
//       program goes on, "R <rows>" for the same read again (or "F <reason>"), and "held" while it
//       keeps its connections until its standard input closes or a line arrives, at most 30
//       seconds.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include "core/base/MyPubStatus.h"
#include "core/base/WorkThread.h"
#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbReadSnapshot.h"
#include "core/db/DbRowReader.h"
#include "core/db/DbTransaction.h"
#include "core/db/InParts.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteCallback.h"
#include "core/db/tests/OneRowTable.h"

namespace {

// Set by fail_next_allocation(): the next allocation of this thread fails.
thread_local bool failNextAllocation = false;

}  // namespace

// This program's allocator: as the standard one, but for the allocation that
// fail_next_allocation() has asked to fail.  SQLite allocates through the layer's own allocator
// (SqliteHeap.h), never through this one, so what fails is an allocation of ours.
void* operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

namespace {

void Say(const QString& line) {
    QString text = line;
    text.replace(u'\n', QStringLiteral("\\n"));
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Mounts a memory file system of `kib` KiB on `folder` in a mount namespace of this process
// alone; empty on success, else why not.  Must run before any thread is started.
std::string MountSmallFileSystem(const char* folder, int kib) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const int flags = uid == 0 ? CLONE_NEWNS : (CLONE_NEWUSER | CLONE_NEWNS);
    if (::unshare(flags) != 0) {
        return std::string("unshare: ") + std::strerror(errno);
    }
    if (uid != 0) {
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return std::string("id maps: ") + std::strerror(errno);
        }
    }
    // Nothing mounted here may reach the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("private mounts: ") + std::strerror(errno);
    }
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    if (::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        return std::string("mount: ") + std::strerror(errno);
    }
    return {};
}

int Full(const QString& folder, const QString& programFolder) {
    SetProgramFilePath(programFolder + QStringLiteral("/Tavrix"));
    const QString db = folder + QStringLiteral("/cw1.mdb");
    {
        DbConnection conn;
        if (!conn.OpenOrCreate(db) ||
            !conn.Exec(QStringLiteral("CREATE TABLE pzGL (ID INTEGER PRIMARY KEY, zy TEXT)"))) {
            Say(QStringLiteral("SKIP cannot make the database: ") + conn.ErrorText());
            return 0;
        }
    }
    DbDetail::DropIdle();
    // Everything else of the file system is taken.
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly)) {
        Say(QStringLiteral("SKIP cannot fill the file system"));
        return 0;
    }
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    QString error;
    DbConnection conn;
    if (!conn.Open(db)) {
        error = conn.ErrorText();
    } else {
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            error = tx.ErrorText();
        } else if (conn.Exec(QStringLiteral("INSERT INTO pzGL (zy) VALUES (?)"),
                             {QString(20000, u'满')}, &error) &&
                   !tx.Commit()) {
            error = tx.ErrorText();
        }
    }
    if (error.isEmpty()) {
        Say(QStringLiteral("SKIP the write went through"));
        return 0;
    }
    Say(QStringLiteral("E ") + error);
    Say(QStringLiteral("M ") + DbFailureText(QStringLiteral("保存失败！"), error));
    return 0;
}

// Waits until the standard input closes or a line arrives, at most 30 seconds.
void WaitForTheTest() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    (void)::poll(&in, 1, 30000);
}

// fail_next_allocation(): 0, and the next allocation of the calling thread fails.
void FailNextAllocation(sqlite3_context* ctx, int, sqlite3_value**) noexcept {
    failNextAllocation = true;
    sqlite3_result_int(ctx, 0);
}

// fail_no_allocation(): 0, and the calling thread's allocations go through again.
void FailNoAllocation(sqlite3_context* ctx, int, sqlite3_value**) noexcept {
    failNextAllocation = false;
    sqlite3_result_int(ctx, 0);
}

// fail_while_prepared: one row (value 0); the next allocation of the thread that prepares a
// statement naming it fails, after the table is made and before the statement's columns are
// looked up (when the layer's authorizer notes what the statement reads).
int PreparedConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(value)");
    if (rc == SQLITE_OK) {
        *out = new sqlite3_vtab{};
        failNextAllocation = true;
    }
    return rc;
}

int PreparedBestIndex(sqlite3_vtab*, sqlite3_index_info*) noexcept {
    return SQLITE_OK;
}

int PreparedFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) noexcept {
    return OneRowTable::Rewind(cursor);
}

const sqlite3_module kFailWhilePrepared =
    DbDetail::CaughtTableFunction<PreparedConnect, PreparedBestIndex, OneRowTable::Disconnect,
                                  OneRowTable::Open, OneRowTable::Close, PreparedFilter,
                                  OneRowTable::Next, OneRowTable::Eof, OneRowTable::Column,
                                  OneRowTable::Rowid>();

int RegisterAllocationFailures(sqlite3* db, char**, const sqlite3_api_routines*) noexcept {
    int rc = sqlite3_create_function(db, "fail_next_allocation", 0, SQLITE_UTF8, nullptr,
                                     DbDetail::Caught<FailNextAllocation>, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_function(db, "fail_no_allocation", 0, SQLITE_UTF8, nullptr,
                                     DbDetail::Caught<FailNoAllocation>, nullptr, nullptr);
    }
    return rc != SQLITE_OK
               ? rc
               : sqlite3_create_module(db, "fail_while_prepared", &kFailWhilePrepared, nullptr);
}

// A window's turn while the connection reads: it allocates, as a repaint does.
void Turn() {
    static std::unique_ptr<int> painted;
    painted = std::make_unique<int>(0);
}

// The statement without what makes an allocation fail.
QString WithoutFailures(const QString& sql) {
    return QString(sql)
        .replace(QStringLiteral("fail_next_allocation()"), QStringLiteral("0"))
        .replace(QStringLiteral("fail_no_allocation()"), QStringLiteral("0"))
        .replace(QStringLiteral("fail_while_prepared"), QStringLiteral("(SELECT 0 AS value)"));
}

int NoMemory(const QString& db, const QString& sql, const QString& programFolder,
             const std::string& how) {
    SetProgramFilePath(programFolder + QStringLiteral("/Tavrix"));
    sqlite3_auto_extension(
        reinterpret_cast<void (*)()>(DbDetail::Caught<RegisterAllocationFailures>));
    if (how == "parts") {
        LedgerTables::PartsSettings& settings = LedgerTables::InPartsSettings();
        settings.minRows = 1;
        settings.rowsPerPart = 1;
        settings.helperFile = "/nonexistent/db";  // the helpers cannot help
    }
    // The rows read at one moment of the database, as the voucher list reads its lines, or -1.
    const auto read = [&db, &how](const QString& statement, QString* error) {
        const DbReadSnapshot moment(db);
        if (!moment.IsHeld()) {
            *error = moment.ErrorText();
            return -1;
        }
        // The moment's connection (this thread's until the moment ends), watched.
        DbConnection watched;
        std::unique_ptr<BusyTicks> turns;
        if (how == "ticks") {
            if (!watched.Open(GetDbFullName(db))) {
                *error = watched.ErrorText();
                return -1;
            }
            turns = std::make_unique<BusyTicks>(watched, Turn, std::chrono::milliseconds(0),
                                                std::chrono::milliseconds(0));
        }
        int rows = 0;
        const bool read = ReadRows(
            db, statement, {}, nullptr, [&rows](const DbRow&) { ++rows; }, error);
        return read ? rows : -1;
    };
    QString error;
    int rows = -1;
    const WorkFailure failure = RunCaught([&] { rows = read(sql, &error); });
    failNextAllocation = false;
    if (failure.Failed()) {
        Say(QStringLiteral("U ") + failure.Text(QStringLiteral("读取")));
    } else if (rows >= 0) {
        Say(QStringLiteral("O %1").arg(rows));
    } else {
        Say(QStringLiteral("E ") + error);
        Say(QStringLiteral("M ") + DbFailureText(QStringLiteral("读取失败！"), error));
    }
    error.clear();
    const QString sqlAgain = WithoutFailures(sql);
    const WorkFailure again = RunCaught([&] {
        const int rows = read(sqlAgain, &error);
        Say(rows >= 0 ? QStringLiteral("R %1").arg(rows) : QStringLiteral("F ") + error);
    });
    if (again.Failed()) {
        Say(QStringLiteral("F ") + again.Text(QStringLiteral("读取")));
    }
    Say(QStringLiteral("held"));
    WaitForTheTest();
    return 0;
}

int Hold(const QString& db) {
    DbConnection conn;
    if (!conn.Open(db)) {
        Say(QStringLiteral("F ") + conn.ErrorText());
        return 1;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        Say(QStringLiteral("F ") + tx.ErrorText());
        return 1;
    }
    Say(QStringLiteral("locked"));
    WaitForTheTest();
    tx.Rollback();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: db_failure_helper hold DB | full FOLDER PROGRAM_FOLDER | "
                     "nomem DB STATEMENT PROGRAM_FOLDER [parts|ticks]\n");
        return 2;
    }
    const std::string mode = argv[1];
    std::string skip;
    if (mode == "full") {
        if (argc != 4) {
            return 2;
        }
        skip = MountSmallFileSystem(argv[2], 256);
    }
    QCoreApplication app(argc, argv);
    if (!skip.empty()) {
        Say(QStringLiteral("SKIP ") + QString::fromStdString(skip));
        return 0;
    }
    int rc = 0;
    if (mode == "full") {
        rc = Full(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } else if (mode == "nomem") {
        if (argc < 5) {
            return 2;
        }
        rc = NoMemory(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]),
                      QString::fromLocal8Bit(argv[4]), argc > 5 ? std::string(argv[5]) : "");
    } else {
        rc = Hold(QString::fromLocal8Bit(argv[2]));
    }
    DbDetail::DropIdle();
    return rc;
}
