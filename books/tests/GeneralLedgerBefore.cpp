// The general ledger as it was computed before (GeneralLedgerBefore.h): the former
// LedgerTables.cpp with the general ledger alone registered, under its own name.

#include "books/tests/GeneralLedgerBefore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/db/DbFunctions.h"
#include "core/db/LedgerPieces.h"
#include "core/db/SqliteCallback.h"

namespace GeneralLedgerBefore {

// The lines in the order of the index pzGL_year_kjdm, so that the lines of one detail-ledger row
// come one after another and SQLite reads them from the index alone without sorting.
const char kLinesSql[] =
    "SELECT kjdm, kjsx, month, day, pzh, fjs, zy, jfJE, dfJE, year FROM pzGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) "
    "ORDER BY kjdm, month, pzh, zy, day, fjs, kjsx";
const char kOpeningRowsSql[] =
    "SELECT kjdm, kjsx, month, JE, jfjeLJ, dfjeLJ, year FROM yeGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3)";
const char kChartSql[] = "SELECT dm, fx FROM kjkmGL WHERE (dm >= ?1) AND (dm <= ?2)";
const char kFirstLevelSql[] = "SELECT dm FROM kjkmGL WHERE jc = 1";

namespace {

using namespace LedgerTables::Pieces;

enum class Kind { Detail, General };

struct Row {
    std::int32_t code = 0;  // text shown as kjdm
    // The account whose running balance the row belongs to (a text), then its rank in code
    // order.
    std::int32_t account = 0;
    std::int32_t kjfx = kNull;
    std::int32_t kjsx = kNull;
    std::int32_t year = kNull;
    std::int32_t month = kNull;
    std::int32_t day = 0;
    std::int32_t pzh = 0;
    std::int32_t fjs = 0;
    std::int32_t zy = -1;  // text, -1 for Null
    // The summary with A to Z as a to z while rows are made by it, then its rank in GBK order.
    std::int32_t zyKey = -1;
    std::int8_t flag = 0;
    Num jf;
    Num df;
    Num ye = kZero;
};

static_assert(sizeof(Row) <= 72);

// The key of a month-level sum: account, side, attribute (detail only), year, month.
using MonthKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

struct MonthSums {
    std::int32_t code = -1;  // the code shown on the total's row
    Sum jf;
    Sum df;

    void Name(std::int32_t shown) {
        if (code < 0) {
            code = shown;
        }
    }
};

// The computation of one call: its rows in ledger order and the texts they name.
class Ledger : public Result {
public:
    Ledger(sqlite3* db, Kind kind) : db_(db), kind_(kind) {
        lastYear_ = texts_.Id("上年结转");
        lastMonth_ = texts_.Id("上月结转");
        monthTotal_ = texts_.Id("月    计");
        cumulative_ = texts_.Id("累    计");
    }

    // args: the code range and the year.  False, with the reason in `*error`, when a table
    // cannot be read or holds a whole number out of range.
    bool Compute(sqlite3_value** args, std::string* error) {
        if (!chart_.Read(db_, kChartSql, args, texts_, error)) {
            return false;
        }
        if (kind_ == Kind::General && !ReadFirstLevel(error)) {
            return false;
        }
        if (!ReadOpeningRows(args, error) || !ReadLines(args, error)) {
            return false;
        }
        const size_t bodyRows = rows_.size();
        Totals();
        RankRows();
        RunningBalances(bodyRows);
        Order();
        return true;
    }

    size_t Count() const override { return rows_.size(); }
    void Column(sqlite3_context* ctx, size_t row, int column) const override;
    void ReleaseBefore(size_t row) override { rows_.ReleaseBefore(row); }

private:
    using Side = Chart::Side;

    bool Fail(std::string* error) const {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    bool ReadFirstLevel(std::string* error);
    bool ReadOpeningRows(sqlite3_value** args, std::string* error);
    bool ReadLines(sqlite3_value** args, std::string* error);
    const std::vector<Side>& SidesOf(std::int32_t foldedCode) const {
        return chart_.SidesOf(foldedCode);
    }
    // The accounts a row of `code` belongs to: the folded code itself (detail), or the folded
    // first-level codes that begin the code (general), one per chart row.
    const std::vector<std::int32_t>& AccountsOf(std::int32_t code, std::int32_t folded,
                                                std::string_view text);
    // The code a general-ledger row of `account` shows.
    std::int32_t ShownCode(std::int32_t account) const { return shownCode_.at(account); }
    // Adds a voucher row's unrounded sums to its month total.
    void AddToMonth(const Row& row, Num jfSum, Num dfSum);
    void RankRows();
    void RunningBalances(size_t bodyRows);
    void Totals();
    void Order();

    sqlite3* db_;
    Kind kind_;
    Texts texts_;
    BlockStore<Row> rows_;  // opening and voucher rows, then the totals
    Chart chart_;
    std::vector<std::string> firstLevel_;  // the codes of the first-level accounts, folded
    std::vector<int> firstLevelChars_;
    // General ledger: the code each first-level account (a folded code) is shown with, as the
    // chart spells it.
    std::unordered_map<std::int32_t, std::int32_t> shownCode_;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> accounts_;  // by code text
    std::map<MonthKey, MonthSums> openings_;   // opening balances per month
    std::map<MonthKey, MonthSums> monthly_;    // the lines' month totals, unrounded
    std::map<MonthKey, MonthSums> movements_;  // what the cumulative totals add up
    std::int32_t lastYear_;
    std::int32_t lastMonth_;
    std::int32_t monthTotal_;
    std::int32_t cumulative_;
};

bool Ledger::ReadFirstLevel(std::string* error) {
    Statement s;
    if (!s.Prepare(db_, kFirstLevelSql, nullptr)) {
        return Fail(error);
    }
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        if (sqlite3_column_type(s.Get(), 0) == SQLITE_NULL) {
            continue;
        }
        const std::string_view dm = TextOf(s.Get(), 0);
        firstLevel_.push_back(Folded(dm));
        shownCode_.emplace(texts_.Id(firstLevel_.back()), texts_.Id(dm));
        firstLevelChars_.push_back(
            DbFunctions::Utf8CharCount(dm.data(), static_cast<int>(dm.size())));
    }
    return rc == SQLITE_DONE || Fail(error);
}

const std::vector<std::int32_t>& Ledger::AccountsOf(std::int32_t code, std::int32_t folded,
                                                    std::string_view text) {
    const auto found = accounts_.find(code);
    if (found != accounts_.end()) {
        return found->second;
    }
    std::vector<std::int32_t> accounts;
    if (kind_ == Kind::Detail) {
        accounts.push_back(folded);
    } else {
        // left(kjdm, len(dm)) = dm for each first-level account (one row per chart row), letter
        // case aside as the code columns compare: B201 and b201 both belong to the chart's b2.
        const int length = static_cast<int>(text.size());
        for (size_t i = 0; i < firstLevel_.size(); ++i) {
            const int bytes =
                DbFunctions::Utf8PrefixBytes(text.data(), length, firstLevelChars_[i]);
            const std::string_view beginning = text.substr(0, static_cast<size_t>(bytes));
            if (Folded(beginning) == firstLevel_[i]) {
                accounts.push_back(texts_.Id(firstLevel_[i]));
            }
        }
    }
    return accounts_.emplace(code, std::move(accounts)).first->second;
}

bool Ledger::ReadOpeningRows(sqlite3_value** args, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, kOpeningRowsSql, args)) {
        return Fail(error);
    }
    TextReader code;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        std::int32_t kjsx;
        std::int32_t month;
        std::int32_t year;
        if (!Int(st, 1, &kjsx) || !Int(st, 2, &month) || !Int(st, 6, &year)) {
            *error = "ledger: an opening row's attribute, month or year out of range";
            return false;
        }
        code.Read(st, 0, texts_);
        if (code.id < 0) {
            continue;  // no code is in a code range
        }
        const std::int32_t folded = code.folded;
        const Num je = Number(st, 3);
        const Num jfLJ = Number(st, 4);
        const Num dfLJ = Number(st, 5);
        const std::vector<std::int32_t> accounts = AccountsOf(code.id, folded, code.Text());
        for (const Side& side : SidesOf(folded)) {
            // iif(kjfx = 0, JE, 0) and iif(kjfx = 0, 0, JE): a Null side is not the debit side.
            const Num jf = IsDebitSide(side.fx) ? je : kZero;
            const Num df = IsDebitSide(side.fx) ? kZero : je;
            for (const std::int32_t account : accounts) {
                const std::int32_t shown = kind_ == Kind::Detail ? code.id : ShownCode(account);
                const MonthKey key{account, side.fx, kind_ == Kind::Detail ? kjsx : kNull, year,
                                   month};
                MonthSums& opening = openings_[key];
                MonthSums& moved = movements_[key];
                opening.Name(shown);
                moved.Name(shown);
                for (int n = 0; n < side.count; ++n) {
                    opening.jf.Add(jf);
                    opening.df.Add(df);
                    moved.jf.Add(jfLJ);
                    moved.df.Add(dfLJ);
                }
            }
        }
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    for (const auto& [key, sums] : openings_) {
        Row row;
        row.code = sums.code;
        std::tie(row.account, row.kjfx, row.kjsx, row.year, row.month) = key;
        row.flag = OpeningFlag(row.month);
        row.zy = row.month == 1 ? lastYear_ : lastMonth_;
        row.jf = Round2(sums.jf.Value());
        row.df = Round2(sums.df.Value());
        rows_.push_back(row);
    }
    return true;
}

void Ledger::AddToMonth(const Row& row, Num jfSum, Num dfSum) {
    MonthSums& month = monthly_[MonthKey{row.account, row.kjfx, row.kjsx, row.year, row.month}];
    month.Name(row.code);
    month.jf.Add(jfSum);
    month.df.Add(dfSum);
}

bool Ledger::ReadLines(sqlite3_value** args, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, kLinesSql, args)) {
        return Fail(error);
    }
    const bool detail = kind_ == Kind::Detail;
    // The lines come in the order of the index: the lines of one voucher, summary and account
    // come one after another (letter case aside).  A run of them makes one detail-ledger row per
    // side of the account; for the general ledger it makes a piece per first-level account and
    // side, and the pieces of the leaves of a first-level account are then put together.
    Row line;
    line.flag = Flag(LedgerFlag::Voucher);
    Row run;  // account: the folded code; zyKey: the folded summary
    Sum runJf;
    Sum runDf;
    bool inRun = false;
    TextReader code;
    TextReader zy;
    const std::vector<Side>* sides = nullptr;
    const std::vector<std::int32_t>* accounts = nullptr;
    const std::vector<Side>* runSides = nullptr;
    const std::vector<std::int32_t>* runAccounts = nullptr;
    const size_t firstVoucherRow = rows_.size();

    auto closeRun = [&]() {
        if (!inRun) {
            return;
        }
        inRun = false;
        for (const Side& side : *runSides) {
            const Num jf = Times(runJf.Value(), side.count);
            const Num df = Times(runDf.Value(), side.count);
            if (detail) {
                Row row = run;
                row.kjfx = side.fx;
                row.jf = jf;
                row.df = df;
                AddToMonth(row, jf, df);
                rows_.push_back(row);
                continue;
            }
            for (const std::int32_t account : *runAccounts) {
                // A piece of a general-ledger row, unrounded: put together below.
                Row row = run;
                row.code = ShownCode(account);
                row.account = account;
                row.kjfx = side.fx;
                row.kjsx = kNull;
                row.jf = jf;
                row.df = df;
                rows_.push_back(row);
            }
        }
    };

    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        if (!Int(st, 1, &line.kjsx) || !Int(st, 2, &line.month) || !Int(st, 3, &line.day) ||
            !Int(st, 4, &line.pzh) || !Int(st, 5, &line.fjs) || !Int(st, 9, &line.year)) {
            *error = "ledger: a voucher line's number, date or attribute out of range";
            return false;
        }
        if (code.Read(st, 0, texts_) && code.id >= 0) {
            sides = &SidesOf(code.folded);
            accounts = &AccountsOf(code.id, code.folded, code.Text());
        }
        if (code.id < 0) {
            continue;  // no code is in a code range
        }
        line.code = code.id;
        line.account = code.folded;
        zy.Read(st, 6, texts_);
        line.zy = zy.id;
        line.zyKey = zy.folded;
        // The general ledger does not tell attributes apart; a detail row keeps the code as
        // the chart compares it, a general-ledger piece the code of the line (its first-level
        // accounts are found once per code).
        const bool sameRun =
            inRun && line.zyKey == run.zyKey && line.month == run.month && line.pzh == run.pzh &&
            line.day == run.day && line.fjs == run.fjs && line.year == run.year &&
            (detail ? line.account == run.account && line.kjsx == run.kjsx : line.code == run.code);
        if (!sameRun) {
            closeRun();
            run = line;
            runSides = sides;
            runAccounts = accounts;
            runJf = Sum();
            runDf = Sum();
            inRun = true;
        }
        runJf.Add(Number(st, 7));
        runDf.Add(Number(st, 8));
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    closeRun();
    if (detail) {
        return true;
    }
    // One row per first-level account, side and voucher row key: the pieces of the leaves in
    // the order of that key, each run of them put together in place; round(sum, 2) on the row,
    // the month totals sum the unrounded sums.
    auto keyOf = [this](std::uint32_t i) {
        const Row& r = rows_[i];
        return std::make_tuple(r.account, r.kjfx, r.year, r.month, r.pzh, r.zyKey, r.day, r.fjs, i);
    };
    Permute(
        rows_, firstVoucherRow,
        SortedRowNumbers(firstVoucherRow, rows_.size() - firstVoucherRow,
                         [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); }));
    auto sameRow = [](const Row& a, const Row& b) {
        return a.account == b.account && a.kjfx == b.kjfx && a.year == b.year &&
               a.month == b.month && a.pzh == b.pzh && a.zyKey == b.zyKey && a.day == b.day &&
               a.fjs == b.fjs;
    };
    size_t written = firstVoucherRow;
    Sum jf;
    Sum df;
    auto finish = [&]() {
        Row& row = rows_[written - 1];
        row.jf = Round2(jf.Value());
        row.df = Round2(df.Value());
        AddToMonth(row, jf.Value(), df.Value());
    };
    const size_t end = rows_.size();
    for (size_t i = firstVoucherRow; i < end; ++i) {
        if (written == firstVoucherRow || !sameRow(rows_[written - 1], rows_[i])) {
            if (written > firstVoucherRow) {
                finish();
            }
            rows_[written++] = rows_[i];
            jf = Sum();
            df = Sum();
        }
        jf.Add(rows_[i].jf);
        df.Add(rows_[i].df);
    }
    if (written > firstVoucherRow) {
        finish();
    }
    rows_.Truncate(written);
    return true;
}

// The accounts and summaries of the rows as their ranks in ledger order.
void Ledger::RankRows() {
    std::vector<bool> zys(static_cast<size_t>(texts_.Count()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].zy >= 0) {
            zys[static_cast<size_t>(rows_[i].zy)] = true;
        }
    }
    const std::vector<std::int32_t> zyRank = Ranks(texts_, zys, true);
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.zyKey = row.zy < 0 ? -1 : zyRank[static_cast<size_t>(row.zy)];
    }
    RankAccounts(rows_, texts_);
}

void Ledger::RunningBalances(size_t bodyRows) {
    // Opening and voucher rows, by account, then (month, pzh, zy by GBK).
    auto key = [&](std::uint32_t i) {
        const Row& r = rows_[i];
        return std::make_tuple(r.account, r.month, r.pzh, r.zyKey);
    };
    Sum jf;
    Sum df;
    RunningWindow(
        SortedRowNumbers(0, bodyRows,
                         [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); }),
        [&](std::uint32_t a, std::uint32_t b) { return rows_[a].account == rows_[b].account; },
        [&](std::uint32_t a, std::uint32_t b) { return key(a) == key(b); },
        [&] { jf = df = Sum(); },
        [&](std::uint32_t i) {
            jf.Add(rows_[i].jf);
            df.Add(rows_[i].df);
        },
        [&](std::uint32_t i) {
            Row& row = rows_[i];
            const Num a = jf.Value();
            const Num b = df.Value();
            row.ye = Round2(IsDebitSide(row.kjfx) ? Minus(a, b) : Minus(b, a));
            if (IsOpeningFlag(row.flag)) {
                row.jf = kZero;
                row.df = kZero;
            }
        });
}

void Ledger::Totals() {
    const bool detail = kind_ == Kind::Detail;
    for (const auto& [key, sums] : monthly_) {
        Row row;
        row.code = sums.code;
        std::tie(row.account, row.kjfx, row.kjsx, row.year, row.month) = key;
        row.flag = Flag(LedgerFlag::MonthTotal);
        row.zy = monthTotal_;
        row.jf = Round2(sums.jf.Value());
        row.df = Round2(sums.df.Value());
        rows_.push_back(row);
        MonthSums& moved = movements_[key];
        moved.Name(row.code);
        moved.jf.Add(row.jf);
        moved.df.Add(row.df);
    }
    // The cumulative totals: per account by month, peers (the sides and attributes of a month)
    // together.
    std::vector<std::pair<MonthKey, const MonthSums*>> moves;
    moves.reserve(movements_.size());
    for (const auto& [key, sums] : movements_) {
        moves.emplace_back(key, &sums);
    }
    auto account = [&](std::uint32_t i) { return std::get<0>(moves[i].first); };
    auto month = [&](std::uint32_t i) { return std::get<4>(moves[i].first); };
    Sum jf;
    Sum df;
    CumulativeByMonth(
        moves.size(), account, month, [&] { jf = df = Sum(); },
        [&](std::uint32_t i) {
            jf.Add(moves[i].second->jf.Value());
            df.Add(moves[i].second->df.Value());
        },
        [&](std::uint32_t i) {
            Row row;
            row.code = moves[i].second->code;
            std::tie(row.account, row.kjfx, row.kjsx, row.year, row.month) = moves[i].first;
            row.flag = Flag(LedgerFlag::Cumulative);
            row.zy = cumulative_;
            row.jf = detail ? jf.Value() : Round2(jf.Value());
            row.df = detail ? df.Value() : Round2(df.Value());
            rows_.push_back(row);
        });
}

void Ledger::Order() {
    const bool detail = kind_ == Kind::Detail;
    auto key = [&](std::uint32_t i) {
        const Row& r = rows_[i];
        return std::make_tuple(r.account, r.year, r.month, r.flag, r.pzh, r.zyKey,
                               detail ? r.kjsx : r.kjfx, detail ? r.kjfx : r.kjsx, r.day, r.fjs, i);
    };
    // The order as row numbers (ties in the order the rows were made), then the rows moved into
    // it cycle by cycle, without a second copy of the rows.
    std::vector<std::uint32_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    Permute(rows_, 0, order);
}

// ---- the table-valued functions ------------------------------------------------------------

// The columns of the detail ledger; the general ledger has no kjsx.
const ColumnOf<Row> kDetailColumns[] = {
    TextColumn(&Row::code),  SmallColumn(&Row::flag), WholeColumn(&Row::kjfx),
    WholeColumn(&Row::kjsx), WholeColumn(&Row::year), WholeColumn(&Row::month),
    WholeColumn(&Row::day),  WholeColumn(&Row::pzh),  WholeColumn(&Row::fjs),
    TextColumn(&Row::zy),    NumberColumn(&Row::jf),  NumberColumn(&Row::df),
    NumberColumn(&Row::ye)};
const ColumnOf<Row> kGeneralColumns[] = {
    TextColumn(&Row::code),  SmallColumn(&Row::flag),  WholeColumn(&Row::kjfx),
    WholeColumn(&Row::year), WholeColumn(&Row::month), WholeColumn(&Row::day),
    WholeColumn(&Row::pzh),  WholeColumn(&Row::fjs),   TextColumn(&Row::zy),
    NumberColumn(&Row::jf),  NumberColumn(&Row::df),   NumberColumn(&Row::ye)};

void Ledger::Column(sqlite3_context* ctx, size_t index, int c) const {
    ResultColumn(ctx, texts_, rows_[index],
                 kind_ == Kind::Detail ? kDetailColumns[c] : kGeneralColumns[c]);
}

std::unique_ptr<Result> ComputeLedger(sqlite3* db, Kind kind, sqlite3_value** args,
                                      std::string* error) {
    auto ledger = std::make_unique<Ledger>(db, kind);
    if (!ledger->Compute(args, error)) {
        return nullptr;
    }
    return ledger;
}

// A function: its declared columns (its arguments as its last, hidden, columns: the code range
// and the year, and the month of the balances), the columns of its row order, and its
// computation (an item the rows are narrowed to comes after the arguments).
struct Function {
    const char* name;
    const char* schema;
    int columns;             // before the hidden ones
    int arguments;           // the hidden columns
    int optionalItemColumn;  // column that may narrow the rows to one item, or -1
    std::vector<int> order;
    std::unique_ptr<Result> (*compute)(sqlite3* db, sqlite3_value** args, int argc,
                                       std::string* error);
};

const Function kFunctions[] = {
    {"ledger_zz_before",
     "CREATE TABLE x(kjdm TEXT COLLATE NOCASE, flag INTEGER, kjfx INTEGER, year INTEGER, "
     "month INTEGER, "
     "day INTEGER, pzh INTEGER, fjs INTEGER, zy TEXT COLLATE GBK, jfje, dfje, yeje, "
     "kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN)",
     12,
     3,
     -1,
     {0, 3, 4, 1, 6, 8, 2},  // kjdm, year, month, flag, pzh, zy, kjfx
     [](sqlite3* db, sqlite3_value** args, int, std::string* error) {
         return ComputeLedger(db, Kind::General, args, error);
     }},
};

struct Table {
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
    const Function* function = nullptr;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    std::unique_ptr<Result> rows;
    size_t at = 0;
};

int Connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error) {
    const auto* function = static_cast<const Function*>(aux);
    const int rc = sqlite3_declare_vtab(db, function->schema);
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    // The functions only read: views of the account set may use them.
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto* table = new Table;
    table->db = db;
    table->function = function;
    *out = &table->base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const Function& f = *reinterpret_cast<const Table*>(vtab)->function;
    // The arguments, then the item.
    int argument[5] = {-1, -1, -1, -1, -1};
    const int item = f.arguments;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.op != SQLITE_INDEX_CONSTRAINT_EQ || !c.usable) {
            continue;
        }
        if (c.iColumn >= f.columns && c.iColumn < f.columns + f.arguments) {
            argument[c.iColumn - f.columns] = i;
        } else if (f.optionalItemColumn >= 0 && c.iColumn == f.optionalItemColumn) {
            argument[item] = i;
        }
    }
    for (int k = 0; k < f.arguments; ++k) {
        if (argument[k] < 0) {
            return SQLITE_CONSTRAINT;  // every argument must be given
        }
        info->aConstraintUsage[argument[k]].argvIndex = k + 1;
        info->aConstraintUsage[argument[k]].omit = 1;
    }
    info->idxNum = 0;
    if (argument[item] >= 0) {
        // Only the rows of one item: the item's own rows are the same either way.
        info->aConstraintUsage[argument[item]].argvIndex = item + 1;
        info->aConstraintUsage[argument[item]].omit = 1;
        info->idxNum = 1;
    }
    // SQLite hands over only terms in the columns' own collations (zy: GBK), so an order that
    // begins the function's order is that order.
    bool consumed = info->nOrderBy > 0 && info->nOrderBy <= static_cast<int>(f.order.size());
    for (int i = 0; consumed && i < info->nOrderBy; ++i) {
        consumed = !info->aOrderBy[i].desc && info->aOrderBy[i].iColumn == f.order[i];
    }
    info->orderByConsumed = consumed ? 1 : 0;
    info->estimatedCost = info->idxNum == 1 ? 100 : 1000;
    info->estimatedRows = info->idxNum == 1 ? 100 : 1000;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new Cursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cur) {
    delete reinterpret_cast<Cursor*>(cur);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<Cursor*>(cur);
    auto* table = reinterpret_cast<Table*>(cur->pVtab);
    cursor->rows.reset();
    cursor->at = 0;
    if (argc < table->function->arguments) {
        return SQLITE_ERROR;
    }
    std::string error;
    cursor->rows = table->function->compute(table->db, argv, argc, &error);
    if (!cursor->rows) {
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("%s", error.c_str());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cur) {
    auto* cursor = reinterpret_cast<Cursor*>(cur);
    ++cursor->at;
    cursor->rows->ReleaseBefore(cursor->at);
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cur) noexcept {
    const auto* cursor = reinterpret_cast<const Cursor*>(cur);
    return !cursor->rows || cursor->at >= cursor->rows->Count();
}

int ColumnValue(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int c) {
    const auto* cursor = reinterpret_cast<const Cursor*>(cur);
    const auto* table = reinterpret_cast<const Table*>(cur->pVtab);
    if (c >= table->function->columns) {
        sqlite3_result_null(ctx);
    } else {
        cursor->rows->Column(ctx, cursor->at, c);
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* cur, sqlite3_int64* id) {
    *id = static_cast<sqlite3_int64>(reinterpret_cast<const Cursor*>(cur)->at);
    return SQLITE_OK;
}

const sqlite3_module kModule =
    DbDetail::CaughtTableFunction<Connect, BestIndex, Disconnect, Open, Close, Filter, Next, Eof,
                                  ColumnValue, RowId>();

}  // namespace

bool Register(sqlite3* db, QString* error) {
    for (const Function& f : kFunctions) {
        const int rc =
            sqlite3_create_module_v2(db, f.name, &kModule, const_cast<Function*>(&f), nullptr);
        if (rc != SQLITE_OK) {
            if (error) {
                *error =
                    QStringLiteral("无法登记账簿函数 %1：%2")
                        .arg(QString::fromLatin1(f.name), QString::fromUtf8(sqlite3_errmsg(db)));
            }
            return false;
        }
    }
    return true;
}

}  // namespace GeneralLedgerBefore
