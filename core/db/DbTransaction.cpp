#include "core/db/DbTransaction.h"

#include <sqlite3.h>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"

DbTransaction::DbTransaction(DbConnection& conn) : conn_(conn) {
    if (!conn_.IsOpen()) {
        error_ = QStringLiteral("数据库连接没有打开");
        return;
    }
    if (conn_.InTransaction()) {
        error_ = QStringLiteral("数据库连接上已有未完成的事务");
        return;
    }
    // The transaction is begun to write: a database in WAL mode is turned first (it cannot be
    // inside the transaction).
    if (!DbDetail::PrepareToWrite(*conn_.State(), &error_)) {
        return;
    }
    active_ = conn_.Exec(QStringLiteral("BEGIN IMMEDIATE"), {}, &error_);
}

DbTransaction::~DbTransaction() {
    Rollback();
}

bool DbTransaction::Commit() {
    if (!active_) {
        if (error_.isEmpty()) {
            error_ = QStringLiteral("事务没有开始");
        }
        return false;
    }
    if (!conn_.Exec(QStringLiteral("COMMIT"), {}, &error_)) {
        Rollback();
        return false;
    }
    active_ = false;
    return true;
}

void DbTransaction::Rollback() {
    if (!active_) {
        return;
    }
    active_ = false;
    if (conn_.IsOpen() && conn_.InTransaction()) {
        // Not through Exec: a rollback must happen even when the file has been replaced.
        sqlite3_exec(conn_.State()->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}
