#include "core/db/MonthBalances.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/db/LedgerTables.h"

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

int CompareItems(const Item& a, const Item& b, const Texts& texts) {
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

class MonthBalances : public Result {
public:
    MonthBalances(sqlite3* db, sqlite3_value** args, bool withChart)
        : db_(db),
          withChart_(withChart),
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

    size_t Count() const override { return first_ + rows_.size(); }
    void Column(sqlite3_context* ctx, size_t row, int column) const override;
    void ReleaseBefore(size_t) override {}
    bool Ready(size_t row, std::string* error) override {
        while (row >= Count() && !done_) {
            first_ += rows_.size();
            rows_.clear();
            if (!NextCode(error)) {
                done_ = true;
                return false;
            }
        }
        return true;
    }

private:
    bool Fail(std::string* error) const {
        *error = sqlite3_errmsg(db_);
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
    bool NextCode(std::string* error);
    // Gives the rows of the keys of `groups` (the sums of one code, in any order of their
    // items) and of the opening rows before them.
    void Flush(std::vector<Group>* groups);
    // Gives the rows of the opening rows whose key comes before (folded, item), or of all that
    // are left when `last`.
    void FlushOpeningsBefore(std::int32_t folded, const Item* item);
    void AddRows(const Group* group, const Opening* first, const Opening* last);

    sqlite3* db_;
    bool withChart_;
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
    // The rows of the code read last; first_ the number of the first of them.
    std::vector<BalanceRow> rows_;
    size_t first_ = 0;
    bool done_ = false;
};

bool MonthBalances::ReadChart(sqlite3_value** args, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, kBalanceChartSql, args)) {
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
    if (!s.Prepare(db_, oneItem ? kBalanceOpeningRowsOfItemSql : kBalanceOpeningRowsSql, args)) {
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
        if (!find.Prepare(db_, months.empty() ? kFirstSumsMonthSql : kNextSumsMonthSql, next)) {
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
        if (!stream->statement.Prepare(db_, oneItem ? kMonthSumsOfItemSql : kMonthSumsSql,
                                       values)) {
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
            return true;  // (no code lies in a code range)
        }
    }
}

bool MonthBalances::NextCode(std::string* error) {
    // Each stream gives its rows code by code (letter case aside); the rows of the first code of
    // all streams are taken together, put in the order of their items and added up per item.
    struct SumsRow {
        Item key;  // the item as kept: the order of the rows
        Item item;
        std::int32_t code;
        bool thisMonth;
        double units[4];
        std::int64_t counts[4];
    };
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
    std::vector<SumsRow> rows;
    for (const auto& m : streams_) {
        while (!m->done && m->code.folded == folded) {
            sqlite3_stmt* st = m->statement.Get();
            SumsRow row;
            row.key = ReadItem(st, 1, texts_);
            row.item = ReadItem(st, 2, texts_);
            row.code = m->code.id;
            row.thisMonth = m->thisMonth;
            for (int k = 0; k < 4; ++k) {
                row.units[k] = sqlite3_column_double(st, 3 + k);
                row.counts[k] = sqlite3_column_int64(st, 7 + k);
            }
            rows.push_back(row);
            if (!Advance(m.get())) {
                return Fail(error);
            }
        }
    }
    // The months of one item one after another, the earlier months first (so the spelling
    // shown is the one of the item's first month).
    std::stable_sort(rows.begin(), rows.end(), [&](const SumsRow& a, const SumsRow& b) {
        return CompareItems(a.key, b.key, texts_) < 0;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        const SumsRow& row = rows[i];
        if (i == 0 || CompareItems(rows[i - 1].key, row.key, texts_) != 0) {
            Group group;
            group.code = row.code;
            group.folded = folded;
            group.item = row.item;
            ofCode_.push_back(group);
        }
        Group& group = ofCode_.back();
        for (int k = 0; k < 4; ++k) {
            group.yearUnits[k] += row.units[k];
            group.yearCount[k] += row.counts[k];
            if (row.thisMonth) {
                group.monthUnits[k] += row.units[k];
                group.monthCount[k] += row.counts[k];
            }
        }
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

}  // namespace

std::unique_ptr<Result> ComputeMonthBalances(sqlite3* db, sqlite3_value** args, int argc,
                                             bool withChart, std::string* error) {
    auto balances = std::make_unique<MonthBalances>(db, args, withChart);
    if (!balances->Compute(args, argc, error)) {
        return nullptr;
    }
    return balances;
}

}  // namespace LedgerTables
