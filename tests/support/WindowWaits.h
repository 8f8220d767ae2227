#pragma once
// Waiting for a window to be the active one, for the events of the moment to run, for the windows'
// reads to end, or for a widget to be painted, on a machine of any speed.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "core/base/KeyWindowUi.h"
#include "core/base/WindowReadUi.h"
#include "tests/support/Waits.h"

namespace TestSupport {

// Waits until `widget`'s window is the application's active window (the one that gets the keys
// and the focus changes), or the key window in front (core/base/KeyWindowUi.h), within `ms`.
// QTest::qWaitForWindowActive is not enough for a dialog: it is satisfied as soon as the dialog's
// parent window is active, before the dialog's own activation has come, and the focus changes made
// then are lost.  A panel is active once it is in front of the active window.
inline bool WaitActive(QWidget* widget, int ms = kHangMs) {
    return QTest::qWaitFor(
        [widget] {
            QWidget* window = KeyWindow::WindowOf(widget);
            if (KeyWindow::Is(window)) {
                return window->isVisible() && KeyWindow::Front() == window;
            }
            return QApplication::activeWindow() == window && widget->isActiveWindow();
        },
        ms);
}

// Runs `inside` once `dialog`, run as a key window (core/base/KeyWindowUi.h), is in front with
// its event loop running, then the dialog on; its result.  A check that failed inside ends the
// dialog at once, so that the test fails by itself and the next runs.
inline int RunPanelWith(QDialog& dialog, std::function<void()> inside) {
    QTimer::singleShot(0, &dialog, [&dialog, inside = std::move(inside)] {
        if (WaitActive(&dialog)) {
            inside();
        } else {
            QTest::qFail("the panel never came in front", __FILE__, __LINE__);
        }
        if (QTest::currentTestFailed() && KeyWindow::Running(&dialog)) {
            dialog.reject();
        }
    });
    return KeyWindow::Run(dialog);
}

// Runs the event loop until the events of the moment have been delivered: those posted before the
// call, and the window system's that they bring, whose deliveries post in turn (a zero timer fired
// after another, each behind everything posted before it).  Decides a negative check ("nothing
// came of it") by what has run, never by a time waited; false only for a hang.
inline bool EventsOfTheMomentRun(int ms = kHangMs) {
    int rounds = 0;
    const std::function<void()> round = [&rounds, &round] {
        if (++rounds < 3) {
            QTimer::singleShot(0, round);
        }
    };
    QTimer::singleShot(0, round);
    return QTest::qWaitFor([&rounds] { return rounds >= 3; }, ms);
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

// Whether a widget paints (while a window waits for a read, say): asks it for a paint and waits
// for that paint, with the event loop running.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintSpy() override {
        if (widget_) {
            widget_->removeEventFilter(this);
        }
    }
    PaintSpy(const PaintSpy&) = delete;
    PaintSpy& operator=(const PaintSpy&) = delete;

    // Whether the widget painted within `ms` of being asked to.
    bool Paints(int ms = kHangMs) {
        painted_ = false;
        widget_->update();
        return QTest::qWaitFor([this] { return painted_; }, ms);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        painted_ = painted_ || event->type() == QEvent::Paint;
        return false;
    }

private:
    QPointer<QWidget> widget_;
    bool painted_ = false;
};

}  // namespace TestSupport
