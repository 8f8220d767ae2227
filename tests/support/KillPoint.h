#pragma once
// A child process killed at a chosen point of its work: the parent names the point (a count of the
// child's own, through TAVRIX_KILL_AT in the child's environment); the child says on its standard
// output that it has reached the point ("at kill point") and then waits there, reading its standard
// input, so it cannot run past the point however slow the parent is to act.  The parent waits for
// those words (with a deadline only a hang reaches) and kills it with SIGKILL.

#include <csignal>
#include <cstdio>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/support/Waits.h"

namespace TestSupport {

inline constexpr char kAtKillPoint[] = "at kill point";

// In the parent, before starting the child: the count at which it is to wait to be killed.
inline void SetKillPoint(QProcess& child, int count) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRIX_KILL_AT"), QString::number(count));
    child.setProcessEnvironment(env);
}

// In the child: the count the parent named, 0 when none.
inline int KillPoint() {
    return qEnvironmentVariableIntValue("TAVRIX_KILL_AT");
}

// In the child: says it is at the point and waits to be killed (or for its input to close, when it
// goes on).
inline void HoldAtKillPoint() {
    std::printf("%s\n", kAtKillPoint);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
}

// In the parent: waits until the child says it is at its kill point, then kills it with SIGKILL
// and waits for it to end.  False (with what it said in `said`) when it ended or hung before.
inline bool KillAtKillPoint(QProcess& child, QByteArray* said) {
    if (!WaitForOutput(child, kAtKillPoint, said)) {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(kHangMs);
        }
        return false;
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(kHangMs);
    *said += child.readAllStandardOutput();
    return child.state() == QProcess::NotRunning;
}

}  // namespace TestSupport
