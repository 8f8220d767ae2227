#pragma once
// A table function's work cut into parts that helper threads make while the caller hands the
// rows of those made over (the month-end balances and the month totals of a wide range,
// MonthBalances.h and MonthTotals.h).  Internal to the database layer.
//
// Each helper opens a read-only SQLite connection of its own to the caller's file and makes the
// parts in turn, the earliest waiting first, at most a few parts ahead of the one handed over;
// the caller makes the first part itself while the helpers open their connections, and any part
// a helper could not make.  What the helpers read is what the caller's connection would: the
// caller takes its read lock before the helpers start and holds it until they end, so no copy of
// the program commits in between; and a connection with uncommitted writes, one reading a
// write-ahead log and a read that spares memory (a page cache under 1 MiB, ReadRowsSparingCache:
// each helper's connection costs about half a MiB) make their work in one piece.  Helpers touch
// no Qt object and no state of the program but the parts they are given.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/base/WorkThread.h"
#include "core/db/LedgerPieces.h"
#include "core/db/SharedReadMoment.h"

namespace LedgerTables {

// How work is cut into parts made beside the reading (tests make it cut small work, or point the
// helpers at another file).  Read when a statement starts.
struct PartsSettings {
    int minRows = 2000;      // the sums of one month a range must hold to be cut
    int rowsPerPart = 400;   // the sums of that month in a part of balances
    int helpers = 3;         // helper threads, at most one fewer than the machine's cores
    std::string helperFile;  // the file the helpers open; empty: the reading connection's
};
PartsSettings& InPartsSettings();

// The parts made so far by the helpers and by the reading connection itself (for tests).
struct PartsMade {
    std::atomic<int> byHelpers{0};
    std::atomic<int> byReader{0};
};
PartsMade& InPartsCount();

namespace Pieces {

// The helpers the settings and the machine allow on `db`: none for a database without a file or
// a connection with uncommitted writes.  Cheap; asked first.
int HelpersFor(sqlite3* db);

// Takes the caller's read moment on `db` into `moment`, held until it goes, and tells whether
// helpers may read beside it: not when the moment cannot be shared (a write-ahead log, writes
// not yet committed; the file's journal mode as the holding read found it, SharedReadMoment.h)
// or when the read spares memory.  Asked once the work is known to be wide.  False, with the
// reason in `*error`, also when the file cannot be read (`*error` stays empty otherwise).
bool HelpersMayRead(sqlite3* db, DbDetail::SharedReadMoment* moment, std::string* error);

// The file the helpers of `db` open.
std::string HelperFile(sqlite3* db);

// Parts 0 .. count-1, each made by `make` on a given connection (with its statements kept in
// `cache`, nullptr on the caller's connection) into a `Made`.
template <typename Made>
class PartsMaker {
public:
    using Make = std::function<std::unique_ptr<Made>(sqlite3* db, size_t part,
                                                     StatementCache* cache, std::string* error)>;

    PartsMaker(sqlite3* db, size_t count, Make make)
        : db_(db), states_(count, kWaiting), made_(count), make_(std::move(make)) {}
    ~PartsMaker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (WorkThread& t : helpers_) {
            (void)t.Wait();
        }
    }
    PartsMaker(const PartsMaker&) = delete;
    PartsMaker& operator=(const PartsMaker&) = delete;

    // Starts `helpers` threads on `file`, which may make parts up to `ahead` past the one taken.
    void Start(const std::string& file, int helpers, size_t ahead) {
        ahead_ = ahead;
        helping_ = helpers;
        for (int i = 0; i < helpers; ++i) {
            bool started = false;
            try {
                started = helpers_.emplace_back([this, file] { Help(file); }).Started();
                if (!started) {
                    helpers_.pop_back();
                }
            } catch (const std::bad_alloc&) {  // no memory to keep another helper
            }
            if (!started) {
                // No more threads to be had (a limit of the system): fewer helpers, or the
                // caller alone.
                std::lock_guard<std::mutex> lock(mutex_);
                helping_ -= helpers - i;
                break;
            }
        }
    }

    // Part `i`, taken once, in order: waits for a helper making it, or makes it on the caller's
    // connection.  nullptr, with the reason in `*error`, when it cannot be read.
    std::unique_ptr<Made> Take(size_t i, std::string* error) {
        std::unique_lock<std::mutex> lock(mutex_);
        current_ = i;
        changed_.notify_all();  // one more part may be made ahead
        changed_.wait(lock, [&] {
            return states_[i] == kMade || states_[i] == kFailed ||
                   (states_[i] == kWaiting && (helping_ == 0 || i == 0));
        });
        if (states_[i] == kMade) {
            return std::move(made_[i]);
        }
        states_[i] = kMaking;
        lock.unlock();
        std::unique_ptr<Made> made = make_(db_, i, nullptr, error);
        if (made) {
            ++InPartsCount().byReader;
        }
        return made;
    }

private:
    enum State { kWaiting, kMaking, kMade, kFailed };

    void Help(const std::string& file) {
        sqlite3* db = nullptr;
        const bool opened =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr) == SQLITE_OK;
        {
            StatementCache cache;
            std::unique_lock<std::mutex> lock(mutex_);
            while (opened) {
                size_t next = states_.size();
                changed_.wait(lock, [&] {
                    if (stop_) {
                        return true;
                    }
                    next = current_;
                    while (next < states_.size() && states_[next] != kWaiting) {
                        ++next;
                    }
                    return next >= states_.size() || next <= current_ + ahead_;
                });
                if (stop_ || next >= states_.size()) {
                    break;
                }
                states_[next] = kMaking;
                lock.unlock();
                std::string why;
                std::unique_ptr<Made> made;
                // A part the helper cannot make (no memory for it) is made by the caller.  Caught
                // here, without wrapping the call in anything that may itself need memory: a
                // throw past this point would leave the part taken and the caller waiting for it.
                try {
                    made = make_(db, next, &cache, &why);
                } catch (...) {
                    made.reset();
                }
                lock.lock();
                states_[next] = made ? kMade : kFailed;
                made_[next] = std::move(made);
                changed_.notify_all();
                if (states_[next] == kFailed) {
                    break;  // the caller makes what is left of its own
                }
                ++InPartsCount().byHelpers;
            }
            --helping_;
        }
        changed_.notify_all();
        sqlite3_close(db);
    }

    sqlite3* db_;
    std::vector<State> states_;
    std::vector<std::unique_ptr<Made>> made_;
    Make make_;
    std::deque<WorkThread> helpers_;
    size_t ahead_ = 0;

    std::mutex mutex_;  // guards the states, the parts made, current_, stop_ and helping_
    std::condition_variable changed_;
    size_t current_ = 0;  // the part taken last
    bool stop_ = false;
    int helping_ = 0;  // the helpers that may still make a part
};

// A result whose rows are those of parts 0, 1, ... made by a PartsMaker (each a Result made
// whole), handed over in order; a part is let go once its rows have been read.
template <typename Made>
class PartsResult : public Result {
public:
    size_t Count() const override { return base_ + (made_ ? made_->Count() : 0); }
    void Column(sqlite3_context* ctx, size_t row, int column) const override {
        made_->Column(ctx, row - base_, column);
    }
    void ReleaseBefore(size_t row) override {
        if (made_ && row > base_) {
            made_->ReleaseBefore(row - base_);
        }
    }
    bool Ready(size_t row, std::string* error) override {
        while (row >= Count()) {
            if (started_) {
                if (current_ + 1 >= count_) {
                    return true;  // past the last row
                }
                base_ = Count();
                made_.reset();
                ++current_;
            }
            started_ = true;
            made_ = maker_->Take(current_, error);
            if (!made_) {
                return false;
            }
        }
        return true;
    }

protected:
    // Makes `count` parts by `make`, with `helpers` helpers on the file of `db` (`db` itself
    // makes those no helper makes).
    void StartParts(sqlite3* db, size_t count, int helpers, typename PartsMaker<Made>::Make make) {
        count_ = count;
        maker_ = std::make_unique<PartsMaker<Made>>(db, count, std::move(make));
        maker_->Start(HelperFile(db), helpers, 2 * static_cast<size_t>(helpers));
    }
    // Ends the helpers: called first by a derived class's destructor, before the values they
    // read go.
    void StopParts() { maker_.reset(); }
    // The part handed over now and the number of its first row.
    const Made* Current() const { return made_.get(); }
    size_t Base() const { return base_; }

private:
    std::unique_ptr<PartsMaker<Made>> maker_;
    std::unique_ptr<Made> made_;
    size_t count_ = 0;
    size_t base_ = 0;
    size_t current_ = 0;
    bool started_ = false;
};

}  // namespace Pieces
}  // namespace LedgerTables
