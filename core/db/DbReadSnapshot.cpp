#include "core/db/DbReadSnapshot.h"

#include <sqlite3.h>

#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"

#include <QByteArray>

namespace {

thread_local bool tHeld = false;

bool Run(sqlite3* db, const char* sql, QString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    *error = QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

}  // namespace

DbReadSnapshot::DbReadSnapshot(const QString& dbFile) {
    if (tHeld) {
        error_ = QStringLiteral("已有一个读取快照");
        return;
    }
    DbDetail::StatePtr state = DbDetail::Acquire(GetDbFullName(dbFile), &error_);
    if (state) {
        Take(std::move(state), true);
    }
}

DbReadSnapshot::DbReadSnapshot(const QString& dbFile, const DbReadSnapshot& first) {
    if (tHeld || !first.IsHeld() || first.wal_) {
        error_ = QStringLiteral("不能与另一读取快照同时读取");
        return;
    }
    DbDetail::StatePtr state = DbDetail::Acquire(GetDbFullName(dbFile), &error_);
    if (state) {
        Take(std::move(state), false);
    }
}

void DbReadSnapshot::Take(DbDetail::StatePtr state, bool wait) {
    if (!wait) {
        DbDetail::SetBusyWait(state->db, 0);
    }
    // The read transaction begins with its first read, which takes the read lock (or the
    // write-ahead log's moment) and holds it until the end.
    bool wal = false;
    const bool begun = Run(state->db, "BEGIN", &error_);
    const bool read = begun &&
                      sqlite3_exec(
                          state->db, "PRAGMA main.journal_mode",
                          [](void* wal, int, char** values, char**) {
                              *static_cast<bool*>(wal) =
                                  values[0] != nullptr && qstricmp(values[0], "wal") == 0;
                              return 0;
                          },
                          &wal, nullptr) == SQLITE_OK &&
                      Run(state->db, "SELECT count(*) FROM sqlite_master", &error_);
    if (!wait) {
        DbDetail::SetBusyWait(state->db, DbDetail::kBusyTimeoutMs);
    }
    if (!read) {
        if (begun) {
            sqlite3_exec(state->db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (error_.isEmpty()) {
            error_ = QString::fromUtf8(sqlite3_errmsg(state->db));
        }
        DbDetail::Release(std::move(state));
        return;
    }
    tHeld = true;
    wal_ = wal;
    DbDetail::Pin(state);
    state_ = std::move(state);
}

DbReadSnapshot::~DbReadSnapshot() {
    if (!state_) {
        return;
    }
    DbDetail::Pin(nullptr);
    tHeld = false;
    // A read transaction only lets go of its lock; should it fail, the connection is closed by
    // Release, never reused inside a transaction.
    sqlite3_exec(state_->db, "COMMIT", nullptr, nullptr, nullptr);
    DbDetail::Release(std::move(state_));
}
