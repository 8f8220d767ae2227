#pragma once
// The other program on an X test's display (tests/support/OtherXClient.cpp, started and ended by
// the test) and xdotool's doings, for the tests run by tests/support/run-under-x.sh: the operator
// clicks and types into another program, which grabs the keyboard as a screen locker does and asks
// a window to close as a title bar does.

#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include "tests/support/ServerKeyboard.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace TestSupport {

// Whether a window manager manages the display (run-under-x.sh names it, or none).
inline bool WindowManaged() {
    return qEnvironmentVariable("TAVRIX_WINDOW_MANAGER") != QStringLiteral("none");
}

// xdotool run to its end, the program's event loop running meanwhile; whether it succeeded.
inline bool Xdo(const QStringList& args) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    return QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; },
                           kHangMs) &&
           xdotool.exitCode() == 0;
}

// The other program on the display, asked line by line (OtherXClient.cpp says what it answers).
class OtherXProgram {
public:
    OtherXProgram() {
        process_.start(BinaryDir() + QStringLiteral("/tests/support/other_x_client"), {});
        const QString ready = Ask(QString());
        window_ = ready.section(u' ', 1).toULong();
    }
    ~OtherXProgram() {
        process_.write("quit\n");
        if (!process_.waitForFinished(kHangMs)) {
            process_.kill();
            process_.waitForFinished(kHangMs);
        }
    }
    OtherXProgram(const OtherXProgram&) = delete;
    OtherXProgram& operator=(const OtherXProgram&) = delete;

    bool Ready() const { return window_ != 0; }
    unsigned long Window() const { return window_; }

    // The answer to `command` (the first line when empty), read while the event loop runs.
    QString Ask(const QString& command) {
        if (!command.isEmpty()) {
            process_.write((command + u'\n').toUtf8());
        }
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, kHangMs)) {
            return QString();
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    // The operator goes to the other program: a click on its window (with no window manager,
    // which would give it the keyboard for the click, it takes the keyboard itself); whether the X
    // server gave it the keyboard within `ms`.
    bool TakeKeyboard(int ms) {
        // The click lands on it, not on a window of the test that covers it.
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window_),
             QStringLiteral("40"), QStringLiteral("20")});
        if (!Under()) {
            return false;
        }
        Xdo({QStringLiteral("click"), QStringLiteral("1")});
        if (!WindowManaged()) {
            Ask(QStringLiteral("focus"));
        }
        const bool has = QTest::qWaitFor([this] { return ServerFocusWindow() == window_; }, ms);
        Xdo({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("1010")});
        return has;
    }

private:
    // Whether the pointer is over this program's window, no other window in front of it there.
    bool Under() { return Ask(QStringLiteral("under")) == QStringLiteral("under 1"); }

    QProcess process_;
    unsigned long window_ = 0;
};

}  // namespace TestSupport
