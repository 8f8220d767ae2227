#include "core/db/MonthBalances.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/db/DbConnectionPool.h"
#include "core/db/FirstLevelChart.h"
#include "core/db/InParts.h"
#include "core/db/LedgerTables.h"
#include "core/db/MonthTotals.h"

namespace LedgerTables {

// The months of the year up to the month asked for that have sums, one after another: the first
// (?4 the month asked for; a Null month, kept as minus infinity, is none), then the one after ?5.
// Each is found by the sums' key in one search; the second column tells the month asked for.
const char kFirstSumsMonthSql[] =
    "SELECT min(keyMonth), min(keyMonth) = ?4 FROM pzYjGL WHERE (keyYear = ?3) "
    "AND (keyMonth > -9e999) AND (keyMonth <= ?4)";
const char kNextSumsMonthSql[] =
    "SELECT min(keyMonth), min(keyMonth) = ?4 FROM pzYjGL WHERE (keyYear = ?3) "
    "AND (keyMonth <= ?4) AND (keyMonth > ?5)";
// The sums of one month (?4) of the code range, in the order of their key: the code letter case
// aside, then the item (a Null item, kept as minus infinity, first).
const char kMonthSumsSql[] =
    "SELECT kjdm, keyFzdm1, fzdm1, jfSL4, jfJE4, dfSL4, dfJE4, jfSLn, jfJEn, dfSLn, dfJEn "
    "FROM pzYjGL WHERE (keyYear = ?3) AND (keyMonth = ?4) AND (keyKjdm >= ?1) "
    "AND (keyKjdm <= ?2) ORDER BY keyKjdm, keyFzdm1";
const char kMonthSumsOfItemSql[] =
    "SELECT kjdm, keyFzdm1, fzdm1, jfSL4, jfJE4, dfSL4, dfJE4, jfSLn, jfJEn, dfSLn, dfJEn "
    "FROM pzYjGL WHERE (keyYear = ?3) AND (keyMonth = ?4) AND (keyKjdm >= ?1) "
    "AND (keyKjdm <= ?2) AND (keyFzdm1 = ?5) ORDER BY keyKjdm, keyFzdm1";
const char kBalanceOpeningRowsSql[] =
    "SELECT kjdm, fzdm1, month <= ?4, ncSL, ncJE, SL, JE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ "
    "FROM yeGL WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3)";
const char kBalanceOpeningRowsOfItemSql[] =
    "SELECT kjdm, fzdm1, month <= ?4, ncSL, ncJE, SL, JE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ "
    "FROM yeGL WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) AND (fzdm1 = ?5)";
const char kBalanceChartSql[] =
    "SELECT dm, lb, fx, sx, hb FROM kjkmGL WHERE (dm >= ?1) AND (dm <= ?2) ORDER BY dm";
// The same for a part of a range, ?2 the first code after it.
const char kMonthSumsBeforeSql[] =
    "SELECT kjdm, keyFzdm1, fzdm1, jfSL4, jfJE4, dfSL4, dfJE4, jfSLn, jfJEn, dfSLn, dfJEn "
    "FROM pzYjGL WHERE (keyYear = ?3) AND (keyMonth = ?4) AND (keyKjdm >= ?1) "
    "AND (keyKjdm < ?2) ORDER BY keyKjdm, keyFzdm1";
const char kBalanceOpeningRowsBeforeSql[] =
    "SELECT kjdm, fzdm1, month <= ?4, ncSL, ncJE, SL, JE, jfslLJ, jfjeLJ, dfslLJ, dfjeLJ "
    "FROM yeGL WHERE (kjdm >= ?1) AND (kjdm < ?2) AND (year = ?3)";
const char kBalanceChartBeforeSql[] =
    "SELECT dm, lb, fx, sx, hb FROM kjkmGL WHERE (dm >= ?1) AND (dm < ?2) ORDER BY dm";
const char kBalancePartCutsSql[] =
    "SELECT keyKjdm FROM pzYjGL WHERE (keyYear = ?3) AND (keyMonth = (SELECT max(keyMonth) "
    "FROM pzYjGL WHERE (keyYear = ?3) AND (keyMonth <= ?4))) AND (keyKjdm > ?1) "
    "AND (keyKjdm <= ?2) ORDER BY keyKjdm";

namespace {

using namespace Pieces;

// The movements in the order of the sums' columns: debit quantity, debit amount, credit
// quantity, credit amount; quantities are rounded to 4 places, amounts to 2.
constexpr int kDecimals[4] = {4, 2, 4, 2};

// An item value (fzdm1) as SQL holds it, ordered as SQL orders values: Null, then numbers by
// value, then texts by their bytes, then blobs.
struct Item {
    enum Type : std::uint8_t { Null, Integer, Real, Text, Blob };
    union {
        std::int64_t i = 0;  // Integer
        double d;            // Real
    };
    std::int32_t text = -1;  // Text, Blob: its bytes among the texts
    Type type = Null;
};

Item ReadItem(sqlite3_stmt* s, int column, Texts& texts) {
    Item item;
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            item.type = Item::Integer;
            item.i = sqlite3_column_int64(s, column);
            break;
        case SQLITE_FLOAT:
            item.type = Item::Real;
            item.d = sqlite3_column_double(s, column);
            break;
        case SQLITE_TEXT:
            item.type = Item::Text;
            item.text = texts.Id(TextOf(s, column));
            break;
        case SQLITE_BLOB: {
            item.type = Item::Blob;
            const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
            item.text = texts.Id(
                std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, column))));
            break;
        }
        default:
            break;
    }
    return item;
}

int Rank(Item::Type t) {
    return t == Item::Null                         ? 0
           : t == Item::Integer || t == Item::Real ? 1
           : t == Item::Text                       ? 2
                                                   : 3;
}

int CompareItemsOfKinds(const Item& a, const Item& b, const Texts& texts);

// The common case, two whole numbers, at once.
inline int CompareItems(const Item& a, const Item& b, const Texts& texts) {
    if (a.type == Item::Integer && b.type == Item::Integer) {
        return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    }
    return CompareItemsOfKinds(a, b, texts);
}

int CompareItemsOfKinds(const Item& a, const Item& b, const Texts& texts) {
    const int ra = Rank(a.type);
    const int rb = Rank(b.type);
    if (ra != rb) {
        return ra < rb ? -1 : 1;
    }
    switch (ra) {
        case 0:
            return 0;
        case 1:
            if (a.type == Item::Integer && b.type == Item::Integer) {
                return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
            } else {
                const double x = a.type == Item::Integer ? static_cast<double>(a.i) : a.d;
                const double y = b.type == Item::Integer ? static_cast<double>(b.i) : b.d;
                return x < y ? -1 : x > y ? 1 : 0;
            }
        default: {
            const int c = texts.Text(a.text).compare(texts.Text(b.text));
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
    }
}

// The sums of one month of the code range, read row after row.
struct MonthStream {
    Statement statement;
    bool thisMonth = false;
    bool done = false;
    TextReader code;  // of the row the statement stands on
    Item key;         // its item as kept (keyFzdm1): the order of its rows within a code
};

// What one call computes per key: the month sums of its lines, and the place of its opening rows.
struct Group {
    std::int32_t code = -1;    // kjdm as shown
    std::int32_t folded = -1;  // kjdm with A to Z as a to z
    Item item;
    bool hasLines = false;
    double monthUnits[4] = {};        // the month's sums, ten-thousandths (whole numbers)
    std::int64_t monthCount[4] = {};  // the month's lines holding a value
    double yearUnits[4] = {};         // up to the month
    std::int64_t yearCount[4] = {};

    void Add(const Group& other) {
        hasLines = hasLines || other.hasLines;
        for (int k = 0; k < 4; ++k) {
            monthUnits[k] += other.monthUnits[k];
            monthCount[k] += other.monthCount[k];
            yearUnits[k] += other.yearUnits[k];
            yearCount[k] += other.yearCount[k];
        }
    }
};

struct Opening {
    std::int32_t code = -1;
    std::int32_t folded = -1;
    Item item;
    bool reached = false;  // its month is at most the month asked for
    Num start[4];          // ncSL, ncJE, SL, JE
    Num earlier[4];        // jfslLJ, jfjeLJ, dfslLJ, dfjeLJ
};

// The chart's values of a chart row (lb, fx, sx, hb), each a whole number (kNull for Null) or,
// when it is not one that fits, SQLite's own copy kept aside.  A chart of thousands of accounts
// is read on every call.
struct ChartRow {
    std::int32_t values[4];
};

// A row given back: the key, ncSL, ncJE, SL, JE, the four month and the four year-to-date
// movements, and the chart row (-1 without one).
struct BalanceRow {
    std::int32_t code = -1;
    Item item;
    Num values[12];
    std::int32_t chartRow = -1;
};

// The balance side kjfx of a row as its chart row holds it: a whole number (kNull for Null) or
// SQLite's copy of any other value (`other`).
struct Side {
    std::int32_t whole = kNull;
    sqlite3_value* other = nullptr;
};

class MonthBalances : public BatchedResult<BalanceRow> {
public:
    // `part`: the range is a part of a wider one, args[1] the first code after it.
    // `cache`: where its statements are prepared and kept (nullptr: prepared for the call).
    MonthBalances(sqlite3* db, sqlite3_value** args, bool withChart, bool part = false,
                  StatementCache* cache = nullptr)
        : db_(db),
          withChart_(withChart),
          part_(part),
          cache_(cache),
          year_(sqlite3_value_dup(args[2])),
          month_(sqlite3_value_dup(args[3])) {}
    ~MonthBalances() override {
        sqlite3_value_free(year_);
        sqlite3_value_free(month_);
        for (const auto& [at, v] : chartOthers_) {
            sqlite3_value_free(v);
        }
    }
    MonthBalances(const MonthBalances&) = delete;
    MonthBalances& operator=(const MonthBalances&) = delete;

    // Reads the chart and the opening rows and opens the month sums; the rows are made while
    // they are read (Ready), one code at a time.
    bool Compute(sqlite3_value** args, int argc, std::string* error) {
        const bool oneItem = argc >= 5;
        return (!withChart_ || ReadChart(args, error)) && ReadOpeningRows(args, oneItem, error) &&
               OpenSums(args, oneItem, error);
    }

    // Makes every row at once (for a part made beside the reading); Count() then counts them.
    bool MakeAll(std::string* error) {
        while (!done_) {
            if (!NextBatch(error)) {
                return false;
            }
        }
        return true;
    }

    void Column(sqlite3_context* ctx, size_t row, int column) const override;
    const BalanceRow& Row(size_t row) const { return rows_[row - first_]; }
    const Texts& texts() const { return texts_; }

    // The balance side kjfx of a row (Null without a chart row).
    Side SideOf(const BalanceRow& row) const {
        if (row.chartRow < 0) {
            return {};
        }
        const std::int32_t v = chartRows_[static_cast<size_t>(row.chartRow)].values[1];
        if (v != kNull) {
            return {v, nullptr};
        }
        const auto other = chartOthers_.find(static_cast<size_t>(row.chartRow) * 4 + 1);
        return {kNull, other == chartOthers_.end() ? nullptr : other->second};
    }
    // The quantity (k = 0) or amount (k = 1) balance at the end of the month, slYE and jeYE of
    // JDY_YM_Kmfz5, with the same types and rounding as that view's expression gives them.
    Num EndBalance(const BalanceRow& row, int k) const;

private:
    friend class FirstLevelBalances;

    bool Fail(std::string* error) const {
        *error = DbDetail::LastError(db_).toStdString();
        return false;
    }
    // The order of the keys: the code letter case aside, then the item.
    int CompareKeys(std::int32_t foldedA, const Item& itemA, std::int32_t foldedB,
                    const Item& itemB) const {
        if (foldedA != foldedB) {
            const int c = texts_.Text(foldedA).compare(texts_.Text(foldedB));
            if (c != 0) {
                return c < 0 ? -1 : 1;
            }
        }
        return CompareItems(itemA, itemB, texts_);
    }

    bool ReadChart(sqlite3_value** args, std::string* error);
    bool ReadOpeningRows(sqlite3_value** args, bool oneItem, std::string* error);
    // Opens the month sums of every month up to the month asked for.
    bool OpenSums(sqlite3_value** args, bool oneItem, std::string* error);
    // Moves a month's sums to its next row with a code; false when the statement fails.
    bool Advance(MonthStream* m);
    // Makes the rows of the next code of the sums (and of the opening rows before it), or of
    // the opening rows left after the last code (then done_).
    bool NextBatch(std::string* error) override;
    // Gives the rows of the keys of `groups` (the sums of one code, in any order of their
    // items) and of the opening rows before them.
    void Flush(std::vector<Group>* groups);
    // Gives the rows of the opening rows whose key comes before (folded, item), or of all that
    // are left when `last`.
    void FlushOpeningsBefore(std::int32_t folded, const Item* item);
    void AddRows(const Group* group, const Opening* first, const Opening* last);

    sqlite3* db_;
    bool withChart_;
    bool part_;
    StatementCache* cache_;
    sqlite3_value* year_;
    sqlite3_value* month_;
    Texts texts_;
    // The chart rows of each code (folded), each as lb, fx, sx, hb.
    // The chart rows (folded code, row), sorted: the rows of a code in their order.
    std::vector<std::pair<std::int32_t, std::int32_t>> chartRowsOf_;
    std::vector<ChartRow> chartRows_;
    std::unordered_map<size_t, sqlite3_value*> chartOthers_;  // by row * 4 + column
    std::vector<Opening> openings_;                           // in the order of their keys
    size_t nextOpening_ = 0;                                  // the first not yet given
    std::vector<std::unique_ptr<MonthStream>> streams_;
    std::vector<Group> ofCode_;  // the keys of the code being read
};

bool MonthBalances::ReadChart(sqlite3_value** args, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, part_ ? kBalanceChartBeforeSql : kBalanceChartSql, args, cache_)) {
        return Fail(error);
    }
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
            continue;  // equal to no code
        }
        const auto row = static_cast<std::int32_t>(chartRows_.size());
        ChartRow values;
        for (int c = 0; c < 4; ++c) {
            const bool whole = sqlite3_column_type(st, c + 1) == SQLITE_INTEGER ||
                               sqlite3_column_type(st, c + 1) == SQLITE_NULL;
            if (!whole || !Int(st, c + 1, &values.values[c])) {
                values.values[c] = kNull;
                chartOthers_.emplace(static_cast<size_t>(row) * 4 + static_cast<size_t>(c),
                                     sqlite3_value_dup(sqlite3_column_value(st, c + 1)));
            }
        }
        chartRows_.push_back(values);
        chartRowsOf_.emplace_back(texts_.Id(Folded(TextOf(st, 0))), row);
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    std::sort(chartRowsOf_.begin(), chartRowsOf_.end());
    return true;
}

bool MonthBalances::ReadOpeningRows(sqlite3_value** args, bool oneItem, std::string* error) {
    Statement s;
    const char* sql = oneItem ? kBalanceOpeningRowsOfItemSql
                      : part_ ? kBalanceOpeningRowsBeforeSql
                              : kBalanceOpeningRowsSql;
    if (!s.Prepare(db_, sql, args, cache_)) {
        return Fail(error);
    }
    // Counted first, so that they are kept in one piece of memory of their size.
    size_t count = 0;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        ++count;
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    sqlite3_reset(s.Get());
    openings_.reserve(count);
    TextReader code;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        code.Read(st, 0, texts_);
        if (code.id < 0) {
            continue;
        }
        Opening o;
        o.code = code.id;
        o.folded = code.folded;
        o.item = ReadItem(st, 1, texts_);
        o.reached = sqlite3_column_type(st, 2) != SQLITE_NULL && sqlite3_column_int(st, 2) != 0;
        for (int k = 0; k < 4; ++k) {
            o.start[k] = Number(st, 3 + k);
            o.earlier[k] = Number(st, 7 + k);
        }
        openings_.push_back(o);
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    // Usually in order as read (the index's); sorted (with a buffer of their size) only if not.
    auto less = [&](const Opening& a, const Opening& b) {
        return CompareKeys(a.folded, a.item, b.folded, b.item) < 0;
    };
    if (!std::is_sorted(openings_.begin(), openings_.end(), less)) {
        std::stable_sort(openings_.begin(), openings_.end(), less);
    }
    return true;
}

bool MonthBalances::OpenSums(sqlite3_value** args, bool oneItem, std::string* error) {
    // The months up to the month asked for, each read in the order of the keys; the rows of all
    // of them are taken key by key.
    std::vector<sqlite3_value*> months;
    struct Free {
        std::vector<sqlite3_value*>& values;
        ~Free() {
            for (sqlite3_value* v : values) {
                sqlite3_value_free(v);
            }
        }
    } freeMonths{months};
    for (;;) {
        Statement find;
        sqlite3_value* next[5] = {args[0], args[1], args[2], args[3],
                                  months.empty() ? nullptr : months.back()};
        if (!find.Prepare(db_, months.empty() ? kFirstSumsMonthSql : kNextSumsMonthSql, next,
                          cache_)) {
            return Fail(error);
        }
        const int rc = find.Step();
        if (rc != SQLITE_ROW) {
            return Fail(error);
        }
        if (sqlite3_column_type(find.Get(), 0) == SQLITE_NULL) {
            break;
        }
        months.push_back(sqlite3_value_dup(sqlite3_column_value(find.Get(), 0)));
        auto stream = std::make_unique<MonthStream>();
        stream->thisMonth = sqlite3_column_int(find.Get(), 1) != 0;
        sqlite3_value* values[5] = {args[0], args[1], args[2], months.back(),
                                    oneItem ? args[4] : nullptr};
        const char* sql = oneItem ? kMonthSumsOfItemSql
                          : part_ ? kMonthSumsBeforeSql
                                  : kMonthSumsSql;
        if (!stream->statement.Prepare(db_, sql, values, cache_)) {
            return Fail(error);
        }
        streams_.push_back(std::move(stream));
    }
    for (const auto& m : streams_) {
        if (!Advance(m.get())) {
            return Fail(error);
        }
    }
    return true;
}

bool MonthBalances::Advance(MonthStream* m) {
    for (;;) {
        const int rc = m->statement.Step();
        if (rc != SQLITE_ROW) {
            m->done = true;
            return rc == SQLITE_DONE;
        }
        m->code.Read(m->statement.Get(), 0, texts_);
        if (m->code.id >= 0) {
            m->key = ReadItem(m->statement.Get(), 1, texts_);
            return true;  // (no code lies in a code range)
        }
    }
}

bool MonthBalances::NextBatch(std::string* error) {
    // Each stream gives its rows code by code (letter case aside), and within a code item by
    // item as kept; the rows of the first code of all streams are taken item by item.
    const MonthStream* first = nullptr;
    for (const auto& m : streams_) {
        if (!m->done &&
            (first == nullptr || (m->code.folded != first->code.folded &&
                                  texts_.Text(m->code.folded) < texts_.Text(first->code.folded)))) {
            first = m.get();
        }
    }
    if (first == nullptr) {
        FlushOpeningsBefore(0, nullptr);
        openings_.clear();
        streams_.clear();
        done_ = true;
        return true;
    }
    const std::int32_t folded = first->code.folded;
    // The months of one item one after another, the earlier months first (so the spelling shown
    // is the one of the item's first month).
    for (;;) {
        const MonthStream* least = nullptr;
        for (const auto& m : streams_) {
            if (!m->done && m->code.folded == folded &&
                (least == nullptr || CompareItems(m->key, least->key, texts_) < 0)) {
                least = m.get();
            }
        }
        if (least == nullptr) {
            break;
        }
        Group group;
        group.code = least->code.id;
        group.folded = folded;
        group.item = ReadItem(least->statement.Get(), 2, texts_);
        const Item key = least->key;
        for (const auto& m : streams_) {
            while (!m->done && m->code.folded == folded && CompareItems(m->key, key, texts_) == 0) {
                sqlite3_stmt* st = m->statement.Get();
                for (int k = 0; k < 4; ++k) {
                    const double units = sqlite3_column_double(st, 3 + k);
                    const std::int64_t count = sqlite3_column_int64(st, 7 + k);
                    group.yearUnits[k] += units;
                    group.yearCount[k] += count;
                    if (m->thisMonth) {
                        group.monthUnits[k] += units;
                        group.monthCount[k] += count;
                    }
                }
                if (!Advance(m.get())) {
                    return Fail(error);
                }
            }
        }
        ofCode_.push_back(group);
    }
    Flush(&ofCode_);
    return true;
}

void MonthBalances::Flush(std::vector<Group>* groups) {
    // In order as kept; put in order again should an item be kept otherwise than SQL orders it.
    auto less = [&](const Group& a, const Group& b) {
        return CompareItems(a.item, b.item, texts_) < 0;
    };
    if (!std::is_sorted(groups->begin(), groups->end(), less)) {
        std::stable_sort(groups->begin(), groups->end(), less);
        // Items alike (one item given in two ways) are one key.
        std::vector<Group> joined;
        for (const Group& g : *groups) {
            if (!joined.empty() && CompareItems(joined.back().item, g.item, texts_) == 0) {
                joined.back().Add(g);
            } else {
                joined.push_back(g);
            }
        }
        groups->swap(joined);
    }
    for (const Group& group : *groups) {
        FlushOpeningsBefore(group.folded, &group.item);
        size_t end = nextOpening_;
        while (end < openings_.size() && CompareKeys(openings_[end].folded, openings_[end].item,
                                                     group.folded, group.item) == 0) {
            ++end;
        }
        AddRows(&group, openings_.data() + nextOpening_, openings_.data() + end);
        nextOpening_ = end;
    }
    groups->clear();
}

void MonthBalances::FlushOpeningsBefore(std::int32_t folded, const Item* item) {
    while (nextOpening_ < openings_.size()) {
        const Opening& first = openings_[nextOpening_];
        if (item != nullptr && CompareKeys(first.folded, first.item, folded, *item) >= 0) {
            return;
        }
        size_t end = nextOpening_ + 1;
        while (end < openings_.size() &&
               CompareKeys(first.folded, first.item, openings_[end].folded, openings_[end].item) ==
                   0) {
            ++end;
        }
        AddRows(nullptr, openings_.data() + nextOpening_, openings_.data() + end);
        nextOpening_ = end;
    }
}

void MonthBalances::AddRows(const Group* group, const Opening* first, const Opening* last) {
    BalanceRow row;
    row.code = group ? group->code : first->code;
    row.item = group ? group->item : first->item;
    for (int k = 0; k < 4; ++k) {
        Sum start;
        Sum year;
        if (group) {
            const double scale = 10000.0;
            if (group->monthCount[k] > 0) {
                row.values[4 + k] =
                    Round(Num{group->monthUnits[k] / scale, Num::Real}, kDecimals[k]);
            }
            year.Add(group->yearCount[k] > 0 ? Num{group->yearUnits[k] / scale, Num::Real} : Num{});
        }
        for (const Opening* p = first; p != last; ++p) {
            start.Add(p->start[k]);
            if (p->reached) {
                year.Add(p->earlier[k]);
            }
        }
        row.values[k] = start.Value();
        row.values[8 + k] = Round(year.Value(), kDecimals[k]);
    }
    if (!withChart_) {
        rows_.push_back(row);
        return;
    }
    const std::int32_t folded = group ? group->folded : first->folded;
    auto at = std::lower_bound(chartRowsOf_.begin(), chartRowsOf_.end(),
                               std::make_pair(folded, std::int32_t{-1}));
    if (at == chartRowsOf_.end() || at->first != folded) {
        rows_.push_back(row);
        return;
    }
    for (; at != chartRowsOf_.end() && at->first == folded; ++at) {
        row.chartRow = at->second;
        rows_.push_back(row);
    }
}

// The value of x, 0 (a whole number) for Null: iif(x IS NULL, 0, x).
Num OrZero(Num n) {
    return n.type == Num::Null ? kZero : n;
}

// a + b as SQL computes it on two numbers (a whole number only of whole numbers).
Num Plus(Num a, Num b) {
    return {a.v + b.v, a.type == Num::Int && b.type == Num::Int ? Num::Int : Num::Real};
}

// kjfx = 0 as SQL compares a column without affinity with the number 0.
bool IsDebitSideValue(const Side& kjfx) {
    if (kjfx.other == nullptr) {
        return kjfx.whole == 0;
    }
    switch (sqlite3_value_type(kjfx.other)) {
        case SQLITE_INTEGER:
            return sqlite3_value_int64(kjfx.other) == 0;
        case SQLITE_FLOAT:
            return sqlite3_value_double(kjfx.other) == 0.0;
        default:
            return false;
    }
}

Num MonthBalances::EndBalance(const BalanceRow& row, int k) const {
    // round(iif(kjfx = 0, nc + jfLJ - dfLJ, nc - jfLJ + dfLJ), 4 or 2), each Null as 0.
    const Num start = OrZero(row.values[k]);        // ncSL, ncJE
    const Num debit = OrZero(row.values[8 + k]);    // jfslLJ, jfjeLJ
    const Num credit = OrZero(row.values[10 + k]);  // dfslLJ, dfjeLJ
    const Num balance = IsDebitSideValue(SideOf(row)) ? Minus(Plus(start, debit), credit)
                                                      : Plus(Minus(start, debit), credit);
    return Round(balance, k == 0 ? 4 : 2);
}

void MonthBalances::Column(sqlite3_context* ctx, size_t index, int column) const {
    const BalanceRow& row = rows_[index - first_];
    switch (column) {
        case 0:
            sqlite3_result_value(ctx, year_);
            return;
        case 1:
            sqlite3_result_value(ctx, month_);
            return;
        case 2:
            ResultText(ctx, texts_, row.code);
            return;
        case 3:
            switch (row.item.type) {
                case Item::Null:
                    sqlite3_result_null(ctx);
                    return;
                case Item::Integer:
                    sqlite3_result_int64(ctx, row.item.i);
                    return;
                case Item::Real:
                    sqlite3_result_double(ctx, row.item.d);
                    return;
                case Item::Text:
                    ResultText(ctx, texts_, row.item.text);
                    return;
                case Item::Blob: {
                    const std::string& bytes = texts_.Text(row.item.text);
                    sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()),
                                        SQLITE_TRANSIENT);
                    return;
                }
            }
            return;
        default:
            break;
    }
    if (column >= 4 && column < 16) {
        ResultNum(ctx, row.values[column - 4]);
    } else if (column >= 20 && column < 22) {
        ResultNum(ctx, EndBalance(row, column - 20));
    } else if (column < 20 && row.chartRow >= 0) {
        const size_t at = static_cast<size_t>(row.chartRow) * 4 + static_cast<size_t>(column - 16);
        const std::int32_t v = chartRows_[static_cast<size_t>(row.chartRow)].values[column - 16];
        const auto other = v == kNull ? chartOthers_.find(at) : chartOthers_.end();
        if (other != chartOthers_.end()) {
            sqlite3_result_value(ctx, other->second);
        } else {
            ResultInt(ctx, v);
        }
    } else {
        sqlite3_result_null(ctx);
    }
}

// ---- a wide range made in parts beside the reading -------------------------------------------

// A wide code range (the whole chart, a first-level account of hundreds of codes) is cut into
// parts of about the same number of sums, each made whole by MonthBalances over its own range by
// the helpers of InParts.h while the rows of those made are handed over.  The parts hold the rows
// of the range in the range's order: a part holds every code that equals one of its codes but for
// letter case, as SQL's NOCASE compares them, and the parts follow one another in that order.
class BalancesInParts : public PartsResult<MonthBalances> {
public:
    BalancesInParts(sqlite3* db, bool withChart) : db_(db), withChart_(withChart) {}
    ~BalancesInParts() override {
        StopParts();
        for (Part& p : parts_) {
            sqlite3_value_free(p.low);
            sqlite3_value_free(p.high);
        }
        sqlite3_value_free(year_);
        sqlite3_value_free(month_);
    }
    BalancesInParts(const BalancesInParts&) = delete;
    BalancesInParts& operator=(const BalancesInParts&) = delete;

    // Cuts the range args[0]..args[1] (year args[2], month args[3]) and starts the helpers.
    // False, with nothing started, when the range is better made in one piece (then `*error` is
    // empty) or when the tables cannot be read (then it says why).
    bool Start(sqlite3_value** args, std::string* error);

    // Row `row` (made known by Ready) and the computation that made it.
    const BalanceRow& RowOf(size_t row, const MonthBalances** by) const {
        *by = Current();
        return Current()->Row(row - Base());
    }

private:
    struct Part {
        sqlite3_value* low;   // its first code (or the range's lower end)
        sqlite3_value* high;  // the first code after it, or the range's upper end
        bool last;            // `high` belongs to it
    };

    std::unique_ptr<MonthBalances> Make(sqlite3* db, size_t i, StatementCache* cache,
                                        std::string* error) const {
        const Part& p = parts_[i];
        sqlite3_value* args[4] = {p.low, p.high, year_, month_};
        auto made = std::make_unique<MonthBalances>(db, args, withChart_, !p.last, cache);
        if (!made->Compute(args, 4, error) || !made->MakeAll(error)) {
            return nullptr;
        }
        return made;
    }

    sqlite3* db_;
    bool withChart_;
    sqlite3_value* year_ = nullptr;
    sqlite3_value* month_ = nullptr;
    DbDetail::SharedReadMoment moment_;  // the reader's read moment
    std::vector<Part> parts_;
};

bool BalancesInParts::Start(sqlite3_value** args, std::string* error) {
    const int helpers = HelpersFor(db_);
    if (helpers == 0) {
        return false;
    }
    // The parts are cut by the sums of the last month with sums (up to the month asked for), a
    // sample of how the year's sums spread over the codes: at the first code (letter case aside)
    // after every `rowsPerPart` of its rows.
    const PartsSettings& settings = InPartsSettings();
    const size_t per = static_cast<size_t>(std::max(1, settings.rowsPerPart));
    std::vector<sqlite3_value*> cuts;
    auto freeCuts = [&cuts] {
        for (sqlite3_value* v : cuts) {
            sqlite3_value_free(v);
        }
        return false;
    };
    size_t sampled = 0;
    {
        Statement sample;
        if (!sample.Prepare(db_, kBalancePartCutsSql, args)) {
            *error = DbDetail::LastError(db_).toStdString();
            return false;
        }
        std::string folded;  // of the row before
        size_t since = 0;    // the rows since the last cut
        int rc;
        while ((rc = sample.Step()) == SQLITE_ROW) {
            ++sampled;
            if (sqlite3_column_type(sample.Get(), 0) != SQLITE_TEXT) {
                continue;  // a part holds its blobs, after its texts
            }
            const std::string code = Folded(TextOf(sample.Get(), 0));
            if (code != folded && since >= per) {
                cuts.push_back(sqlite3_value_dup(sqlite3_column_value(sample.Get(), 0)));
                since = 0;
            }
            folded = code;
            ++since;
        }
        if (rc != SQLITE_DONE) {
            *error = DbDetail::LastError(db_).toStdString();
            return freeCuts();
        }
    }
    if (sampled < static_cast<size_t>(settings.minRows) || cuts.empty() ||
        !HelpersMayRead(db_, &moment_, error)) {
        return freeCuts();
    }
    // Parts [low, cut), the first from the range's lower end, the last to its upper end.
    sqlite3_value* low = sqlite3_value_dup(args[0]);
    for (sqlite3_value* cut : cuts) {
        parts_.push_back(Part{low, cut, false});
        low = sqlite3_value_dup(cut);
    }
    parts_.push_back(Part{low, sqlite3_value_dup(args[1]), true});
    year_ = sqlite3_value_dup(args[2]);
    month_ = sqlite3_value_dup(args[3]);
    StartParts(db_, parts_.size(), helpers,
               [this](sqlite3* db, size_t i, StatementCache* cache, std::string* why) {
                   return Make(db, i, cache, why);
               });
    return true;
}

// ---- the first-level balances (JDY_YM_Kmzz1) ------------------------------------------------

// A balance side as SQL orders and groups it: its rank (Null, number, text, blob), its number,
// its bytes.
struct SideKey {
    int rank = 0;
    bool whole = true;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string_view bytes;
};

SideKey KeyOf(const Side& side) {
    SideKey key;
    if (side.other == nullptr) {
        if (side.whole != kNull) {
            key.rank = 1;
            key.i = side.whole;
        }
        return key;
    }
    switch (sqlite3_value_type(side.other)) {
        case SQLITE_NULL:
            return key;
        case SQLITE_INTEGER:
            key.rank = 1;
            key.i = sqlite3_value_int64(side.other);
            return key;
        case SQLITE_FLOAT:
            key.rank = 1;
            key.whole = false;
            key.d = sqlite3_value_double(side.other);
            return key;
        default: {
            const bool text = sqlite3_value_type(side.other) == SQLITE_TEXT;
            key.rank = text ? 2 : 3;
            const void* p = text ? static_cast<const void*>(sqlite3_value_text(side.other))
                                 : sqlite3_value_blob(side.other);
            key.bytes = std::string_view(static_cast<const char*>(p ? p : ""),
                                         static_cast<size_t>(sqlite3_value_bytes(side.other)));
            return key;
        }
    }
}

// SQL's order of two sides: Null, numbers by value, texts by their bytes, blobs; 0 when a GROUP
// BY holds them alike.
int CompareSides(const Side& a, const Side& b) {
    if (a.other == nullptr && b.other == nullptr) {
        return a.whole < b.whole ? -1 : a.whole > b.whole ? 1 : 0;  // kNull the smallest
    }
    const SideKey x = KeyOf(a);
    const SideKey y = KeyOf(b);
    if (x.rank != y.rank || x.rank == 0) {
        return x.rank < y.rank ? -1 : x.rank > y.rank ? 1 : 0;
    }
    if (x.rank == 1) {
        if (x.whole && y.whole) {
            return x.i < y.i ? -1 : x.i > y.i ? 1 : 0;
        }
        const double u = x.whole ? static_cast<double>(x.i) : x.d;
        const double v = y.whole ? static_cast<double>(y.i) : y.d;
        return u < v ? -1 : u > v ? 1 : 0;
    }
    const int c = x.bytes.compare(y.bytes);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The figures of a first-level row, in the order of its columns ncYE0 .. ncYE1: ncJE, jfjeYJ,
// dfjeYJ, jfjeLJ, dfjeLJ, jeYE and JE of the rows added up.
constexpr int kLevelFigures = 7;

// A first-level row of the chart (jc = 1).
using Level = FirstLevelAccount;

class FirstLevelBalances : public Result {
public:
    // Reads the balances of `whole`, or of `parts` when it is given.
    FirstLevelBalances(sqlite3* db, sqlite3_value** args, std::unique_ptr<MonthBalances> whole,
                       std::unique_ptr<BalancesInParts> parts)
        : db_(db),
          year_(sqlite3_value_dup(args[2])),
          month_(sqlite3_value_dup(args[3])),
          whole_(std::move(whole)),
          parts_(std::move(parts)) {}
    ~FirstLevelBalances() override {
        sqlite3_value_free(year_);
        sqlite3_value_free(month_);
        for (sqlite3_value* v : sides_) {
            sqlite3_value_free(v);
        }
    }
    FirstLevelBalances(const FirstLevelBalances&) = delete;
    FirstLevelBalances& operator=(const FirstLevelBalances&) = delete;

    bool Compute(std::string* error);

    size_t Count() const override { return rows_.size(); }
    void Column(sqlite3_context* ctx, size_t row, int column) const override;
    void ReleaseBefore(size_t) override {}

private:
    // The rows of one code and balance side (the first step: the items added up).
    struct CodeSide {
        Side kjfx;
        std::int32_t code;  // the spelling of its first row
        Sum figures[kLevelFigures];
    };
    // A row given back: a first-level account (or a code under none), its name and side.
    struct LevelRow {
        std::int32_t code;
        const Level* level;  // nullptr: without a name
        Side kjfx;
        Sum figures[kLevelFigures];
        bool NamedNull() const { return level == nullptr || level->namedNull; }
    };

    // Adds the rows of one code, in the order of their sides, to the first-level rows.
    void AddCode(std::int32_t folded, std::vector<CodeSide>* sides);
    // The balances read.
    Result& Balances() const {
        return parts_ ? static_cast<Result&>(*parts_) : static_cast<Result&>(*whole_);
    }
    // Row `row` of the balances (made known by Ready) and the computation that made it.
    const BalanceRow& RowOf(size_t row, const MonthBalances** by) const {
        if (parts_) {
            return parts_->RowOf(row, by);
        }
        *by = whole_.get();
        return whole_->Row(row);
    }
    // A side kept past the part of the balances that gave it.
    Side Kept(Side side) {
        if (side.other != nullptr) {
            side.other = sides_.emplace_back(sqlite3_value_dup(side.other));
        }
        return side;
    }

    sqlite3* db_;
    sqlite3_value* year_;
    sqlite3_value* month_;
    std::unique_ptr<MonthBalances> whole_;
    std::unique_ptr<BalancesInParts> parts_;
    Texts texts_;                        // the codes, spelt as the balances spell them
    std::vector<sqlite3_value*> sides_;  // the sides kept (Kept)
    FirstLevelChart chart_;
    std::unordered_map<std::string, size_t> rowOf_;
    std::string key_;
    std::vector<LevelRow> rows_;
};

// A side as the key of a group: sides a GROUP BY holds alike give the same bytes.
void AppendSideKey(std::string* key, const Side& side) {
    const SideKey k = KeyOf(side);
    *key += static_cast<char>('0' + k.rank);
    if (k.rank == 1) {
        const double d = (k.whole ? static_cast<double>(k.i) : k.d) + 0.0;  // -0 as 0
        key->append(reinterpret_cast<const char*>(&d), sizeof d);
    } else {
        key->append(k.bytes);
    }
}

void FirstLevelBalances::AddCode(std::int32_t folded, std::vector<CodeSide>* sides) {
    std::stable_sort(sides->begin(), sides->end(), [](const CodeSide& a, const CodeSide& b) {
        return CompareSides(a.kjfx, b.kjfx) < 0;
    });
    const Texts& texts = texts_;
    const std::vector<const Level*>& levels = chart_.Of(folded, texts);
    auto addTo = [&](const CodeSide& side, std::int32_t code, const Level* level) {
        // Grouped by the code shown (its bytes), the name (letter case aside) and the side.
        key_.assign(texts.Text(code));
        key_ += '\0';
        if (level != nullptr && !level->namedNull) {
            key_ += '\1';
            key_ += level->folded;
        }
        key_ += '\0';
        AppendSideKey(&key_, side.kjfx);
        const auto found = rowOf_.find(key_);
        LevelRow* row;
        if (found == rowOf_.end()) {
            rowOf_.emplace(key_, rows_.size());
            rows_.push_back(LevelRow{code, level, side.kjfx, {}});
            row = &rows_.back();
        } else {
            row = &rows_[found->second];
        }
        for (int k = 0; k < kLevelFigures; ++k) {
            row->figures[k].Add(side.figures[k].Value());
        }
    };
    for (const CodeSide& side : *sides) {
        if (levels.empty()) {
            addTo(side, side.code, nullptr);
        }
        for (const Level* level : levels) {
            addTo(side, level->code, level);
        }
    }
    sides->clear();
}

bool FirstLevelBalances::Compute(std::string* error) {
    if (!chart_.Read(db_, kFirstLevelChartSql, texts_)) {
        *error = DbDetail::LastError(db_).toStdString();
        return false;
    }
    Result& balances = Balances();
    std::vector<CodeSide> sides;
    std::int32_t folded = -1;
    // The code of the row before, as spelt and as numbered here.
    std::string lastCode;
    std::int32_t code = -1;
    // The rows of the balances as they are made, a code at a time.
    for (size_t i = 0;; ++i) {
        if (!balances.Ready(i, error)) {
            return false;
        }
        if (i >= balances.Count()) {
            break;
        }
        const MonthBalances* by = nullptr;
        const BalanceRow& row = RowOf(i, &by);
        // (Each part numbers its codes anew.)
        const std::string& text = by->texts().Text(row.code);
        if (code < 0 || text != lastCode) {
            code = texts_.Id(text);
            lastCode = text;
            const std::int32_t rowFolded = texts_.FoldedId(code, text);
            if (rowFolded != folded) {
                if (!sides.empty()) {
                    AddCode(folded, &sides);
                }
                folded = rowFolded;
            }
        }
        const Side kjfx = by->SideOf(row);
        auto side = std::find_if(sides.begin(), sides.end(), [&](const CodeSide& s) {
            return CompareSides(s.kjfx, kjfx) == 0;
        });
        if (side == sides.end()) {
            sides.push_back(CodeSide{Kept(kjfx), code, {}});
            side = sides.end() - 1;
        }
        const Num figures[kLevelFigures] = {row.values[1], row.values[5],  row.values[7],
                                            row.values[9], row.values[11], by->EndBalance(row, 1),
                                            row.values[3]};
        for (int k = 0; k < kLevelFigures; ++k) {
            side->figures[k].Add(figures[k]);
        }
    }
    if (!sides.empty()) {
        AddCode(folded, &sides);
    }
    // By the code shown (its bytes), the side, then the name (Null first, letter case aside).
    const Texts& texts = texts_;
    std::sort(rows_.begin(), rows_.end(), [&](const LevelRow& x, const LevelRow& y) {
        if (x.code != y.code) {
            const int c = texts.Text(x.code).compare(texts.Text(y.code));
            if (c != 0) {
                return c < 0;
            }
        }
        const int side = CompareSides(x.kjfx, y.kjfx);
        if (side != 0) {
            return side < 0;
        }
        if (x.NamedNull() || y.NamedNull()) {
            return x.NamedNull() && !y.NamedNull();
        }
        return x.level->folded < y.level->folded;
    });
    return true;
}

void FirstLevelBalances::Column(sqlite3_context* ctx, size_t index, int column) const {
    const LevelRow& row = rows_[index];
    switch (column) {
        case 0:
            sqlite3_result_value(ctx, year_);
            return;
        case 1:
            ResultText(ctx, texts_, row.code);
            return;
        case 2:
            if (row.level == nullptr) {
                sqlite3_result_null(ctx);
            } else {
                sqlite3_result_value(ctx, row.level->name);
            }
            return;
        case 3:
            if (row.kjfx.other != nullptr) {
                sqlite3_result_value(ctx, row.kjfx.other);
            } else {
                ResultInt(ctx, row.kjfx.whole);
            }
            return;
        case 4:
            sqlite3_result_value(ctx, month_);
            return;
        default:
            break;
    }
    if (column >= 5 && column < 5 + kLevelFigures) {
        ResultNum(ctx, Round(row.figures[column - 5].Value(), 2));
    } else {
        sqlite3_result_null(ctx);
    }
}

// The balances of a wide range in parts (BalancesInParts); nullptr, with `*error` empty, when
// they are better made in one piece, or with the reason when the tables cannot be read.
std::unique_ptr<BalancesInParts> InParts(sqlite3* db, sqlite3_value** args, int argc,
                                         bool withChart, std::string* error) {
    if (argc != 4) {
        return nullptr;  // one item: few rows
    }
    auto parts = std::make_unique<BalancesInParts>(db, withChart);
    if (!parts->Start(args, error)) {
        return nullptr;
    }
    return parts;
}

}  // namespace

std::unique_ptr<Result> ComputeMonthBalances(sqlite3* db, sqlite3_value** args, int argc,
                                             bool withChart, std::string* error) {
    if (auto parts = InParts(db, args, argc, withChart, error)) {
        return parts;
    }
    if (!error->empty()) {
        return nullptr;
    }
    auto balances = std::make_unique<MonthBalances>(db, args, withChart);
    if (!balances->Compute(args, argc, error)) {
        return nullptr;
    }
    return balances;
}

std::unique_ptr<Result> ComputeFirstLevelBalances(sqlite3* db, sqlite3_value** args,
                                                  std::string* error) {
    std::unique_ptr<BalancesInParts> parts = InParts(db, args, 4, true, error);
    std::unique_ptr<MonthBalances> whole;
    if (!parts) {
        if (!error->empty()) {
            return nullptr;
        }
        whole = std::make_unique<MonthBalances>(db, args, true);
        if (!whole->Compute(args, 4, error)) {
            return nullptr;
        }
    }
    auto levels =
        std::make_unique<FirstLevelBalances>(db, args, std::move(whole), std::move(parts));
    if (!levels->Compute(error)) {
        return nullptr;
    }
    return levels;
}

}  // namespace LedgerTables
