#pragma once
// What the window benchmarks share: waiting for a window's read on a thread of its own.

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include "core/base/WindowReadUi.h"

// Serves the events until the read that a click of `window` started has ended
// (core/base/WindowReadUi.h): the click's result comes with that end.
inline void AwaitRead(const QWidget& window) {
    const WindowRead* read = window.findChild<WindowRead*>();
    while (read && read->Running()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
