#include "core/db/ItemLedger.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/db/AccountMonthWalk.h"
#include "core/db/GeneralLedger.h"
#include "core/db/LedgerTables.h"

namespace LedgerTables {

const char kItemLinesSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1, qtxx2, "
    "jfSL, jfJE, dfSL, dfJE FROM pzGL WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) "
    "ORDER BY kjdm, month, pzh, zy, day, fjs, kjsx";
const char kItemLinesOfItemSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1, qtxx2, "
    "jfSL, jfJE, dfSL, dfJE FROM pzGL WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) "
    "AND (fzdm1 = ?4) ORDER BY kjdm, month, pzh, zy, day, fjs, kjsx";
const char kItemOpeningRowsSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, JE, SL, jfjeLJ, dfjeLJ, jfslLJ, dfslLJ FROM yeGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3)";
const char kItemOpeningRowsOfItemSql[] =
    "SELECT kjdm, fzdm1, kjsx, year, month, JE, SL, jfjeLJ, dfjeLJ, jfslLJ, dfslLJ FROM yeGL "
    "WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) AND (fzdm1 = ?4)";

namespace {

using namespace Pieces;

struct ItemRow {
    std::int32_t code = -1;  // kjdm as shown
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

// The key of a month-level sum within an account: item, month, side, attribute, year (the keys
// of one item and month in the order of side, attribute and year, as those of the whole year
// came).
using ItemKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

std::int32_t ItemOf(const ItemKey& key) {
    return std::get<0>(key);
}
std::int32_t MonthOf(const ItemKey& key) {
    return std::get<1>(key);
}

// A month-level sum of the lines: kept over the pieces of a month read voucher by voucher, so its
// code is kept as a text rather than as a text of a batch.
struct MonthSums {
    std::string code;  // the code shown on the total's row
    bool named = false;
    Sum jfsl;
    Sum jfje;
    Sum dfsl;
    Sum dfje;

    void Add(std::string_view shown, Num a, Num b, Num c, Num d, int times) {
        if (!named) {
            code.assign(shown);
            named = true;
        }
        for (int n = 0; n < times; ++n) {
            jfsl.Add(a);
            jfje.Add(b);
            dfsl.Add(c);
            dfje.Add(d);
        }
    }
};
using MonthMap = std::map<ItemKey, MonthSums>;

// The opening rows of an account with one key: their balances on the key's side, and what they
// add to the cumulative totals.
struct Opening {
    ItemSums opening;
    ItemSums moved;
};
using Openings = std::map<ItemKey, Opening>;
using ItemMap = std::map<ItemKey, ItemSums>;

// The running balance's or the cumulative totals' sums of an item so far.
struct Carried {
    Sum jfsl;
    Sum jfje;
    Sum dfsl;
    Sum dfje;
};

class ItemLedger : public AccountMonthWalk<ItemLedger, ItemRow, Openings> {
public:
    explicit ItemLedger(sqlite3* db) : AccountMonthWalk(db) {
        lastYear_ = texts_.Id("上年结转");
        lastMonth_ = texts_.Id("上月结转");
        monthTotal_ = texts_.Id("月    计");
        cumulative_ = texts_.Id("累    计");
        blank_ = texts_.Id(" ");
    }

    bool Start(sqlite3_value** args, int argc, std::string* error) {
        oneItem_ = argc >= 4;
        if (!KeepYear(args, error) || !chart_.Read(db_, kChartSql, args, texts_, error) ||
            !ReadOpeningRows(args, error)) {
            return false;
        }
        nextOpenings_ = openings_.begin();
        const char* linesSql = oneItem_ ? kItemLinesOfItemSql : kItemLinesSql;
        for (int i = 0; i < (oneItem_ ? 4 : 3); ++i) {
            args_[i].reset(sqlite3_value_dup(args[i]));
            if (!args_[i]) {
                *error = "ledger: out of memory";
                return false;
            }
        }
        if (!lines_.Prepare(db_, linesSql, args) ||
            !textMonth_.Prepare(db_, kLeafTextMonthSql, args)) {
            return Fail(error);
        }
        // The texts read so far (the chart's codes, the opening rows' codes and the rows' own
        // words) are kept for the call; those of the lines only for their batch.
        kept_ = texts_.Count();
        return true;
    }

    void Column(sqlite3_context* ctx, size_t row, int column) const override;

private:
    friend class AccountMonthWalk<ItemLedger, ItemRow, Openings>;

    static std::int32_t KeyMonth(const ItemKey& key) { return MonthOf(key); }
    std::int32_t LineMonth() const { return line_.month; }
    void NonVoucherRow(ItemRow* row) const {
        row->zy = row->flag == Flag(LedgerFlag::MonthTotal)   ? monthTotal_
                  : row->flag == Flag(LedgerFlag::Cumulative) ? cumulative_
                  : row->month == 1                           ? lastYear_
                                                              : lastMonth_;
        row->zyKey = row->zy;
        row->qtxx1 = row->qtxx2 = row->qtxx1Key = row->qtxx2Key = blank_;
    }

    bool ReadOpeningRows(sqlite3_value** args, std::string* error);
    // The line just read: waiting for its batch (pending_), or passed over.
    bool TakeLine(sqlite3_stmt* st, std::string* error);
    bool OpenAccount(std::string* error);
    // The steps of a batch: its opening rows, a row per line and side, the running balances, the
    // month and cumulative totals, the ledger order with rows alike given once.  A month of one
    // item whose voucher numbers come in ascending order is made in pieces of whole vouchers
    // (ByVoucher): its opening rows with the first, its totals with the last.
    bool MakeBatch(std::int32_t month, std::string* error);
    void StartMonth(std::int32_t month) {
        moves_.clear();
        monthly_.clear();
        AddOpeningRows(allAtOnce_, month, moves_);
    }
    void AddOpeningRows(bool all, std::int32_t month, ItemMap& moves);
    // Reads the month's lines (of every month with `all`): all of them, or with `piece` whole
    // vouchers until some lines are read; `*ended` tells whether the month's last line was read.
    bool ReadLines(bool all, bool piece, std::int32_t month, MonthMap& monthly, bool* ended,
                   std::string* error);
    void RunningBalances(size_t bodyRows);
    void Totals(const MonthMap& monthly, ItemMap& moves);
    // The ledger order with rows alike given once.  RankTexts, given the rows in that order
    // (`order`), puts the summaries' and notes' keys in the order the call first read their
    // texts where rows are told apart by two texts of the batch's lines (`*ranked`, then to be
    // put in order again).
    bool Order(std::int32_t month, std::string* error);
    bool RankTexts(std::int32_t month, const std::vector<std::uint32_t>& order, bool* ranked,
                   std::string* error);

    bool oneItem_ = false;
    // The texts as they come: those read before the first line (the first kept_) for the call,
    // those of the lines for their batch.
    Texts texts_;
    std::int32_t kept_ = 0;
    // The lines again, from the first, for RankTexts (prepared when first wanted, with the
    // call's arguments).
    Statement scan_;
    Value args_[4];
    Chart chart_;
    TextReader lineCode_;
    ItemRow line_;  // the waiting line's whole-number columns and code
    const std::vector<Chart::Side>* sides_ = nullptr;
    std::map<std::int32_t, Carried> balances_;     // by item
    std::map<std::int32_t, Carried> cumulatives_;  // by item
    // The voucher number the piece of a month made in pieces starts with (kNull for the month's
    // first), and the month's sums so far.
    std::int32_t pieceFrom_ = kNull;
    ItemMap moves_;
    MonthMap monthly_;
    std::int32_t lastYear_;
    std::int32_t lastMonth_;
    std::int32_t monthTotal_;
    std::int32_t cumulative_;
    std::int32_t blank_;
};

bool ItemLedger::ReadOpeningRows(sqlite3_value** args, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, oneItem_ ? kItemOpeningRowsOfItemSql : kItemOpeningRowsSql, args)) {
        return Fail(error);
    }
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
        Openings& account = openings_[texts_.Text(folded)];
        const Num je = Number(st, 5);
        const Num sl = Number(st, 6);
        for (const Chart::Side& side : chart_.SidesOf(folded)) {
            // iif(kjfx = 0, x, 0) and iif(kjfx = 0, 0, x): a Null side is not the debit side.
            const bool debit = IsDebitSide(side.fx);
            Opening& o = account[ItemKey{fzdm1, month, side.fx, kjsx, year}];
            o.opening.Add(code.id, debit ? sl : kZero, debit ? je : kZero, debit ? kZero : sl,
                          debit ? kZero : je, side.count);
            o.moved.Add(code.id, Number(st, 9), Number(st, 7), Number(st, 10), Number(st, 8),
                        side.count);
        }
    }
    return rc == SQLITE_DONE || Fail(error);
}

bool ItemLedger::TakeLine(sqlite3_stmt* st, std::string* error) {
    ItemRow& line = line_;
    if (!Int(st, 1, &line.fzdm1) || !Int(st, 2, &line.kjsx) || !Int(st, 3, &line.year) ||
        !Int(st, 4, &line.month) || !Int(st, 5, &line.day) || !Int(st, 6, &line.pzh) ||
        !Int(st, 7, &line.xh) || !Int(st, 8, &line.fjs) || !Int(st, 10, &line.fzdm2)) {
        *error = "ledger: a voucher line's item, number, date or attribute out of range";
        return false;
    }
    if (lineCode_.Read(st, 0, texts_) && lineCode_.id >= 0) {
        lineAccount_ = texts_.Text(lineCode_.folded);
    }
    if (lineCode_.id < 0) {
        return true;  // no code is in a code range
    }
    line.code = lineCode_.id;
    pending_ = true;
    return true;
}

bool ItemLedger::OpenAccount(std::string* error) {
    sides_ = &chart_.SidesOf(texts_.Id(account_));
    balances_.clear();
    cumulatives_.clear();
    // Over every item the account is made at once; so is one whose line has a month that is a
    // text (after the numbers in the index).
    allAtOnce_ = !oneItem_;
    return allAtOnce_ || LineMonthIsText(&allAtOnce_, error);
}

bool ItemLedger::MakeBatch(std::int32_t month, std::string* error) {
    // The texts of the batch before: the waiting line's code is read again.
    texts_.Truncate(kept_);
    lineCode_ = TextReader();
    if (pending_) {
        lineCode_.Read(lines_.Get(), 0, texts_);
        line_.code = lineCode_.id;
    }
    bool goesOn = false;
    if (!BeginBatch(month, line_.month, 4, &goesOn, error)) {
        return false;
    }
    // a piece after the month's first goes on with the waiting line's voucher
    pieceFrom_ = goesOn ? line_.pzh : kNull;
    bool ended = true;
    if (!ReadLines(allAtOnce_, inMonth_, month, monthly_, &ended, error)) {
        return false;
    }
    const size_t bodyRows = rows_.size();
    RunningBalances(bodyRows);
    if (ended) {
        Totals(monthly_, moves_);
        moves_.clear();
        monthly_.clear();
        EndMonth();
    }
    return Order(month, error);
}

void ItemLedger::AddOpeningRows(bool all, std::int32_t month, ItemMap& moves) {
    // One item (the month's keys together) or every month.
    for (; nextOpening_ != openingsEnd_ && (all || MonthOf(nextOpening_->first) == month);
         ++nextOpening_) {
        const auto& [key, o] = *nextOpening_;
        ItemRow row;
        row.code = o.opening.code;
        std::tie(row.fzdm1, row.month, row.kjfx, row.kjsx, row.year) = key;
        row.flag = OpeningFlag(row.month);
        NonVoucherRow(&row);
        row.jfsl = o.opening.jfsl.Value();
        row.jfje = o.opening.jfje.Value();
        row.dfsl = o.opening.dfsl.Value();
        row.dfje = o.opening.dfje.Value();
        rows_.push_back(row);
        moves[key] = o.moved;
    }
}

bool ItemLedger::ReadLines(bool all, bool piece, std::int32_t month, MonthMap& monthly, bool* ended,
                           std::string* error) {
    TextReader zy;
    TextReader qtxx1;
    TextReader qtxx2;
    size_t lines = 0;
    std::int32_t lastPzh = kNull;
    while (true) {
        if (!Fetch(error)) {
            return false;
        }
        if (!pending_ || lineAccount_ != account_ || (!all && line_.month != month)) {
            *ended = true;
            return true;
        }
        // A piece ends before a voucher, once some lines and the vouchers numbered 0 and below
        // are read: the line waits for the next piece.
        if (piece && lines >= kVoucherPieceLines && line_.pzh != lastPzh && lastPzh >= 0) {
            *ended = false;
            return true;
        }
        pending_ = false;
        ++lines;
        lastPzh = line_.pzh;
        sqlite3_stmt* st = lines_.Get();
        ItemRow line = line_;
        line.flag = Flag(LedgerFlag::Voucher);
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
        for (const Chart::Side& side : *sides_) {
            ItemRow row = line;
            row.kjfx = side.fx;
            row.weight = side.count;
            rows_.push_back(row);
            monthly[ItemKey{row.fzdm1, row.month, row.kjfx, row.kjsx, row.year}].Add(
                texts_.Text(row.code), row.jfsl, row.jfje, row.dfsl, row.dfje, side.count);
        }
    }
}

void ItemLedger::RunningBalances(size_t bodyRows) {
    // By item, then (month, pzh, XhinPzh), carried on from the months before.  A row counts as
    // often as its code's chart rows of its side.
    auto key = [&](std::uint32_t i) {
        const ItemRow& r = rows_[i];
        return std::make_tuple(r.fzdm1, r.month, r.pzh, r.xh);
    };
    Carried* carried = nullptr;
    RunningWindow(
        SortedRowNumbers(0, bodyRows,
                         [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); }),
        [&](std::uint32_t a, std::uint32_t b) { return rows_[a].fzdm1 == rows_[b].fzdm1; },
        [&](std::uint32_t a, std::uint32_t b) { return key(a) == key(b); },
        [&] { carried = nullptr; },
        [&](std::uint32_t i) {
            const ItemRow& r = rows_[i];
            if (!carried) {
                carried = &balances_[r.fzdm1];
            }
            for (int n = 0; n < r.weight; ++n) {
                carried->jfsl.Add(r.jfsl);
                carried->jfje.Add(r.jfje);
                carried->dfsl.Add(r.dfsl);
                carried->dfje.Add(r.dfje);
            }
        },
        [&](std::uint32_t i) {
            ItemRow& row = rows_[i];
            const Carried& c = *carried;
            const bool debit = IsDebitSide(row.kjfx);
            row.yesl = Round(debit ? Minus(c.jfsl.Value(), c.dfsl.Value())
                                   : Minus(c.dfsl.Value(), c.jfsl.Value()),
                             4);
            row.yeje = Round2(debit ? Minus(c.jfje.Value(), c.dfje.Value())
                                    : Minus(c.dfje.Value(), c.jfje.Value()));
            if (IsOpeningFlag(row.flag)) {
                row.jfsl = row.jfje = row.dfsl = row.dfje = kZero;
            }
        });
}

void ItemLedger::Totals(const MonthMap& monthly, ItemMap& moves) {
    for (const auto& [key, sums] : monthly) {
        ItemRow row;
        row.code = texts_.Id(sums.code);
        std::tie(row.fzdm1, row.month, row.kjfx, row.kjsx, row.year) = key;
        row.flag = Flag(LedgerFlag::MonthTotal);
        NonVoucherRow(&row);
        row.jfsl = Round(sums.jfsl.Value(), 4);
        row.jfje = Round2(sums.jfje.Value());
        row.dfsl = Round(sums.dfsl.Value(), 4);
        row.dfje = Round2(sums.dfje.Value());
        rows_.push_back(row);
        moves[key].Add(row.code, row.jfsl, row.jfje, row.dfsl, row.dfje, 1);
    }
    // The cumulative totals per item by month, carried on from the months before, the sides and
    // attributes of a month together, rounded.
    for (auto at = moves.begin(); at != moves.end();) {
        Carried& c = cumulatives_[ItemOf(at->first)];
        auto end = at;
        for (; end != moves.end() && ItemOf(end->first) == ItemOf(at->first) &&
               MonthOf(end->first) == MonthOf(at->first);
             ++end) {
            const ItemSums& m = end->second;
            c.jfsl.Add(m.jfsl.Value());
            c.jfje.Add(m.jfje.Value());
            c.dfsl.Add(m.dfsl.Value());
            c.dfje.Add(m.dfje.Value());
        }
        for (; at != end; ++at) {
            ItemRow row;
            row.code = at->second.code;
            std::tie(row.fzdm1, row.month, row.kjfx, row.kjsx, row.year) = at->first;
            row.flag = Flag(LedgerFlag::Cumulative);
            NonVoucherRow(&row);
            row.jfsl = Round(c.jfsl.Value(), 4);
            row.jfje = Round2(c.jfje.Value());
            row.dfsl = Round(c.dfsl.Value(), 4);
            row.dfje = Round2(c.dfje.Value());
            rows_.push_back(row);
        }
    }
}

bool ItemLedger::RankTexts(std::int32_t month, const std::vector<std::uint32_t>& order,
                           bool* ranked, std::string* error) {
    // Order tells rows apart that are alike in their whole numbers by the keys of their summary,
    // then of their two notes: the order in which the call first read each text (letter case
    // aside).  A batch numbers the texts of its lines afresh, after the texts kept for the call
    // (read before any line), which keeps that order unless two of the texts compared were read
    // by a batch before: so when Order compares two texts of the batch's lines, the lines before
    // the batch are read again, in the order they were read, for the texts so compared.
    *ranked = false;
    auto ints = [&](std::uint32_t i) {
        const ItemRow& r = rows_[i];
        return std::make_tuple(r.fzdm1, r.year, r.month, r.flag, r.pzh, r.xh, r.kjfx, r.kjsx, r.day,
                               r.fjs, r.fzdm2);
    };
    std::unordered_map<std::string_view, std::int32_t> compared;  // by text, its id
    std::vector<std::int32_t> seen;
    for (size_t i = 0; i < order.size();) {
        size_t end = i + 1;
        while (end < order.size() && ints(order[end]) == ints(order[i])) {
            ++end;
        }
        for (std::int32_t ItemRow::*key :
             {&ItemRow::zyKey, &ItemRow::qtxx1Key, &ItemRow::qtxx2Key}) {
            seen.clear();
            for (size_t j = i; j < end && end - i > 1; ++j) {
                const std::int32_t id = rows_[order[j]].*key;
                if (id >= kept_ && std::find(seen.begin(), seen.end(), id) == seen.end()) {
                    seen.push_back(id);
                }
            }
            if (seen.size() > 1) {
                for (const std::int32_t id : seen) {
                    compared.emplace(texts_.Text(id), id);
                }
            }
        }
        i = end;
    }
    if (compared.empty()) {
        return true;
    }
    // The lines before the batch until every text compared is found: each line's code, summary
    // and notes, as TakeLine and ReadLines read them.
    std::vector<std::int32_t> rank(static_cast<size_t>(texts_.Count()));
    std::int32_t earlier = 0;
    if (scan_.Get() == nullptr) {
        sqlite3_value* args[] = {args_[0].get(), args_[1].get(), args_[2].get(), args_[3].get()};
        if (!scan_.Prepare(db_, oneItem_ ? kItemLinesOfItemSql : kItemLinesSql, args)) {
            return Fail(error);
        }
    }
    sqlite3_stmt* st = scan_.Get();
    sqlite3_reset(st);
    std::string code;
    std::string folded;
    int rc = SQLITE_ROW;
    while (!compared.empty() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
            continue;
        }
        if (TextOf(st, 0) != code) {
            code.assign(TextOf(st, 0));
            folded = Folded(code);
        }
        std::int32_t lineMonth;
        std::int32_t linePzh;
        if (!Int(st, 4, &lineMonth) || !Int(st, 6, &linePzh)) {
            *error = "ledger: a voucher line's item, number, date or attribute out of range";
            return false;
        }
        // The batch: the account's lines of the month (of every month when made at once), or
        // those of its piece and after.
        if (folded > account_ ||
            (folded == account_ &&
             (allAtOnce_ || lineMonth > month ||
              (lineMonth == month && (pieceFrom_ == kNull || linePzh >= pieceFrom_))))) {
            break;
        }
        for (const int column : {0, 9, 11, 12}) {
            if (sqlite3_column_type(st, column) == SQLITE_NULL) {
                continue;
            }
            const auto found = compared.find(Folded(TextOf(st, column)));
            if (found != compared.end()) {
                rank[static_cast<size_t>(found->second)] = kept_ + 1 + earlier++;
                compared.erase(found);
            }
        }
    }
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        return Fail(error);
    }
    if (earlier == 0) {
        return true;  // the batch read every text compared first
    }
    // The texts kept for the call first, then those read before the batch, then the batch's own
    // in the order it read them.
    for (std::int32_t id = 0; id < texts_.Count(); ++id) {
        std::int32_t& r = rank[static_cast<size_t>(id)];
        r = id < kept_ ? id : r > 0 ? r : kept_ + 1 + earlier + id;
    }
    for (ItemRow& row : rows_) {
        for (std::int32_t ItemRow::*key :
             {&ItemRow::zyKey, &ItemRow::qtxx1Key, &ItemRow::qtxx2Key}) {
            if (row.*key >= 0) {
                row.*key = rank[static_cast<size_t>(row.*key)];
            }
        }
    }
    *ranked = true;
    return true;
}

bool ItemLedger::Order(std::int32_t month, std::string* error) {
    // Ledger order, then every other column, so that rows alike in every column (shown once,
    // as the SQL's UNION shows them) come together.
    auto ints = [&](std::uint32_t i) {
        const ItemRow& r = rows_[i];
        return std::make_tuple(r.fzdm1, r.year, r.month, r.flag, r.pzh, r.xh, r.kjfx, r.kjsx, r.day,
                               r.fjs, r.fzdm2, r.zyKey, r.qtxx1Key, r.qtxx2Key);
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
    auto sorted = [&] {
        return SortedRowNumbers(0, rows_.size(), [&](std::uint32_t a, std::uint32_t b) {
            const auto ka = ints(a);
            const auto kb = ints(b);
            if (ka != kb) {
                return ka < kb;
            }
            const int c = nums(a, b);
            return c != 0 ? c < 0 : a < b;
        });
    };
    std::vector<std::uint32_t> order = sorted();
    bool ranked;
    if (!RankTexts(month, order, &ranked, error)) {
        return false;
    }
    if (ranked) {
        order = sorted();
    }
    // Rows alike in every column: the first stays.
    std::vector<ItemRow> kept;
    kept.reserve(order.size());
    std::uint32_t last = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && ints(order[i]) == ints(last) && nums(order[i], last) == 0) {
            continue;
        }
        last = order[i];
        kept.push_back(rows_[order[i]]);
    }
    rows_ = std::move(kept);
    return true;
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
    ResultColumn(ctx, texts_, rows_[index - first_], kItemColumns[column]);
}

}  // namespace

std::unique_ptr<Result> ComputeItemLedger(sqlite3* db, sqlite3_value** args, int argc,
                                          std::string* error) {
    auto ledger = std::make_unique<ItemLedger>(db);
    if (!ledger->Start(args, argc, error)) {
        return nullptr;
    }
    return ledger;
}

}  // namespace LedgerTables
