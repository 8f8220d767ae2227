#include "core/db/ItemLedger.h"

#include <map>
#include <tuple>
#include <vector>

#include "core/db/LedgerTables.h"

namespace LedgerTables {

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

using namespace Pieces;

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

}  // namespace

std::unique_ptr<Result> ComputeItemLedger(sqlite3* db, sqlite3_value** args, int argc,
                                          std::string* error) {
    auto ledger = std::make_unique<ItemLedger>(db);
    if (!ledger->Compute(args, argc, error)) {
        return nullptr;
    }
    return ledger;
}

}  // namespace LedgerTables
