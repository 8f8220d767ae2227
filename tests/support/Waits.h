#pragma once
// How long a test waits for what must come: a deadline of minutes that only a hang reaches, never
// one that a slow or busy machine reaches.  A test's own timeout (ctest --timeout) stays the
// backstop; these deadlines let a hang fail with its own message first.  Nothing here sleeps as
// synchronisation: each wait ends as soon as its condition holds.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace TestSupport {

// Four minutes: far beyond the slowest step of any test on a machine loaded at twice its cores.
inline constexpr int kHangMs = 4 * 60 * 1000;

// Polls `done` (without running an event loop) until it holds or `ms` passes; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int ms = kHangMs) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        QThread::msleep(5);
    }
    return true;
}

// Reads a child's standard output into `said` until it holds `marker`, the child ends or `ms`
// passes; whether the marker came.
inline bool WaitForOutput(QProcess& child, const QByteArray& marker, QByteArray* said,
                          int ms = kHangMs) {
    const QDeadlineTimer deadline(ms);
    while (!said->contains(marker)) {
        *said += child.readAllStandardOutput();
        if (said->contains(marker)) {
            break;
        }
        if (child.state() == QProcess::NotRunning || deadline.hasExpired()) {
            *said += child.readAllStandardOutput();
            return said->contains(marker);
        }
        child.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return true;
}

// Where a work on another thread waits until the test lets it go on; past the hang deadline it
// goes on by itself, so that a fault that never lets it go fails the test instead of hanging it.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(kHangMs), [this] { return open_; });
    }
    void Open() {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

}  // namespace TestSupport
