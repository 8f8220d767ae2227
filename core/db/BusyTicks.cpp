#include "core/db/BusyTicks.h"

#include <sqlite3.h>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/SqliteCallback.h"

namespace {

// Steps of SQLite's machine between two looks at the clock: a few microseconds of work.
constexpr int kStepsBetweenLooks = 4096;

}  // namespace

BusyTicks::BusyTicks(DbConnection& conn, std::function<void()> tick,
                     std::chrono::milliseconds every,
                     std::optional<std::chrono::milliseconds> first)
    : tick_(std::move(tick)), everyMs_(every.count()), dueMs_(first ? first->count() : everyMs_) {
    if (!conn.IsOpen() || !tick_ || conn.State() == nullptr) {
        return;
    }
    state_ = conn.State();
    clock_.start();
    // A tick that throws (no memory to paint) interrupts the statement, which then fails.
    sqlite3_progress_handler(state_->db, kStepsBetweenLooks,
                             DbDetail::CaughtOr<&BusyTicks::Handler, 1>, this);
    state_->busyWatch = this;
}

BusyTicks::~BusyTicks() {
    if (state_ != nullptr) {
        sqlite3_progress_handler(state_->db, 0, nullptr, nullptr);
        if (state_->busyWatch == this) {
            state_->busyWatch = nullptr;
        }
    }
}

void BusyTicks::Poll(DbConnection& conn) {
    const auto& state = conn.State();
    if (state != nullptr && state->busyWatch != nullptr) {
        Handler(state->busyWatch);
    }
}

void BusyTicks::WhileWaiting(DbDetail::ConnectionState& state) noexcept {
    if (state.busyWatch == nullptr) {
        return;
    }
    try {
        Handler(state.busyWatch);
    } catch (...) {
    }
}

int BusyTicks::Handler(void* self) {
    auto* me = static_cast<BusyTicks*>(self);
    // Another thread (a commit handed to it) touches nothing of the watch, which the window's
    // thread keeps.
    if (std::this_thread::get_id() != me->thread_ || me->inTick_ ||
        me->clock_.elapsed() < me->dueMs_) {
        return 0;
    }
    me->inTick_ = true;
    struct TickEnds {  // also when the tick throws: the next statement's ticks still come
        BusyTicks* me;
        ~TickEnds() { me->inTick_ = false; }
    } ends{me};
    ++me->ticks_;
    me->tick_();
    me->clock_.restart();
    me->dueMs_ = me->everyMs_;
    return 0;
}
