#include "core/db/DetailLedger.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/db/AccountMonthWalk.h"
#include "core/db/DbFunctions.h"
#include "core/db/GeneralLedger.h"
#include "core/db/LedgerTables.h"

namespace LedgerTables {

namespace {

using namespace Pieces;

// A row of the ledger.
struct Row {
    std::int32_t code = -1;  // text of the batch shown as kjdm
    std::int32_t kjfx = kNull;
    std::int32_t kjsx = kNull;
    std::int32_t year = kNull;
    std::int32_t month = kNull;
    std::int32_t day = 0;
    std::int32_t pzh = 0;
    std::int32_t fjs = 0;
    std::int32_t zy = -1;  // text of the batch, -1 for Null
    // The summary with A to Z as a to z while the runs are made, then its rank in GBK order.
    std::int32_t zyKey = -1;
    std::uint32_t made = 0;  // the order the batch's rows were made in
    std::int8_t flag = 0;
    Num jf;
    Num df;
    Num ye = kZero;
};

// The key of a month-level sum within an account: month, side, attribute, year (the keys of one
// month in the order of side, attribute and year, as those of the whole year came).
using MonthKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

std::int32_t MonthOf(const MonthKey& key) {
    return std::get<0>(key);
}

// The opening rows of an account with one key.
struct Opening {
    std::string code;  // as its first opening row spells it
    Sum jf;            // the opening balance (JE) on the side of the key
    Sum df;
    Sum movedJf;  // what they add to the cumulative totals (jfjeLJ, dfjeLJ)
    Sum movedDf;
};
using Openings = std::map<MonthKey, Opening>;

// A month-level sum: kept over the pieces of a month read voucher by voucher, so its code is
// kept as a text rather than as a text of a batch.
struct MonthSums {
    std::string code;  // the code shown on the total's row
    bool named = false;
    Sum jf;
    Sum df;

    void Name(std::string_view shown) {
        if (!named) {
            code.assign(shown);
            named = true;
        }
    }
};
using MonthMap = std::map<MonthKey, MonthSums>;

// The summary column read line after line: its id and its id with A to Z as a to z (-1 for
// Null), looked up again only when the text changes from the line before.
class SummaryReader {
public:
    void Read(sqlite3_value* v, Texts& texts) {
        if (sqlite3_value_type(v) == SQLITE_NULL) {
            id = folded = -1;
            have_ = false;
            return;
        }
        const std::string_view text = TextOfValue(v);
        if (have_ && text == last_) {
            return;
        }
        last_.assign(text);
        have_ = true;
        id = texts.Id(text);
        folded = texts.FoldedId(id, text);
    }

    std::int32_t id = -1;
    std::int32_t folded = -1;

private:
    std::string last_;
    bool have_ = false;
};

// The ranks of the summaries of a batch in GBK order, through their GBK sort keys, each worked
// out once while the ledger keeps its texts (the pieces of a month and the months of an account
// mostly repeat their summaries).
class SummaryRanks {
public:
    // Sets each row's zyKey to the rank of its summary zy (an id of `texts`) in GBK order,
    // summaries equal by GBK sharing one (-1 for a Null summary), as RankSummaries does.
    void Rank(const Texts& texts, std::vector<Row>& rows);
    // The texts are forgotten: so are their keys.
    void Forget() { keys_.clear(); }

private:
    struct Key {
        std::string bytes;
        bool made = false;
        bool inBatch = false;
    };
    std::vector<Key> keys_;  // by text id
    // The batch's summaries and their ranks (by text id, kept only for those).
    std::vector<std::int32_t> ids_;
    std::vector<std::int32_t> rank_;
};

void SummaryRanks::Rank(const Texts& texts, std::vector<Row>& rows) {
    const auto count = static_cast<size_t>(texts.Count());
    if (keys_.size() < count) {
        keys_.resize(count);
        rank_.resize(count);
    }
    ids_.clear();
    for (const Row& row : rows) {
        if (row.zy < 0) {
            continue;
        }
        Key& key = keys_[static_cast<size_t>(row.zy)];
        if (key.inBatch) {
            continue;
        }
        key.inBatch = true;
        if (!key.made) {
            const std::string& text = texts.Text(row.zy);
            key.bytes = DbFunctions::GbkSortKey(text.data(), static_cast<int>(text.size()));
            key.made = true;
        }
        ids_.push_back(row.zy);
    }
    auto key = [this](std::int32_t id) -> const std::string& {
        return keys_[static_cast<size_t>(id)].bytes;
    };
    std::sort(ids_.begin(), ids_.end(),
              [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
    std::int32_t r = 0;
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (i > 0 && key(ids_[i - 1]) != key(ids_[i])) {
            ++r;
        }
        rank_[static_cast<size_t>(ids_[i])] = r;
        keys_[static_cast<size_t>(ids_[i])].inBatch = false;
    }
    for (Row& row : rows) {
        row.zyKey = row.zy < 0 ? -1 : rank_[static_cast<size_t>(row.zy)];
    }
}

class DetailLedger : public AccountMonthWalk<DetailLedger, Row, Openings> {
public:
    explicit DetailLedger(sqlite3* db) : AccountMonthWalk(db) {}

    bool Start(sqlite3_value** args, std::string* error);
    void Column(sqlite3_context* ctx, size_t row, int column) const override;

private:
    friend class AccountMonthWalk<DetailLedger, Row, Openings>;
    using Side = Chart::Side;

    static std::int32_t KeyMonth(const MonthKey& key) { return MonthOf(key); }
    std::int32_t LineMonth() const { return lineMonth_; }
    bool ReadOpeningRows(sqlite3_value** args, std::string* error);
    // The line just read: waiting for its batch (pending_), or passed over.
    bool TakeLine(sqlite3_stmt* st, std::string* error);
    bool OpenAccount(std::string* error);
    // The steps of a batch: its opening rows, its voucher rows from the runs of its lines, the
    // month and cumulative totals, the summaries' ranks, the running balances, the ledger order.
    // A month whose voucher numbers come in ascending order is made in pieces of whole vouchers
    // (ByVoucher): its opening rows with the first, its totals with the last.
    bool MakeBatch(std::int32_t month, std::string* error);
    void StartMonth(std::int32_t month) {
        moves_.clear();
        monthly_.clear();
        AddOpeningRows(allAtOnce_, month, moves_);
    }
    void AddOpeningRows(bool all, std::int32_t month, MonthMap& moves);
    // Reads the runs of the month's lines (of every month with `all`): all of them, or with
    // `piece` whole vouchers until some lines are read; `*ended` tells whether the month's last
    // line was read.
    bool ReadLines(bool all, bool piece, std::int32_t month, MonthMap& monthly, bool* ended,
                   std::string* error);
    void AddTotals(const MonthMap& monthly, MonthMap& moves);
    void SortRows();

    Texts codes_;  // the chart's codes
    Chart chart_;
    std::string lineCode_;  // the waiting line's code as spelt
    std::int32_t lineMonth_ = kNull;
    const std::vector<Side>* sides_ = nullptr;
    Sum balanceJf_;  // the running balance's sums so far
    Sum balanceDf_;
    Sum cumulativeJf_;  // the cumulative totals so far
    Sum cumulativeDf_;

    // The month being made voucher by voucher: what its month totals and cumulative totals add
    // up so far.
    MonthMap moves_;
    MonthMap monthly_;

    // The texts of the batches, kept from batch to batch until there are more than kMostTexts
    // (then forgotten before the next batch), so a batch seldom looks up its summaries and codes
    // anew; the waiting line's code among them (-1 until looked up).
    static constexpr std::int32_t kMostTexts = 4096;
    Texts texts_;
    SummaryRanks ranks_;
    std::int32_t lineCodeId_ = -1;
    std::int32_t lastYear_ = -1;
    std::int32_t lastMonth_ = -1;
    std::int32_t monthTotal_ = -1;
    std::int32_t cumulative_ = -1;
};

bool DetailLedger::Start(sqlite3_value** args, std::string* error) {
    if (!KeepYear(args, error) || !chart_.Read(db_, kChartSql, args, codes_, error) ||
        !ReadOpeningRows(args, error)) {
        return false;
    }
    nextOpenings_ = openings_.begin();
    if (!lines_.Prepare(db_, kLinesSql, args) ||
        !textMonth_.Prepare(db_, kLeafTextMonthSql, args)) {
        return Fail(error);
    }
    return true;
}

bool DetailLedger::ReadOpeningRows(sqlite3_value** args, std::string* error) {
    Statement s;
    if (!s.Prepare(db_, kOpeningRowsSql, args)) {
        return Fail(error);
    }
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        OpeningFields row;
        if (!ReadOpeningFields(s.Get(), &row, error)) {
            return false;
        }
        if (!row.hasCode) {
            continue;  // no code is in a code range
        }
        const std::string folded = Folded(row.code);
        Openings& account = openings_[folded];
        for (const Side& side : chart_.SidesOf(codes_.Id(folded))) {
            const Num jf = row.Debit(side.fx);
            const Num df = row.Credit(side.fx);
            const auto [at, added] =
                account.try_emplace(MonthKey{row.month, side.fx, row.kjsx, row.year});
            Opening& opening = at->second;
            if (added) {
                opening.code.assign(row.code);
            }
            for (int n = 0; n < side.count; ++n) {
                opening.jf.Add(jf);
                opening.df.Add(df);
                opening.movedJf.Add(row.jfLJ);
                opening.movedDf.Add(row.dfLJ);
            }
        }
    }
    return rc == SQLITE_DONE || Fail(error);
}

bool DetailLedger::TakeLine(sqlite3_stmt* st, std::string* error) {
    sqlite3_value* codeValue = sqlite3_column_value(st, 0);
    if (sqlite3_value_type(codeValue) == SQLITE_NULL) {
        return true;  // no code is in a code range
    }
    if (!WholeOf(sqlite3_column_value(st, 2), &lineMonth_)) {
        *error = "ledger: a voucher line's number, date or attribute out of range";
        return false;
    }
    const std::string_view code = TextOfValue(codeValue);
    if (code != lineCode_) {
        lineCode_.assign(code);
        lineAccount_ = Folded(code);
        lineCodeId_ = -1;
    }
    pending_ = true;
    return true;
}

bool DetailLedger::OpenAccount(std::string* error) {
    sides_ = &chart_.SidesOf(codes_.Id(account_));
    balanceJf_ = balanceDf_ = cumulativeJf_ = cumulativeDf_ = Sum();
    return LineMonthIsText(&allAtOnce_, error);
}

bool DetailLedger::MakeBatch(std::int32_t month, std::string* error) {
    if (texts_.Count() == 0 || texts_.Count() > kMostTexts) {
        texts_.Clear();
        ranks_.Forget();
        lineCodeId_ = -1;
        lastYear_ = texts_.Id("上年结转");
        lastMonth_ = texts_.Id("上月结转");
        monthTotal_ = texts_.Id("月    计");
        cumulative_ = texts_.Id("累    计");
    }
    bool goesOn = false;
    if (!BeginBatch(month, lineMonth_, 2, &goesOn, error, true)) {
        return false;
    }
    bool ended = true;
    if (!ReadLines(allAtOnce_, inMonth_, month, monthly_, &ended, error)) {
        return false;
    }
    const size_t bodyRows = rows_.size();
    if (ended) {
        AddTotals(monthly_, moves_);
        moves_.clear();
        monthly_.clear();
        EndMonth();
    }
    ranks_.Rank(texts_, rows_);
    RunLedgerBalances(rows_, bodyRows, &Row::zyKey, balanceJf_, balanceDf_);
    SortRows();
    return true;
}

void DetailLedger::AddOpeningRows(bool all, std::int32_t month, MonthMap& moves) {
    for (; nextOpening_ != openingsEnd_ && (all || MonthOf(nextOpening_->first) == month);
         ++nextOpening_) {
        const auto& [key, opening] = *nextOpening_;
        Row row;
        row.code = texts_.Id(opening.code);
        std::tie(row.month, row.kjfx, row.kjsx, row.year) = key;
        row.flag = OpeningFlag(row.month);
        row.zy = row.month == 1 ? lastYear_ : lastMonth_;
        row.jf = Round2(opening.jf.Value());
        row.df = Round2(opening.df.Value());
        rows_.push_back(row);
        MonthSums& moved = moves[key];
        moved.Name(opening.code);
        moved.jf = opening.movedJf;
        moved.df = opening.movedDf;
    }
}

bool DetailLedger::ReadLines(bool all, bool piece, std::int32_t month, MonthMap& monthly,
                             bool* ended, std::string* error) {
    // The lines come in the order of the index: the lines of one voucher, summary and account
    // come one after another (letter case aside).  A run of them makes one row per side of the
    // account.
    Row line;
    line.flag = Flag(LedgerFlag::Voucher);
    Row run;  // zyKey: the folded summary
    Sum runJf;
    Sum runDf;
    bool inRun = false;
    SummaryReader zy;
    size_t lines = 0;
    std::int32_t lastPzh = kNull;

    auto closeRun = [&]() {
        if (!inRun) {
            return;
        }
        inRun = false;
        for (const Side& side : *sides_) {
            Row row = run;
            row.kjfx = side.fx;
            row.jf = Times(runJf.Value(), side.count);
            row.df = Times(runDf.Value(), side.count);
            MonthSums& sums = monthly[MonthKey{row.month, row.kjfx, row.kjsx, row.year}];
            sums.Name(texts_.Text(row.code));
            sums.jf.Add(row.jf);
            sums.df.Add(row.df);
            rows_.push_back(row);
        }
    };

    while (true) {
        if (!Fetch(error)) {
            return false;
        }
        if (!pending_ || lineAccount_ != account_ || (!all && lineMonth_ != month)) {
            *ended = true;
            break;
        }
        sqlite3_stmt* st = lines_.Get();
        if (!WholeOf(sqlite3_column_value(st, 1), &line.kjsx) ||
            !WholeOf(sqlite3_column_value(st, 3), &line.day) ||
            !WholeOf(sqlite3_column_value(st, 4), &line.pzh) ||
            !WholeOf(sqlite3_column_value(st, 5), &line.fjs) ||
            !WholeOf(sqlite3_column_value(st, 9), &line.year)) {
            *error = "ledger: a voucher line's number, date or attribute out of range";
            return false;
        }
        // A piece ends before a voucher, once some lines and the vouchers numbered 0 and below
        // are read: the line waits for the next piece.
        if (piece && lines >= kVoucherPieceLines && line.pzh != lastPzh && lastPzh >= 0) {
            if (!PieceMayEnd(&piece, error)) {
                return false;
            }
            if (piece) {
                *ended = false;
                break;
            }
        }
        pending_ = false;
        ++lines;
        lastPzh = line.pzh;
        line.month = lineMonth_;
        if (lineCodeId_ < 0) {
            lineCodeId_ = texts_.Id(lineCode_);
        }
        line.code = lineCodeId_;
        zy.Read(sqlite3_column_value(st, 6), texts_);
        line.zy = zy.id;
        line.zyKey = zy.folded;
        const bool sameRun = inRun && line.zyKey == run.zyKey && line.month == run.month &&
                             line.pzh == run.pzh && line.day == run.day && line.fjs == run.fjs &&
                             line.year == run.year && line.kjsx == run.kjsx;
        if (!sameRun) {
            closeRun();
            run = line;
            runJf = Sum();
            runDf = Sum();
            inRun = true;
        }
        runJf.Add(Number(st, 7));
        runDf.Add(Number(st, 8));
    }
    closeRun();
    return true;
}

void DetailLedger::AddTotals(const MonthMap& monthly, MonthMap& moves) {
    // The month totals (flag 8), rounded, each then added to what the cumulative totals add up.
    for (const auto& [key, sums] : monthly) {
        Row row;
        row.code = texts_.Id(sums.code);
        std::tie(row.month, row.kjfx, row.kjsx, row.year) = key;
        row.flag = Flag(LedgerFlag::MonthTotal);
        row.zy = monthTotal_;
        row.jf = Round2(sums.jf.Value());
        row.df = Round2(sums.df.Value());
        rows_.push_back(row);
        MonthSums& moved = moves[key];
        moved.Name(sums.code);
        moved.jf.Add(row.jf);
        moved.df.Add(row.df);
    }
    // The cumulative totals (flag 9), unrounded: month by month, the sides and attributes of a
    // month together.
    for (auto at = moves.begin(); at != moves.end();) {
        auto end = at;
        for (; end != moves.end() && MonthOf(end->first) == MonthOf(at->first); ++end) {
            cumulativeJf_.Add(end->second.jf.Value());
            cumulativeDf_.Add(end->second.df.Value());
        }
        for (; at != end; ++at) {
            Row row;
            row.code = texts_.Id(at->second.code);
            std::tie(row.month, row.kjfx, row.kjsx, row.year) = at->first;
            row.flag = Flag(LedgerFlag::Cumulative);
            row.zy = cumulative_;
            row.jf = cumulativeJf_.Value();
            row.df = cumulativeDf_.Value();
            rows_.push_back(row);
        }
    }
}

void DetailLedger::SortRows() {
    // Ledger order: year, month, flag, pzh, zy by GBK, kjsx, kjfx, day, fjs; rows that tie in the
    // order they were made.
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].made = static_cast<std::uint32_t>(i);
    }
    std::sort(rows_.begin(), rows_.end(), [](const Row& x, const Row& y) {
        return std::tie(x.year, x.month, x.flag, x.pzh, x.zyKey, x.kjsx, x.kjfx, x.day, x.fjs,
                        x.made) < std::tie(y.year, y.month, y.flag, y.pzh, y.zyKey, y.kjsx, y.kjfx,
                                           y.day, y.fjs, y.made);
    });
}

void DetailLedger::Column(sqlite3_context* ctx, size_t index, int c) const {
    // The declared columns in their order.
    const Row& row = rows_[index - first_];
    switch (c) {
        case 0:
            return ResultText(ctx, texts_, row.code);
        case 1:
            return sqlite3_result_int(ctx, row.flag);
        case 2:
            return ResultInt(ctx, row.kjfx);
        case 3:
            return ResultInt(ctx, row.kjsx);
        case 4:
            return ResultInt(ctx, row.year);
        case 5:
            return ResultInt(ctx, row.month);
        case 6:
            return ResultInt(ctx, row.day);
        case 7:
            return ResultInt(ctx, row.pzh);
        case 8:
            return ResultInt(ctx, row.fjs);
        case 9:
            return ResultText(ctx, texts_, row.zy);
        case 10:
            return ResultNum(ctx, row.jf);
        case 11:
            return ResultNum(ctx, row.df);
        default:
            return ResultNum(ctx, row.ye);
    }
}

}  // namespace

std::unique_ptr<Result> ComputeDetailLedger(sqlite3* db, sqlite3_value** args, std::string* error) {
    auto ledger = std::make_unique<DetailLedger>(db);
    if (!ledger->Start(args, error)) {
        return nullptr;
    }
    return ledger;
}

}  // namespace LedgerTables
