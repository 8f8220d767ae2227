#include "core/db/GeneralLedger.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/db/DbConnectionPool.h"
#include "core/db/DbFunctions.h"
#include "core/db/LedgerTables.h"

namespace LedgerTables {

// The leaves: the codes of the year's lines in the range, one per code letter case aside, each
// found by one search of the index pzGL_year_kjdm.
const char kFirstLeafSql[] =
    "SELECT kjdm FROM pzGL WHERE (kjdm >= ?1) AND (kjdm <= ?2) AND (year = ?3) "
    "ORDER BY kjdm LIMIT 1";
const char kNextLeafSql[] =
    "SELECT kjdm FROM pzGL WHERE (kjdm > ?1) AND (kjdm <= ?2) AND (year = ?3) "
    "ORDER BY kjdm LIMIT 1";
// A leaf's lines in the order of the index, as kLinesSql reads them: all of them, or from the
// month ?3 on (by one search of the index).
const char kLeafLinesSql[] =
    "SELECT kjdm, kjsx, month, day, pzh, fjs, zy, jfJE, dfJE, year FROM pzGL "
    "WHERE (kjdm = ?1) AND (year = ?2) "
    "ORDER BY kjdm, month, pzh, zy, day, fjs, kjsx";
const char kLeafLinesFromSql[] =
    "SELECT kjdm, kjsx, month, day, pzh, fjs, zy, jfJE, dfJE, year FROM pzGL "
    "WHERE (kjdm = ?1) AND (year = ?2) AND (month >= ?3) "
    "ORDER BY kjdm, month, pzh, zy, day, fjs, kjsx";
// Whether a leaf has a line whose month is a text (or a blob): the index orders them after the
// numbers.
const char kLeafTextMonthSql[] =
    "SELECT 1 FROM pzGL WHERE (kjdm = ?1) AND (year = ?2) AND (month >= '') LIMIT 1";
// Whether a leaf's month (?3 the month as its first line holds it) cannot be read voucher by
// voucher: a line of it has a voucher number that is a text (or a blob), which the index orders
// after the numbers, or a second month value counts as the same whole month (?4 the whole month
// after it).  Such lines stand in the index right after the month's numbered lines and before
// the next whole month: one search finds either.
const char kLeafOutOfOrderSql[] =
    "SELECT 1 FROM pzGL WHERE (kjdm = ?1) AND (year = ?2) AND ((month, pzh) >= (?3, '')) "
    "AND (month < ?4) LIMIT 1";
// A leaf's lines from the line of the month ?3 and voucher number ?4 on (and those of the
// months after it), as kLeafLinesSql reads them, by one search of the index.
const char kLeafVouchersSql[] =
    "SELECT kjdm, kjsx, month, day, pzh, fjs, zy, jfJE, dfJE, year FROM pzGL "
    "WHERE (kjdm = ?1) AND (year = ?2) AND ((month, pzh) >= (?3, ?4)) "
    "ORDER BY kjdm, month, pzh, zy, day, fjs, kjsx";

namespace {

using namespace Pieces;

struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using Value = std::unique_ptr<sqlite3_value, ValueFree>;

// A row of the ledger.
struct Row {
    std::int32_t kjfx = kNull;
    std::int32_t year = kNull;
    std::int32_t month = kNull;
    std::int32_t day = 0;
    std::int32_t pzh = 0;
    std::int32_t fjs = 0;
    std::int32_t zy = -1;      // text of the batch, -1 for Null
    std::int32_t zyRank = -1;  // orders the batch's summaries by GBK (RankSummaries)
    std::uint32_t made = 0;    // the order the batch's rows were made in
    std::int8_t flag = 0;
    Num jf;
    Num df;
    Num ye = kZero;
};

// The sum of the lines of a run of one leaf (its lines one after another in the index that
// share code, summary letter case aside, month, number, day, attachment count and year) on one
// side of the code, as a piece of a voucher row.
struct Piece {
    std::int32_t kjfx;
    std::int32_t year;
    std::int32_t month;
    std::int32_t pzh;
    std::int32_t zyKey;  // the summary with A to Z as a to z (a text of the batch)
    std::int32_t day;
    std::int32_t fjs;
    std::int32_t zy;  // the summary of the run's first line
    Num jf;
    Num df;
};

struct MonthSums {
    std::int32_t year = kNull;
    Sum jf;
    Sum df;
};

struct Leaf {
    Value code;  // the code as the lines hold it (the first spelling in index order)
    std::vector<Chart::Side> sides;
};

struct Account {
    std::string folded;  // the first-level code, letter case aside
    std::string shown;   // as the chart spells it
    // Its leaves in code order, each with the number of times the account counts its lines (a
    // first-level code the chart holds twice counts them twice).
    std::vector<std::pair<size_t, int>> leaves;
    // By month and side: the opening balances (JE) and what the opening rows add to the
    // cumulative totals (jfjeLJ, dfjeLJ).
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<MonthSums, MonthSums>> openings;
};

// A line of a leaf read ahead of its turn in a month read voucher by voucher: the columns the
// ledger takes of it, its summary among its cursor's summaries.
struct AheadLine {
    Num jf;
    Num df;
    std::int32_t pzh;
    std::int32_t day;
    std::int32_t fjs;
    std::int32_t year;
    std::uint32_t zyAt;  // in Cursor::zys, zyBytes long
    std::uint32_t zyBytes;
    bool zyNull;
    bool codeChanged;  // its code is not spelt as that of the line before it in the index
};

// A month value that is a number (whole or real), kept as such.
struct MonthNumber {
    bool real = false;
    sqlite3_int64 whole = 0;
    double value = 0;

    double AsDouble() const { return real ? value : static_cast<double>(whole); }
};

// The number `v` holds; false when it holds none.
bool ToNumber(sqlite3_value* v, MonthNumber* n) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            *n = MonthNumber{false, sqlite3_value_int64(v), 0};
            return true;
        case SQLITE_FLOAT:
            *n = MonthNumber{true, 0, sqlite3_value_double(v)};
            return true;
        default:
            return false;
    }
}

// A month of a leaf read ahead with the month before it, whole: its lines end at `end` among
// LeafPlace::carryLines.
struct CarriedMonth {
    std::int32_t month;
    MonthNumber value;  // the month as its lines hold it
    bool odd;           // it cannot be read voucher by voucher
    size_t end;
};

// Where the reading of a leaf's lines stands: the month (as a whole number) of its next line,
// and that month as the line holds it, to search the index for; none past its last line.  A
// leaf of few lines, read by a statement not kept, reads its next months ahead, whole, with
// the month before (`carried`, from `carryAt` on, their lines from `carryTaken` on), as far as
// the lines read ahead go; after them, its next line is of `afterMonth` (`afterValue` as the
// line holds it), if any (`afterMore`).
struct LeafPlace {
    bool more = false;
    std::int32_t month = kNull;
    Value from;   // Null: from the first line
    Value value;  // the month as its next line holds it
    std::vector<AheadLine> carryLines;
    std::string carryZys;
    std::vector<CarriedMonth> carried;
    size_t carryAt = 0;
    size_t carryTaken = 0;
    bool afterMore = true;
    std::int32_t afterMonth = kNull;
    MonthNumber afterValue;
};

// The lines of a month a leaf still has to give, read voucher by voucher.  They are read a few
// vouchers ahead (`ahead`, given up to `taken`), those of a search of the index and the lines
// after it; past them, while the month has more lines (`rest`, the first with the voucher
// number `restPzh` as a whole number), a leaf either keeps a statement standing on that line
// (`slot`, as far as the statements kept go) or searches the index again from that line's
// voucher number as the line holds it (`next`), so that an account of many leaves keeps few
// statements and makes few searches.
struct Cursor {
    size_t leaf = 0;  // in Account::leaves
    std::vector<AheadLine> ahead;
    size_t taken = 0;
    std::string zys;  // the summaries of `ahead`
    bool rest = false;
    std::int32_t restPzh = kNull;
    int slot = -1;  // the statement kept standing on the line after `ahead`
    Value month;    // the month as the lines hold it
    Value next;
    // Where the leaf's next month begins, known once the month is read to its end.
    bool nextMore = false;
    std::int32_t nextMonth = kNull;
    Value nextValue;
    bool More() const { return taken < ahead.size() || rest; }
    std::int32_t Pzh() const { return taken < ahead.size() ? ahead[taken].pzh : restPzh; }
};

// A statement kept standing on a leaf's lines between its turns: on the next line of a month
// being read, or on the first line of the leaf's next month (`parked`), which spares the
// search for it, unless a leaf of many lines in the month being read takes the statement over.
struct Slot {
    std::unique_ptr<Statement> from;      // kLeafLinesFromSql
    std::unique_ptr<Statement> vouchers;  // kLeafVouchersSql
    Statement* standing = nullptr;        // one of them, or none
    size_t leaf = 0;                      // in Account::leaves
    bool parked = false;
};

// Moves the first of `heap` (a heap with the smallest first, but for its first) down to its
// place.
void SiftDown(std::vector<std::pair<std::int32_t, std::uint32_t>>& heap) {
    size_t at = 0;
    while (true) {
        size_t least = at;
        for (const size_t child : {2 * at + 1, 2 * at + 2}) {
            if (child < heap.size() && heap[child] < heap[least]) {
                least = child;
            }
        }
        if (least == at) {
            return;
        }
        std::swap(heap[at], heap[least]);
        at = least;
    }
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The statements kept standing on leaves' lines (two each: SQLite's heap holds them).
constexpr size_t kSlots = 8;

// The lines a leaf reads ahead in a month read voucher by voucher (and then to the end of the
// last voucher read): the lines of all the month's leaves together, kAheadLines, shared
// among them, each leaf reading kAheadMin to kAheadMax.
constexpr size_t kAheadLines = 4096;
constexpr size_t kAheadMin = 4;
constexpr size_t kAheadMax = 64;

// The lines a leaf of few lines reads ahead of its next months, and those of all leaves
// together.
constexpr size_t kCarryLines = 16;
constexpr size_t kCarryBudget = 2048;

// The summaries whose ranks are kept from batch to batch, at most (a batch's over).
constexpr size_t kKeptGbkKeys = 1024;

// The lines read, voucher by voucher, before a month read so makes its next rows: whole
// vouchers only, and the vouchers numbered 0 and below (which the running balance orders around
// the opening rows) all with the opening rows, so a piece of a month may hold more.
constexpr size_t kVoucherPieceLines = 128;

// Puts a leaf's lines, read in the order of the index, together into pieces: the lines of one
// voucher, summary and code come one after another (letter case aside), and a run of them
// makes a piece per side of the code (and per time the account counts the leaf).
class RunMaker {
public:
    RunMaker(Texts& texts, std::vector<Piece>& pieces, const Leaf& leaf, int times)
        : texts_(texts), pieces_(pieces), leaf_(leaf), times_(times) {}

    bool Line(sqlite3_stmt* st, std::int32_t lineMonth, std::string* error) {
        Piece line{};
        std::int32_t kjsx;
        line.month = lineMonth;
        if (!Int(st, 1, &kjsx) || !Int(st, 3, &line.day) || !Int(st, 4, &line.pzh) ||
            !Int(st, 5, &line.fjs) || !Int(st, 9, &line.year)) {
            *error = "ledger: a voucher line's number, date or attribute out of range";
            return false;
        }
        const bool codeChanged = CodeChanged(st);
        const bool zyNull = sqlite3_column_type(st, 6) == SQLITE_NULL;
        Add(line, codeChanged, zyNull, zyNull ? std::string_view() : TextOf(st, 6), Number(st, 7),
            Number(st, 8));
        return true;
    }
    // A line read ahead, of the month `lineMonth`, its summary in `zys`.
    void Line(const AheadLine& ahead, std::int32_t lineMonth, const std::string& zys) {
        Piece line{};
        line.month = lineMonth;
        line.day = ahead.day;
        line.pzh = ahead.pzh;
        line.fjs = ahead.fjs;
        line.year = ahead.year;
        Add(line, ahead.codeChanged, ahead.zyNull,
            std::string_view(zys.data() + ahead.zyAt, ahead.zyBytes), ahead.jf, ahead.df);
    }
    void Close() {
        if (!inRun_) {
            return;
        }
        inRun_ = false;
        for (const Chart::Side& side : leaf_.sides) {
            Piece piece = run_;
            piece.kjfx = side.fx;
            piece.jf = Times(runJf_.Value(), side.count);
            piece.df = Times(runDf_.Value(), side.count);
            for (int n = 0; n < times_; ++n) {
                pieces_.push_back(piece);
            }
        }
    }

private:
    void Add(Piece line, bool codeChanged, bool zyNull, std::string_view zy, Num jf, Num df) {
        // The summary's ids, looked up again only when it is not that of the line before.
        if (zyNull) {
            zyId_ = zyFolded_ = -1;
            haveZy_ = false;
        } else if (!haveZy_ || zy != zy_) {
            zy_.assign(zy);
            haveZy_ = true;
            zyId_ = texts_.Id(zy);
            zyFolded_ = texts_.FoldedId(zyId_, zy);
        }
        line.zy = zyId_;
        line.zyKey = zyFolded_;
        // The general ledger does not tell attributes apart; a piece keeps the code of its
        // lines as they spell it.
        const bool sameRun = inRun_ && !codeChanged && line.zyKey == run_.zyKey &&
                             line.month == run_.month && line.pzh == run_.pzh &&
                             line.day == run_.day && line.fjs == run_.fjs && line.year == run_.year;
        if (!sameRun) {
            Close();
            run_ = line;
            runJf_ = Sum();
            runDf_ = Sum();
            inRun_ = true;
        }
        runJf_.Add(jf);
        runDf_.Add(df);
    }

    // Whether the line's code is not that of the line before (as it is spelt); the code is only
    // told apart, never shown, so it is not kept among the batch's texts.
    bool CodeChanged(sqlite3_stmt* st) {
        const bool null = sqlite3_column_type(st, 0) == SQLITE_NULL;
        if (null) {
            const bool changed = !codeNull_;
            codeNull_ = true;
            code_.clear();
            return changed;
        }
        const std::string_view text = TextOf(st, 0);
        if (!codeNull_ && text == code_) {
            return false;
        }
        codeNull_ = false;
        code_.assign(text);
        return true;
    }

    Texts& texts_;
    std::vector<Piece>& pieces_;
    const Leaf& leaf_;
    const int times_;
    std::string code_;
    bool codeNull_ = true;
    std::string zy_;
    bool haveZy_ = false;
    std::int32_t zyId_ = -1;
    std::int32_t zyFolded_ = -1;
    Piece run_{};
    Sum runJf_;
    Sum runDf_;
    bool inRun_ = false;
};

// By month and side of a batch: what the cumulative totals add up (the opening rows'
// cumulative amounts, then the month total) and the month total.
struct Moves {
    std::int32_t year = kNull;
    Sum jf;
    Sum df;
    bool hasTotal = false;
    MonthSums total;  // the voucher rows' unrounded sums
};
using BatchMoves = std::map<std::pair<std::int32_t, std::int32_t>, Moves>;

class GeneralLedger : public BatchedResult<Row> {
public:
    explicit GeneralLedger(sqlite3* db) : db_(db) {}

    bool Start(sqlite3_value** args, std::string* error);

    void Column(sqlite3_context* ctx, size_t row, int column) const override;

private:
    using Side = Chart::Side;

    bool Fail(std::string* error) const {
        *error = DbDetail::LastError(db_).toStdString();
        return false;
    }
    bool ReadFirstLevel(std::string* error);
    bool ReadOpeningRows(std::string* error);
    bool ReadLeaves(std::string* error);
    // The first-level accounts (their folded codes) a code belongs to, one per chart row.
    std::vector<std::string> AccountsOf(std::string_view code) const;
    Account& AccountNamed(const std::string& folded);
    bool OpenAccount(std::string* error);
    // Steps `s` (a leaf's lines) past the lines of the month `month` (every line with `all`),
    // reading each with `read`, and notes where the leaf's next month begins in `place`.
    template <typename Read>
    bool ReadLeafMonth(Statement& s, bool all, std::int32_t month, LeafPlace& place, Read read,
                       std::string* error);
    // Makes the rows of the account's next month (or of all its months), or moves on to the
    // next account; done_ past the last.
    bool NextBatch(std::string* error) override;
    bool ReadBatch(bool all, std::int32_t month, std::string* error);
    void StartTexts();
    // Reading a month voucher by voucher: StartMonth sets a cursor on each of its leaves, the
    // first lines of each read ahead, unless the month cannot be read so (`*byVoucher` false:
    // the voucher numbers of a leaf's lines in it, as whole numbers, do not come in ascending
    // order); ReadVouchers makes the rows of its next vouchers (and, past the last, its totals).
    bool StartMonth(std::int32_t month, bool* byVoucher, std::string* error);
    bool ReadVouchers(std::string* error);
    // Reads ahead into `c` the lines of the month from the line `s` stands on (`rc` its step):
    // aheadLimit_ lines and then the rest of the last voucher.  Notes whether the month has
    // lines after them (`s` then stays standing on the first) or else, `s` reset, where the
    // leaf's next month begins.  With `odd`, tells whether the lines read show that the month
    // cannot be read voucher by voucher (as MonthOutOfOrder), when they hold all of it.
    bool Fill(Cursor& c, Statement& s, int rc, bool* odd, std::string* error);
    // Where ReadMonth stops: past `limit` lines, at the end of the last voucher read (`next`
    // the voucher number of the line after it); at the month's end (`next` the month of the
    // line after it); or past the leaf's last line.  Whether the lines read show that the
    // month cannot be read voucher by voucher (as MonthOutOfOrder).
    struct MonthRead {
        enum { Limit, MonthEnd, Done } stop = Done;
        std::int32_t next = kNull;
        bool odd = false;
    };
    // Reads into `lines` and `zys` the lines of the month `month` (`first` as its first line
    // holds it) from the line `s` stands on (`rc` its step); `s` then stands on the line it
    // stops at, or is reset past the leaf's last line.
    bool ReadMonth(Statement& s, int rc, std::int32_t month, double first, size_t limit,
                   std::vector<AheadLine>& lines, std::string& zys, MonthRead* read,
                   std::string* error);
    // Reads ahead the whole months of the leaf of `c` after its month, from the next month's
    // first line `s` stands on, as far as kCarryLines go (and kCarryBudget, over all leaves).
    bool Carry(Cursor& c, Statement& s, std::string* error);
    void DropCarry(LeafPlace& place);
    // The value of `number`, as a line would hold it.
    bool MakeValue(const MonthNumber& number, Value* value, std::string* error);
    // Sets `c` on the month of `place` read ahead.
    bool TakeCarried(Cursor& c, LeafPlace& place, bool* odd, std::string* error);
    // Reads ahead the cursor's next lines, from its statement or by a search of the index.
    bool Refill(Cursor& c, std::string* error);
    // Lets go of the cursors of the month, and of the statements they keep.
    void DropCursors();
    // A slot standing on no line (or, with `parked`, one parked, which then stands on none);
    // -1 when there is none.
    int FreeSlot(bool parked);
    void Release(int slot);
    void ReleaseSlots();
    // What becomes of the statement `s` (of the slot `slot`, -1 for none) a Fill of `c` read
    // from: kept on the month's next line or parked on the next month's first, or reset.
    bool Keep(Cursor& c, Statement& s, int slot, std::string* error);
    // Sets each row's zyRank: its summary's rank in GBK order among the batch's summaries
    // (kNull, before every other, for a Null summary).
    void RankSummaries();
    // Gives the key `at`, just added, a rank between those of the keys either side of it.
    void PlaceRank(std::map<std::string, std::int32_t>::iterator at);
    void MakeRows(bool all, std::int32_t month);
    // The steps of MakeRows: the opening rows of the batch's months, the voucher rows put
    // together from the pieces, the summaries' ranks, the running balances, the month and
    // cumulative totals, the ledger order.
    void AddOpeningRows(bool all, std::int32_t month, BatchMoves& moves);
    void AddVoucherRows(BatchMoves& moves);
    void AddTotals(BatchMoves& moves);
    void SortRows();

    sqlite3* db_;
    Value args_[3];
    Texts codes_;  // the chart's codes
    Chart chart_;
    std::vector<std::string> firstLevel_;  // folded
    std::vector<int> firstLevelChars_;
    std::unordered_map<std::string, std::string> shownCode_;  // by folded first-level code
    std::vector<Leaf> leaves_;
    std::vector<Account> accounts_;  // in code order
    std::unordered_map<std::string, size_t> accountIndex_;

    // The account being read.
    size_t account_ = 0;
    bool open_ = false;
    bool allAtOnce_ = false;
    std::vector<LeafPlace> places_;  // as Account::leaves
    Statement leafLines_;
    Statement leafLinesFrom_;
    Statement textMonth_;
    Statement outOfOrder_;
    Statement leafVouchers_;
    decltype(Account::openings)::const_iterator nextOpening_;
    Sum balanceJf_;  // the running balance's sums so far
    Sum balanceDf_;
    Sum cumulativeJf_;  // the cumulative totals so far
    Sum cumulativeDf_;

    // The month read voucher by voucher: a cursor per leaf with lines in it (their statements
    // kept for the next months), what its totals add up, whether its opening rows are made.
    bool inMonth_ = false;
    std::int32_t month_ = kNull;
    std::vector<Cursor> cursors_;
    // The cursors with lines still to give, by their next voucher number and leaf (a heap).
    std::vector<std::pair<std::int32_t, std::uint32_t>> waiting_;
    Slot slots_[kSlots];
    std::vector<int> slotOf_;  // by leaf of the account: the slot parked on its next month
    size_t aheadLimit_ = kAheadMin;
    Statement number_;    // SELECT ?1, for MakeValue
    size_t carried_ = 0;  // lines read ahead with the month before, over all leaves
    std::string code_;    // the code of the line read last, as spelt
    BatchMoves moves_;
    bool monthOpened_ = false;

    // The batch: its texts and the voucher rows' pieces (its rows in ledger order: rows_).
    Texts texts_;
    std::vector<Piece> pieces_;
    std::vector<std::uint32_t> order_;  // of the pieces, kept for the next batch
    std::int32_t shown_ = -1;
    std::int32_t lastYear_ = -1;
    std::int32_t lastMonth_ = -1;
    std::int32_t monthTotal_ = -1;
    std::int32_t cumulative_ = -1;
    // The ranks of the summaries of the batches made so far in GBK order (kept while they are
    // few): by GBK sort key, and by summary the rank of its key.
    std::map<std::string, std::int32_t> byKey_;
    std::unordered_map<std::string, const std::int32_t*, TextHash, std::equal_to<>> rankOf_;
    std::vector<const std::int32_t*> batchRanks_;
};

bool GeneralLedger::Start(sqlite3_value** args, std::string* error) {
    for (int i = 0; i < 3; ++i) {
        args_[i].reset(sqlite3_value_dup(args[i]));
        if (!args_[i]) {
            *error = "ledger: out of memory";
            return false;
        }
    }
    if (!chart_.Read(db_, kChartSql, args, codes_, error) || !ReadFirstLevel(error) ||
        !ReadOpeningRows(error) || !ReadLeaves(error)) {
        return false;
    }
    std::sort(accounts_.begin(), accounts_.end(),
              [](const Account& a, const Account& b) { return a.folded < b.folded; });
    return true;
}

bool GeneralLedger::ReadFirstLevel(std::string* error) {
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
        shownCode_.emplace(firstLevel_.back(), std::string(dm));
        firstLevelChars_.push_back(
            DbFunctions::Utf8CharCount(dm.data(), static_cast<int>(dm.size())));
    }
    return rc == SQLITE_DONE || Fail(error);
}

std::vector<std::string> GeneralLedger::AccountsOf(std::string_view code) const {
    // left(kjdm, len(dm)) = dm for each first-level account (one row per chart row), letter
    // case aside as the code columns compare: B201 and b201 both belong to the chart's b2.
    std::vector<std::string> accounts;
    const int length = static_cast<int>(code.size());
    for (size_t i = 0; i < firstLevel_.size(); ++i) {
        const int bytes = DbFunctions::Utf8PrefixBytes(code.data(), length, firstLevelChars_[i]);
        if (Folded(code.substr(0, static_cast<size_t>(bytes))) == firstLevel_[i]) {
            accounts.push_back(firstLevel_[i]);
        }
    }
    return accounts;
}

Account& GeneralLedger::AccountNamed(const std::string& folded) {
    const auto [at, added] = accountIndex_.emplace(folded, accounts_.size());
    if (added) {
        Account account;
        account.folded = folded;
        account.shown = shownCode_.at(folded);
        accounts_.push_back(std::move(account));
    }
    return accounts_[at->second];
}

bool GeneralLedger::ReadOpeningRows(std::string* error) {
    Statement s;
    sqlite3_value* args[] = {args_[0].get(), args_[1].get(), args_[2].get()};
    if (!s.Prepare(db_, kOpeningRowsSql, args)) {
        return Fail(error);
    }
    std::unordered_map<std::string, std::vector<std::string>> accountsOf;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        OpeningFields row;
        if (!ReadOpeningFields(s.Get(), &row, error)) {
            return false;
        }
        if (!row.hasCode) {
            continue;  // no code is in a code range
        }
        const std::string code(row.code);
        auto found = accountsOf.find(code);
        if (found == accountsOf.end()) {
            found = accountsOf.emplace(code, AccountsOf(code)).first;
        }
        for (const Side& side : chart_.SidesOf(codes_.Id(Folded(code)))) {
            const Num jf = row.Debit(side.fx);
            const Num df = row.Credit(side.fx);
            for (const std::string& folded : found->second) {
                auto& [opening, moved] = AccountNamed(folded).openings[{row.month, side.fx}];
                if (opening.year == kNull) {
                    opening.year = moved.year = row.year;
                }
                for (int n = 0; n < side.count; ++n) {
                    opening.jf.Add(jf);
                    opening.df.Add(df);
                    moved.jf.Add(row.jfLJ);
                    moved.df.Add(row.dfLJ);
                }
            }
        }
    }
    return rc == SQLITE_DONE || Fail(error);
}

bool GeneralLedger::ReadLeaves(std::string* error) {
    sqlite3_value* args[] = {args_[0].get(), args_[1].get(), args_[2].get()};
    Statement first;
    Statement next;
    if (!first.Prepare(db_, kFirstLeafSql, args) || !next.Prepare(db_, kNextLeafSql, args) ||
        !leafLines_.Prepare(db_, kLeafLinesSql, args) ||
        !leafLinesFrom_.Prepare(db_, kLeafLinesFromSql, args) ||
        !textMonth_.Prepare(db_, kLeafTextMonthSql, args)) {
        return Fail(error);
    }
    sqlite3_value* fourArgs[] = {args_[0].get(), args_[1].get(), args_[2].get(), args_[2].get()};
    if (!outOfOrder_.Prepare(db_, kLeafOutOfOrderSql, fourArgs) ||
        !leafVouchers_.Prepare(db_, kLeafVouchersSql, fourArgs)) {
        return Fail(error);
    }
    Statement* s = &first;
    while (true) {
        const int rc = s->Step();
        if (rc == SQLITE_DONE) {
            return true;
        }
        if (rc != SQLITE_ROW) {
            return Fail(error);
        }
        Leaf leaf;
        leaf.code.reset(sqlite3_value_dup(sqlite3_column_value(s->Get(), 0)));
        if (!leaf.code) {
            *error = "ledger: out of memory";
            return false;
        }
        const std::string code(TextOf(s->Get(), 0));
        leaf.sides = chart_.SidesOf(codes_.Id(Folded(code)));
        std::vector<std::string> accounts = AccountsOf(code);
        for (size_t i = 0; i < accounts.size(); ++i) {
            if (std::find(accounts.begin(), accounts.begin() + static_cast<std::ptrdiff_t>(i),
                          accounts[i]) != accounts.begin() + static_cast<std::ptrdiff_t>(i)) {
                continue;  // counted with its first
            }
            const int times =
                static_cast<int>(std::count(accounts.begin(), accounts.end(), accounts[i]));
            AccountNamed(accounts[i]).leaves.emplace_back(leaves_.size(), times);
        }
        leaves_.push_back(std::move(leaf));
        // The next leaf: the first code after this one (letter case aside).
        if (!Rebind(next, {leaves_.back().code.get(), args_[1].get(), args_[2].get()})) {
            return Fail(error);
        }
        s = &next;
    }
}

template <typename Read>
bool GeneralLedger::ReadLeafMonth(Statement& s, bool all, std::int32_t month, LeafPlace& place,
                                  Read read, std::string* error) {
    place.more = false;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        std::int32_t lineMonth;
        if (!Int(s.Get(), 2, &lineMonth)) {
            *error = "ledger: a voucher line's number, date or attribute out of range";
            return false;
        }
        if (!all && lineMonth != month) {
            // The months of a leaf come in ascending order: the next month begins here.
            place.more = true;
            place.month = lineMonth;
            place.from.reset(sqlite3_value_dup(sqlite3_column_value(s.Get(), 2)));
            place.value.reset(sqlite3_value_dup(sqlite3_column_value(s.Get(), 2)));
            if (!place.from || !place.value) {
                *error = "ledger: out of memory";
                return false;
            }
            break;
        }
        if (!read(s.Get(), lineMonth)) {
            return false;
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        return Fail(error);
    }
    sqlite3_reset(s.Get());
    return true;
}

bool GeneralLedger::OpenAccount(std::string* error) {
    const Account& account = accounts_[account_];
    ReleaseSlots();
    slotOf_.assign(account.leaves.size(), -1);
    places_.clear();
    carried_ = 0;
    places_.resize(account.leaves.size());
    allAtOnce_ = false;
    for (size_t r = 0; r < account.leaves.size(); ++r) {
        sqlite3_value* leaf = leaves_[account.leaves[r].first].code.get();
        if (!Rebind(textMonth_, {leaf, args_[2].get()})) {
            return Fail(error);
        }
        const int rc = textMonth_.Step();
        sqlite3_reset(textMonth_.Get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return Fail(error);
        }
        allAtOnce_ = allAtOnce_ || rc == SQLITE_ROW;
        // The leaf's first month: that of its first line (read from the first line on).
        if (!Rebind(leafLines_, {leaf, args_[2].get()})) {
            return Fail(error);
        }
        const int first = leafLines_.Step();
        if (first != SQLITE_ROW && first != SQLITE_DONE) {
            return Fail(error);
        }
        LeafPlace& place = places_[r];
        place.more = first == SQLITE_ROW;
        if (place.more && !Int(leafLines_.Get(), 2, &place.month)) {
            *error = "ledger: a voucher line's number, date or attribute out of range";
            return false;
        }
        if (place.more) {
            place.value.reset(sqlite3_value_dup(sqlite3_column_value(leafLines_.Get(), 2)));
            if (!place.value) {
                *error = "ledger: out of memory";
                return false;
            }
        }
        sqlite3_reset(leafLines_.Get());
    }
    nextOpening_ = account.openings.begin();
    balanceJf_ = balanceDf_ = cumulativeJf_ = cumulativeDf_ = Sum();
    open_ = true;
    return true;
}

bool GeneralLedger::NextBatch(std::string* error) {
    while (true) {
        if (inMonth_) {
            if (!ReadVouchers(error)) {
                return false;
            }
            if (!rows_.empty()) {
                return true;
            }
            continue;
        }
        if (!open_) {
            if (account_ == accounts_.size()) {
                done_ = true;
                return true;
            }
            if (!OpenAccount(error)) {
                return false;
            }
        }
        const Account& account = accounts_[account_];
        // The account's next month: the first of its leaves' next lines and its openings.
        bool any = nextOpening_ != account.openings.end();
        std::int32_t month = any ? nextOpening_->first.first : 0;
        for (const LeafPlace& place : places_) {
            if (place.more) {
                month = any ? std::min(month, place.month) : place.month;
                any = true;
            }
        }
        if (!any) {
            ReleaseSlots();
            places_.clear();
            carried_ = 0;
            open_ = false;
            ++account_;
            continue;
        }
        bool byVoucher;
        if (!StartMonth(month, &byVoucher, error)) {
            return false;
        }
        if (byVoucher) {
            continue;
        }
        if (!ReadBatch(allAtOnce_, month, error)) {
            return false;
        }
        MakeRows(allAtOnce_, month);
        if (!rows_.empty()) {
            return true;
        }
    }
}

bool GeneralLedger::ReadBatch(bool all, std::int32_t month, std::string* error) {
    const Account& account = accounts_[account_];
    // The leaves' places move on past what the statements kept stand on, and past what they
    // read ahead.
    ReleaseSlots();
    for (LeafPlace& place : places_) {
        DropCarry(place);
    }
    StartTexts();
    for (size_t r = 0; r < places_.size(); ++r) {
        LeafPlace& place = places_[r];
        if (!place.more || (!all && place.month != month)) {
            continue;
        }
        const Leaf& leaf = leaves_[account.leaves[r].first];
        const int times = account.leaves[r].second;
        // From the leaf's first line, or from the month its next line holds.
        Statement& s = place.from ? leafLinesFrom_ : leafLines_;
        const bool bound = place.from
                               ? Rebind(s, {leaf.code.get(), args_[2].get(), place.from.get()})
                               : Rebind(s, {leaf.code.get(), args_[2].get()});
        if (!bound) {
            return Fail(error);
        }
        RunMaker runs(texts_, pieces_, leaf, times);
        auto readLine = [&](sqlite3_stmt* st, std::int32_t lineMonth) {
            return runs.Line(st, lineMonth, error);
        };
        if (!ReadLeafMonth(s, all, month, place, readLine, error)) {
            return false;
        }
        runs.Close();
    }
    return true;
}

void GeneralLedger::StartTexts() {
    texts_.Clear();
    pieces_.clear();
    shown_ = texts_.Id(accounts_[account_].shown);
    lastYear_ = texts_.Id("上年结转");
    lastMonth_ = texts_.Id("上月结转");
    monthTotal_ = texts_.Id("月    计");
    cumulative_ = texts_.Id("累    计");
}

bool GeneralLedger::ReadMonth(Statement& s, int rc, std::int32_t month, double first, size_t limit,
                              std::vector<AheadLine>& lines, std::string& zys, MonthRead* read,
                              std::string* error) {
    // The month's lines as the index holds them: by month value, then voucher number.  Read
    // voucher by voucher, it must have one month value and voucher numbers that are numbers
    // (or Null); the month after it must begin at the next whole month.
    const size_t from = lines.size();
    std::int32_t lastPzh = kNull;
    size_t lastZy = 0;
    std::string_view lastCode;
    bool lastCodeNull = false;
    read->odd = false;
    while (rc == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        // kjdm, kjsx, month, day, pzh, fjs, zy, jfJE, dfJE, year: each value taken once.
        sqlite3_value* v[10];
        for (int i = 0; i < 10; ++i) {
            v[i] = sqlite3_column_value(st, i);
        }
        std::int32_t lineMonth;
        std::int32_t pzh;
        if (!WholeOf(v[2], &lineMonth) || !WholeOf(v[4], &pzh)) {
            *error = "ledger: a voucher line's number, date or attribute out of range";
            return false;
        }
        if (lineMonth != month) {
            // The months of a leaf come in ascending order: the next month begins here.
            const int monthType = sqlite3_value_type(v[2]);
            read->odd =
                read->odd || ((monthType == SQLITE_INTEGER || monthType == SQLITE_FLOAT) &&
                              sqlite3_value_double(v[2]) <
                                  static_cast<double>(static_cast<std::int64_t>(month) + 1));
            read->stop = MonthRead::MonthEnd;
            read->next = lineMonth;
            return true;
        }
        if (lines.size() - from >= limit && pzh != lastPzh) {
            read->stop = MonthRead::Limit;
            read->next = pzh;
            return true;
        }
        const double monthValue = sqlite3_value_double(v[2]);
        const int pzhType = sqlite3_value_type(v[4]);
        read->odd = read->odd || monthValue > first ||
                    (monthValue == first && (pzhType == SQLITE_TEXT || pzhType == SQLITE_BLOB));
        AheadLine line;
        std::int32_t kjsx;
        line.pzh = pzh;
        if (!WholeOf(v[1], &kjsx) || !WholeOf(v[3], &line.day) || !WholeOf(v[5], &line.fjs) ||
            !WholeOf(v[9], &line.year)) {
            *error = "ledger: a voucher line's number, date or attribute out of range";
            return false;
        }
        // The code as spelt, told apart from the line before's (whose text stands until the
        // statement steps: kept as it was read into `code_`).
        const bool codeNull = sqlite3_value_type(v[0]) == SQLITE_NULL;
        const std::string_view code = codeNull ? std::string_view() : TextOfValue(v[0]);
        line.codeChanged = lines.size() == from || codeNull != lastCodeNull || code != lastCode;
        if (line.codeChanged) {
            lastCodeNull = codeNull;
            code_.assign(code);
            lastCode = code_;
        }
        line.zyNull = sqlite3_value_type(v[6]) == SQLITE_NULL;
        const std::string_view zy = line.zyNull ? std::string_view() : TextOfValue(v[6]);
        // A summary as the line before's is kept once.
        if (lines.size() > from && !lines.back().zyNull && !line.zyNull &&
            std::string_view(zys.data() + lastZy, lines.back().zyBytes) == zy) {
            line.zyAt = static_cast<std::uint32_t>(lastZy);
        } else {
            lastZy = zys.size();
            line.zyAt = static_cast<std::uint32_t>(lastZy);
            zys.append(zy);
        }
        line.zyBytes = static_cast<std::uint32_t>(zy.size());
        line.jf = NumberOf(v[7]);
        line.df = NumberOf(v[8]);
        lines.push_back(line);
        lastPzh = pzh;
        rc = s.Step();
    }
    if (rc != SQLITE_DONE) {
        return Fail(error);
    }
    read->stop = MonthRead::Done;
    sqlite3_reset(s.Get());
    return true;
}

bool GeneralLedger::Fill(Cursor& c, Statement& s, int rc, bool* odd, std::string* error) {
    c.ahead.clear();
    c.taken = 0;
    c.zys.clear();
    c.rest = false;
    c.nextMore = false;
    MonthRead read;
    if (!ReadMonth(s, rc, month_, sqlite3_value_double(c.month.get()), aheadLimit_, c.ahead, c.zys,
                   &read, error)) {
        return false;
    }
    if (odd) {
        *odd = *odd || read.odd;
    }
    if (read.stop == MonthRead::Limit) {
        c.rest = true;
        c.restPzh = read.next;
    } else if (read.stop == MonthRead::MonthEnd) {
        c.nextMore = true;
        c.nextMonth = read.next;
        c.nextValue.reset(sqlite3_value_dup(sqlite3_column_value(s.Get(), 2)));
        if (!c.nextValue) {
            *error = "ledger: out of memory";
            return false;
        }
    }
    return true;
}

bool GeneralLedger::Carry(Cursor& c, Statement& s, std::string* error) {
    LeafPlace& place = places_[c.leaf];
    DropCarry(place);
    MonthNumber number;
    if (carried_ >= kCarryBudget || !ToNumber(c.nextValue.get(), &number)) {
        return true;
    }
    const size_t room = std::min(kCarryLines, kCarryBudget - carried_);
    std::int32_t month = c.nextMonth;
    while (true) {
        const size_t lines = place.carryLines.size();
        const size_t bytes = place.carryZys.size();
        MonthRead read;
        // A line that cannot be read is left to the month's turn, to fail the reading then, as
        // when nothing is read ahead.
        std::string failure;
        const bool ok =
            ReadMonth(s, SQLITE_ROW, month, number.AsDouble(), room - std::min(room, lines),
                      place.carryLines, place.carryZys, &read, &failure);
        if (!ok || read.stop == MonthRead::Limit) {
            // Too many lines for what is left: the month is read when its turn comes.
            place.carryLines.resize(lines);
            place.carryZys.resize(bytes);
            break;
        }
        place.carried.push_back(CarriedMonth{month, number, read.odd, place.carryLines.size()});
        if (read.stop == MonthRead::Done) {
            place.afterMore = false;
            break;
        }
        month = read.next;
        if (!ToNumber(sqlite3_column_value(s.Get(), 2), &number)) {
            DropCarry(place);  // not a month read voucher by voucher
            return true;
        }
        if (place.carryLines.size() >= room) {
            break;
        }
    }
    if (place.carried.empty()) {
        DropCarry(place);
        return true;
    }
    place.afterMonth = month;
    place.afterValue = number;
    carried_ += place.carryLines.size();
    return true;
}

bool GeneralLedger::MakeValue(const MonthNumber& number, Value* value, std::string* error) {
    if (!number_.Get()) {
        sqlite3_value* args[] = {args_[2].get()};
        if (!number_.Prepare(db_, "SELECT ?1", args)) {
            return Fail(error);
        }
    }
    sqlite3_reset(number_.Get());
    const int bound = number.real ? sqlite3_bind_double(number_.Get(), 1, number.value)
                                  : sqlite3_bind_int64(number_.Get(), 1, number.whole);
    if (bound != SQLITE_OK || number_.Step() != SQLITE_ROW) {
        return Fail(error);
    }
    value->reset(sqlite3_value_dup(sqlite3_column_value(number_.Get(), 0)));
    sqlite3_reset(number_.Get());
    if (!*value) {
        *error = "ledger: out of memory";
        return false;
    }
    return true;
}

void GeneralLedger::DropCarry(LeafPlace& place) {
    carried_ -= place.carryLines.size() - std::min(place.carryLines.size(), place.carryTaken);
    std::vector<AheadLine>().swap(place.carryLines);
    std::string().swap(place.carryZys);
    place.carried.clear();
    place.carryAt = 0;
    place.carryTaken = 0;
    place.afterMore = true;
}

bool GeneralLedger::TakeCarried(Cursor& c, LeafPlace& place, bool* odd, std::string* error) {
    CarriedMonth& month = place.carried[place.carryAt];
    c.ahead.assign(place.carryLines.begin() + static_cast<std::ptrdiff_t>(place.carryTaken),
                   place.carryLines.begin() + static_cast<std::ptrdiff_t>(month.end));
    c.zys = place.carryZys;
    carried_ -= month.end - place.carryTaken;
    place.carryTaken = month.end;
    *odd = month.odd;
    ++place.carryAt;
    if (place.carryAt < place.carried.size()) {
        c.nextMore = true;
        c.nextMonth = place.carried[place.carryAt].month;
        return MakeValue(place.carried[place.carryAt].value, &c.nextValue, error);
    }
    c.nextMore = place.afterMore;
    c.nextMonth = place.afterMonth;
    const MonthNumber after = place.afterValue;
    DropCarry(place);
    return !c.nextMore || MakeValue(after, &c.nextValue, error);
}

int GeneralLedger::FreeSlot(bool parked) {
    for (int i = 0; i < static_cast<int>(kSlots); ++i) {
        if (!slots_[i].standing) {
            return i;
        }
    }
    if (parked) {
        for (int i = 0; i < static_cast<int>(kSlots); ++i) {
            if (slots_[i].parked) {
                Release(i);
                return i;
            }
        }
    }
    return -1;
}

void GeneralLedger::Release(int slot) {
    Slot& k = slots_[slot];
    if (k.standing) {
        sqlite3_reset(k.standing->Get());
        if (k.parked) {
            slotOf_[k.leaf] = -1;
        }
    }
    k.standing = nullptr;
    k.parked = false;
}

void GeneralLedger::ReleaseSlots() {
    for (int i = 0; i < static_cast<int>(kSlots); ++i) {
        Release(i);
    }
}

bool GeneralLedger::Keep(Cursor& c, Statement& s, int slot, std::string* error) {
    c.slot = -1;
    if (slot >= 0) {
        Slot& k = slots_[slot];
        k.leaf = c.leaf;
        k.parked = !c.rest && c.nextMore;
        k.standing = c.rest || c.nextMore ? &s : nullptr;
        if (c.rest) {
            c.slot = slot;
        } else if (k.parked) {
            slotOf_[c.leaf] = slot;
        }
        return true;
    }
    if (c.rest) {
        c.next.reset(sqlite3_value_dup(sqlite3_column_value(s.Get(), 4)));
        if (!c.next) {
            *error = "ledger: out of memory";
            return false;
        }
    } else if (c.nextMore && !Carry(c, s, error)) {
        return false;
    }
    sqlite3_reset(s.Get());
    return true;
}

bool GeneralLedger::Refill(Cursor& c, std::string* error) {
    if (c.slot >= 0) {
        Statement& s = *slots_[c.slot].standing;
        return Fill(c, s, SQLITE_ROW, nullptr, error) && Keep(c, s, c.slot, error);
    }
    // Found again by a search of the index, by a statement it may keep.
    const int slot = FreeSlot(true);
    Statement* s = &leafVouchers_;
    if (slot >= 0) {
        std::unique_ptr<Statement>& kept = slots_[slot].vouchers;
        if (!kept) {
            kept = std::make_unique<Statement>();
            sqlite3_value* args[] = {args_[0].get(), args_[1].get(), args_[2].get(),
                                     args_[2].get()};
            if (!kept->Prepare(db_, kLeafVouchersSql, args)) {
                return Fail(error);
            }
        }
        s = kept.get();
    }
    sqlite3_value* leaf = leaves_[accounts_[account_].leaves[c.leaf].first].code.get();
    if (!Rebind(*s, {leaf, args_[2].get(), c.month.get(), c.next.get()})) {
        return Fail(error);
    }
    const int rc = s->Step();
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE) {
            *error = "ledger: the voucher lines changed while they were read";
            return false;
        }
        return Fail(error);
    }
    return Fill(c, *s, rc, nullptr, error) && Keep(c, *s, slot, error);
}

void GeneralLedger::DropCursors() {
    for (Cursor& c : cursors_) {
        if (c.slot >= 0) {
            Release(c.slot);
        }
    }
    cursors_.clear();
    waiting_.clear();
}

bool GeneralLedger::StartMonth(std::int32_t month, bool* byVoucher, std::string* error) {
    *byVoucher = false;
    if (allAtOnce_) {
        return true;
    }
    const Account& account = accounts_[account_];
    size_t leaves = 0;
    for (const LeafPlace& place : places_) {
        if (place.more && place.month == month) {
            if (sqlite3_value_type(place.value.get()) == SQLITE_NULL) {
                return true;  // a Null month: read at once
            }
            ++leaves;
        }
    }
    DropCursors();
    cursors_.reserve(leaves);
    aheadLimit_ = std::clamp(kAheadLines / std::max<size_t>(leaves, 1), kAheadMin, kAheadMax);
    month_ = month;
    for (size_t r = 0; r < places_.size(); ++r) {
        const LeafPlace& place = places_[r];
        if (!place.more || place.month != month) {
            continue;
        }
        Cursor& cursor = cursors_.emplace_back();
        cursor.leaf = r;
        cursor.month.reset(sqlite3_value_dup(place.value.get()));
        if (!cursor.month) {
            *error = "ledger: out of memory";
            return false;
        }
        sqlite3_value* leaf = leaves_[account.leaves[r].first].code.get();
        // A statement parked on the month's first line, or a search of the index from the month
        // its next line holds (no line of the leaf comes before it), by a statement it may keep.
        bool odd = false;
        if (!place.carried.empty()) {
            // Read ahead with the month before.
            if (!TakeCarried(cursor, places_[r], &odd, error)) {
                return false;
            }
            if (odd) {
                DropCursors();
                return true;
            }
            if (cursor.More()) {
                waiting_.emplace_back(cursor.Pzh(),
                                      static_cast<std::uint32_t>(cursors_.size() - 1));
                std::push_heap(waiting_.begin(), waiting_.end(), std::greater<>());
            }
            continue;
        }
        int slot = slotOf_[r];
        Statement* s = &leafLinesFrom_;
        int rc = SQLITE_ROW;
        if (slot >= 0) {
            slotOf_[r] = -1;
            slots_[slot].parked = false;
            s = slots_[slot].standing;
        } else {
            slot = FreeSlot(false);
            if (slot >= 0) {
                std::unique_ptr<Statement>& kept = slots_[slot].from;
                if (!kept) {
                    kept = std::make_unique<Statement>();
                    sqlite3_value* args[] = {args_[0].get(), args_[1].get(), args_[2].get()};
                    if (!kept->Prepare(db_, kLeafLinesFromSql, args)) {
                        return Fail(error);
                    }
                }
                s = kept.get();
            }
            if (!Rebind(*s, {leaf, args_[2].get(), place.value.get()})) {
                return Fail(error);
            }
            rc = s->Step();
        }
        if (!Fill(cursor, *s, rc, &odd, error) || !Keep(cursor, *s, slot, error)) {
            return false;
        }
        // The lines read ahead are not all the month's: the index tells.
        if (cursor.rest && !odd &&
            !MonthOutOfOrder(outOfOrder_, leaf, args_[2].get(), cursor.month.get(), month, &odd)) {
            return Fail(error);
        }
        if (odd) {
            DropCursors();
            return true;
        }
        if (cursor.More()) {
            waiting_.emplace_back(cursor.Pzh(), static_cast<std::uint32_t>(cursors_.size() - 1));
            std::push_heap(waiting_.begin(), waiting_.end(), std::greater<>());
        }
    }
    moves_.clear();
    monthOpened_ = false;
    inMonth_ = true;
    *byVoucher = true;
    return true;
}

bool GeneralLedger::ReadVouchers(std::string* error) {
    // The next vouchers of the month, from every leaf in turn, until some lines are read: the
    // pieces of a voucher row come leaf after leaf and, within a leaf, in the order of the index,
    // as when the month is read at once.
    const Account& account = accounts_[account_];
    StartTexts();
    rows_.clear();
    size_t lines = 0;
    while (!waiting_.empty()) {
        // The cursors standing on the smallest voucher number, in leaf order.
        const std::int32_t pzh = waiting_.front().first;
        while (!waiting_.empty() && waiting_.front().first == pzh) {
            const std::uint32_t at = waiting_.front().second;
            Cursor& c = cursors_[at];
            if (c.taken == c.ahead.size() && !Refill(c, error)) {
                return false;
            }
            const auto& [leaf, times] = account.leaves[c.leaf];
            RunMaker runs(texts_, pieces_, leaves_[leaf], times);
            for (; c.taken < c.ahead.size() && c.ahead[c.taken].pzh == pzh; ++c.taken) {
                runs.Line(c.ahead[c.taken], month_, c.zys);
                ++lines;
            }
            runs.Close();
            // The cursor waits on for its next voucher, or no more.
            if (c.More()) {
                waiting_.front().first = c.Pzh();
                SiftDown(waiting_);
            } else {
                std::pop_heap(waiting_.begin(), waiting_.end(), std::greater<>());
                waiting_.pop_back();
            }
        }
        if (lines >= kVoucherPieceLines && pzh >= 0) {
            break;
        }
    }
    const bool more = !waiting_.empty();
    rows_.reserve(pieces_.size() + 3 * account.openings.size() + 16);
    if (!monthOpened_) {
        AddOpeningRows(false, month_, moves_);
        monthOpened_ = true;
    }
    AddVoucherRows(moves_);
    const size_t bodyRows = rows_.size();
    RankSummaries();
    RunLedgerBalances(rows_, bodyRows, &Row::zyRank, balanceJf_, balanceDf_);
    if (!more) {
        AddTotals(moves_);
        moves_.clear();
        // Each leaf's next month begins where its lines of this one end.
        for (Cursor& c : cursors_) {
            LeafPlace& place = places_[c.leaf];
            place.more = c.nextMore;
            if (c.nextMore) {
                place.month = c.nextMonth;
                place.value.reset(sqlite3_value_dup(c.nextValue.get()));
                place.from = std::move(c.nextValue);
                if (!place.value) {
                    *error = "ledger: out of memory";
                    return false;
                }
            }
        }
        DropCursors();
        inMonth_ = false;
    }
    SortRows();
    return true;
}

void GeneralLedger::RankSummaries() {
    // As Pieces::RankSummaries, the ranks kept from batch to batch: a summary's rank orders it
    // among every summary kept (those equal by GBK sharing one), and so among the batch's.
    if (rankOf_.size() > kKeptGbkKeys) {
        rankOf_.clear();
        byKey_.clear();
    }
    std::vector<const std::int32_t*>& ranks = batchRanks_;
    ranks.assign(static_cast<size_t>(texts_.Count()), nullptr);
    for (const Row& row : rows_) {
        if (row.zy < 0 || ranks[static_cast<size_t>(row.zy)]) {
            continue;
        }
        const std::string& text = texts_.Text(row.zy);
        auto found = rankOf_.find(std::string_view(text));
        if (found == rankOf_.end()) {
            const auto [at, added] = byKey_.emplace(
                DbFunctions::GbkSortKey(text.data(), static_cast<int>(text.size())), 0);
            if (added) {
                PlaceRank(at);
            }
            found = rankOf_.emplace(text, &at->second).first;
        }
        ranks[static_cast<size_t>(row.zy)] = found->second;
    }
    // (Ranks are read only now: placing one may have moved the others.)
    for (Row& row : rows_) {
        row.zyRank = row.zy < 0 ? kNull : *ranks[static_cast<size_t>(row.zy)];
    }
}

void GeneralLedger::PlaceRank(std::map<std::string, std::int32_t>::iterator at) {
    // Halfway between the ranks of the keys either side; all of them spread out again when
    // there is no room between.
    constexpr std::int64_t kLow = -(std::int64_t{1} << 30);
    constexpr std::int64_t kHigh = std::int64_t{1} << 30;
    auto between = [&] {
        const std::int64_t low = at == byKey_.begin() ? kLow : std::prev(at)->second;
        const std::int64_t high = std::next(at) == byKey_.end() ? kHigh : std::next(at)->second;
        return high - low >= 2 ? std::optional<std::int32_t>((low + high) / 2) : std::nullopt;
    };
    std::optional<std::int32_t> rank = between();
    if (!rank) {
        const std::int64_t step = (kHigh - kLow) / static_cast<std::int64_t>(byKey_.size() + 1);
        std::int64_t next = kLow;
        for (auto& [key, r] : byKey_) {
            next += step;
            r = static_cast<std::int32_t>(next);
        }
        rank = static_cast<std::int32_t>(at->second);
    }
    at->second = *rank;
}

void GeneralLedger::MakeRows(bool all, std::int32_t month) {
    const Account& account = accounts_[account_];
    rows_.clear();
    // Room for the voucher rows (no more than the pieces), the opening rows and the totals.
    rows_.reserve(pieces_.size() + 3 * account.openings.size() + 16);
    BatchMoves moves;
    AddOpeningRows(all, month, moves);
    AddVoucherRows(moves);
    const size_t bodyRows = rows_.size();
    RankSummaries();
    RunLedgerBalances(rows_, bodyRows, &Row::zyRank, balanceJf_, balanceDf_);
    AddTotals(moves);
    SortRows();
}

void GeneralLedger::AddOpeningRows(bool all, std::int32_t month, BatchMoves& moves) {
    const Account& account = accounts_[account_];
    for (; nextOpening_ != account.openings.end() && (all || nextOpening_->first.first == month);
         ++nextOpening_) {
        const auto& [key, sums] = *nextOpening_;
        Row row;
        std::tie(row.month, row.kjfx) = key;
        row.year = sums.first.year;
        row.flag = OpeningFlag(row.month);
        row.zy = row.month == 1 ? lastYear_ : lastMonth_;
        row.jf = Round2(sums.first.jf.Value());
        row.df = Round2(sums.first.df.Value());
        rows_.push_back(row);
        Moves& m = moves[key];
        m.year = sums.second.year;
        m.jf = sums.second.jf;
        m.df = sums.second.df;
    }
}

void GeneralLedger::AddVoucherRows(BatchMoves& moves) {
    // One voucher row per side and voucher row key: the pieces of the leaves in the order they
    // were read, put together; round(sum, 2) on the row, the month totals sum the unrounded
    // sums.
    std::vector<std::uint32_t>& order = order_;
    order.resize(pieces_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    auto keyOf = [this](std::uint32_t i) {
        const Piece& p = pieces_[i];
        return std::make_tuple(p.month, p.kjfx, p.year, p.pzh, p.zyKey, p.day, p.fjs, i);
    };
    // Pieces read voucher by voucher come with one month and year, their voucher numbers in
    // ascending order: in the order of the key once put by side (keeping their order), but for
    // the pieces of each voucher among themselves.
    bool byVoucher = true;
    bool oneSide = true;
    for (size_t i = 1; i < pieces_.size() && byVoucher; ++i) {
        const Piece& p = pieces_[i];
        byVoucher =
            p.month == pieces_[0].month && p.year == pieces_[0].year && p.pzh >= pieces_[i - 1].pzh;
        oneSide = oneSide && p.kjfx == pieces_[0].kjfx;
    }
    if (!byVoucher) {
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
    } else {
        if (!oneSide) {
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return pieces_[a].kjfx < pieces_[b].kjfx;
            });
        }
        for (size_t i = 0; i < order.size();) {
            const Piece& head = pieces_[order[i]];
            size_t end = i + 1;
            while (end < order.size() && pieces_[order[end]].kjfx == head.kjfx &&
                   pieces_[order[end]].pzh == head.pzh) {
                ++end;
            }
            if (end - i > 1) {
                std::sort(order.begin() + static_cast<std::ptrdiff_t>(i),
                          order.begin() + static_cast<std::ptrdiff_t>(end),
                          [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
            }
            i = end;
        }
    }
    // The month total of the rows' month and side, found again only when it changes.
    Moves* m = nullptr;
    std::int32_t mMonth = kNull;
    std::int32_t mKjfx = kNull;
    for (size_t i = 0; i < order.size();) {
        const Piece& head = pieces_[order[i]];
        Sum jf;
        Sum df;
        size_t end = i;
        for (; end < order.size(); ++end) {
            const Piece& p = pieces_[order[end]];
            if (p.month != head.month || p.kjfx != head.kjfx || p.year != head.year ||
                p.pzh != head.pzh || p.zyKey != head.zyKey || p.day != head.day ||
                p.fjs != head.fjs) {
                break;
            }
            jf.Add(p.jf);
            df.Add(p.df);
        }
        Row row;
        row.kjfx = head.kjfx;
        row.year = head.year;
        row.month = head.month;
        row.day = head.day;
        row.pzh = head.pzh;
        row.fjs = head.fjs;
        row.zy = head.zy;
        row.flag = Flag(LedgerFlag::Voucher);
        row.jf = Round2(jf.Value());
        row.df = Round2(df.Value());
        rows_.push_back(row);
        if (!m || head.month != mMonth || head.kjfx != mKjfx) {
            m = &moves[{head.month, head.kjfx}];
            mMonth = head.month;
            mKjfx = head.kjfx;
        }
        if (!m->hasTotal) {
            m->hasTotal = true;
            m->total.year = head.year;
        }
        m->total.jf.Add(jf.Value());
        m->total.df.Add(df.Value());
        i = end;
    }
    pieces_.clear();
}

void GeneralLedger::AddTotals(BatchMoves& moves) {
    // The month totals (flag 8), each then added to what the cumulative totals add up.
    for (auto& [key, m] : moves) {
        if (!m.hasTotal) {
            continue;
        }
        Row row;
        std::tie(row.month, row.kjfx) = key;
        row.year = m.total.year;
        row.flag = Flag(LedgerFlag::MonthTotal);
        row.zy = monthTotal_;
        row.jf = Round2(m.total.jf.Value());
        row.df = Round2(m.total.df.Value());
        rows_.push_back(row);
        if (m.year == kNull) {
            m.year = row.year;
        }
        m.jf.Add(row.jf);
        m.df.Add(row.df);
    }
    // The cumulative totals (flag 9): month by month, the sides of a month together.
    for (auto at = moves.begin(); at != moves.end();) {
        auto end = at;
        for (; end != moves.end() && end->first.first == at->first.first; ++end) {
            cumulativeJf_.Add(end->second.jf.Value());
            cumulativeDf_.Add(end->second.df.Value());
        }
        for (; at != end; ++at) {
            Row row;
            std::tie(row.month, row.kjfx) = at->first;
            row.year = at->second.year;
            row.flag = Flag(LedgerFlag::Cumulative);
            row.zy = cumulative_;
            row.jf = Round2(cumulativeJf_.Value());
            row.df = Round2(cumulativeDf_.Value());
            rows_.push_back(row);
        }
    }
}

void GeneralLedger::SortRows() {
    // Ledger order: month, flag, pzh, zy by GBK, kjfx, day, fjs; rows that tie in the order
    // they were made.
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].made = static_cast<std::uint32_t>(i);
    }
    auto less = [](const Row& x, const Row& y) {
        return std::tie(x.month, x.flag, x.pzh, x.zyRank, x.kjfx, x.day, x.fjs, x.made) <
               std::tie(y.month, y.flag, y.pzh, y.zyRank, y.kjfx, y.day, y.fjs, y.made);
    };
    auto head = [](const Row& x) { return std::tie(x.month, x.flag, x.pzh); };
    // Rows already in order by month, flag and pzh (those of a batch read voucher by voucher on
    // one side) are put in order within each run of them that ties.
    bool runs = true;
    for (size_t i = 1; i < rows_.size() && runs; ++i) {
        runs = !(head(rows_[i]) < head(rows_[i - 1]));
    }
    if (!runs) {
        std::sort(rows_.begin(), rows_.end(), less);
        return;
    }
    for (auto at = rows_.begin(); at != rows_.end();) {
        auto end = at + 1;
        while (end != rows_.end() && head(*end) == head(*at)) {
            ++end;
        }
        if (end - at > 1) {
            std::sort(at, end, less);
        }
        at = end;
    }
}

void GeneralLedger::Column(sqlite3_context* ctx, size_t index, int c) const {
    // kjdm, flag, kjfx, year, month, day, pzh, fjs, zy, jfje, dfje, yeje.
    const Row& row = rows_[index - first_];
    switch (c) {
        case 0:
            ResultText(ctx, texts_, shown_);
            return;
        case 1:
            sqlite3_result_int(ctx, row.flag);
            return;
        case 2:
            ResultInt(ctx, row.kjfx);
            return;
        case 3:
            ResultInt(ctx, row.year);
            return;
        case 4:
            ResultInt(ctx, row.month);
            return;
        case 5:
            ResultInt(ctx, row.day);
            return;
        case 6:
            ResultInt(ctx, row.pzh);
            return;
        case 7:
            ResultInt(ctx, row.fjs);
            return;
        case 8:
            ResultText(ctx, texts_, row.zy);
            return;
        case 9:
            ResultNum(ctx, row.jf);
            return;
        case 10:
            ResultNum(ctx, row.df);
            return;
        default:
            ResultNum(ctx, row.ye);
            return;
    }
}

}  // namespace

std::unique_ptr<Result> ComputeGeneralLedger(sqlite3* db, sqlite3_value** args,
                                             std::string* error) {
    auto ledger = std::make_unique<GeneralLedger>(db);
    if (!ledger->Start(args, error)) {
        return nullptr;
    }
    return ledger;
}

}  // namespace LedgerTables
