#include "core/db/DbConnection.h"

#include <sqlite3.h>

#include "core/db/DbConnectionPool.h"
#include "core/db/DbStatement.h"

DbConnection::DbConnection() = default;

DbConnection::~DbConnection() {
    Close();
}

bool DbConnection::Open(const QString& fullName) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::Existing), true);
}

bool DbConnection::OpenOrCreate(const QString& fullName) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::Create), false);
}

bool DbConnection::OpenReadOnly(const QString& fullName) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::ReadOnly), false);
}

bool DbConnection::OpenWaiting(const QString& fullName, int busyTimeoutMs) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::Existing), false, busyTimeoutMs);
}

bool DbConnection::OpenImpl(const QString& fullName, int mode, bool fromPool, int busyTimeoutMs) {
    Close();
    fileName_ = fullName;
    error_.clear();
    DbDetail::StatePtr state =
        fromPool ? DbDetail::Acquire(fullName, &error_)
                 : DbDetail::OpenNew(fullName, static_cast<DbDetail::OpenMode>(mode), &error_,
                                     busyTimeoutMs >= 0 ? busyTimeoutMs : DbDetail::kBusyTimeoutMs);
    if (!state) {
        return false;
    }
    state_ = std::move(state);
    session_ = std::make_shared<char>(0);
    fromPool_ = fromPool;
    return true;
}

void DbConnection::Close() {
    session_.reset();
    if (!state_) {
        return;
    }
    if (sqlite3_get_autocommit(state_->db) == 0) {
        sqlite3_exec(state_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (fromPool_) {
        DbDetail::Release(std::move(state_));
    }
    state_.reset();
    fromPool_ = false;
}

bool DbConnection::CheckUsable(QString* error) {
    QString why;
    if (!state_) {
        why = QStringLiteral("数据库连接没有打开");
    } else if (!DbDetail::SameFileOnDisk(*state_)) {
        why = QStringLiteral("数据库文件 %1 已被替换或删除，请重新打开").arg(fileName_);
    }
    if (why.isEmpty()) {
        return true;
    }
    error_ = why;
    if (error) {
        *error = why;
    }
    return false;
}

bool DbConnection::Exec(const QString& sql, const QVariantList& params, QString* error) {
    if (!CheckUsable(error)) {
        return false;
    }
    DbDetail::Statement statement;
    QString why;
    bool ok = statement.Prepare(*state_, sql, params, &why);
    if (ok) {
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW) {
            rc = statement.Step();
        }
        if (rc != SQLITE_DONE) {
            why = statement.StepError();
            ok = false;
        }
    }
    statement.Finish();
    error_ = ok ? QString() : why;
    if (!ok && error) {
        *error = why;
    }
    return ok;
}

bool DbConnection::ExecScript(const QString& script, QString* error) {
    if (!CheckUsable(error)) {
        return false;
    }
    QString why;
    const bool ok = DbDetail::ExecScript(*state_, script, &why);
    error_ = ok ? QString() : why;
    if (!ok && error) {
        *error = why;
    }
    return ok;
}

qint64 DbConnection::LastInsertId() const {
    return state_ ? sqlite3_last_insert_rowid(state_->db) : 0;
}

int DbConnection::ChangedRows() const {
    return state_ ? sqlite3_changes(state_->db) : 0;
}

bool DbConnection::InTransaction() const {
    return state_ && sqlite3_get_autocommit(state_->db) == 0;
}
