#pragma once
// Where the X server has the keyboard, for the tests run under an X server of their own
// (tests/support/run-under-x.sh): the program's windows believe the window manager's word that
// one of them is active before the server has been told to give it the keyboard, and keys typed
// meanwhile go elsewhere.

#include <cstdlib>

#include <QEvent>
#include <QGuiApplication>
#include <QList>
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
#include "tests/support/WindowWaits.h"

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

// Waits, asking for nothing, until the X server has given `window` the keyboard and the program
// knows it active (the window manager gave it back, after a restore say); whether that came within
// `timeoutMs`.  A window the desktop leaves without the keyboard is not excused.
inline bool WaitServerKeyboardGiven(const QWidget& window, int timeoutMs) {
    return QTest::qWaitFor(
        [&window] { return window.isActiveWindow() && HasServerKeyboard(window); }, timeoutMs);
}

// Every event the X server had sent the program before now has been handled: a round trip to the
// server (its reply comes after them), then the events of the moment.  Decides a negative check
// ("a key gone astray did nothing") by what has run, never by a time waited.
inline bool ServerEventsHandled() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    return EventsOfTheMomentRun();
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

// The window `window` names as its owner in WM_TRANSIENT_FOR, as the window manager reads it;
// XCB_NONE when it names none.
inline xcb_window_t TransientFor(xcb_window_t window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return XCB_NONE;
    }
    xcb_get_property_reply_t* hint = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t owner = XCB_NONE;
    if (hint != nullptr && xcb_get_property_value_length(hint) == 4) {
        owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(hint));
    }
    std::free(hint);
    return owner;
}

// The order, bottom to top, in which the window manager stacks `windows` (top-level windows of the
// display), each told by its index in `windows` ("01": the first below the second), as it names
// them in _NET_CLIENT_LIST_STACKING; a window it does not manage is left out.
inline QString StackingOf(const QList<xcb_window_t>& windows) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return {};
    }
    static const char kName[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    if (atom == nullptr) {
        return {};
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    std::free(atom);
    QString order;
    if (reply != nullptr) {
        const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
        for (int i = 0; i < count; ++i) {
            if (const qsizetype at = windows.indexOf(listed[i]); at >= 0) {
                order += QString::number(at);
            }
        }
        std::free(reply);
    }
    return order;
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
