#include "core/db/DbReadSnapshot.h"

#include <sqlite3.h>

#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"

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
    if (!state) {
        return;
    }
    // The read transaction begins with its first read, which takes the read lock (or the
    // write-ahead log's moment) and holds it until the end.
    if (!Run(state->db, "BEGIN", &error_)) {
        return;
    }
    if (!Run(state->db, "SELECT count(*) FROM sqlite_master", &error_)) {
        sqlite3_exec(state->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    tHeld = true;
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
