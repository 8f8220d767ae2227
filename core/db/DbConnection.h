#pragma once
// A connection to one database file, held by a caller for a series of statements: the data
// upgrade, a transaction of several writes (DbTransaction.h), a query that must see the writes
// of its own transaction.  Most callers never hold one: OpenQuery, ExecSql and the other routines
// of MyDBUtils.h work on a connection of their own.
//
// Every connection is set up the same way: synchronous=FULL, a wait of at most 10 s for another
// connection's lock that looks again every millisecond (SetBusyWait, DbConnectionPool.h),
// recursive_triggers=ON (a row replaced by INSERT OR REPLACE fires the delete triggers), and the
// SQL functions and the GBK collation of DbFunctions.h.  Every database the program writes is in
// journal_mode=DELETE (each database stays one self-contained file): the program's own databases
// are made so, and a database in WAL mode is turned before the first write through the
// connection, never when it is only opened or read (reading a database never changes its file).
// A file that is not an SQLite database (an empty file, an old Access file, anything else) is
// refused with a readable error and is never written.
//
// Statements are run with their values bound, never spliced into the text: "?" placeholders take
// `params` in order, and a statement that reads saved queries with parameters takes their values
// first (see SavedQueries.h).

#include <memory>
#include <optional>

#include <QString>
#include <QVariantList>

namespace DbDetail {
struct ConnectionState;
}

class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the database file `fullName` (a full path; MyDBUtils.h turns bare names into full
    // ones), closing what the object held before.  False, with ErrorText(), when the file is
    // missing, is not a database or cannot be opened; the object is then closed.  The connection
    // may be one the layer kept idle on the same file (DbConnectionPool.h); it goes back there
    // when closed, provided no transaction or statement is left open on it.
    [[nodiscard]] bool Open(const QString& fullName);
    // Opens a new connection of its own, creating an empty database when the file is missing
    // (tools and tests that build databases).  It is closed, not kept, when the object closes.
    [[nodiscard]] bool OpenOrCreate(const QString& fullName);
    // Opens a new connection of its own that can only read `fullName` (never written, not even to
    // roll back a journal another program left); it is closed, not kept, when the object closes.
    // Every write through it fails.  False, with ErrorText(), as Open.
    [[nodiscard]] bool OpenReadOnly(const QString& fullName);
    // As Open, but a new connection of its own (closed, not kept, when the object closes) whose
    // statements wait at most `busyTimeoutMs` for another connection's lock instead of the usual
    // ten seconds: the data upgrade gives up on a database another copy holds for longer.
    [[nodiscard]] bool OpenWaiting(const QString& fullName, int busyTimeoutMs);
    // Rolls back a transaction left open and closes.  Nothing when closed.
    void Close();
    // Sets how long the connection's statements wait for another connection's lock, in
    // milliseconds (the layer's wait, DbDetail::SetBusyWait).  Nothing when closed.  The caller
    // puts kBusyTimeoutMs back before closing a connection that may go back to the idle ones.
    void SetBusyWait(int ms);

    bool IsOpen() const { return state_ != nullptr; }
    // Whether another connection, of this program copy or another, waits for a lock of this
    // connection's database now (the layer's wait; DbOpenMark.h): a writer that holds the write
    // lock in blocks lets it in between them.  Nothing when it cannot be seen (closed, or the
    // database has no open mark).
    std::optional<bool> AnotherWaits() const;
    // The full file name given to the last Open.
    const QString& FileName() const { return fileName_; }
    // Why the last failed call failed (empty after a success).
    const QString& ErrorText() const { return error_; }

    // Runs one statement; rows it returns are read and dropped.  False, with the reason in
    // ErrorText() (and `*error` when given), when the connection is closed, the database file has
    // been replaced or removed since it was opened, the text is not exactly one statement, a
    // value is missing or does not convert, or SQLite reports an error.  A failed statement
    // changes nothing (SQLite undoes the statement).
    [[nodiscard]] bool Exec(const QString& sql, const QVariantList& params = {},
                            QString* error = nullptr);
    // Runs several statements separated by ";" (texts of our own, such as the generated
    // schemas), without values.  Stops at the first failure; those before it stay run.
    [[nodiscard]] bool ExecScript(const QString& script, QString* error = nullptr);

    // Attaches the existing database file `fullName` under the schema name `schema` (letters,
    // digits and "_", not "main" or "temp"), so that one transaction of this connection spans
    // both files: SQLite commits them together through its rollback journals and a super-journal
    // beside the main database, so a kill or crash at any moment leaves both as they were or both
    // changed.  The attached file is marked as open (DbOpenMark.h) and set up as the main one
    // (synchronous=FULL, a database in WAL mode turned to a rollback journal).  False, with
    // ErrorText(), when the connection is closed or in a transaction, the name is not allowed or
    // taken, the file is missing or not a database, or it is held for sole use longer than the
    // busy timeout.  Close() detaches what is still attached.
    [[nodiscard]] bool Attach(const QString& fullName, const QString& schema,
                              QString* error = nullptr);
    // Detaches the database attached as `schema`; false outside a transaction only when it was
    // not attached.
    bool Detach(const QString& schema, QString* error = nullptr);

    // The row id of the last row inserted through this connection.
    qint64 LastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int ChangedRows() const;
    // True while a transaction is open on the connection.
    bool InTransaction() const;

    // The connection's state (for the layer's own units).
    const std::shared_ptr<DbDetail::ConnectionState>& State() const { return state_; }
    // Alive from Open to Close: a query opened on this connection writes through it only while
    // it is (the state itself may outlive the object, kept idle for another caller).
    std::weak_ptr<const void> Session() const { return session_; }

private:
    bool OpenImpl(const QString& fullName, int mode, bool fromPool, int busyTimeoutMs = -1);
    bool CheckUsable(QString* error);
    bool Fail(const QString& why, QString* error);

    std::shared_ptr<DbDetail::ConnectionState> state_;
    std::shared_ptr<const void> session_;
    QString fileName_;
    QString error_;
    bool fromPool_ = false;  // handed back to the layer's idle connections when closed
};
