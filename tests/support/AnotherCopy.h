#pragma once
// Another program copy writing a set's database, for the tests of this copy's reads and locks: a
// thread of the test on a connection of its own, made through SQLite directly (not through the
// database layer, whose idle connections and busy wait it must not share).

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <QDeadlineTimer>

#include "core/db/SqliteCallback.h"

namespace TestSupport {

// Runs `work(db)` on a thread of its own, on a connection of its own to the database `path`
// (opened read and write; `work` does not run when it cannot be opened).  A lock of another
// connection that its statements meet is waited for, noted as waited for, until `waitMs` after
// the start; past that the statement fails as busy.  The destructor waits for the work's end.
class AnotherCopy {
public:
    AnotherCopy(const std::string& path, int waitMs, std::function<void(sqlite3* db)> work)
        : deadline_(waitMs), work_(std::move(work)) {
        thread_ = std::thread([this, path] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_handler(db, DbDetail::Caught<&AnotherCopy::Busy>, this);
                work_(db);
            } else {
                notOpened_ = sqlite3_errmsg(db);
            }
            sqlite3_close(db);
            ended_ = true;
        });
    }
    ~AnotherCopy() { Join(); }
    AnotherCopy(const AnotherCopy&) = delete;
    AnotherCopy& operator=(const AnotherCopy&) = delete;

    // Whether a statement of the work has waited for another connection's lock (so far).
    bool Waited() const { return waited_; }
    bool Ended() const { return ended_; }
    // Waits for the work's end.
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Why the database could not be opened, once the work has ended; empty when it opened.
    const std::string& NotOpened() const { return notOpened_; }

private:
    static int Busy(void* self, int) noexcept {
        auto* copy = static_cast<AnotherCopy*>(self);
        copy->waited_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return copy->deadline_.hasExpired() ? 0 : 1;
    }

    const QDeadlineTimer deadline_;
    const std::function<void(sqlite3* db)> work_;
    std::atomic<bool> waited_{false}, ended_{false};
    std::string notOpened_;
    std::thread thread_;  // started once the rest is set
};

}  // namespace TestSupport
