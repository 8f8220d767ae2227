// Another program on the X display of a window test (tests/support/run-under-x.sh): a window
// "别的程序" with a field, which the test clicks and types into as an operator working in another
// program would, and which does what a screen locker does (grabs the keyboard and the pointer) or
// what a desktop does (asks a window to close).  Started by the test; it answers one line on its
// standard output for each command line on its standard input:
//   (at start, once shown)  ready <window id>
//   text                    text <what its field holds>
//   clear                   cleared
//   grab                    grab <keyboard status> <pointer status>  (0 = success, 1 = already
//                           grabbed by another program, ...); both released again at once
//   focus                   focus          (takes the keyboard itself, as with no window manager)
//   under                   under <1 when the pointer is over its window and no other window
//                           lies in front of it there, else 0>
//   close <window id>       close          (asks that window to close, as a title bar's button;
//                                           said once the server has sent the request on)
//   quit                    (ends)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>
#include <xcb/xcb.h>

#include "tests/support/XAtom.h"

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    return TestSupport::InternAtom(c, name);
}

// As a screen locker does: the keyboard and the pointer grabbed for this window, then released.
std::string Grab(xcb_window_t window) {
    xcb_connection_t* c = Connection();
    xcb_grab_keyboard_reply_t* keyboard = xcb_grab_keyboard_reply(
        c,
        xcb_grab_keyboard(c, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    xcb_grab_pointer_reply_t* pointer = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, window, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const int keyboardStatus = keyboard != nullptr ? keyboard->status : -1;
    const int pointerStatus = pointer != nullptr ? pointer->status : -1;
    std::free(keyboard);
    std::free(pointer);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    return "grab " + std::to_string(keyboardStatus) + ' ' + std::to_string(pointerStatus);
}

// As a title bar's close button does: WM_DELETE_WINDOW sent to `window`.
void AskToClose(xcb_window_t window) {
    xcb_connection_t* c = Connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip: the server has sent the message on before this program says "close", so that
    // a key typed afterwards reaches the window after it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Whether the pointer is over `window` with no other window in front of it: the root's child under
// the pointer is the window's own top-level window (itself, or the frame a window manager made).
bool PointerOver(xcb_window_t window) {
    xcb_connection_t* c = Connection();
    xcb_window_t top = window;
    xcb_window_t root = XCB_NONE;
    for (xcb_window_t w = window;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (tree == nullptr) {
            return false;
        }
        root = tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) {
            top = w;
            break;
        }
        w = parent;
    }
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    const bool over = pointer != nullptr && pointer->child == top;
    std::free(pointer);
    return over;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("别的程序"));
    window.setObjectName(QStringLiteral("别的程序"));
    auto* field = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    // In the screen's bottom-right corner, where no window of the test lies (a window manager
    // that centres windows would put it under them), above the pointer's resting place.
    window.setGeometry(900, 880, 320, 80);
    window.show();
    QTimer::singleShot(0, [&window] {
        Say("ready " + std::to_string(static_cast<unsigned long>(window.winId())));
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "text") {
                Say("text " + field->text().toStdString());
            } else if (line == "clear") {
                field->clear();
                Say("cleared");
            } else if (line == "grab") {
                Say(Grab(static_cast<xcb_window_t>(window.winId())));
            } else if (line == "focus") {
                // Now, whatever time the server last told this program of.
                xcb_set_input_focus(Connection(), XCB_INPUT_FOCUS_PARENT,
                                    static_cast<xcb_window_t>(window.winId()), XCB_CURRENT_TIME);
                xcb_flush(Connection());
                field->setFocus();
                Say("focus");
            } else if (line == "under") {
                Say(PointerOver(static_cast<xcb_window_t>(window.winId())) ? "under 1" : "under 0");
            } else if (line.rfind("close ", 0) == 0) {
                AskToClose(static_cast<xcb_window_t>(std::stoul(line.substr(6))));
                Say("close");
            } else if (line == "quit") {
                QApplication::quit();
            }
        }
    });
    return app.exec();
}
