#pragma once
// Waiting for a window to be the active one, on a machine of any speed.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "tests/support/Waits.h"

namespace TestSupport {

// Waits until `widget`'s window is the application's active window (the one that gets the keys
// and the focus changes), within `ms`.  QTest::qWaitForWindowActive is not enough for a dialog:
// it is satisfied as soon as the dialog's parent window is active, before the dialog's own
// activation has come, and the focus changes made then are lost.
inline bool WaitActive(QWidget* widget, int ms = kHangMs) {
    return QTest::qWaitFor(
        [widget] {
            return QApplication::activeWindow() == widget->window() && widget->isActiveWindow();
        },
        ms);
}

}  // namespace TestSupport
