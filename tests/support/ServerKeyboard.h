#pragma once
// Where the X server has the keyboard, for the tests run under an X server of their own
// (tests/support/run-under-x.sh): the program's windows believe the window manager's word that
// one of them is active before the server has been told to give it the keyboard, and keys typed
// meanwhile go elsewhere.

#include <cstdlib>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "tests/support/Waits.h"

namespace TestSupport {

// The X window that has the keyboard; XCB_NONE without an X server.
inline xcb_window_t ServerFocusWindow() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return XCB_NONE;
    }
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t id = reply != nullptr ? reply->focus : XCB_NONE;
    std::free(reply);
    return id;
}

// Whether the X server has given `window` (a top-level window shown) the keyboard.
inline bool HasServerKeyboard(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && handle->handle() != nullptr &&
           ServerFocusWindow() == static_cast<xcb_window_t>(handle->winId());
}

// Waits until `window` (shown) has the keyboard, asked for again while it has not (a window
// manager frames it and gives it the keyboard, or, with none, the program takes it); whether it got
// it within `timeoutMs`.
inline bool WaitServerKeyboard(QWidget& window, int timeoutMs) {
    return QTest::qWaitFor(
        [&window] {
            if (window.isActiveWindow() && HasServerKeyboard(window)) {
                return true;
            }
            window.activateWindow();
            QTest::qWait(50);
            return window.isActiveWindow() && HasServerKeyboard(window);
        },
        timeoutMs);
}

// Where the X server has the keyboard, for a failure's message: a window of the program (its
// title), or another.
inline QString ServerFocusText() {
    const xcb_window_t id = ServerFocusWindow();
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() != nullptr && window->winId() == id) {
            return QStringLiteral("「%1」").arg(window->title());
        }
    }
    // Another program's window is named by its class (WM_CLASS: instance and class, each ended by
    // a zero byte), so that a window that came up by itself on the test's display is known.
    QString named;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        connection != nullptr && id != XCB_NONE && id != XCB_INPUT_FOCUS_POINTER_ROOT) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr);
        if (reply != nullptr) {
            const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            named = QString::fromLocal8Bit(bytes).split(QChar(0), Qt::SkipEmptyParts).join(u'/');
            std::free(reply);
        }
    }
    return QStringLiteral("程序外的窗口 0x%1%2")
        .arg(id, 0, 16)
        .arg(named.isEmpty() ? QString() : QStringLiteral("「%1」").arg(named));
}

// The keys `keys` (xdotool's words: key names, and "keydown K", "sleep S", "keyup K" for a key
// held) typed on the display, each at once after the one before, as a fast hand does.  The typing
// runs while the caller's event loop does.
class Typing {
public:
    explicit Typing(const QString& keys) {
        const QStringList words = keys.split(u' ', Qt::SkipEmptyParts);
        // xdotool chains commands: a bare key name is typed by "key --delay 0".
        QStringList chained;
        for (int i = 0; i < words.size(); ++i) {
            const QString& word = words.at(i);
            if (word == QStringLiteral("keydown") || word == QStringLiteral("keyup") ||
                word == QStringLiteral("sleep")) {
                chained << word << words.value(++i);
            } else {
                chained << QStringLiteral("key") << QStringLiteral("--delay") << QStringLiteral("0")
                        << word;
            }
        }
        process_.start(QStringLiteral("xdotool"), chained);
    }
    ~Typing() {
        if (!process_.waitForFinished(kHangMs)) {
            process_.kill();
            process_.waitForFinished(kHangMs);
        }
    }
    Typing(const Typing&) = delete;
    Typing& operator=(const Typing&) = delete;

    bool Done() const { return process_.state() == QProcess::NotRunning; }
    // Every key sent, this thread reading nothing meanwhile.
    void Wait() { process_.waitForFinished(kHangMs); }

private:
    QProcess process_;
};

}  // namespace TestSupport
