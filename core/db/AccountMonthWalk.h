#pragma once
// The walk the detail ledger (ledger_mx) and the item ledger (ledger_mf) share while SQLite reads
// them: the voucher lines of the code range come one after another from one statement in index
// order (code, month, ...), the opening rows are held per account (the folded code) under keys
// that hold the month, and each account is made month by month: a batch is the first month of
// the account's waiting line and of its next opening rows.  An account with a line whose month
// is a text (after the numbers in the index) is made in one batch.  A month whose voucher numbers
// come in ascending order may be made in pieces of whole vouchers (ByVoucher), a few dozen lines
// at a time: MakeBatch is then called again for the same month.
//
// A ledger derives from AccountMonthWalk<Ledger, Row, Openings> (CRTP) and gives:
//   bool TakeLine(sqlite3_stmt*, std::string* error)
//                                           takes the line just read (sets pending_) or passes
//                                           it over
//   std::int32_t LineMonth() const          the waiting line's month
//   static std::int32_t KeyMonth(const typename Openings::key_type&)
//   bool OpenAccount(std::string* error)    the account's own state, after ChooseAccount()
//   bool MakeBatch(std::int32_t month, std::string* error)
//                                           the rows of the month (all of the account's when
//                                           allAtOnce_) into rows_
//   void StartMonth(std::int32_t month)     the month's opening rows and sums, from BeginBatch

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/db/DbConnectionPool.h"
#include "core/db/GeneralLedger.h"
#include "core/db/LedgerPieces.h"

namespace LedgerTables::Pieces {

struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using Value = std::unique_ptr<sqlite3_value, ValueFree>;

template <typename Ledger, typename Row, typename Openings>
class AccountMonthWalk : public BatchedResult<Row> {
protected:
    explicit AccountMonthWalk(sqlite3* db) : db_(db) {}

    bool Fail(std::string* error) const {
        *error = DbDetail::LastError(db_).toStdString();
        return false;
    }

    // Keeps the year (the third argument) for the text-month check.
    bool KeepYear(sqlite3_value** args, std::string* error) {
        year_.reset(sqlite3_value_dup(args[2]));
        if (!year_) {
            *error = "ledger: out of memory";
        }
        return year_ != nullptr;
    }

    // The next account in code order: that of the waiting line or of the next opening rows (the
    // index orders the codes as their folded bytes), with its opening rows.
    void ChooseAccount() {
        const bool openings = nextOpenings_ != openings_.end();
        account_ = pending_ && (!openings || lineAccount_ <= nextOpenings_->first)
                       ? lineAccount_
                       : nextOpenings_->first;
        if (openings && nextOpenings_->first == account_) {
            nextOpening_ = nextOpenings_->second.begin();
            openingsEnd_ = nextOpenings_->second.end();
            ++nextOpenings_;
        } else {
            nextOpening_ = openingsEnd_ = noOpenings_.end();
        }
    }

    // Whether the account's waiting line has a line of the year whose month is a text.
    bool LineMonthIsText(bool* text, std::string* error) {
        *text = false;
        if (!pending_ || lineAccount_ != account_) {
            return true;
        }
        sqlite3_stmt* check = textMonth_.Get();
        sqlite3_reset(check);
        if (sqlite3_bind_value(check, 1, sqlite3_column_value(lines_.Get(), 0)) != SQLITE_OK ||
            sqlite3_bind_value(check, 2, year_.get()) != SQLITE_OK) {
            return Fail(error);
        }
        const int rc = sqlite3_step(check);
        sqlite3_reset(check);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return Fail(error);
        }
        *text = rc == SQLITE_ROW;
        return true;
    }

    // Whether the waiting line's month (of the account) can be read voucher by voucher (in
    // pieces of whole vouchers): its month (column `monthColumn` of the line, `lineMonth` as a
    // whole number) is a number and not out of order (MonthOutOfOrder).  The code is the line's
    // column 0.
    bool ByVoucher(int monthColumn, std::int32_t lineMonth, bool* byVoucher, std::string* error) {
        sqlite3_stmt* st = lines_.Get();
        return InOrder(sqlite3_column_value(st, 0), sqlite3_column_value(st, monthColumn),
                       lineMonth, byVoucher, error);
    }

    // Whether the month of the code `code` whose first line holds the month `month` (`lineMonth`
    // as a whole number) is a number and not out of order (MonthOutOfOrder).
    bool InOrder(sqlite3_value* code, sqlite3_value* month, std::int32_t lineMonth, bool* inOrder,
                 std::string* error) {
        *inOrder = false;
        if (sqlite3_value_type(month) == SQLITE_NULL) {
            return true;  // a Null month: read at once
        }
        if (outOfOrderStmt_.Get() == nullptr) {
            // Prepared when first wanted; every value is bound below.
            sqlite3_value* args[] = {year_.get(), year_.get(), year_.get(), year_.get()};
            if (!outOfOrderStmt_.Prepare(db_, kLeafOutOfOrderSql, args)) {
                return Fail(error);
            }
        }
        bool outOfOrder = false;
        if (!MonthOutOfOrder(outOfOrderStmt_, code, year_.get(), month, lineMonth, &outOfOrder)) {
            return Fail(error);
        }
        *inOrder = !outOfOrder;
        return true;
    }

    // Where a batch of the month `month` stands: `*goesOn` when it goes on with the month of the
    // piece before; otherwise the month starts (the ledger's StartMonth: its opening rows and
    // sums) and whether it is read in pieces is found (the waiting line's month `lineMonth`, in
    // its column `monthColumn`).  The ledger calls EndMonth() once the month's last line is read.
    //
    // With `late`, a month whose first line holds a number is begun in pieces and whether it may
    // be is asked only where its first piece would end (PieceMayEnd): a month that ends within
    // its first piece is made alike either way, and most months of most accounts do, so most
    // months ask nothing.
    bool BeginBatch(std::int32_t month, std::int32_t lineMonth, int monthColumn, bool* goesOn,
                    std::string* error, bool late = false) {
        *goesOn = inMonth_ && month == month_;
        if (*goesOn) {
            return true;
        }
        inMonth_ = false;
        unasked_ = false;
        month_ = month;
        static_cast<Ledger&>(*this).StartMonth(month);
        bool piece = false;
        if (!allAtOnce_ && pending_ && lineAccount_ == account_ && lineMonth == month) {
            sqlite3_stmt* st = lines_.Get();
            if (!late) {
                if (!ByVoucher(monthColumn, lineMonth, &piece, error)) {
                    return false;
                }
            } else if (sqlite3_column_type(st, monthColumn) != SQLITE_NULL) {
                // The first line's code and month, for the question asked later.
                askCode_.reset(sqlite3_value_dup(sqlite3_column_value(st, 0)));
                askMonth_.reset(sqlite3_value_dup(sqlite3_column_value(st, monthColumn)));
                if (!askCode_ || !askMonth_) {
                    *error = "ledger: out of memory";
                    return false;
                }
                askWholeMonth_ = lineMonth;
                unasked_ = piece = true;
            }
        }
        inMonth_ = piece;
        return true;
    }

    // Where the month being made in pieces would end a piece (before its next voucher): whether
    // it may, asked of the month begun with `late` the first time; a month out of order is then
    // made at once from here on (its lines read so far stay in the batch, which no piece before
    // has ended).
    bool PieceMayEnd(bool* mayEnd, std::string* error) {
        if (unasked_) {
            unasked_ = false;
            bool inOrder = false;
            if (!InOrder(askCode_.get(), askMonth_.get(), askWholeMonth_, &inOrder, error)) {
                return false;
            }
            inMonth_ = inOrder;
        }
        *mayEnd = inMonth_;
        return true;
    }
    void EndMonth() { inMonth_ = false; }

    // Steps the lines to the next one the ledger takes, unless a line read is waiting for its
    // batch.
    bool Fetch(std::string* error) {
        Ledger& self = static_cast<Ledger&>(*this);
        while (!pending_ && !linesDone_) {
            const int rc = lines_.Step();
            if (rc == SQLITE_DONE) {
                linesDone_ = true;
                break;
            }
            if (rc != SQLITE_ROW) {
                return Fail(error);
            }
            if (!self.TakeLine(lines_.Get(), error)) {
                return false;
            }
        }
        return true;
    }

    // Makes the rows of the account's next month (or of all its months), moving on to the next
    // account when one is done; done_ past the last.
    bool NextBatch(std::string* error) override {
        Ledger& self = static_cast<Ledger&>(*this);
        while (true) {
            if (!Fetch(error)) {
                return false;
            }
            if (!open_) {
                if (!pending_ && nextOpenings_ == openings_.end()) {
                    this->done_ = true;
                    return true;
                }
                ChooseAccount();
                if (!self.OpenAccount(error)) {
                    return false;
                }
                open_ = true;
            }
            // The account's next month: the first of its next line's and its next opening rows'.
            const bool line = pending_ && lineAccount_ == account_;
            if (!line && nextOpening_ == openingsEnd_) {
                open_ = false;
                continue;
            }
            std::int32_t month = line ? self.LineMonth() : Ledger::KeyMonth(nextOpening_->first);
            if (nextOpening_ != openingsEnd_) {
                month = std::min(month, Ledger::KeyMonth(nextOpening_->first));
            }
            if (!self.MakeBatch(month, error)) {
                return false;
            }
            if (!this->rows_.empty()) {
                return true;
            }
        }
    }

    sqlite3* db_;
    Value year_;
    std::map<std::string, Openings> openings_;  // by account (the folded code)
    typename std::map<std::string, Openings>::const_iterator nextOpenings_;
    const Openings noOpenings_;

    // The lines, read one after another; a line read waits in the statement for its batch.
    Statement lines_;
    Statement textMonth_;
    Statement outOfOrderStmt_;  // for ByVoucher
    bool pending_ = false;
    bool linesDone_ = false;
    std::string lineAccount_;  // the waiting line's code, folded

    // The account being made.
    bool open_ = false;
    bool allAtOnce_ = false;
    bool inMonth_ = false;  // the month month_ is being made in pieces
    // Begun in pieces with BeginBatch's `late`, not yet asked whether it may be: the code and
    // month of its first line.
    bool unasked_ = false;
    Value askCode_;
    Value askMonth_;
    std::int32_t askWholeMonth_ = kNull;
    std::int32_t month_ = kNull;
    std::string account_;
    typename Openings::const_iterator nextOpening_;
    typename Openings::const_iterator openingsEnd_;
};

}  // namespace LedgerTables::Pieces
