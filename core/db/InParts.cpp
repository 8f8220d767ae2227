#include "core/db/InParts.h"

#include <algorithm>
#include <string_view>

namespace LedgerTables {

PartsSettings& InPartsSettings() {
    static PartsSettings settings;
    return settings;
}

PartsMade& InPartsCount() {
    static PartsMade made;
    return made;
}

namespace Pieces {

int HelpersFor(sqlite3* db) {
    const unsigned cores = std::thread::hardware_concurrency();
    const int helpers =
        std::min<int>(InPartsSettings().helpers, cores > 1 ? static_cast<int>(cores) - 1 : 0);
    const char* file = sqlite3_db_filename(db, "main");
    if (helpers <= 0 || file == nullptr || *file == '\0' ||
        sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE) {
        return 0;
    }
    return helpers;
}

bool HelpersMayRead(sqlite3* db) {
    Statement mode;
    if (!mode.Prepare(db, "PRAGMA main.journal_mode", nullptr) || mode.Step() != SQLITE_ROW ||
        std::string_view(TextOf(mode.Get(), 0)) == "wal") {
        return false;
    }
    Statement cache;
    Statement pageSize;
    if (!cache.Prepare(db, "PRAGMA main.cache_size", nullptr) || cache.Step() != SQLITE_ROW ||
        !pageSize.Prepare(db, "PRAGMA main.page_size", nullptr) || pageSize.Step() != SQLITE_ROW) {
        return false;
    }
    const sqlite3_int64 size = sqlite3_column_int64(cache.Get(), 0);
    const sqlite3_int64 bytes =
        size < 0 ? -size * 1024 : size * sqlite3_column_int64(pageSize.Get(), 0);
    return bytes >= 1024 * 1024;
}

bool HoldReadLock(sqlite3* db, Statement* lock, std::string* error) {
    // A statement that has given its row and is not reset keeps the read transaction open.
    if (!lock->Prepare(db, "SELECT count(*) FROM sqlite_master", nullptr) ||
        lock->Step() != SQLITE_ROW) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

std::string HelperFile(sqlite3* db) {
    const std::string& file = InPartsSettings().helperFile;
    return file.empty() ? std::string(sqlite3_db_filename(db, "main")) : file;
}

}  // namespace Pieces
}  // namespace LedgerTables
