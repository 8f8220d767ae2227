#pragma once
// The first-level accounts of the chart (kjkmGL, jc = 1) that the first-level totals and
// balances (MonthTotals.h, MonthBalances.h) add their codes up under: for a code, every
// first-level row whose code begins it, letter case aside (a chart row held twice comes twice).

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/db/LedgerPieces.h"

namespace LedgerTables::Pieces {

// A first-level row of the chart.
struct FirstLevelAccount {
    std::int32_t code = -1;         // dm as the chart spells it, among the caller's texts
    sqlite3_value* name = nullptr;  // mc as SQL holds it
    bool namedNull = true;          // mc is Null
    std::string folded;             // mc with A to Z as a to z (NOCASE)
};

class FirstLevelChart {
public:
    FirstLevelChart() = default;
    FirstLevelChart(const FirstLevelChart&) = delete;
    FirstLevelChart& operator=(const FirstLevelChart&) = delete;
    ~FirstLevelChart() {
        for (const FirstLevelAccount& level : levels_) {
            sqlite3_value_free(level.name);
        }
    }

    // Reads the rows of `sql` (dm, mc), prepared in `cache` when given; false when the statement
    // fails (SQLite's error on `db`).
    bool Read(sqlite3* db, const char* sql, Texts& texts, StatementCache* cache = nullptr) {
        Statement s;
        if (!s.Prepare(db, sql, nullptr, cache)) {
            return false;
        }
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            sqlite3_stmt* st = s.Get();
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
                continue;  // a Null code begins no code; a blob equals no text
            }
            const std::string_view code = TextOf(st, 0);
            FirstLevelAccount level;
            level.code = texts.Id(code);
            level.namedNull = sqlite3_column_type(st, 1) == SQLITE_NULL;
            level.name = sqlite3_value_dup(sqlite3_column_value(st, 1));
            if (!level.namedNull) {
                level.folded = Folded(TextOf(st, 1));
            }
            levelsByCode_[Folded(code)].push_back(levels_.size());
            if (std::find(levelLengths_.begin(), levelLengths_.end(), code.size()) ==
                levelLengths_.end()) {
                levelLengths_.push_back(code.size());
            }
            levels_.push_back(std::move(level));
        }
        return rc == SQLITE_DONE;
    }

    // The first-level rows whose code begins the code whose folded text is `folded`.
    const std::vector<const FirstLevelAccount*>& Of(std::int32_t folded, const Texts& texts) {
        const auto found = levelsOf_.find(folded);
        if (found != levelsOf_.end()) {
            return found->second;
        }
        std::vector<const FirstLevelAccount*>& levels = levelsOf_[folded];
        const std::string& code = texts.Text(folded);
        for (const size_t n : levelLengths_) {
            if (n > code.size()) {
                continue;
            }
            const auto same = levelsByCode_.find(code.substr(0, n));
            if (same != levelsByCode_.end()) {
                for (const size_t i : same->second) {
                    levels.push_back(&levels_[i]);
                }
            }
        }
        return levels;
    }

private:
    std::vector<FirstLevelAccount> levels_;
    std::unordered_map<std::string, std::vector<size_t>> levelsByCode_;  // by folded code
    std::vector<size_t> levelLengths_;  // the byte lengths of the first-level codes
    std::unordered_map<std::int32_t, std::vector<const FirstLevelAccount*>> levelsOf_;
};

}  // namespace LedgerTables::Pieces
