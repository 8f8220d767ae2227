#pragma once
// The pieces the ledger functions (LedgerTables.h) are built of: SQL numbers and sums as SQLite
// computes them, the texts of a computation, rows kept in blocks, and reading a statement's
// columns.  Internal to the database layer.

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/base/Codes.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFunctions.h"
#include "core/text/Rounding.h"

namespace LedgerTables::Pieces {

// The kind of a ledger row (the flag column), as the rows keep it.
constexpr std::int8_t Flag(LedgerFlag flag) {
    return static_cast<std::int8_t>(ToCode(flag));
}
// The opening row of a month: 上年结转 in month 1, 上月结转 in a later month.
constexpr std::int8_t OpeningFlag(int month) {
    return Flag(month == 1 ? LedgerFlag::YearOpening : LedgerFlag::MonthOpening);
}
constexpr bool IsOpeningFlag(std::int8_t flag) {
    return flag == Flag(LedgerFlag::YearOpening) || flag == Flag(LedgerFlag::MonthOpening);
}
// The balance side of a row's account is the debit side (a Null side is not).
constexpr bool IsDebitSide(std::int32_t kjfx) {
    return kjfx == ToCode(Fx::Debit);
}

// A whole-number column value; Null is the smallest value, as SQL orders it.
constexpr std::int32_t kNull = INT32_MIN;

// The lines read, voucher by voucher, before a month read so makes its next rows: whole vouchers
// only, and the vouchers numbered 0 and below (which the running balance orders around the
// opening rows) all with the opening rows, so a piece of a month may hold more.
constexpr size_t kVoucherPieceLines = 64;

// An SQL number: Null, a whole number or a real (whole numbers are exact as doubles here).
// Packed: a ledger of the whole chart holds a million rows of three of them.
struct [[gnu::packed]] Num {
    enum Type : std::uint8_t { Null, Int, Real };
    double v = 0;
    Type type = Null;
};

constexpr Num kZero{0, Num::Int};

// round(n, decimals) with the project's rule; a whole number stays as it is.
inline Num Round(Num n, int decimals) {
    if (n.type == Num::Real) {
        n.v = RoundTo(n.v, decimals);
    }
    return n;
}
inline Num Round2(Num n) {
    return Round(n, 2);
}

// a * b for a whole number b, as SQL multiplies.
inline Num Times(Num a, std::int64_t b) {
    if (a.type != Num::Null) {
        a.v *= static_cast<double>(b);
    }
    return a;
}

inline Num Minus(Num a, Num b) {
    if (a.type == Num::Null || b.type == Num::Null) {
        return {};
    }
    return {a.v - b.v, a.type == Num::Int && b.type == Num::Int ? Num::Int : Num::Real};
}

// SQL's sum(): Null over nothing but Nulls, a whole number over whole numbers only.
struct Sum {
    double total = 0;
    bool any = false;
    bool real = false;

    void Add(Num n) {
        if (n.type == Num::Null) {
            return;
        }
        any = true;
        real = real || n.type == Num::Real;
        total += n.v;
    }
    Num Value() const {
        if (!any) {
            return {};
        }
        return {total, real ? Num::Real : Num::Int};
    }
};

// The code columns compare with the letters A to Z as a to z (COLLATE NOCASE).
inline std::string Folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The texts of one computation (codes, summaries), each kept once and named by its number.
class Texts {
public:
    std::int32_t Id(std::string_view text) {
        const auto found = ids_.find(text);
        if (found != ids_.end()) {
            return found->second;
        }
        const auto id = static_cast<std::int32_t>(byId_.size());
        const auto inserted = ids_.emplace(std::string(text), id).first;
        byId_.push_back(&inserted->first);
        return id;
    }
    // The id of `text` (whose id is `id`) with A to Z as a to z.
    std::int32_t FoldedId(std::int32_t id, std::string_view text) {
        for (const char c : text) {
            if (c >= 'A' && c <= 'Z') {
                return Id(Folded(text));
            }
        }
        return id;
    }
    const std::string& Text(std::int32_t id) const { return *byId_[static_cast<size_t>(id)]; }
    std::int32_t Count() const { return static_cast<std::int32_t>(byId_.size()); }
    // Forgets every text, keeping the room the texts took for the next ones (the ids start
    // again from 0).
    void Clear() {
        ids_.clear();
        byId_.clear();
    }
    // Keeps the first `count` texts (ids 0 .. count - 1), forgetting the others.
    void Truncate(std::int32_t count) {
        while (Count() > count) {
            ids_.erase(ids_.find(*byId_.back()));
            byId_.pop_back();
        }
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> ids_;
    std::vector<const std::string*> byId_;
};

// The rows of a ledger in blocks, so that the rows SQLite has read can be given back while it
// reads the others.
template <typename Row>
class BlockStore {
public:
    void push_back(const Row& row) {
        if (size_ % kBlock == 0) {
            blocks_.push_back(std::make_unique<Row[]>(kBlock));
        }
        blocks_.back()[size_ % kBlock] = row;
        ++size_;
    }
    size_t size() const { return size_; }
    Row& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const Row& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    // Keeps the first `n` rows.
    void Truncate(size_t n) {
        size_ = std::min(n, size_);
        blocks_.resize((size_ + kBlock - 1) / kBlock);
    }
    // Gives back the blocks that hold only rows before row `row`.
    void ReleaseBefore(size_t row) {
        for (const size_t n = std::min(row / kBlock, blocks_.size()); released_ < n; ++released_) {
            blocks_[released_].reset();
        }
    }

private:
    static constexpr size_t kBlock = 16384;
    std::vector<std::unique_ptr<Row[]>> blocks_;
    size_t size_ = 0;
    size_t released_ = 0;
};

// Puts rows[begin + i] = the row that was at order[i] (row numbers from 0 at the start of the
// store), moving the rows cycle by cycle without a second copy of them.
template <typename Row>
void Permute(BlockStore<Row>& rows, size_t begin, const std::vector<std::uint32_t>& order) {
    std::vector<bool> placed(order.size());
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) {
            continue;
        }
        const Row first = rows[begin + start];
        size_t at = start;
        while (true) {
            placed[at] = true;
            const size_t from = order[at] - begin;
            if (from == start) {
                rows[begin + at] = first;
                break;
            }
            rows[begin + at] = rows[begin + from];
            at = from;
        }
    }
}

// Statements prepared on one connection, kept for their next use (by a computation that runs
// the same few statements many times over, on a connection of its own).  Finalizes them when it
// goes; the connection must outlive it.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() {
        for (auto& [sql, kept] : kept_) {
            for (sqlite3_stmt* s : kept) {
                sqlite3_finalize(s);
            }
        }
    }
    // A statement of `sql` (its address names it) not in use: one kept, or a new one.
    int Take(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
        std::vector<sqlite3_stmt*>& kept = kept_[sql];
        if (!kept.empty()) {
            *stmt = kept.back();
            kept.pop_back();
            return SQLITE_OK;
        }
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    }
    // Keeps `stmt` of `sql`, reset and without its values, for the next Take.
    void Give(const char* sql, sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        kept_[sql].push_back(stmt);
    }

private:
    std::unordered_map<const char*, std::vector<sqlite3_stmt*>> kept_;
};

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        if (cache_ != nullptr && stmt_ != nullptr) {
            cache_->Give(sql_, stmt_);
        } else {
            sqlite3_finalize(stmt_);
        }
    }

    // Prepares `sql` (or takes it from `cache`, which it goes back to) and binds args[0..] to
    // ?1, ?2, ... as they are.
    bool Prepare(sqlite3* db, const char* sql, sqlite3_value** args,
                 StatementCache* cache = nullptr) {
        const int rc = cache != nullptr ? cache->Take(db, sql, &stmt_)
                                        : sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            return false;
        }
        cache_ = cache;
        sql_ = sql;
        const int wanted = sqlite3_bind_parameter_count(stmt_);
        for (int i = 0; i < wanted; ++i) {
            if (sqlite3_bind_value(stmt_, i + 1, args[i]) != SQLITE_OK) {
                return false;
            }
        }
        return true;
    }
    int Step() { return sqlite3_step(stmt_); }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    StatementCache* cache_ = nullptr;
    const char* sql_ = nullptr;
};

// Resets `s` and binds `values` to ?1, ?2, ...
inline bool Rebind(Statement& s, std::initializer_list<sqlite3_value*> values) {
    sqlite3_reset(s.Get());
    int i = 0;
    for (sqlite3_value* v : values) {
        if (sqlite3_bind_value(s.Get(), ++i, v) != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

// Whether a leaf's month cannot be read voucher by voucher: a line of the month (`month` as the
// line holds it, `wholeMonth` as a whole number) has a voucher number that is a text (or a
// blob), which the index orders after every number, or a second month value (such as 4.5 beside
// 4) counts as the same month.  `outOfOrder` is kLeafOutOfOrderSql, prepared.  False when the
// statement fails.
inline bool MonthOutOfOrder(Statement& outOfOrder, sqlite3_value* leaf, sqlite3_value* year,
                            sqlite3_value* month, std::int32_t wholeMonth, bool* found) {
    *found = false;
    if (!Rebind(outOfOrder, {leaf, year, month}) ||
        sqlite3_bind_int64(outOfOrder.Get(), 4, static_cast<sqlite3_int64>(wholeMonth) + 1) !=
            SQLITE_OK) {
        return false;
    }
    const int rc = outOfOrder.Step();
    sqlite3_reset(outOfOrder.Get());
    *found = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// A column's value as sqlite3_column_value gives it: its whole number (false when it does not
// fit), its number, its text.  Reading a column once through its value is one call of the
// statement rather than one for each thing asked of it.
inline bool WholeOf(sqlite3_value* v, std::int32_t* out) {
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        *out = kNull;
        return true;
    }
    const sqlite3_int64 n = sqlite3_value_int64(v);
    if (n <= INT32_MIN || n > INT32_MAX) {
        return false;
    }
    *out = static_cast<std::int32_t>(n);
    return true;
}
inline std::string_view TextOfValue(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}
// The whole-number value of a column; false when it does not fit.
inline bool Int(sqlite3_stmt* s, int column, std::int32_t* out) {
    return WholeOf(sqlite3_column_value(s, column), out);
}
inline Num NumberOf(sqlite3_value* v) {
    switch (sqlite3_value_numeric_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return {static_cast<double>(sqlite3_value_int64(v)), Num::Int};
        default:
            return {sqlite3_value_double(v), Num::Real};
    }
}
inline Num Number(sqlite3_stmt* s, int column) {
    return NumberOf(sqlite3_column_value(s, column));
}
inline std::string_view TextOf(sqlite3_stmt* s, int column) {
    return TextOfValue(sqlite3_column_value(s, column));
}

// An opening row of kOpeningRowsSql (kjdm, kjsx, month, JE, jfjeLJ, dfjeLJ, year) as the general
// and detail ledgers take it.
struct OpeningFields {
    std::string_view code;  // until the statement steps on; empty for Null (`hasCode`)
    bool hasCode = false;
    std::int32_t kjsx = kNull;
    std::int32_t month = kNull;
    std::int32_t year = kNull;
    Num je;
    Num jfLJ;
    Num dfLJ;
    // iif(kjfx = 0, JE, 0) and iif(kjfx = 0, 0, JE): a Null side is not the debit side.
    Num Debit(std::int32_t kjfx) const { return IsDebitSide(kjfx) ? je : kZero; }
    Num Credit(std::int32_t kjfx) const { return IsDebitSide(kjfx) ? kZero : je; }
};

// Reads the opening row `st` stands on; false, with the reason in `*error`, when its attribute,
// month or year is not a whole number that fits.
inline bool ReadOpeningFields(sqlite3_stmt* st, OpeningFields* row, std::string* error) {
    if (!Int(st, 1, &row->kjsx) || !Int(st, 2, &row->month) || !Int(st, 6, &row->year)) {
        *error = "ledger: an opening row's attribute, month or year out of range";
        return false;
    }
    row->hasCode = sqlite3_column_type(st, 0) != SQLITE_NULL;
    row->code = row->hasCode ? TextOf(st, 0) : std::string_view();
    row->je = Number(st, 3);
    row->jfLJ = Number(st, 4);
    row->dfLJ = Number(st, 5);
    return true;
}

// A text column read row after row: its id and its id with A to Z as a to z, -1 for Null.  The
// ids are looked up again only when the text changes from the row before.
class TextReader {
public:
    // True when the text is not that of the row before.
    bool Read(sqlite3_stmt* st, int column, Texts& texts) {
        if (sqlite3_column_type(st, column) == SQLITE_NULL) {
            const bool changed = id != -1;
            id = folded = -1;
            have_ = false;
            return changed;
        }
        const std::string_view text = TextOf(st, column);
        if (have_ && text == last_) {
            return false;
        }
        last_.assign(text);
        have_ = true;
        id = texts.Id(text);
        folded = texts.FoldedId(id, text);
        return true;
    }
    // The text read last (empty for Null).
    std::string_view Text() const { return last_; }

    std::int32_t id = -1;
    std::int32_t folded = -1;

private:
    std::string last_;
    bool have_ = false;
};

// The balance sides of the chart's codes in a code range (kjkmGL): for each code, letter case
// aside, its sides with the number of chart rows of each; a code the chart lacks has one Null
// side, as a LEFT JOIN of the rows with the chart gives.
class Chart {
public:
    struct Side {
        std::int32_t fx;
        std::int32_t count;  // chart rows of the code with this side
    };

    // Reads the chart rows whose code lies in the range args[0]..args[1] through `sql` ("dm, fx"
    // with ?1 and ?2).  False, with the reason in `*error`, when they cannot be read.
    bool Read(sqlite3* db, const char* sql, sqlite3_value** args, Texts& texts,
              std::string* error) {
        Statement s;
        if (!s.Prepare(db, sql, args)) {
            *error = DbDetail::LastError(db).toStdString();
            return false;
        }
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            if (sqlite3_column_type(s.Get(), 0) == SQLITE_NULL) {
                continue;
            }
            std::int32_t fx;
            if (!Int(s.Get(), 1, &fx)) {
                *error = "ledger: a balance side out of range";
                return false;
            }
            std::vector<Side>& sides = sides_[texts.Id(Folded(TextOf(s.Get(), 0)))];
            const auto same = std::find_if(sides.begin(), sides.end(),
                                           [fx](const Side& x) { return x.fx == fx; });
            if (same != sides.end()) {
                ++same->count;
            } else {
                sides.push_back(Side{fx, 1});
            }
        }
        if (rc != SQLITE_DONE) {
            *error = DbDetail::LastError(db).toStdString();
            return false;
        }
        return true;
    }

    // The sides of the code whose folded text is `foldedCode`.
    const std::vector<Side>& SidesOf(std::int32_t foldedCode) const {
        const auto found = sides_.find(foldedCode);
        return found == sides_.end() ? noSide_ : found->second;
    }

private:
    std::unordered_map<std::int32_t, std::vector<Side>> sides_;
    std::vector<Side> noSide_{Side{kNull, 1}};
};

// The rank of each text marked in `used` (by id): by GBK (texts equal by GBK share a rank) or by
// their bytes; -1 for the others.  The GBK order is that of each text's sort key, worked out
// once.
inline std::vector<std::int32_t> Ranks(const Texts& texts, const std::vector<bool>& used,
                                       bool gbk) {
    std::vector<std::int32_t> ids;
    for (size_t id = 0; id < used.size(); ++id) {
        if (used[id]) {
            ids.push_back(static_cast<std::int32_t>(id));
        }
    }
    std::vector<std::string> keys;
    if (gbk) {
        keys.resize(used.size());
        for (const std::int32_t id : ids) {
            const std::string& text = texts.Text(id);
            keys[static_cast<size_t>(id)] =
                DbFunctions::GbkSortKey(text.data(), static_cast<int>(text.size()));
        }
    }
    auto compare = [&](std::int32_t a, std::int32_t b) {
        return gbk ? keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)])
                   : texts.Text(a).compare(texts.Text(b));
    };
    std::sort(ids.begin(), ids.end(),
              [&](std::int32_t a, std::int32_t b) { return compare(a, b) < 0; });
    std::vector<std::int32_t> rank(static_cast<size_t>(texts.Count()), -1);
    std::int32_t r = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && compare(ids[i - 1], ids[i]) != 0) {
            ++r;
        }
        rank[static_cast<size_t>(ids[i])] = r;
    }
    return rank;
}

// What a ledger function hands to SQLite: its rows one after another.
class Result {
public:
    virtual ~Result() = default;
    virtual size_t Count() const = 0;
    // Sets the value of declared column `column` of row `row`.
    virtual void Column(sqlite3_context* ctx, size_t row, int column) const = 0;
    // The rows before `row` will not be asked for again.
    virtual void ReleaseBefore(size_t row) = 0;
    // Makes row `row` (the one after the rows asked for so far) known, for a result that makes
    // its rows while they are read: Count() then counts the rows made so far, and is `row` or
    // less only past the last row.  False, with the reason in `*error`, when the tables cannot
    // be read.
    virtual bool Ready(size_t /*row*/, std::string* /*error*/) { return true; }
};

// A result made in batches while it is read: rows_ holds the batch made last, first_ the number
// of its first row; NextBatch makes the next batch, or sets done_ past the last row.
template <typename Row>
class BatchedResult : public Result {
public:
    size_t Count() const override { return first_ + rows_.size(); }
    void ReleaseBefore(size_t) override {}
    bool Ready(size_t row, std::string* error) override {
        while (row >= Count() && !done_) {
            first_ += rows_.size();
            rows_.clear();
            if (!NextBatch(error)) {
                done_ = true;
                return false;
            }
        }
        return true;
    }

protected:
    virtual bool NextBatch(std::string* error) = 0;

    std::vector<Row> rows_;
    size_t first_ = 0;  // the number of the batch's first row
    bool done_ = false;
};

inline void ResultInt(sqlite3_context* ctx, std::int32_t v) {
    if (v == kNull) {
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_int(ctx, v);
    }
}

inline void ResultNum(sqlite3_context* ctx, Num n) {
    switch (n.type) {
        case Num::Null:
            sqlite3_result_null(ctx);
            return;
        case Num::Int:
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(n.v));
            return;
        case Num::Real:
            sqlite3_result_double(ctx, n.v);
            return;
    }
}

inline void ResultText(sqlite3_context* ctx, const Texts& texts, std::int32_t id) {
    if (id < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string& text = texts.Text(id);
    // Handed over with its terminating zero (a text without a zero inside), so that SQLite
    // marks the copy as terminated and a reader's sqlite3_column_text need not copy it again.
    const bool terminated = std::memchr(text.data(), 0, text.size()) == nullptr;
    sqlite3_result_text(ctx, text.c_str(), terminated ? -1 : static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
}

// The row numbers first .. first + count - 1 sorted by `less` on row numbers.
template <typename Less>
std::vector<std::uint32_t> SortedRowNumbers(size_t first, size_t count, Less less) {
    std::vector<std::uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        order[i] = static_cast<std::uint32_t>(first + i);
    }
    std::sort(order.begin(), order.end(), less);
    return order;
}

// Replaces each row's `account` (a text id) by its rank in the code columns' order (the bytes
// of the folded codes).
template <typename Row>
void RankAccounts(BlockStore<Row>& rows, const Texts& texts) {
    std::vector<bool> used(static_cast<size_t>(texts.Count()));
    for (size_t i = 0; i < rows.size(); ++i) {
        used[static_cast<size_t>(rows[i].account)] = true;
    }
    const std::vector<std::int32_t> rank = Ranks(texts, used, false);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].account = rank[static_cast<size_t>(rows[i].account)];
    }
}

// A running total over a window "PARTITION BY ... ORDER BY ... RANGE BETWEEN UNBOUNDED
// PRECEDING AND CURRENT ROW": walks `order` (sorted by partition, then window order) in runs of
// peers, rows of one partition that tie on the window order.  At each new partition calls
// start(); for each run calls add(i) for every row of it, then set(i) for every row of it, so
// that peers share the total after the last of them.
template <typename SamePartition, typename SamePeers, typename Start, typename Add, typename Set>
void RunningWindow(const std::vector<std::uint32_t>& order, SamePartition samePartition,
                   SamePeers samePeers, Start start, Add add, Set set) {
    for (size_t i = 0; i < order.size();) {
        if (i == 0 || !samePartition(order[i - 1], order[i])) {
            start();
        }
        size_t end = i;
        for (; end < order.size() && (end == i || (samePartition(order[i], order[end]) &&
                                                   samePeers(order[i], order[end])));
             ++end) {
            add(order[end]);
        }
        for (; i < end; ++i) {
            set(order[i]);
        }
    }
}

// A cumulative total by month within each account, over the rows 0 .. count - 1 (account(i)
// and month(i) their account and month): RunningWindow in the order (account, month).
template <typename Account, typename Month, typename Start, typename Add, typename Set>
void CumulativeByMonth(size_t count, Account account, Month month, Start start, Add add, Set set) {
    RunningWindow(
        SortedRowNumbers(0, count,
                         [&](std::uint32_t a, std::uint32_t b) {
                             return std::make_tuple(account(a), month(a), a) <
                                    std::make_tuple(account(b), month(b), b);
                         }),
        [&](std::uint32_t a, std::uint32_t b) { return account(a) == account(b); },
        [&](std::uint32_t a, std::uint32_t b) { return month(a) == month(b); }, start, add, set);
}

// How a column of a ledger row is handed to SQLite: one of a whole number (kNull for Null), a
// text id (-1 for Null), an SQL number, or a small whole number.
template <typename Row>
struct ColumnOf {
    std::int32_t Row::*whole = nullptr;
    std::int32_t Row::*text = nullptr;
    Num Row::*number = nullptr;
    std::int8_t Row::*small = nullptr;
};
template <typename Row>
constexpr ColumnOf<Row> WholeColumn(std::int32_t Row::*m) {
    return {m, nullptr, nullptr, nullptr};
}
template <typename Row>
constexpr ColumnOf<Row> TextColumn(std::int32_t Row::*m) {
    return {nullptr, m, nullptr, nullptr};
}
template <typename Row>
constexpr ColumnOf<Row> NumberColumn(Num Row::*m) {
    return {nullptr, nullptr, m, nullptr};
}
template <typename Row>
constexpr ColumnOf<Row> SmallColumn(std::int8_t Row::*m) {
    return {nullptr, nullptr, nullptr, m};
}

template <typename Row>
void ResultColumn(sqlite3_context* ctx, const Texts& texts, const Row& row,
                  const ColumnOf<Row>& column) {
    if (column.whole) {
        ResultInt(ctx, row.*column.whole);
    } else if (column.text) {
        ResultText(ctx, texts, row.*column.text);
    } else if (column.number) {
        ResultNum(ctx, row.*column.number);
    } else {
        sqlite3_result_int(ctx, row.*column.small);
    }
}

// Sets each row's `rank` to its summary zy's rank in GBK order (-1 for a Null summary).
template <typename Row>
void RankSummaries(const Texts& texts, std::vector<Row>& rows, std::int32_t Row::*rank) {
    std::vector<bool> zys(static_cast<size_t>(texts.Count()));
    for (const Row& row : rows) {
        if (row.zy >= 0) {
            zys[static_cast<size_t>(row.zy)] = true;
        }
    }
    const std::vector<std::int32_t> zyRank = Ranks(texts, zys, true);
    for (Row& row : rows) {
        row.*rank = row.zy < 0 ? -1 : zyRank[static_cast<size_t>(row.zy)];
    }
}

// The running balance ye of the opening and voucher rows among the first `bodyRows`, carried on
// from the months before in `jf` and `df`: by (month, pzh, summary rank), rows that tie counted
// together; an opening row then shows no movement.
template <typename Row>
void RunLedgerBalances(std::vector<Row>& rows, size_t bodyRows, std::int32_t Row::*rank, Sum& jf,
                       Sum& df) {
    auto key = [&](std::uint32_t i) {
        const Row& r = rows[i];
        return std::make_tuple(r.month, r.pzh, r.*rank);
    };
    RunningWindow(
        SortedRowNumbers(0, bodyRows,
                         [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); }),
        [](std::uint32_t, std::uint32_t) { return true; },
        [&](std::uint32_t a, std::uint32_t b) { return key(a) == key(b); }, [] {},
        [&](std::uint32_t i) {
            jf.Add(rows[i].jf);
            df.Add(rows[i].df);
        },
        [&](std::uint32_t i) {
            Row& row = rows[i];
            const Num a = jf.Value();
            const Num b = df.Value();
            row.ye = Round2(IsDebitSide(row.kjfx) ? Minus(a, b) : Minus(b, a));
            if (IsOpeningFlag(row.flag)) {
                row.jf = kZero;
                row.df = kZero;
            }
        });
}

}  // namespace LedgerTables::Pieces
