#include "core/db/MonthTotals.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/db/DbConnectionPool.h"
#include "core/db/FirstLevelChart.h"
#include "core/db/InParts.h"

namespace LedgerTables {

// The year's month sums of the code range in the order they are kept: month, code (letter case
// aside), item, spelling.
const char kTotalsSumsSql[] =
    "SELECT keyMonth, kjdm, year, month, jfJE4, jfJEn, dfJE4, dfJEn FROM pzYjGL "
    "WHERE (keyYear = ?3) AND (keyKjdm >= ?1) AND (keyKjdm <= ?2) "
    "ORDER BY keyMonth, keyKjdm, keyFzdm1, keyKjdm COLLATE BINARY";
const char kFirstLevelChartSql[] = "SELECT dm, mc FROM kjkmGL WHERE jc = 1";
// The same of one month (?4).
const char kTotalsMonthSumsSql[] =
    "SELECT keyMonth, kjdm, year, month, jfJE4, jfJEn, dfJE4, dfJEn FROM pzYjGL "
    "WHERE (keyYear = ?3) AND (keyMonth = ?4) AND (keyKjdm >= ?1) AND (keyKjdm <= ?2) "
    "ORDER BY keyKjdm, keyFzdm1, keyKjdm COLLATE BINARY";
// The months of the year with sums, one after another: the first, then the one after ?4.
const char kTotalsFirstMonthSql[] = "SELECT min(keyMonth) FROM pzYjGL WHERE (keyYear = ?3)";
const char kTotalsNextMonthSql[] =
    "SELECT min(keyMonth) FROM pzYjGL WHERE (keyYear = ?3) AND (keyMonth > ?4)";
// The sums of the code range in month ?4.
const char kTotalsMonthCountSql[] =
    "SELECT count(*) FROM pzYjGL WHERE (keyYear = ?3) AND (keyMonth = ?4) AND (keyKjdm >= ?1) "
    "AND (keyKjdm <= ?2)";

namespace {

using namespace Pieces;

// A value as SQL holds it, kept while the rows are read.
class Values {
public:
    Values() = default;
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    ~Values() {
        for (sqlite3_value* v : values_) {
            sqlite3_value_free(v);
        }
    }
    std::int32_t Keep(sqlite3_value* v) {
        values_.push_back(sqlite3_value_dup(v));
        return static_cast<std::int32_t>(values_.size() - 1);
    }
    sqlite3_value* At(std::int32_t i) const { return values_[static_cast<size_t>(i)]; }

private:
    std::vector<sqlite3_value*> values_;
};

// A row given back.
struct TotalRow {
    std::int32_t year;    // among the kept values
    std::int32_t month;   // likewise
    std::int32_t code;    // kjdm shown
    sqlite3_value* name;  // mc as the chart holds it, nullptr without a first-level row
    Num debit;
    Num credit;
};

// The sums of one month and code (the rows of the view's first step).
struct CodeTotal {
    std::int32_t year = -1;
    std::int32_t month = -1;
    std::int32_t code = -1;
    std::int32_t folded = -1;
    double debit4 = 0;  // whole ten-thousandths
    std::int64_t debitCount = 0;
    double credit4 = 0;
    std::int64_t creditCount = 0;
};

// A row of a month being added up: its code shown and name, and the totals.
struct MonthRow {
    std::int32_t code;
    const FirstLevelAccount* level;  // nullptr: under its own code, without a name
    CodeTotal sum;
};

class MonthTotals : public Result {
public:
    // `cache`: where its statements are prepared and kept (nullptr: prepared for the call).
    explicit MonthTotals(sqlite3* db, StatementCache* cache = nullptr) : db_(db), cache_(cache) {}

    // The totals of the code range args[0]..args[1] and year args[2]; with `oneMonth`, of the
    // month args[3] alone.
    bool Compute(sqlite3_value** args, bool oneMonth, std::string* error) {
        return ReadChart(error) && ReadSums(args, oneMonth, error);
    }

    size_t Count() const override { return rows_.size(); }
    void Column(sqlite3_context* ctx, size_t row, int column) const override;
    void ReleaseBefore(size_t row) override { rows_.ReleaseBefore(row); }

private:
    bool Fail(std::string* error) const {
        *error = DbDetail::LastError(db_).toStdString();
        return false;
    }
    bool ReadChart(std::string* error);
    bool ReadSums(sqlite3_value** args, bool oneMonth, std::string* error);
    // Adds the totals of one month and code to the rows of its month.
    void Add(const CodeTotal& total);
    // Gives the rows of the month added up so far, in their order.
    void FlushMonth();

    sqlite3* db_;
    StatementCache* cache_;
    Texts texts_;
    Values values_;
    FirstLevelChart chart_;
    std::vector<MonthRow> month_;
    std::unordered_map<std::string, size_t> monthRowOf_;
    std::string key_;
    BlockStore<TotalRow> rows_;
};

bool MonthTotals::ReadChart(std::string* error) {
    return chart_.Read(db_, kFirstLevelChartSql, texts_, cache_) || Fail(error);
}

void MonthTotals::Add(const CodeTotal& total) {
    auto addTo = [&](std::int32_t code, const FirstLevelAccount* level) {
        key_.assign(texts_.Text(code));
        key_ += '\0';
        if (level != nullptr && !level->namedNull) {
            key_ += '\1';
            key_ += level->folded;
        }
        const auto found = monthRowOf_.find(key_);
        if (found == monthRowOf_.end()) {
            monthRowOf_.emplace(key_, month_.size());
            month_.push_back(MonthRow{code, level, total});
            return;
        }
        CodeTotal& sum = month_[found->second].sum;
        sum.debit4 += total.debit4;
        sum.debitCount += total.debitCount;
        sum.credit4 += total.credit4;
        sum.creditCount += total.creditCount;
    };
    const std::vector<const FirstLevelAccount*>& levels = chart_.Of(total.folded, texts_);
    if (levels.empty()) {
        addTo(total.code, nullptr);
    }
    for (const FirstLevelAccount* level : levels) {
        addTo(level->code, level);
    }
}

void MonthTotals::FlushMonth() {
    // By the code shown (its bytes), then the name (Null first, then letter case aside).
    std::sort(month_.begin(), month_.end(), [&](const MonthRow& a, const MonthRow& b) {
        if (a.code != b.code) {
            const int c = texts_.Text(a.code).compare(texts_.Text(b.code));
            if (c != 0) {
                return c < 0;
            }
        }
        const bool aNull = a.level == nullptr || a.level->namedNull;
        const bool bNull = b.level == nullptr || b.level->namedNull;
        if (aNull || bNull) {
            return aNull && !bNull;
        }
        return a.level->folded < b.level->folded;
    });
    for (const MonthRow& m : month_) {
        TotalRow row;
        row.year = m.sum.year;
        row.month = m.sum.month;
        row.code = m.code;
        row.name = m.level == nullptr ? nullptr : m.level->name;
        if (m.sum.debitCount > 0) {
            row.debit = Round(Num{m.sum.debit4 / 10000.0, Num::Real}, 2);
        }
        if (m.sum.creditCount > 0) {
            row.credit = Round(Num{m.sum.credit4 / 10000.0, Num::Real}, 2);
        }
        rows_.push_back(row);
    }
    month_.clear();
    monthRowOf_.clear();
}

// A month key as the sums keep it, to tell one month from the next.
struct MonthKey {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string bytes;

    // True when the column holds another key than this one; this one becomes it.
    bool Changed(sqlite3_stmt* st, int column) {
        const int t = sqlite3_column_type(st, column);
        bool same = t == type;
        if (same && t == SQLITE_INTEGER) {
            same = sqlite3_column_int64(st, column) == i;
        } else if (same && t == SQLITE_FLOAT) {
            same = sqlite3_column_double(st, column) == d;
        } else if (same && t != SQLITE_NULL) {
            same = TextOf(st, column) == bytes;
        }
        if (same) {
            return false;
        }
        type = t;
        if (t == SQLITE_INTEGER) {
            i = sqlite3_column_int64(st, column);
        } else if (t == SQLITE_FLOAT) {
            d = sqlite3_column_double(st, column);
        } else if (t != SQLITE_NULL) {
            bytes.assign(TextOf(st, column));
        }
        return true;
    }
};

bool MonthTotals::ReadSums(sqlite3_value** args, bool oneMonth, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, oneMonth ? kTotalsMonthSumsSql : kTotalsSumsSql, args, cache_)) {
        return Fail(error);
    }
    MonthKey month;
    TextReader code;
    CodeTotal total;
    bool any = false;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        const bool newMonth = month.Changed(st, 0);
        code.Read(st, 1, texts_);
        if (code.id < 0) {
            continue;  // (no code lies in a code range)
        }
        if (!any || newMonth || code.folded != total.folded) {
            if (any) {
                Add(total);
            }
            if (any && newMonth) {
                FlushMonth();
            }
            any = true;
            total = CodeTotal{};
            total.year = values_.Keep(sqlite3_column_value(st, 2));
            total.month = values_.Keep(sqlite3_column_value(st, 3));
            total.code = code.id;
            total.folded = code.folded;
        }
        total.debit4 += sqlite3_column_double(st, 4);
        total.debitCount += sqlite3_column_int64(st, 5);
        total.credit4 += sqlite3_column_double(st, 6);
        total.creditCount += sqlite3_column_int64(st, 7);
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    if (any) {
        Add(total);
        FlushMonth();
    }
    return true;
}

void MonthTotals::Column(sqlite3_context* ctx, size_t index, int column) const {
    const TotalRow& row = rows_[index];
    switch (column) {
        case 0:
            sqlite3_result_value(ctx, values_.At(row.year));
            return;
        case 1:
            sqlite3_result_value(ctx, values_.At(row.month));
            return;
        case 2:
            ResultText(ctx, texts_, row.code);
            return;
        case 3:
            if (row.name == nullptr) {
                sqlite3_result_null(ctx);
            } else {
                sqlite3_result_value(ctx, row.name);
            }
            return;
        case 4:
            ResultNum(ctx, row.debit);
            return;
        case 5:
            ResultNum(ctx, row.credit);
            return;
        default:
            sqlite3_result_null(ctx);
            return;
    }
}

// The totals of a wide range, a month a part, made by the helpers of InParts.h while the rows of
// the months made are handed over (the months follow one another as the sums keep them).
class TotalsInParts : public PartsResult<MonthTotals> {
public:
    explicit TotalsInParts(sqlite3* db) : db_(db) {}
    ~TotalsInParts() override {
        StopParts();
        for (sqlite3_value* v : months_) {
            sqlite3_value_free(v);
        }
        for (sqlite3_value* v : range_) {
            sqlite3_value_free(v);
        }
    }
    TotalsInParts(const TotalsInParts&) = delete;
    TotalsInParts& operator=(const TotalsInParts&) = delete;

    // Finds the months of the year args[2] and starts the helpers.  False, with nothing started,
    // when the totals are better made in one piece (then `*error` is empty) or when the tables
    // cannot be read (then it says why).
    bool Start(sqlite3_value** args, std::string* error);

private:
    std::unique_ptr<MonthTotals> Make(sqlite3* db, size_t i, StatementCache* cache,
                                      std::string* error) const {
        sqlite3_value* args[4] = {range_[0], range_[1], range_[2], months_[i]};
        auto made = std::make_unique<MonthTotals>(db, cache);
        if (!made->Compute(args, true, error)) {
            return nullptr;
        }
        return made;
    }

    sqlite3* db_;
    std::vector<sqlite3_value*> range_;   // the code range and the year
    std::vector<sqlite3_value*> months_;  // the months with sums, in order
    DbDetail::SharedReadMoment moment_;   // the reader's read moment
};

bool TotalsInParts::Start(sqlite3_value** args, std::string* error) {
    const int helpers = HelpersFor(db_);
    if (helpers == 0) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        range_.push_back(sqlite3_value_dup(args[i]));
    }
    // The months, each found by the sums' key in one search.
    for (;;) {
        Statement find;
        sqlite3_value* values[4] = {args[0], args[1], args[2],
                                    months_.empty() ? nullptr : months_.back()};
        if (!find.Prepare(db_, months_.empty() ? kTotalsFirstMonthSql : kTotalsNextMonthSql,
                          values) ||
            find.Step() != SQLITE_ROW) {
            *error = DbDetail::LastError(db_).toStdString();
            return false;
        }
        if (sqlite3_column_type(find.Get(), 0) == SQLITE_NULL) {
            break;
        }
        months_.push_back(sqlite3_value_dup(sqlite3_column_value(find.Get(), 0)));
    }
    if (months_.size() < 2) {
        return false;
    }
    // Wide enough: the range's sums of the last month.
    {
        Statement count;
        sqlite3_value* values[4] = {args[0], args[1], args[2], months_.back()};
        if (!count.Prepare(db_, kTotalsMonthCountSql, values) || count.Step() != SQLITE_ROW) {
            *error = DbDetail::LastError(db_).toStdString();
            return false;
        }
        if (sqlite3_column_int64(count.Get(), 0) < InPartsSettings().minRows) {
            return false;
        }
    }
    if (!HelpersMayRead(db_, &moment_, error)) {
        return false;
    }
    StartParts(db_, months_.size(), helpers,
               [this](sqlite3* db, size_t i, StatementCache* cache, std::string* why) {
                   return Make(db, i, cache, why);
               });
    return true;
}

}  // namespace

std::unique_ptr<Result> ComputeMonthTotals(sqlite3* db, sqlite3_value** args, std::string* error) {
    auto parts = std::make_unique<TotalsInParts>(db);
    if (parts->Start(args, error)) {
        return parts;
    }
    if (!error->empty()) {
        return nullptr;
    }
    auto totals = std::make_unique<MonthTotals>(db);
    if (!totals->Compute(args, false, error)) {
        return nullptr;
    }
    return totals;
}

}  // namespace LedgerTables
