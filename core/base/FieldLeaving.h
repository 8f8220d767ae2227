#pragma once
// When the keyboard leaves a field: the one test behind every check a window runs as one of its
// fields is left (a FocusOut in an event filter), so that all of them agree on what leaving is.
//
// The keyboard going to another control of the window leaves the field, however it goes (Tab,
// Enter moving on, a click, the program's setFocus).  Two ways of losing it are no leaving, since
// the keyboard comes back into the field as they end:
// - Qt::PopupFocusReason: the field's own context menu, a combo box's list, a completer, and the
//   windows a key or a click opens as panels inside the window (core/base/KeyWindowUi.h: message
//   boxes, pickers), whose widgets take the keyboard so;
// - Qt::ActiveWindowFocusReason: another window of the desktop taking the keyboard.
// A check run then would show its box over the menu or the other window, and put the keyboard
// back into a field the operator has not left.

#include <QEvent>
#include <QFocusEvent>

// True for a FocusOut whose reason is neither Qt::PopupFocusReason nor
// Qt::ActiveWindowFocusReason; false for any other event.
inline bool LeavesField(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) {
        return false;
    }
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}
