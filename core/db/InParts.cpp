/*
 * Gates the use of helper threads in two steps, a count from settings, cores and connection state,
 * then a held read moment with a cache size check; settings and tallies are single process-wide
 * objects.
 */
#include "core/db/InParts.h"

#include <algorithm>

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
    // An unknown core count is reported as 0 and gives no helpers; 2 cores allow one.
    const int helpers =
        std::min<int>(InPartsSettings().helpers, cores > 1 ? static_cast<int>(cores) - 1 : 0);
    const char* file = sqlite3_db_filename(db, "main");
    if (helpers <= 0 || file == nullptr || *file == '\0' ||
        DbDetail::SharedReadMoment::Writing(db)) {
        return 0;
    }
    return helpers;
}

bool HelpersMayRead(sqlite3* db, DbDetail::SharedReadMoment* moment, std::string* error) {
    if (!moment->Hold(db, DbDetail::SharedReadMoment::Wait::Busy, error)) {
        return false;
    }
    Statement cache;
    Statement pageSize;
    if (moment->Shared() && cache.Prepare(db, "PRAGMA main.cache_size", nullptr) &&
        cache.Step() == SQLITE_ROW && pageSize.Prepare(db, "PRAGMA main.page_size", nullptr) &&
        pageSize.Step() == SQLITE_ROW) {
        const sqlite3_int64 size = sqlite3_column_int64(cache.Get(), 0);
        // SQLite gives a negative cache_size in KiB, a positive one in pages: -2000 is 2,048,000
        // bytes and passes, 200 pages of 4096 are 819,200 and do not.
        const sqlite3_int64 bytes =
            size < 0 ? -size * 1024 : size * sqlite3_column_int64(pageSize.Get(), 0);
        if (bytes >= 1024 * 1024) {
            return true;
        }
    }
    moment->Release();
    return false;
}

std::string HelperFile(sqlite3* db) {
    const std::string& file = InPartsSettings().helperFile;
    // std::string cannot take a null name; HelpersFor has already returned 0 for one.
    return file.empty() ? std::string(sqlite3_db_filename(db, "main")) : file;
}

}  // namespace Pieces
}  // namespace LedgerTables
