/*
 * Drives one SQLite connection for a caller: opens it, runs statements on it, attaches further
 * files and cleans up at close. The four ways to open meet in OpenImpl, which either borrows a
 * state from the idle pool or makes a new one, and Close takes the matching way back. Exec,
 * ExecScript and Attach pass through CheckUsable before touching SQLite. Failures are kept in
 * error_ and, where the caller gave a pointer, copied there too.
 */
#include "core/db/DbConnection.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include "core/db/DbConnectionPool.h"
#include "core/db/DbStatement.h"

DbConnection::DbConnection() = default;

DbConnection::~DbConnection() {
    Close();
}

bool DbConnection::Open(const QString& fullName) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::Existing), true);
}

// Bypasses the pool, as do the two below: Acquire opens its connections with OpenMode::Existing
// and the usual wait, so one with another mode or wait must not be shared there.
bool DbConnection::OpenOrCreate(const QString& fullName) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::Create), false);
}

bool DbConnection::OpenReadOnly(const QString& fullName) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::ReadOnly), false);
}

bool DbConnection::OpenWaiting(const QString& fullName, int busyTimeoutMs) {
    return OpenImpl(fullName, static_cast<int>(DbDetail::OpenMode::Existing), false, busyTimeoutMs);
}

// With `fromPool` set, `mode` and `busyTimeoutMs` are not used. Otherwise a negative timeout
// stands for kBusyTimeoutMs, while 0 is passed on as it is.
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
    // Only the lifetime of this object matters, not its value: weak pointers from Session() expire
    // when Close resets it, even if the state lives on in the pool.
    session_ = std::make_shared<char>(0);
    fromPool_ = fromPool;
    return true;
}

void DbConnection::SetBusyWait(int ms) {
    if (state_) {
        DbDetail::SetBusyWait(*state_, ms);
    }
}

std::optional<bool> DbConnection::AnotherWaits() const {
    if (!state_) {
        return std::nullopt;
    }
    return state_->mark.AnotherWaits();
}

void DbConnection::Close() {
    session_.reset();
    if (!state_) {
        return;
    }
    // A pinned connection's transaction is its snapshot's (DbReadSnapshot.h), ended by it.
    if (sqlite3_get_autocommit(state_->db) == 0 && !DbDetail::IsPinned(*state_)) {
        sqlite3_exec(state_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Comes after the rollback, since SQLite does not detach a database a transaction is using,
    // and before Release, which does not keep a state whose `attached` list is not empty.
    while (!state_->attached.empty()) {
        const QByteArray detach =
            QStringLiteral("DETACH DATABASE %1").arg(state_->attached.back().schema).toUtf8();
        sqlite3_exec(state_->db, detach.constData(), nullptr, nullptr, nullptr);
        state_->attached.pop_back();
    }
    // Release takes over the reference and leaves a pinned state with its snapshot. For a
    // connection of its own, the reset below drops the reference, and the last one to go closes
    // the database.
    if (fromPool_) {
        DbDetail::Release(std::move(state_));
    }
    state_.reset();
    fromPool_ = false;
}

bool DbConnection::CheckUsable(QString* error) {
    QString why;
    if (!state_) {
        // SameFileOnDisk compares the device and inode now at the path with those noted at
        // opening. A file renamed over the path has another inode, so the connection, still on the
        // old file, is refused.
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
        // Stepping goes on past returned rows, because a statement has run to its end only at
        // SQLITE_DONE. Any other code ends the loop as a failure, whose text is taken before
        // Finish.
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

bool DbConnection::Fail(const QString& why, QString* error) {
    error_ = why;
    if (error) {
        *error = why;
    }
    return false;
}

bool DbConnection::Attach(const QString& fullName, const QString& schema, QString* error) {
    if (!CheckUsable(error)) {
        return false;
    }
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    const QString lower = schema.toLower();
    if (!allowed.match(schema).hasMatch() || lower == u"main" || lower == u"temp") {
        return Fail(QStringLiteral("附加数据库的名称 %1 不合规").arg(schema), error);
    }
    // Inside a transaction SQLite would refuse the later changes of synchronous and of WAL mode.
    if (InTransaction()) {
        return Fail(QStringLiteral("数据库连接上已有未完成的事务，不能附加数据库"), error);
    }
    for (const DbDetail::ConnectionState::Attached& a : state_->attached) {
        // SQLite ignores case in schema names, so "Old" and "old" would clash.
        if (a.schema.toLower() == lower) {
            return Fail(QStringLiteral("已经附加了数据库 %1").arg(schema), error);
        }
    }
    DbDetail::OpenMark mark;
    QString why;
    // Taken before the file is checked and attached, so that a holder for sole use is waited for
    // first. Only Busy stops the attach.
    if (mark.Take(fullName, DbDetail::OpenMark::Kind::Shared, DbDetail::kBusyTimeoutMs, &why) ==
        DbDetail::OpenMark::Result::Busy) {
        return Fail(QStringLiteral("无法打开数据库 %1：%2").arg(fullName, why), error);
    }
    // ATTACH would make a missing file an empty database.
    if (!DbDetail::CheckDatabaseFile(fullName, &why)) {
        return Fail(why, error);
    }
    if (!Exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {fullName}, &why)) {
        return Fail(why, error);
    }
    // Recorded as soon as ATTACH succeeds, so that Detach and Close can find the entry if a later
    // step fails.
    state_->attached.push_back({schema, std::move(mark)});
    const auto detachOnFailure = [&](const QString& reason) {
        // Detach may set error_ itself; Fail runs after it so that the original reason is the one
        // reported.
        Detach(schema);
        return Fail(reason, error);
    };
    QString mode;
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA %1.journal_mode").arg(schema).toUtf8();
        if (sqlite3_prepare_v2(state_->db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                       .toLower();
        }
        // Finalized before the mode is changed, as SQLite does not leave WAL mode while another
        // statement is running on the connection. A null statement after a failed prepare is
        // accepted.
        sqlite3_finalize(stmt);
    }
    if (mode == u"wal" &&
        !Exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema), {}, &why)) {
        return detachOnFailure(why);
    }
    if (!Exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema), {}, &why)) {
        return detachOnFailure(why);
    }
    error_.clear();
    return true;
}

bool DbConnection::Detach(const QString& schema, QString* error) {
    if (!state_) {
        return Fail(QStringLiteral("数据库连接没有打开"), error);
    }
    auto& attached = state_->attached;
    for (auto it = attached.begin(); it != attached.end(); ++it) {
        if (it->schema.compare(schema, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QByteArray detach = QStringLiteral("DETACH DATABASE %1").arg(it->schema).toUtf8();
        if (sqlite3_exec(state_->db, detach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            return Fail(DbDetail::LastError(state_->db), error);
        }
        // The entry, and the open mark in it, goes only once SQLite has detached the file; after a
        // failed DETACH both stay.
        attached.erase(it);
        return true;
    }
    return Fail(QStringLiteral("没有附加数据库 %1").arg(schema), error);
}

// Gives 0 when closed, and also when the connection has not inserted a row yet.
qint64 DbConnection::LastInsertId() const {
    return state_ ? sqlite3_last_insert_rowid(state_->db) : 0;
}

int DbConnection::ChangedRows() const {
    return state_ ? sqlite3_changes(state_->db) : 0;
}

// Autocommit is off from BEGIN, or an outermost SAVEPOINT, until the transaction ends.
bool DbConnection::InTransaction() const {
    return state_ && sqlite3_get_autocommit(state_->db) == 0;
}
