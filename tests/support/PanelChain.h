#pragma once
// The windows a click or a key opens from a window the operator works in, one from another, and
// how each was shown: a panel of that window with the keyboard in it (core/base/KeyWindowUi.h),
// or otherwise.  The keys are typed from within the event loops the windows run, as the operator
// types them.

#include <functional>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "core/base/KeyWindowUi.h"
#include "tests/support/FrontWindow.h"

namespace TestSupport {

// A window expected in front (by its object name, or its title) and what is then typed into it:
// `text`, then the key; or, where `click` names one of its widgets, that widget clicked instead.
struct PanelStep {
    QString window;
    Qt::Key key = Qt::Key_Escape;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = {};
    QString click = {};
};

// Runs `open` (the click or key on `host` that opens the first window) and types each step's key
// once its window is in front.  What was in front at each step, in turn: "name 面板" for a panel of
// `host` whose keyboard lies in it, "name 窗口" otherwise; fewer than the steps where a window
// never came.  The keys go where `host` has the keyboard, else where the window has it, else to the
// window itself.
inline QStringList OpenInTurn(QWidget& host, const std::function<void()>& open,
                              const std::vector<PanelStep>& steps) {
    QStringList shown;
    size_t next = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* front = ModalInFront();
        if (next >= steps.size() || front == nullptr || front == &host ||
            (front->objectName() != steps[next].window &&
             front->windowTitle() != steps[next].window)) {
            return;
        }
        if (front->isWindow() && !front->isActiveWindow()) {
            return;  // a window of its own, the keyboard not yet in it
        }
        QWidget* focus = host.focusWidget();
        const bool inside = focus != nullptr && (focus == front || front->isAncestorOf(focus));
        const bool panel = KeyWindow::Is(front) && front->window() == &host && inside;
        const PanelStep step = steps[next++];
        shown << step.window + (panel ? QStringLiteral(" 面板") : QStringLiteral(" 窗口"));
        QWidget* target = inside ? focus : front;
        if (QWidget* own = QApplication::focusWidget();
            !inside && own != nullptr && (own == front || front->isAncestorOf(own))) {
            target = own;  // a window of its own, with the keyboard
        }
        // Typed outside this timer's call: a window the key opens runs an event loop of its own,
        // in which the timer goes on.
        QWidget* clicked = step.click.isEmpty() ? nullptr : front->findChild<QWidget*>(step.click);
        QTimer::singleShot(
            0, target,
            [target = QPointer<QWidget>(target), clicked = QPointer<QWidget>(clicked), step] {
                if (!step.click.isEmpty()) {
                    if (clicked) {
                        QTest::mouseClick(clicked, Qt::LeftButton);
                    }
                    return;
                }
                if (target) {
                    QTest::keyClicks(target, step.text);
                }
                if (target) {
                    QTest::keyClick(target, step.key, step.modifiers);
                }
            });
    });
    watch.start();
    open();  // returns once the first window has closed
    watch.stop();
    return shown;
}

}  // namespace TestSupport
