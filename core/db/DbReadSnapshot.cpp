#include "core/db/DbReadSnapshot.h"

#include <sqlite3.h>

#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SharedReadMoment.h"

#include <string>

namespace {

thread_local bool tHeld = false;

bool Run(sqlite3* db, const char* sql, QString* error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    *error = DbDetail::LastError(db);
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
    if (tHeld || !first.IsHeld() || !first.shared_) {
        error_ = QStringLiteral("不能与另一读取快照同时读取");
        return;
    }
    DbDetail::StatePtr state = DbDetail::Acquire(GetDbFullName(dbFile), &error_, 0);
    if (state) {
        Take(std::move(state), false);
    }
}

void DbReadSnapshot::Take(DbDetail::StatePtr state, bool wait) {
    // The read transaction begins with its first read, which takes the read lock (or the
    // write-ahead log's moment) and holds it until the end.
    DbDetail::SharedReadMoment moment;
    std::string why;
    const bool begun = Run(state->db, "BEGIN", &error_);
    if (!begun || !moment.Hold(state->db,
                               wait ? DbDetail::SharedReadMoment::Wait::Busy
                                    : DbDetail::SharedReadMoment::Wait::No,
                               &why)) {
        if (begun) {
            sqlite3_exec(state->db, "ROLLBACK", nullptr, nullptr, nullptr);
            error_ = QString::fromStdString(why);
        }
        if (error_.isEmpty()) {
            error_ = DbDetail::LastError(state->db);
        }
        DbDetail::Release(std::move(state));
        return;
    }
    shared_ = moment.Shared();
    wal_ = moment.Wal();
    moment.Release();  // the transaction goes on holding the read lock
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

std::optional<quint32> DbReadSnapshot::ChangeCounter() const {
    if (!state_ || wal_) {
        return std::nullopt;
    }
    // Read from the file itself under the read lock the snapshot holds, which no commit passes:
    // the 4 bytes at offset 24, big-endian.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(state_->db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return std::nullopt;
    }
    unsigned char bytes[4] = {};
    if (file->pMethods->xRead(file, bytes, sizeof bytes, 24) != SQLITE_OK) {
        return std::nullopt;
    }
    return (quint32{bytes[0]} << 24) | (quint32{bytes[1]} << 16) | (quint32{bytes[2]} << 8) |
           quint32{bytes[3]};
}
