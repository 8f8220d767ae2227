#include "core/db/DbConnectionPool.h"

#include "core/db/BusyTicks.h"
#include "core/db/DbStatement.h"
#include "core/db/SharedReadMoment.h"
#include "core/db/SqliteCallback.h"
#include "core/db/SqliteHeap.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <QFile>
#include <QFileInfo>

namespace DbDetail {
namespace {

// SQLite gives every page cache it makes (the connection's, and one for each temporary table a
// statement materializes, sorts or keeps distinct values in) a first block of 20 pages at once.
// A statement over a view of many levels (the accounts' full names, kjkmEndALL) makes a few
// dozen such tables, most of which hold a page or two, and so took some 2 MB for blocks it
// barely used: the caches take their pages one at a time instead.  SQLite takes the setting only
// before it starts, so it is given before the first connection of the program opens (when
// something opened SQLite before, the setting is refused and the caches keep their blocks).
// SQLite's allocator is the layer's own, which counts without a lock (SqliteHeap.h).
void ConfigureSqliteOnce() {
    static const bool configured = [] {
        InstallSqliteHeap();
        return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    }();
    (void)configured;
}

constexpr int kIdlePerFile = 4;
constexpr int kIdleTotal = 16;

struct Pool {
    std::mutex mutex;
    std::deque<StatePtr> idle;  // most recently released first
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The connection this thread reads one database on while a DbReadSnapshot of it lives.
thread_local StatePtr tPinned;

bool StatFile(const QString& path, dev_t* device, ino_t* inode) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return false;
    }
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

// Runs a statement that needs no parameters and whose rows are not wanted.
bool RunPlain(sqlite3* db, const char* sql, QString* error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) {
            *error = LastError(db);
        }
        return false;
    }
    return true;
}

// Refuses what cannot be an SQLite database before SQLite opens it (and, for an empty file,
// would make it one at the first write).
//
// The header is read through SQLite's own descriptor of the file, never through one of ours: on
// Linux the POSIX locks a process holds on a file all go when the process closes ANY descriptor
// of that file, and SQLite's locks are such locks.  A descriptor opened and closed here while
// another connection of this program reads or writes the file would take that connection's lock
// away unseen (SQLite still counts it as held and takes no new one for the connections that
// follow): another program copy could then write into a transaction of ours, and a copy of the
// database taken meanwhile would be half of one moment and half of the next.  SQLite keeps the
// descriptor of a file whose locks are held open when its connection closes, and hands it to the
// next connection.
bool LooksLikeDatabase(const QString& path, QString* error) {
    ConfigureSqliteOnce();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    QString unreadable;
    if (rc != SQLITE_OK) {
        const int code = sqlite3_system_errno(db);
        unreadable = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : LastError(db);
    }
    sqlite3_file* file = nullptr;
    if (unreadable.isEmpty() &&
        (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
         file == nullptr || file->pMethods == nullptr)) {
        unreadable = LastError(db);
    }
    sqlite3_int64 size = 0;
    if (unreadable.isEmpty() && (rc = file->pMethods->xFileSize(file, &size)) != SQLITE_OK) {
        unreadable = QString::fromUtf8(sqlite3_errstr(rc));
    }
    // A shorter file reads as its bytes followed by zeros.
    char header[16] = {};
    if (unreadable.isEmpty() && size > 0 &&
        (rc = file->pMethods->xRead(file, header, sizeof header, 0)) != SQLITE_OK &&
        rc != SQLITE_IOERR_SHORT_READ) {
        unreadable = QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close(db);
    if (!unreadable.isEmpty()) {
        *error = QStringLiteral("无法读取数据库文件 %1：%2").arg(path, unreadable);
        return false;
    }
    if (size == 0) {
        *error = QStringLiteral("文件 %1 是空文件，不是有效的数据库").arg(path);
        return false;
    }
    if (QByteArray(header, sizeof header) != QByteArray("SQLite format 3\0", 16)) {
        *error = QStringLiteral("文件 %1 不是有效的数据库").arg(path);
        return false;
    }
    return true;
}

// True when the database at `path` has a write-ahead log that holds nothing: the -wal file that
// SQLite makes, empty, when a database in WAL mode without one is read.
bool EmptyWalBeside(const QString& path) {
    const QFileInfo wal(path + QStringLiteral("-wal"));
    return wal.exists() && wal.size() == 0;
}

// A connection that can only read cannot take down the empty -wal and -shm files SQLite made for
// reading a database in WAL mode.  A connection that can write does, as SQLite closes the last
// connection on a file, and for an empty log that writes nothing to the database; when another
// connection still has the file open (in this or another program copy), the files stay for it.
// Nothing is done beside a rollback journal (opening to write would roll it back).
void TakeDownEmptyWal(const QString& path) {
    if (QFileInfo::exists(path + QStringLiteral("-journal"))) {
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
                SQLITE_OK &&
            EmptyWalBeside(path)) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        }
    }
    sqlite3_close(db);
}

using WaitClock = std::chrono::steady_clock;

// One look of the wait of SetBusyWait, at most `mostMs` in all since `*since`: SQLite calls its
// busy handler with `count` 0 when a statement first finds the lock taken, and again (count 1,
// 2, ...) while it stays taken, all on the thread that runs the statement.  1 to look again after
// a millisecond's sleep, 0 when the wait is over.
int WaitAMoment(int mostMs, int count, WaitClock::time_point* since) noexcept {
    const WaitClock::time_point now = WaitClock::now();
    if (count == 0) {
        *since = now;
    }
    const auto most = std::chrono::milliseconds(mostMs);
    if (now - *since >= most) {
        return 0;
    }
    std::this_thread::sleep_for(
        std::min<WaitClock::duration>(std::chrono::milliseconds(1), most - (now - *since)));
    return 1;
}

// The wait of SetBusyWait on a bare connection; `arg` is the most it waits, in milliseconds.
int BusyWait(void* arg, int count) noexcept {
    thread_local WaitClock::time_point since;
    return WaitAMoment(static_cast<int>(reinterpret_cast<std::intptr_t>(arg)), count, &since);
}

// The wait of a layer's connection (`arg` its state): as BusyWait, and the window takes its turns
// through the connection's watch meanwhile, as within a long statement.  The connection's flag on
// the database's open mark is raised while it waits (DbOpenMark.h), lowered while SQLite looks at
// the lock again, so that it is never left raised once the lock is had.
int WatchedBusyWait(void* arg, int count) noexcept {
    auto* state = static_cast<ConnectionState*>(arg);
    state->mark.SetWaiting(true);
    const int more = WaitAMoment(state->busyWaitMs, count, &state->waitingSince);
    if (more != 0) {
        BusyTicks::WhileWaiting(*state);
    }
    state->mark.SetWaiting(false);
    return more;
}

}  // namespace

void SetBusyWait(sqlite3* db, int ms) {
    if (ms <= 0) {
        sqlite3_busy_handler(db, nullptr, nullptr);
        return;
    }
    sqlite3_busy_handler(db, Caught<BusyWait>,
                         reinterpret_cast<void*>(static_cast<std::intptr_t>(ms)));
}

void SetBusyWait(ConnectionState& state, int ms) {
    state.busyWaitMs = ms;
    if (ms <= 0) {
        sqlite3_busy_handler(state.db, nullptr, nullptr);
        return;
    }
    sqlite3_busy_handler(state.db, Caught<WatchedBusyWait>, &state);
}

ConnectionState::~ConnectionState() {
    for (CachedStatement& cached : statements) {
        sqlite3_finalize(cached.stmt);
    }
    if (schemaVersionStmt) {
        sqlite3_finalize(schemaVersionStmt);
    }
    if (journalModeStmt) {
        sqlite3_finalize(journalModeStmt);
    }
    if (db) {
        // Reading never changes a database: a connection leaves the rows another program left in
        // a write-ahead log where they are (see OpenNew).  Only an empty log is checkpointed, which
        // writes nothing, so that the -wal and -shm files made for reading go with the last
        // connection.
        const bool emptyWal = EmptyWalBeside(path);
        const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
        if (emptyWal && !readOnly) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        }
        sqlite3_close_v2(db);
        if (emptyWal && readOnly) {
            TakeDownEmptyWal(path);
        }
    }
}

QString LastError(sqlite3* db) {
    // Taken whatever the failure, so that a reason nobody read is never given to a later one.
    const char* thrown = TakeKeptCaught();
    if (!db) {
        return QStringLiteral("no connection");
    }
    const int code = sqlite3_errcode(db) & 0xFF;
    if (thrown != nullptr && (code == SQLITE_INTERRUPT || code == SQLITE_AUTH)) {
        return QString::fromUtf8(thrown);
    }
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool CheckDatabaseFile(const QString& path, QString* error) {
    QString reason;
    const QFileInfo info(path);
    if (path.isEmpty()) {
        reason = QStringLiteral("没有指定数据库文件");
    } else if (info.isDir()) {
        reason = QStringLiteral("%1 是文件夹，不是数据库文件").arg(path);
    } else if (!info.exists()) {
        reason = QStringLiteral("数据库文件 %1 不存在").arg(path);
    } else {
        LooksLikeDatabase(path, &reason);
    }
    if (!reason.isEmpty() && error) {
        *error = reason;
    }
    return reason.isEmpty();
}

StatePtr OpenNew(const QString& path, OpenMode mode, QString* error, int busyTimeoutMs,
                 int* sqliteCode, bool takeMark) {
    ConfigureSqliteOnce();
    if (sqliteCode) {
        *sqliteCode = SQLITE_OK;
    }
    QString reason;
    const QFileInfo info(path);
    if (path.isEmpty()) {
        reason = QStringLiteral("没有指定数据库文件");
    } else if (info.isDir()) {
        reason = QStringLiteral("%1 是文件夹，不是数据库文件").arg(path);
    } else if (!info.exists()) {
        if (mode != OpenMode::Create) {
            reason = QStringLiteral("数据库文件 %1 不存在").arg(path);
        }
    } else if (!(mode == OpenMode::Create && info.size() == 0)) {
        LooksLikeDatabase(path, &reason);
    }
    if (!reason.isEmpty()) {
        if (error) {
            *error = reason;
        }
        if (sqliteCode) {
            *sqliteCode = SQLITE_CANTOPEN;
        }
        return nullptr;
    }

    auto state = std::make_shared<ConnectionState>();
    state->path = path;
    if (takeMark) {
        // Marked before SQLite opens it: a holder of the mark for sole use (a set being deleted)
        // is waited for, and afterwards the file is looked at again.
        QString why;
        const OpenMark::Result marked =
            state->mark.Take(path, OpenMark::Kind::Shared, busyTimeoutMs, &why);
        if (marked == OpenMark::Result::Busy) {
            if (error) {
                *error = QStringLiteral("无法打开数据库 %1：%2").arg(path, why);
            }
            if (sqliteCode) {
                *sqliteCode = SQLITE_BUSY;
            }
            return nullptr;
        }
        if (mode != OpenMode::Create && !QFileInfo(path).isFile()) {
            if (error) {
                *error = QStringLiteral("数据库文件 %1 不存在").arg(path);
            }
            if (sqliteCode) {
                *sqliteCode = SQLITE_CANTOPEN;
            }
            return nullptr;
        }
    }
    int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::Create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &state->db, flags, nullptr);
    // `code` is the SQLite result code of the failure; by default the one the connection's
    // last call left.
    auto fail = [&](const QString& what, int code = -1) {
        if (error) {
            *error = QStringLiteral("无法打开数据库 %1：%2").arg(path, what);
        }
        if (sqliteCode) {
            *sqliteCode = code != -1 ? code : sqlite3_extended_errcode(state->db);
        }
        return nullptr;
    };
    if (rc != SQLITE_OK) {
        return fail(LastError(state->db), rc);
    }
    sqlite3_extended_result_codes(state->db, 1);
    SetBusyWait(*state, busyTimeoutMs);
    // A database in WAL mode (one another program made) may hold committed rows in its -wal
    // file; the last connection to close would fold them into the database (a checkpoint), which
    // changes the file although the program only read it.  The program writes such a database
    // only after turning it to a rollback journal (PrepareToWrite), which folds them itself.
    if (sqlite3_db_config(state->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK) {
        return fail(LastError(state->db));
    }
    if (!StatFile(path, &state->device, &state->inode)) {
        return fail(QStringLiteral("无法读取文件信息"), SQLITE_CANTOPEN);
    }
    QString what;
    // A database made here is written at once, so that its file is never an empty one (which
    // the layer refuses to open as a database).
    if (mode == OpenMode::Create && info.size() == 0 &&
        !RunPlain(state->db, "PRAGMA user_version=0", &what)) {
        return fail(what);
    }
    // No journal_mode here: setting it on a database in WAL mode would convert (write) the file
    // although the caller may only read it.  Databases the program makes are in DELETE mode,
    // which is also the mode of every new connection; PrepareToWrite turns a WAL database.
    if (!RunPlain(state->db, "PRAGMA synchronous=FULL", &what)) {
        return fail(what);
    }
    // A row that INSERT OR REPLACE (or UPDATE OR REPLACE) removes to make room counts as deleted
    // for the triggers too, so that the month sums of pzGL (DbSchema.h) lose it as well.
    if (!RunPlain(state->db, "PRAGMA recursive_triggers=ON", &what)) {
        return fail(what);
    }
    if (!DbFunctions::Register(state->db, &state->params, &what)) {
        return fail(what);
    }
    // Installed once: installing an authorizer expires every prepared statement.  One that cannot
    // note what the statement reads (no memory) refuses it: the statement fails to prepare.
    sqlite3_set_authorizer(state->db, CaughtOr<ReadsAuthorizer, SQLITE_DENY>, state.get());
    // Reads and checks the schema now, so that a damaged file fails here and later statements
    // find it parsed.
    if (!RunPlain(state->db, "SELECT count(*) FROM sqlite_master", &what)) {
        return fail(what);
    }
    return state;
}

StatePtr Acquire(const QString& path, QString* error, int openWaitMs) {
    if (tPinned && tPinned->path == path && SameFileOnDisk(*tPinned)) {
        return tPinned;
    }
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        for (auto it = pool.idle.begin(); it != pool.idle.end();) {
            if ((*it)->path != path) {
                ++it;
                continue;
            }
            StatePtr state = *it;
            it = pool.idle.erase(it);
            if (SameFileOnDisk(*state)) {
                return state;
            }
            // The file was replaced or removed: the old connection goes (its destructor closes it).
        }
    }
    StatePtr state = OpenNew(path, OpenMode::Existing, error, openWaitMs);
    if (state && openWaitMs != kBusyTimeoutMs) {
        SetBusyWait(*state, kBusyTimeoutMs);
    }
    return state;
}

void Release(StatePtr state) {
    if (!state || !state->db || state == tPinned) {
        return;  // a pinned connection stays with its snapshot
    }
    state->params.Clear();
    bool healthy = sqlite3_get_autocommit(state->db) != 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(state->db, nullptr); healthy && s;
         s = sqlite3_next_stmt(state->db, s)) {
        healthy = sqlite3_stmt_busy(s) == 0;
    }
    // A database left attached would go on being marked as open.
    healthy = healthy && state->attached.empty();
    if (!healthy) {
        return;  // a transaction or a statement left open: the connection is closed, not reused
    }
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    int sameFile = 0;
    for (auto it = pool.idle.begin(); it != pool.idle.end();) {
        if ((*it)->path == state->path && ++sameFile >= kIdlePerFile) {
            it = pool.idle.erase(it);
        } else {
            ++it;
        }
    }
    pool.idle.push_front(std::move(state));
    while (static_cast<int>(pool.idle.size()) > kIdleTotal) {
        pool.idle.pop_back();
    }
}

void Pin(StatePtr state) {
    tPinned = std::move(state);
}

bool IsPinned(const ConnectionState& state) {
    return tPinned.get() == &state;
}

void DropIdle(const QString& path) {
    std::deque<StatePtr> dropped;  // closed outside the lock
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (auto it = pool.idle.begin(); it != pool.idle.end();) {
        if (path.isEmpty() || (*it)->path == path) {
            dropped.push_back(*it);
            it = pool.idle.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// The connection's journal mode in lower case ("delete", "wal", ...); empty on failure.
QString JournalMode(ConnectionState& state) {
    if (!state.journalModeStmt &&
        sqlite3_prepare_v2(state.db, "PRAGMA journal_mode", -1, &state.journalModeStmt, nullptr) !=
            SQLITE_OK) {
        return QString();
    }
    QString mode;
    if (sqlite3_step(state.journalModeStmt) == SQLITE_ROW) {
        mode = QString::fromUtf8(
                   reinterpret_cast<const char*>(sqlite3_column_text(state.journalModeStmt, 0)))
                   .toLower();
    }
    sqlite3_reset(state.journalModeStmt);
    return mode;
}

}  // namespace

bool PrepareToWrite(ConnectionState& state, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    // The mode of the file, not the one the connection saw at its last read (SharedReadMoment.h):
    // a connection that sat idle while another program switched the file to a write-ahead log
    // would write into the log.  Inside a transaction that has read, the connection's mode is the
    // file's (nobody switches it while a read lock is held); otherwise a read finds it.
    bool wal = false;
    if (sqlite3_txn_state(state.db, "main") == SQLITE_TXN_NONE) {
        SharedReadMoment read;
        std::string why;
        if (!read.Hold(state.db, SharedReadMoment::Wait::Busy, &why)) {
            return fail(QString::fromStdString(why));
        }
        wal = read.Wal();
    } else {
        wal = JournalMode(state) == QLatin1String("wal");
    }
    if (!wal) {
        return true;
    }
    if (sqlite3_get_autocommit(state.db) == 0) {
        return fail(QStringLiteral("数据库 %1 是 WAL 日志模式，无法在事务中写入").arg(state.path));
    }
    // Leaving WAL mode needs the only connection to the file: the idle ones of this copy go.
    DropIdle(state.path);
    QString why;
    if (!RunPlain(state.db, "PRAGMA journal_mode=DELETE", &why) ||
        JournalMode(state) != QLatin1String("delete")) {
        return fail(QStringLiteral("数据库 %1 是 WAL 日志模式，且正被其他连接使用，暂时无法写入%2")
                        .arg(state.path, why.isEmpty() ? QString() : QStringLiteral("：") + why));
    }
    return true;
}

bool SameFileOnDisk(const ConnectionState& state) {
    dev_t device = 0;
    ino_t inode = 0;
    return StatFile(state.path, &device, &inode) && device == state.device && inode == state.inode;
}

int SchemaVersion(ConnectionState& state) {
    if (!state.schemaVersionStmt &&
        sqlite3_prepare_v2(state.db, "PRAGMA schema_version", -1, &state.schemaVersionStmt,
                           nullptr) != SQLITE_OK) {
        return -1;
    }
    int version = -1;
    if (sqlite3_step(state.schemaVersionStmt) == SQLITE_ROW) {
        version = sqlite3_column_int(state.schemaVersionStmt, 0);
    }
    sqlite3_reset(state.schemaVersionStmt);
    return version;
}

const SavedQueries::Registry* CurrentRegistry(ConnectionState& state, QString* error) {
    const int version = SchemaVersion(state);
    if (version < 0) {
        if (error) {
            *error = LastError(state.db);
        }
        return nullptr;
    }
    if (version != state.registryVersion) {
        SavedQueries::Registry registry;
        if (!SavedQueries::LoadRegistry(state.db, &registry, error)) {
            return nullptr;
        }
        state.registry = std::move(registry);
        state.registryVersion = version;
    }
    return &state.registry;
}

}  // namespace DbDetail
