#include "core/db/SharedReadMoment.h"

#include <sqlite3.h>

#include "core/db/DbConnectionPool.h"

namespace DbDetail {

bool SharedReadMoment::Hold(sqlite3* db, Wait wait, std::string* error) {
    Release();
    // A statement that has given its row and is not reset keeps the read transaction open; this
    // one reads only the file's header.
    sqlite3_stmt* read = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA main.schema_version", -1, &read, nullptr);
    if (rc == SQLITE_OK) {
        if (wait == Wait::No) {
            SetBusyWait(db, 0);
        }
        rc = sqlite3_step(read);
        if (wait == Wait::No) {
            SetBusyWait(db, kBusyTimeoutMs);
        }
    }
    if (rc != SQLITE_ROW) {
        *error = LastError(db).toStdString();
        sqlite3_finalize(read);
        return false;
    }
    // Asked only now, inside the read (see above).
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &mode, nullptr) != SQLITE_OK ||
        sqlite3_step(mode) != SQLITE_ROW) {
        *error = LastError(db).toStdString();
        sqlite3_finalize(mode);
        sqlite3_finalize(read);
        return false;
    }
    const unsigned char* text = sqlite3_column_text(mode, 0);
    wal_ = text != nullptr && sqlite3_stricmp(reinterpret_cast<const char*>(text), "wal") == 0;
    sqlite3_finalize(mode);
    writing_ = Writing(db);
    held_ = read;
    return true;
}

void SharedReadMoment::Release() {
    if (held_ != nullptr) {
        sqlite3_finalize(held_);
        held_ = nullptr;
    }
    wal_ = false;
    writing_ = false;
}

bool SharedReadMoment::Writing(sqlite3* db) {
    return sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE;
}

}  // namespace DbDetail
