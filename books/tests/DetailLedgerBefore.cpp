// The detail ledger and the ledger by account and item as ledger_mx and ledger_mf computed them
// before they were made month by month (DetailLedgerBefore.h): the former LedgerTables.cpp and
// ItemLedger.cpp with these two functions alone registered, under their own names.

#include "books/tests/DetailLedgerBefore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/db/LedgerPieces.h"
#include "core/db/SqliteCallback.h"

namespace DetailLedgerBefore {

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

const char kItemLinesSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1, qtxx2, "
    "jfSL, jfJE, dfSL, dfJE FROM pzGL WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3)";
const char kItemLinesOfItemSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1, qtxx2, "
    "jfSL, jfJE, dfSL, dfJE FROM pzGL WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) "
    "AND (fzdm1 = ?4)";
const char kItemOpeningRowsSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, JE, SL, jfjeLJ, dfjeLJ, jfslLJ, dfslLJ FROM yeGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3)";
const char kItemOpeningRowsOfItemSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, JE, SL, jfjeLJ, dfjeLJ, jfslLJ, dfslLJ FROM yeGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) AND (fzdm1 = ?4)";

namespace {

using namespace LedgerTables::Pieces;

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

// The key of a month-level sum: account, side, attribute, year, month.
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

// The computation of one call of the detail ledger: its rows in ledger order and the texts they
// name.  (The general ledger is made month by month while it is read: GeneralLedger.h.)
class Ledger : public Result {
public:
    explicit Ledger(sqlite3* db) : db_(db) {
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
    bool ReadOpeningRows(sqlite3_value** args, std::string* error);
    bool ReadLines(sqlite3_value** args, std::string* error);
    const std::vector<Side>& SidesOf(std::int32_t foldedCode) const {
        return chart_.SidesOf(foldedCode);
    }
    // Adds a voucher row's unrounded sums to its month total.
    void AddToMonth(const Row& row, Num jfSum, Num dfSum);
    void RankRows();
    void RunningBalances(size_t bodyRows);
    void Totals();
    void Order();

    sqlite3* db_;
    Texts texts_;
    BlockStore<Row> rows_;  // opening and voucher rows, then the totals
    Chart chart_;
    std::map<MonthKey, MonthSums> openings_;   // opening balances per month
    std::map<MonthKey, MonthSums> monthly_;    // the lines' month totals, unrounded
    std::map<MonthKey, MonthSums> movements_;  // what the cumulative totals add up
    std::int32_t lastYear_;
    std::int32_t lastMonth_;
    std::int32_t monthTotal_;
    std::int32_t cumulative_;
};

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
        for (const Side& side : SidesOf(folded)) {
            // iif(kjfx = 0, JE, 0) and iif(kjfx = 0, 0, JE): a Null side is not the debit side.
            const Num jf = IsDebitSide(side.fx) ? je : kZero;
            const Num df = IsDebitSide(side.fx) ? kZero : je;
            const MonthKey key{folded, side.fx, kjsx, year, month};
            MonthSums& opening = openings_[key];
            MonthSums& moved = movements_[key];
            opening.Name(code.id);
            moved.Name(code.id);
            for (int n = 0; n < side.count; ++n) {
                opening.jf.Add(jf);
                opening.df.Add(df);
                moved.jf.Add(jfLJ);
                moved.df.Add(dfLJ);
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
    // The lines come in the order of the index: the lines of one voucher, summary and account
    // come one after another (letter case aside).  A run of them makes one row per side of the
    // account.
    Row line;
    line.flag = Flag(LedgerFlag::Voucher);
    Row run;  // account: the folded code; zyKey: the folded summary
    Sum runJf;
    Sum runDf;
    bool inRun = false;
    TextReader code;
    TextReader zy;
    const std::vector<Side>* sides = nullptr;
    const std::vector<Side>* runSides = nullptr;

    auto closeRun = [&]() {
        if (!inRun) {
            return;
        }
        inRun = false;
        for (const Side& side : *runSides) {
            const Num jf = Times(runJf.Value(), side.count);
            const Num df = Times(runDf.Value(), side.count);
            Row row = run;
            row.kjfx = side.fx;
            row.jf = jf;
            row.df = df;
            AddToMonth(row, jf, df);
            rows_.push_back(row);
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
        }
        if (code.id < 0) {
            continue;  // no code is in a code range
        }
        line.code = code.id;
        line.account = code.folded;
        zy.Read(st, 6, texts_);
        line.zy = zy.id;
        line.zyKey = zy.folded;
        // A row keeps the code as the chart compares it.
        const bool sameRun = inRun && line.zyKey == run.zyKey && line.month == run.month &&
                             line.pzh == run.pzh && line.day == run.day && line.fjs == run.fjs &&
                             line.year == run.year && line.account == run.account &&
                             line.kjsx == run.kjsx;
        if (!sameRun) {
            closeRun();
            run = line;
            runSides = sides;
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
            row.jf = jf.Value();
            row.df = df.Value();
            rows_.push_back(row);
        });
}

void Ledger::Order() {
    auto key = [&](std::uint32_t i) {
        const Row& r = rows_[i];
        return std::make_tuple(r.account, r.year, r.month, r.flag, r.pzh, r.zyKey, r.kjsx, r.kjfx,
                               r.day, r.fjs, i);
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

// The columns of the detail ledger.
const ColumnOf<Row> kDetailColumns[] = {
    TextColumn(&Row::code),  SmallColumn(&Row::flag), WholeColumn(&Row::kjfx),
    WholeColumn(&Row::kjsx), WholeColumn(&Row::year), WholeColumn(&Row::month),
    WholeColumn(&Row::day),  WholeColumn(&Row::pzh),  WholeColumn(&Row::fjs),
    TextColumn(&Row::zy),    NumberColumn(&Row::jf),  NumberColumn(&Row::df),
    NumberColumn(&Row::ye)};

void Ledger::Column(sqlite3_context* ctx, size_t index, int c) const {
    ResultColumn(ctx, texts_, rows_[index], kDetailColumns[c]);
}

std::unique_ptr<Result> ComputeLedger(sqlite3* db, sqlite3_value** args, std::string* error) {
    auto ledger = std::make_unique<Ledger>(db);
    if (!ledger->Compute(args, error)) {
        return nullptr;
    }
    return ledger;
}

// A function: its declared columns (its arguments as its last, hidden, columns: the code range

struct ItemRow {
    std::int32_t code = -1;  // kjdm as shown
    // kjdm with A to Z as a to z (a text), then its rank in code order.
    std::int32_t account = -1;
    std::int32_t fzdm1 = kNull;
    std::int32_t kjfx = kNull;
    std::int32_t kjsx = kNull;
    std::int32_t year = kNull;
    std::int32_t month = kNull;
    std::int32_t day = 0;
    std::int32_t pzh = 0;
    std::int32_t xh = 0;  // XhinPzh
    std::int32_t fjs = 0;
    std::int32_t fzdm2 = 0;
    std::int32_t zy = -1;  // texts, -1 for Null
    std::int32_t qtxx1 = -1;
    std::int32_t qtxx2 = -1;
    std::int32_t zyKey = -1;  // the same with A to Z as a to z
    std::int32_t qtxx1Key = -1;
    std::int32_t qtxx2Key = -1;
    std::int32_t weight = 1;  // chart rows of the code with the row's side: it counts so often
    std::int8_t flag = 0;
    Num jfsl;
    Num jfje;
    Num dfsl;
    Num dfje;
    Num yesl = kZero;
    Num yeje = kZero;
};

// account (folded), item, side, attribute, year, month
using ItemKey =
    std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

struct ItemSums {
    std::int32_t code = -1;
    Sum jfsl;
    Sum jfje;
    Sum dfsl;
    Sum dfje;

    void Add(std::int32_t shown, Num a, Num b, Num c, Num d, int times) {
        if (code < 0) {
            code = shown;
        }
        for (int n = 0; n < times; ++n) {
            jfsl.Add(a);
            jfje.Add(b);
            dfsl.Add(c);
            dfje.Add(d);
        }
    }
};

// Null first, then by value; a whole number and a real of one value are equal (as SQL compares).
int CompareNum(Num a, Num b) {
    if ((a.type == Num::Null) != (b.type == Num::Null)) {
        return a.type == Num::Null ? -1 : 1;
    }
    if (a.type == Num::Null || a.v == b.v) {
        return 0;
    }
    return a.v < b.v ? -1 : 1;
}

class ItemLedger : public Result {
public:
    explicit ItemLedger(sqlite3* db) : db_(db) {
        lastYear_ = texts_.Id("上年结转");
        lastMonth_ = texts_.Id("上月结转");
        monthTotal_ = texts_.Id("月    计");
        cumulative_ = texts_.Id("累    计");
        blank_ = texts_.Id(" ");
    }

    bool Compute(sqlite3_value** args, int argc, std::string* error) {
        const bool oneItem = argc >= 4;
        if (!chart_.Read(db_, kChartSql, args, texts_, error) ||
            !ReadOpeningRows(args, oneItem, error) || !ReadLines(args, oneItem, error)) {
            return false;
        }
        const size_t bodyRows = rows_.size();
        RunningBalances(bodyRows);
        Totals();
        Order();
        return true;
    }

    size_t Count() const override { return rows_.size(); }
    void Column(sqlite3_context* ctx, size_t row, int column) const override;
    void ReleaseBefore(size_t row) override { rows_.ReleaseBefore(row); }

private:
    bool Fail(std::string* error) const {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    void NonVoucherRow(ItemRow* row) const {
        row->zy = row->flag == Flag(LedgerFlag::MonthTotal)   ? monthTotal_
                  : row->flag == Flag(LedgerFlag::Cumulative) ? cumulative_
                  : row->month == 1                           ? lastYear_
                                                              : lastMonth_;
        row->zyKey = row->zy;
        row->qtxx1 = row->qtxx2 = row->qtxx1Key = row->qtxx2Key = blank_;
    }

    bool ReadOpeningRows(sqlite3_value** args, bool oneItem, std::string* error);
    bool ReadLines(sqlite3_value** args, bool oneItem, std::string* error);
    void RunningBalances(size_t bodyRows);
    void Totals();
    void Order();

    sqlite3* db_;
    Texts texts_;
    Chart chart_;
    BlockStore<ItemRow> rows_;
    std::map<ItemKey, ItemSums> monthly_;    // the lines' month totals, unrounded
    std::map<ItemKey, ItemSums> movements_;  // what the cumulative totals add up
    std::int32_t lastYear_;
    std::int32_t lastMonth_;
    std::int32_t monthTotal_;
    std::int32_t cumulative_;
    std::int32_t blank_;
};

bool ItemLedger::ReadOpeningRows(sqlite3_value** args, bool oneItem, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, oneItem ? kItemOpeningRowsOfItemSql : kItemOpeningRowsSql, args)) {
        return Fail(error);
    }
    std::map<ItemKey, ItemSums> openings;
    TextReader code;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        std::int32_t fzdm1;
        std::int32_t kjsx;
        std::int32_t year;
        std::int32_t month;
        if (!Int(st, 1, &fzdm1) || !Int(st, 2, &kjsx) || !Int(st, 3, &year) ||
            !Int(st, 4, &month)) {
            *error = "ledger: an opening row's item, attribute, year or month out of range";
            return false;
        }
        code.Read(st, 0, texts_);
        if (code.id < 0) {
            continue;  // no code is in a code range
        }
        const std::int32_t folded = code.folded;
        const Num je = Number(st, 5);
        const Num sl = Number(st, 6);
        for (const Chart::Side& side : chart_.SidesOf(folded)) {
            // iif(kjfx = 0, x, 0) and iif(kjfx = 0, 0, x): a Null side is not the debit side.
            const bool debit = IsDebitSide(side.fx);
            const ItemKey key{folded, fzdm1, side.fx, kjsx, year, month};
            openings[key].Add(code.id, debit ? sl : kZero, debit ? je : kZero, debit ? kZero : sl,
                              debit ? kZero : je, side.count);
            movements_[key].Add(code.id, Number(st, 9), Number(st, 7), Number(st, 10),
                                Number(st, 8), side.count);
        }
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    for (const auto& [key, sums] : openings) {
        ItemRow row;
        row.code = sums.code;
        std::tie(row.account, row.fzdm1, row.kjfx, row.kjsx, row.year, row.month) = key;
        row.flag = OpeningFlag(row.month);
        NonVoucherRow(&row);
        row.jfsl = sums.jfsl.Value();
        row.jfje = sums.jfje.Value();
        row.dfsl = sums.dfsl.Value();
        row.dfje = sums.dfje.Value();
        rows_.push_back(row);
    }
    return true;
}

bool ItemLedger::ReadLines(sqlite3_value** args, bool oneItem, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, oneItem ? kItemLinesOfItemSql : kItemLinesSql, args)) {
        return Fail(error);
    }
    ItemRow line;
    line.flag = Flag(LedgerFlag::Voucher);
    TextReader code;
    TextReader zy;
    TextReader qtxx1;
    TextReader qtxx2;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        if (!Int(st, 1, &line.fzdm1) || !Int(st, 2, &line.kjsx) || !Int(st, 3, &line.year) ||
            !Int(st, 4, &line.month) || !Int(st, 5, &line.day) || !Int(st, 6, &line.pzh) ||
            !Int(st, 7, &line.xh) || !Int(st, 8, &line.fjs) || !Int(st, 10, &line.fzdm2)) {
            *error = "ledger: a voucher line's item, number, date or attribute out of range";
            return false;
        }
        code.Read(st, 0, texts_);
        if (code.id < 0) {
            continue;  // no code is in a code range
        }
        line.code = code.id;
        line.account = code.folded;
        zy.Read(st, 9, texts_);
        qtxx1.Read(st, 11, texts_);
        qtxx2.Read(st, 12, texts_);
        std::tie(line.zy, line.zyKey) = std::pair(zy.id, zy.folded);
        std::tie(line.qtxx1, line.qtxx1Key) = std::pair(qtxx1.id, qtxx1.folded);
        std::tie(line.qtxx2, line.qtxx2Key) = std::pair(qtxx2.id, qtxx2.folded);
        line.jfsl = Number(st, 13);
        line.jfje = Number(st, 14);
        line.dfsl = Number(st, 15);
        line.dfje = Number(st, 16);
        for (const Chart::Side& side : chart_.SidesOf(line.account)) {
            ItemRow row = line;
            row.kjfx = side.fx;
            row.weight = side.count;
            rows_.push_back(row);
            monthly_[ItemKey{row.account, row.fzdm1, row.kjfx, row.kjsx, row.year, row.month}].Add(
                row.code, row.jfsl, row.jfje, row.dfsl, row.dfje, side.count);
        }
    }
    return rc == SQLITE_DONE || Fail(error);
}

void ItemLedger::RunningBalances(size_t bodyRows) {
    // By account and item, then (month, pzh, XhinPzh).  A row counts as often as its code's
    // chart rows of its side.
    auto key = [&](std::uint32_t i) {
        const ItemRow& r = rows_[i];
        return std::make_tuple(r.account, r.fzdm1, r.month, r.pzh, r.xh);
    };
    Sum jfsl;
    Sum jfje;
    Sum dfsl;
    Sum dfje;
    RunningWindow(
        SortedRowNumbers(0, bodyRows,
                         [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); }),
        [&](std::uint32_t a, std::uint32_t b) {
            return rows_[a].account == rows_[b].account && rows_[a].fzdm1 == rows_[b].fzdm1;
        },
        [&](std::uint32_t a, std::uint32_t b) { return key(a) == key(b); },
        [&] { jfsl = jfje = dfsl = dfje = Sum(); },
        [&](std::uint32_t i) {
            const ItemRow& r = rows_[i];
            for (int n = 0; n < r.weight; ++n) {
                jfsl.Add(r.jfsl);
                jfje.Add(r.jfje);
                dfsl.Add(r.dfsl);
                dfje.Add(r.dfje);
            }
        },
        [&](std::uint32_t i) {
            ItemRow& row = rows_[i];
            const bool debit = IsDebitSide(row.kjfx);
            row.yesl = Round(
                debit ? Minus(jfsl.Value(), dfsl.Value()) : Minus(dfsl.Value(), jfsl.Value()), 4);
            row.yeje = Round2(debit ? Minus(jfje.Value(), dfje.Value())
                                    : Minus(dfje.Value(), jfje.Value()));
            if (IsOpeningFlag(row.flag)) {
                row.jfsl = row.jfje = row.dfsl = row.dfje = kZero;
            }
        });
}

void ItemLedger::Totals() {
    for (const auto& [key, sums] : monthly_) {
        ItemRow row;
        row.code = sums.code;
        std::tie(row.account, row.fzdm1, row.kjfx, row.kjsx, row.year, row.month) = key;
        row.flag = Flag(LedgerFlag::MonthTotal);
        NonVoucherRow(&row);
        row.jfsl = Round(sums.jfsl.Value(), 4);
        row.jfje = Round2(sums.jfje.Value());
        row.dfsl = Round(sums.dfsl.Value(), 4);
        row.dfje = Round2(sums.dfje.Value());
        rows_.push_back(row);
        movements_[key].Add(row.code, row.jfsl, row.jfje, row.dfsl, row.dfje, 1);
    }
    // The cumulative totals per account and item by month, the sides and attributes of a month
    // together, rounded.
    std::vector<std::pair<ItemKey, const ItemSums*>> moves;
    moves.reserve(movements_.size());
    for (const auto& [key, sums] : movements_) {
        moves.emplace_back(key, &sums);
    }
    auto account = [&](std::uint32_t i) {
        return std::make_pair(std::get<0>(moves[i].first), std::get<1>(moves[i].first));
    };
    auto month = [&](std::uint32_t i) { return std::get<5>(moves[i].first); };
    Sum jfsl;
    Sum jfje;
    Sum dfsl;
    Sum dfje;
    CumulativeByMonth(
        moves.size(), account, month, [&] { jfsl = jfje = dfsl = dfje = Sum(); },
        [&](std::uint32_t i) {
            const ItemSums& m = *moves[i].second;
            jfsl.Add(m.jfsl.Value());
            jfje.Add(m.jfje.Value());
            dfsl.Add(m.dfsl.Value());
            dfje.Add(m.dfje.Value());
        },
        [&](std::uint32_t i) {
            ItemRow row;
            row.code = moves[i].second->code;
            std::tie(row.account, row.fzdm1, row.kjfx, row.kjsx, row.year, row.month) =
                moves[i].first;
            row.flag = Flag(LedgerFlag::Cumulative);
            NonVoucherRow(&row);
            row.jfsl = Round(jfsl.Value(), 4);
            row.jfje = Round2(jfje.Value());
            row.dfsl = Round(dfsl.Value(), 4);
            row.dfje = Round2(dfje.Value());
            rows_.push_back(row);
        });
}

void ItemLedger::Order() {
    RankAccounts(rows_, texts_);
    // Ledger order, then every other column, so that rows alike in every column (shown once,
    // as the SQL's UNION shows them) come together.
    auto ints = [&](std::uint32_t i) {
        const ItemRow& r = rows_[i];
        return std::make_tuple(r.account, r.fzdm1, r.year, r.month, r.flag, r.pzh, r.xh, r.kjfx,
                               r.kjsx, r.day, r.fjs, r.fzdm2, r.zyKey, r.qtxx1Key, r.qtxx2Key);
    };
    auto nums = [&](std::uint32_t a, std::uint32_t b) {
        const ItemRow& x = rows_[a];
        const ItemRow& y = rows_[b];
        for (const auto& [p, q] :
             {std::pair{x.jfsl, y.jfsl}, std::pair{x.jfje, y.jfje}, std::pair{x.dfsl, y.dfsl},
              std::pair{x.dfje, y.dfje}, std::pair{x.yesl, y.yesl}, std::pair{x.yeje, y.yeje}}) {
            if (const int c = CompareNum(p, q); c != 0) {
                return c;
            }
        }
        return 0;
    };
    std::vector<std::uint32_t> order =
        SortedRowNumbers(0, rows_.size(), [&](std::uint32_t a, std::uint32_t b) {
            const auto ka = ints(a);
            const auto kb = ints(b);
            if (ka != kb) {
                return ka < kb;
            }
            const int c = nums(a, b);
            return c != 0 ? c < 0 : a < b;
        });
    // Rows alike in every column: the first stays.
    std::vector<std::uint32_t> kept;
    kept.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && ints(order[i]) == ints(kept.back()) && nums(order[i], kept.back()) == 0) {
            continue;
        }
        kept.push_back(order[i]);
    }
    order = std::vector<std::uint32_t>();
    // Put the kept rows first, in order; the dropped rows' places join the cycles too.
    std::vector<bool> isKept(rows_.size());
    for (const std::uint32_t i : kept) {
        isKept[i] = true;
    }
    const size_t keptCount = kept.size();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!isKept[i]) {
            kept.push_back(static_cast<std::uint32_t>(i));
        }
    }
    Permute(rows_, 0, kept);
    rows_.Truncate(keptCount);
}

// Declared columns.
const ColumnOf<ItemRow> kItemColumns[] = {
    TextColumn(&ItemRow::code),   WholeColumn(&ItemRow::fzdm1), SmallColumn(&ItemRow::flag),
    WholeColumn(&ItemRow::kjfx),  WholeColumn(&ItemRow::kjsx),  WholeColumn(&ItemRow::year),
    WholeColumn(&ItemRow::month), WholeColumn(&ItemRow::day),   WholeColumn(&ItemRow::pzh),
    WholeColumn(&ItemRow::xh),    WholeColumn(&ItemRow::fjs),   TextColumn(&ItemRow::zy),
    WholeColumn(&ItemRow::fzdm2), TextColumn(&ItemRow::qtxx1),  TextColumn(&ItemRow::qtxx2),
    NumberColumn(&ItemRow::jfsl), NumberColumn(&ItemRow::jfje), NumberColumn(&ItemRow::dfsl),
    NumberColumn(&ItemRow::dfje), NumberColumn(&ItemRow::yesl), NumberColumn(&ItemRow::yeje)};

void ItemLedger::Column(sqlite3_context* ctx, size_t index, int column) const {
    ResultColumn(ctx, texts_, rows_[index], kItemColumns[column]);
}

std::unique_ptr<Result> ComputeItemLedger(sqlite3* db, sqlite3_value** args, int argc,
                                          std::string* error) {
    auto ledger = std::make_unique<ItemLedger>(db);
    if (!ledger->Compute(args, argc, error)) {
        return nullptr;
    }
    return ledger;
}

// A function: its declared columns (its arguments as its last, hidden, columns: the code range
// and the year), the columns of its row order, and its computation (an item the rows are narrowed
// to comes after the arguments).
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
    {"ledger_mx_before",
     "CREATE TABLE x(kjdm TEXT COLLATE NOCASE, flag INTEGER, kjfx INTEGER, kjsx INTEGER, "
     "year INTEGER, month INTEGER, day INTEGER, pzh INTEGER, fjs INTEGER, zy TEXT COLLATE GBK, "
     "jfje, dfje, yeje, kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN)",
     13,
     3,
     -1,
     {0, 4, 5, 1, 7, 9, 3},  // kjdm, year, month, flag, pzh, zy, kjsx
     [](sqlite3* db, sqlite3_value** args, int, std::string* error) {
         return ComputeLedger(db, args, error);
     }},
    {"ledger_mf_before",
     "CREATE TABLE x(kjdm TEXT COLLATE NOCASE, fzdm1 INTEGER, flag INTEGER, kjfx INTEGER, "
     "kjsx INTEGER, year INTEGER, month INTEGER, day INTEGER, pzh INTEGER, XhinPzh INTEGER, "
     "fjs INTEGER, zy TEXT COLLATE NOCASE, fzdm2 INTEGER, qtxx1 TEXT COLLATE NOCASE, "
     "qtxx2 TEXT COLLATE NOCASE, jfsl, jfje, dfsl, dfje, yesl, yeje, "
     "kjdm1 HIDDEN, kjdm2 HIDDEN, yr HIDDEN)",
     21,
     3,
     1,                      // fzdm1
     {0, 1, 5, 6, 2, 8, 9},  // kjdm, fzdm1, year, month, flag, pzh, XhinPzh
     ComputeItemLedger},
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

int Failed(Table* table, const std::string& error) {
    sqlite3_free(table->base.zErrMsg);
    table->base.zErrMsg = sqlite3_mprintf("%s", error.c_str());
    return SQLITE_ERROR;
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
    if (!cursor->rows || !cursor->rows->Ready(0, &error)) {
        cursor->rows.reset();
        return Failed(table, error);
    }
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cur) {
    auto* cursor = reinterpret_cast<Cursor*>(cur);
    ++cursor->at;
    cursor->rows->ReleaseBefore(cursor->at);
    std::string error;
    if (!cursor->rows->Ready(cursor->at, &error)) {
        return Failed(reinterpret_cast<Table*>(cur->pVtab), error);
    }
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

}  // namespace DetailLedgerBefore
