#pragma once
// The connections of the database layer (internal to the layer; callers use DbConnection,
// DbQuery and MyDBUtils.h).
//
// Every call of the layer works on a connection of its own, as if it opened one; but opening an
// SQLite connection and parsing a schema of some hundred views costs far more than the statement
// itself, so a connection that a call has finished with is kept idle for the next call on the
// same file, with its parsed schema and the read-only statements it prepared (a statement run
// again with the same text is only bound and stepped).  An idle connection holds no lock, no
// transaction, no running statement and no parameter values; it is handed to one caller at a time,
// so nothing is shared between callers but the parsed schema.  Before an idle connection is reused,
// the file on disk is checked to be the same file (device and inode): a database that was replaced
// (compaction, rebuild, a restored copy) or deleted is never read through a connection to its old
// file.
//
// Single-threaded like the program; a mutex keeps the idle list consistent all the same.

#include <chrono>
#include <memory>
#include <vector>

#include <sys/types.h>

#include <QString>

#include "core/db/DbFunctions.h"
#include "core/db/DbOpenMark.h"
#include "core/db/SavedQueries.h"

class BusyTicks;
struct sqlite3;
struct sqlite3_stmt;

namespace DbDetail {

// An object a statement reads, and the innermost view through which it reads it (empty when the
// statement reads it itself).
struct Read {
    QString object;
    QString view;
};

// A prepared statement (one that reads, or one that inserts, changes or deletes rows) kept on its
// connection for the next call with the same text, with what preparing it found out.
struct CachedStatement {
    QString sql;
    sqlite3_stmt* stmt = nullptr;
    std::vector<Read> reads;
    SavedQueries::ParamList params;  // the saved-query parameters it binds first
    int reprepares = 0;              // SQLite's count of re-preparations when it was cached
    int schemaVersion = -1;          // the schema version it was prepared at
};

struct ConnectionState {
    ConnectionState() = default;
    ~ConnectionState();
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    sqlite3* db = nullptr;
    QString path;  // full file name as opened
    dev_t device = 0;
    ino_t inode = 0;
    // The parameter values qp() answers for the statement running now.
    DbFunctions::ParamValues params;
    // The saved-query registry as last read, and the schema version it was read at.
    SavedQueries::Registry registry;
    int registryVersion = -1;
    sqlite3_stmt* schemaVersionStmt = nullptr;
    sqlite3_stmt* journalModeStmt = nullptr;  // "PRAGMA journal_mode", for PrepareToWrite
    // Statements prepared before, most recently used last.
    std::vector<CachedStatement> statements;
    // While a statement is prepared: where the objects it reads are collected (the authorizer
    // stays installed for the connection's life, since installing one expires every prepared
    // statement of the connection).
    std::vector<Read>* collecting = nullptr;
    // The mark of the open database (DbOpenMark.h), let go after the connection has closed.
    OpenMark mark;
    // The databases attached to the connection (DbConnection::Attach), with their marks.
    struct Attached {
        QString schema;
        OpenMark mark;
    };
    std::vector<Attached> attached;
    // The watch that gives the window its turns while the connection works (BusyTicks.h).
    BusyTicks* busyWatch = nullptr;
    // How long a statement waits for another connection's lock (SetBusyWait), and since when the
    // statement waiting now has waited.
    int busyWaitMs = 0;
    std::chrono::steady_clock::time_point waitingSince;
};
using StatePtr = std::shared_ptr<ConnectionState>;

enum class OpenMode {
    Existing,  // the file must exist and be an SQLite database; it is never created
    Create,    // a missing file is created as an empty database
    ReadOnly,  // as Existing, opened read-only: no statement can write the file (another
               // installation's data is read this way)
};

// A new connection, set up as every connection of the layer is: synchronous=FULL, the wait for
// another connection's lock of SetBusyWait (below), the functions and collation of DbFunctions.h.
// Opening writes nothing to the file: the journal mode is left as the file has it, and a database
// in WAL mode (one the program did not make) is turned to journal_mode=DELETE only before the first
// write (PrepareToWrite).  Reading and closing write nothing either: a connection never folds the
// rows of a WAL database's -wal file into the database (SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE), and the
// empty -wal and -shm files SQLite makes for reading such a database go when the last connection
// on it closes, a read-only one included.  A file that is empty or does not begin with the SQLite
// header is refused before SQLite opens it, so it is never written.  Null, with the reason in
// `*error`, when the file cannot be opened. `busyTimeoutMs` is how long a statement waits for
// another connection's lock.
// `*sqliteCode`, when given, receives the SQLite result code of the failure (SQLITE_BUSY or
// SQLITE_LOCKED, possibly extended, when another connection's lock kept the file from being read;
// SQLITE_CANTOPEN when the file was refused before SQLite opened it), SQLITE_OK on success.
// The connection marks the file as open (DbOpenMark.h) for its whole life, waiting at most
// `busyTimeoutMs` for a holder of the mark for sole use; only the layer's own probe that runs
// while it holds the mark itself opens with `takeMark` false.
inline constexpr int kBusyTimeoutMs = 10000;

// Sets how long a statement of `db` waits for another connection's lock: at most `ms` (0: not at
// all), measured on the clock.  SQLite's own wait (sqlite3_busy_timeout) looks again only every
// 100 ms once it has waited a while; a reader behind another program copy that commits one write
// after another (each holding the file for some milliseconds, with a few free ones in between)
// then keeps missing the free moments and may wait out its whole time.  This one looks every
// millisecond and gets in at the first free moment.
void SetBusyWait(sqlite3* db, int ms);
// The same on a connection of the layer; while a statement waits, the connection's watch
// (BusyTicks.h) gives the window its turns as within a long statement.
void SetBusyWait(ConnectionState& state, int ms);
StatePtr OpenNew(const QString& path, OpenMode mode, QString* error,
                 int busyTimeoutMs = kBusyTimeoutMs, int* sqliteCode = nullptr,
                 bool takeMark = true);

// The connection pinned on this thread for the file (Pin), else an idle connection on the same
// file when there is one, else a new one (OpenMode::Existing).  A new connection waits at most
// `openWaitMs` while it opens (for a holder of the mark for sole use, and for another
// connection's lock at its first read of the schema; 0: not at all), and kBusyTimeoutMs
// afterwards, as every connection of the layer.
StatePtr Acquire(const QString& path, QString* error, int openWaitMs = kBusyTimeoutMs);

// Hands a connection back: kept idle when it is healthy (no transaction, no running statement),
// closed otherwise.
void Release(StatePtr state);

// Makes `state` the connection Acquire hands out on this thread for its file, until Pin is called
// again (with null to end it); Release leaves it to the caller meanwhile (DbReadSnapshot.h).
void Pin(StatePtr state);
// Whether `state` is the connection pinned on this thread: its transaction is its snapshot's.
bool IsPinned(const ConnectionState& state);

// Closes the idle connections on `path` (every idle connection when `path` is empty).
void DropIdle(const QString& path = QString());

// Called before the connection writes (a statement that changes the database, a transaction that
// is begun to write): a database in WAL mode (the file's mode, found by a read: one switched by
// another program while the connection sat idle included) is turned to journal_mode=DELETE
// first, so that every database the program writes stays one self-contained file (no -wal file
// holding committed rows beside it).  Idle connections of this program copy on the file are
// closed for the change.  True when the database is (now) in rollback-journal mode; false, with
// the reason, when it is in WAL mode and cannot be turned (a transaction is already open on the
// connection, or another connection has the database open) or cannot be read; nothing is
// written then.
[[nodiscard]] bool PrepareToWrite(ConnectionState& state, QString* error);

// True when the file at the connection's path is still the file it opened.
bool SameFileOnDisk(const ConnectionState& state);

// The schema version of the connection's database (PRAGMA schema_version); -1 when it cannot be
// read.
int SchemaVersion(ConnectionState& state);

// The registry of saved-query parameters, read again when the schema has changed.
const SavedQueries::Registry* CurrentRegistry(ConnectionState& state, QString* error);

// The reason of the connection's last failure, read on the thread that ran the statement: SQLite's
// error text, or, for a statement that a handler of ours failed by throwing (a progress handler
// interrupting it, an authorizer refusing it; SqliteCallback.h), what the handler threw.  Every
// failure of the layer is read through here.
QString LastError(sqlite3* db);

// False, with the reason, when `path` cannot be an SQLite database: a missing file, a folder, an
// empty file, or one that does not begin with the SQLite header.
bool CheckDatabaseFile(const QString& path, QString* error);

}  // namespace DbDetail
