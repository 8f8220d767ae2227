#pragma once
// Waiting for a window to be the active one, or for the windows' reads to end, on a machine of any
// speed.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "core/base/WindowReadUi.h"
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

// Waits, with the event loop running, until no window's read runs (core/base/WindowReadUi.h):
// each read has ended through its continuation, and no thread of a window destroyed during its
// read reads on.  Whether that came within `ms`.
inline bool WaitReadsEnded(int ms = kHangMs) {
    return QTest::qWaitFor(
        [] {
            for (QWidget* widget : QApplication::allWidgets()) {
                for (const WindowRead* read :
                     widget->findChildren<WindowRead*>(Qt::FindDirectChildrenOnly)) {
                    if (read->Running()) {
                        return false;
                    }
                }
            }
            return WindowRead::ThreadsRunning() == 0;
        },
        ms);
}

}  // namespace TestSupport
