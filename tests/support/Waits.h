#pragma once
// How long a test waits for what must come: a deadline of minutes that only a hang reaches, never
// one that a slow or busy machine reaches.  A test's own timeout (ctest --timeout) stays the
// backstop; these deadlines let a hang fail with its own message first.  Nothing here sleeps as
// synchronisation: each wait ends as soon as its condition holds.

#include <functional>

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

}  // namespace TestSupport
