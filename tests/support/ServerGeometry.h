#pragma once
// A window's size and place as the X server has it, for the tests run under an X server of their
// own (tests/support/run-under-x.sh): what the operator sees, which a window manager may keep from
// what the program asked (Qt believes a size asked for until the server says otherwise).  And what
// the operator does to a window through the desktop: maximise it; and the tile of the tests' own
// tiling window manager (tests/support/TilingXManager.cpp).

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include "tests/support/XAtom.h"

namespace TestSupport {

inline xcb_connection_t* ServerConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

inline xcb_window_t ServerRoot() {
    return xcb_setup_roots_iterator(xcb_get_setup(ServerConnection())).data->root;
}

inline xcb_atom_t ServerAtom(const char* name) {
    return InternAtom(ServerConnection(), name);
}

// The client area of `window` (a top-level window shown) on the screen, as the X server has it;
// an empty rectangle where the server knows no such window.
inline QRect ServerGeometry(const QWidget& window) {
    xcb_connection_t* c = ServerConnection();
    if (c == nullptr || window.windowHandle() == nullptr) {
        return {};
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, ServerRoot(), 0, 0), nullptr);
    QRect rect;
    if (geometry != nullptr && at != nullptr) {
        rect = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }
    std::free(geometry);
    std::free(at);
    return rect;
}

// Whether the window manager has `window` maximised both ways (its _NET_WM_STATE).
inline bool ServerMaximised(const QWidget& window) {
    xcb_connection_t* c = ServerConnection();
    if (c == nullptr) {
        return false;
    }
    const xcb_atom_t vertical = ServerAtom("_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horizontal = ServerAtom("_NET_WM_STATE_MAXIMIZED_HORZ");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()),
                                                ServerAtom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr);
    int found = 0;
    if (reply != nullptr) {
        const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            found += states[i] == vertical || states[i] == horizontal ? 1 : 0;
        }
        std::free(reply);
    }
    return found == 2;
}

// The operator maximises `window` through the desktop (a title bar's button, a pager): the
// window manager is asked, as EWMH has a pager ask it.
inline void AskMaximised(const QWidget& window) {
    xcb_connection_t* c = ServerConnection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = ServerAtom("_NET_WM_STATE");
    message.data.data32[0] = 1;  // add
    message.data.data32[1] = ServerAtom("_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = ServerAtom("_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 2;  // asked by the operator
    xcb_send_event(c, 0, ServerRoot(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// The tile the tests' tiling window manager keeps each window in from now on.
inline void SetTile(const QRect& tile) {
    xcb_connection_t* c = ServerConnection();
    const uint32_t values[] = {static_cast<uint32_t>(tile.x()), static_cast<uint32_t>(tile.y()),
                               static_cast<uint32_t>(tile.width()),
                               static_cast<uint32_t>(tile.height())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, ServerRoot(), ServerAtom("_TAVRIX_TILE"),
                        XCB_ATOM_CARDINAL, 32, 4, values);
    xcb_flush(c);
}

}  // namespace TestSupport
