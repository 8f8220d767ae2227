#pragma once
// Lets a window repaint while one long statement of a connection runs: SQLite's progress handler
// looks at the clock every few thousand steps of its machine and, once `every` has passed since
// the last tick (or since the watch began), calls `tick`.  A statement that waits for another
// connection's lock (the layer's busy wait, DbConnectionPool.h) looks at the clock likewise at
// each millisecond of its wait.  The tick must not touch the watched connection (no statement on
// it, no prepare): SQLite forbids it inside the handler.  A tick that processes events (and so
// may run the handler again) is not called again until it returns.  It is called only on the
// thread that made the watch: a statement the connection runs on another thread meanwhile (a
// commit handed to a thread while the window takes its turns) calls no tick.
//
// Work done in memory on what a watched connection read (building caches of many rows) calls
// Poll now and then, so that the window keeps its turns between the statements too.
//
// One watch per connection at a time; the handler is removed when the watch goes, which must be
// before the connection is closed.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QElapsedTimer>

class DbConnection;
namespace DbDetail {
struct ConnectionState;
}

class BusyTicks {
public:
    // Nothing is watched when `conn` is closed or `tick` is empty.  The first tick is due after
    // `first` (a window that had its last turn a while ago), by default after `every`.
    BusyTicks(DbConnection& conn, std::function<void()> tick,
              std::chrono::milliseconds every = std::chrono::milliseconds(100),
              std::optional<std::chrono::milliseconds> first = std::nullopt);
    ~BusyTicks();
    BusyTicks(const BusyTicks&) = delete;
    BusyTicks& operator=(const BusyTicks&) = delete;

    // How many times `tick` was called.
    int Ticks() const { return ticks_; }

    // Calls the tick of the watch on `conn` when it is due, as a running statement would; nothing
    // when no watch is on `conn`.  Never from inside a tick.
    static void Poll(DbConnection& conn);
    // The same from the busy wait of a statement of the connection `state`; a tick that throws
    // (no memory to paint) is a turn missed, and the wait goes on.
    static void WhileWaiting(DbDetail::ConnectionState& state) noexcept;

private:
    static int Handler(void* self);

    std::shared_ptr<DbDetail::ConnectionState> state_;  // kept open while watched
    std::function<void()> tick_;
    qint64 everyMs_;
    qint64 dueMs_;  // the time from the last tick (or the watch's start) to the next
    QElapsedTimer clock_;
    int ticks_ = 0;
    bool inTick_ = false;
    std::thread::id thread_ = std::this_thread::get_id();
};
