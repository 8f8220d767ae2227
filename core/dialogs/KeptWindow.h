#pragma once
// A window kept between openings: the first opener that finds none creates it, every later opener
// reuses it, and whoever ends its use frees it (closing it only hides it).  The unit of such a
// window holds its one KeptWindow and hands it out through its own functions (PrepareHelp,
// PrepareCalc, the pickers' owner), so no window pointer is a variable of the program.

#include <QPointer>

template <class Window>
class KeptWindow {
public:
    // The kept window, or nullptr when there is none (never created, freed, or deleted by its
    // owner widget).
    Window* Get() const { return window_.data(); }
    // The kept window; `make()` creates it when there is none.
    template <class Make>
    Window* GetOrCreate(Make make) {
        if (window_.isNull()) {
            window_ = make();
        }
        return window_.data();
    }
    // Frees the window; nothing when there is none.
    void Free() {
        delete window_.data();
        window_ = nullptr;
    }

private:
    QPointer<Window> window_;
};
