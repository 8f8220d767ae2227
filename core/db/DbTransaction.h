#pragma once
// A transaction guard on a held connection: every user action that writes more than one row of a
// database does it inside one, so that the action is applied whole or not at all.
//
//     DbConnection conn;
//     if (!conn.Open(GetDbFullName(dbName))) { ... conn.ErrorText() ... }
//     DbTransaction tx(conn);
//     if (!tx.IsActive()) { ... tx.ErrorText() ... }
//     if (!conn.Exec(...) || !conn.Exec(...)) { ... return false; }  // the guard rolls back
//     if (!tx.Commit()) { ... tx.ErrorText() ... }                    // rolled back as well
//
// The transaction begins on construction (BEGIN IMMEDIATE: the write lock is taken at once, so a
// second writer waits up to the busy timeout instead of failing half-way); the destructor rolls
// it back unless Commit() succeeded.  A failed statement inside it leaves the transaction open
// and the earlier statements applied until the guard rolls back.

#include <QString>

class DbConnection;

class DbTransaction {
public:
    explicit DbTransaction(DbConnection& conn);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // True from a successful begin until Commit or Rollback.  False when the begin failed (the
    // connection is closed, already in a transaction, or the database is locked by another
    // writer for longer than the busy timeout); see ErrorText().
    bool IsActive() const { return active_; }
    const QString& ErrorText() const { return error_; }

    // Commits.  False, with ErrorText(), when the transaction is not active or the commit fails;
    // the transaction is then rolled back and nothing of it stays.
    [[nodiscard]] bool Commit();
    // Rolls back now (nothing when not active).
    void Rollback();

private:
    DbConnection& conn_;
    bool active_ = false;
    QString error_;
};
