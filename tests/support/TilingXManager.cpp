// A tiling window manager for the window tests run by tests/support/run-under-x.sh
// (--window-manager tiling), doing to a window what a tiling desktop does: each window it manages
// lies in the one tile, whatever size and place the window asks for.  A window's own request to
// be moved or resized is refused as such desktops refuse it (ICCCM 4.1.5): nothing changes on the
// screen and the window is told, in a ConfigureNotify of the manager's own, where it lies.  A
// window it manages gets the keyboard as it comes up.
//
// The tile is the whole screen until the test names another in the root window's property
// _TAVRIX_TILE (four CARDINALs: x, y, width, height); a new tile takes each window managed into it
// at once, as a tiling desktop does when another window opens beside it.  It names itself on the
// root window (_NET_SUPPORTING_WM_CHECK, _NET_CURRENT_DESKTOP), so that the script and xdotool
// see a window manager managing the display.  Ends when the X server goes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include <xcb/xcb.h>

#include "tests/support/XAtom.h"

namespace {

struct Tile {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    return TestSupport::InternAtom(c, name);
}

class TilingManager {
public:
    TilingManager(xcb_connection_t* c, xcb_screen_t* screen) : c_(c), screen_(screen) {
        tileAtom_ = Atom(c, "_TAVRIX_TILE");
        ReadTile();
    }

    // Takes the display's windows over; false when another window manager has them.
    bool Start() {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                              XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_generic_error_t* error = xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, screen_->root, XCB_CW_EVENT_MASK, &mask));
        if (error != nullptr) {
            std::free(error);
            return false;
        }
        NameItself();
        xcb_flush(c_);
        return true;
    }

    void Run() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
            switch (event->response_type & 0x7f) {
                case XCB_MAP_REQUEST:
                    Manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                    break;
                case XCB_CONFIGURE_REQUEST:
                    Configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                    break;
                case XCB_UNMAP_NOTIFY:
                    managed_.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
                    break;
                case XCB_DESTROY_NOTIFY:
                    managed_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
                    break;
                case XCB_PROPERTY_NOTIFY: {
                    const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (changed->window == screen_->root && changed->atom == tileAtom_) {
                        ReadTile();
                        for (const xcb_window_t window : managed_) {
                            PutInTile(window);
                        }
                    }
                    break;
                }
                default:
                    break;
            }
            std::free(event);
            xcb_flush(c_);
        }
    }

private:
    void ReadTile() {
        tile_ = {0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, screen_->root, tileAtom_, XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        if (reply != nullptr && xcb_get_property_value_length(reply) == 16) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            tile_ = {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]),
                     static_cast<uint16_t>(values[2]), static_cast<uint16_t>(values[3])};
        }
        std::free(reply);
    }

    // The check window and the one desktop, as an EWMH window manager names them.
    void NameItself() {
        const xcb_window_t check = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, check, screen_->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t checkAtom = Atom(c_, "_NET_SUPPORTING_WM_CHECK");
        const xcb_atom_t desktop = Atom(c_, "_NET_CURRENT_DESKTOP");
        const xcb_atom_t desktops = Atom(c_, "_NET_NUMBER_OF_DESKTOPS");
        const char name[] = "tiling";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1,
                            &check);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, check, Atom(c_, "_NET_WM_NAME"),
                            Atom(c_, "UTF8_STRING"), 8, sizeof name - 1, name);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, checkAtom, XCB_ATOM_WINDOW,
                            32, 1, &check);
        const xcb_atom_t supported[] = {checkAtom, desktop, desktops};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, Atom(c_, "_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, 3, supported);
        const uint32_t zero = 0;
        const uint32_t one = 1;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, desktop, XCB_ATOM_CARDINAL,
                            32, 1, &zero);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, desktops, XCB_ATOM_CARDINAL,
                            32, 1, &one);
    }

    void Manage(xcb_window_t window) {
        managed_.insert(window);
        PutInTile(window);
        xcb_map_window(c_, window);
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }

    void PutInTile(xcb_window_t window) {
        const uint32_t values[] = {static_cast<uint32_t>(tile_.x), static_cast<uint32_t>(tile_.y),
                                   tile_.width, tile_.height, 0};
        xcb_configure_window(c_, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                             values);
        // Told even where nothing changed, so that a window that asked for another size knows
        // that it has this one.
        TellPlace(window);
    }

    void TellPlace(xcb_window_t window) {
        xcb_configure_notify_event_t told{};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = window;
        told.window = window;
        told.above_sibling = XCB_NONE;
        told.x = tile_.x;
        told.y = tile_.y;
        told.width = tile_.width;
        told.height = tile_.height;
        told.border_width = 0;
        told.override_redirect = 0;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&told));
    }

    // A window managed asking for a size or place is refused, and told where it lies; one not yet
    // managed (it has not asked to be shown) is sized as it asks, as on a display of no manager.
    void Configure(const xcb_configure_request_event_t& asked) {
        if (managed_.count(asked.window) != 0) {
            if (asked.value_mask & XCB_CONFIG_WINDOW_STACK_MODE) {
                const uint32_t mode = asked.stack_mode;
                xcb_configure_window(c_, asked.window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
            }
            TellPlace(asked.window);
            return;
        }
        uint32_t values[7];
        int count = 0;
        uint16_t mask = 0;
        const auto add = [&](uint16_t bit, uint32_t value) {
            if (asked.value_mask & bit) {
                mask |= bit;
                values[count++] = value;
            }
        };
        add(XCB_CONFIG_WINDOW_X, static_cast<uint32_t>(asked.x));
        add(XCB_CONFIG_WINDOW_Y, static_cast<uint32_t>(asked.y));
        add(XCB_CONFIG_WINDOW_WIDTH, asked.width);
        add(XCB_CONFIG_WINDOW_HEIGHT, asked.height);
        add(XCB_CONFIG_WINDOW_BORDER_WIDTH, asked.border_width);
        add(XCB_CONFIG_WINDOW_SIBLING, asked.sibling);
        add(XCB_CONFIG_WINDOW_STACK_MODE, asked.stack_mode);
        xcb_configure_window(c_, asked.window, mask, values);
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    xcb_atom_t tileAtom_ = XCB_ATOM_NONE;
    Tile tile_;
    std::set<xcb_window_t> managed_;
};

}  // namespace

int main() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    TilingManager manager(c, screens.data);
    if (!manager.Start()) {
        return 1;
    }
    manager.Run();
    xcb_disconnect(c);
    return 0;
}
