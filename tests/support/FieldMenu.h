#pragma once
// A field's own context menu as the operator opens and uses it, for the tests of the checks a
// window runs as a field is left (core/base/FieldLeaving.h): the right button pressed and released
// on the field through the window system's way into its window (Qt makes the menu's event of the
// press, as under X), an entry of the menu clicked, and every menu closed again however a test
// ends, so that none is left over the next test's windows.

#include <functional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "core/base/MessageRecorder.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"

namespace TestSupport {

// Closes the menus and lists open, the one in front first.
inline void CloseMenus() {
    for (int i = 0; i < 16 && QApplication::activePopupWidget() != nullptr; ++i) {
        QApplication::activePopupWidget()->close();
    }
}

// Right-clicks the middle of `field` through its window; the menu that opened, or nullptr when
// none opened within `ms`.
inline QMenu* RightClickForMenu(QWidget* field, int ms = kHangMs) {
    QWidget* top = field->window();
    const QPoint at = field->mapTo(top, field->rect().center());
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    QMenu* menu = nullptr;
    const bool opened = QTest::qWaitFor(
        [&menu] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr && menu->isVisible();
        },
        ms);
    return opened ? menu : nullptr;
}

// The paste entry of a field's menu: named so by core/base/KeyFilter, else known by its shortcut.
inline QAction* PasteEntry(QMenu* menu) {
    const QString keys =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") || action->text().endsWith(keys)) {
            return action;
        }
    }
    return nullptr;
}

// Clicks `entry` of `menu` as the operator does, through the menu's window.
inline void ClickEntry(QMenu* menu, QAction* entry) {
    const QPoint at = menu->actionGeometry(entry).center();
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// Another window takes the keyboard from the field's window and gives it back as it closes: the
// window system's activation, as when the operator turns to another program and comes back.
// Whether the field then has the keyboard again.
inline bool KeyboardToAnotherWindowAndBack(QWidget* field, int ms = kHangMs) {
    QWidget* window = field->window();
    {
        // A window of the field's own window: a modal dialog running blocks every other.
        QWidget other(window, Qt::Window);
        other.setWindowTitle(QStringLiteral("另一窗口"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        if (!QTest::qWaitFor([&other] { return QApplication::activeWindow() == &other; }, ms)) {
            return false;
        }
    }
    window->activateWindow();
    return QTest::qWaitFor(
        [window, field] { return QApplication::activeWindow() == window && field->hasFocus(); },
        ms);
}

// Runs `script` from within the event loop of `dialog` (its exec()) once the dialog is the active
// window, as the operator acts on a window that runs.  However the script ends (a failed check
// returns from it), the menus it left open close, then the dialog, so that its loop ends.
inline void RunInsideLoop(QDialog& dialog, const std::function<void()>& script) {
    QTimer::singleShot(0, &dialog, [&dialog, &script] {
        const auto close = qScopeGuard([&dialog] {
            CloseMenus();
            dialog.reject();
        });
        if (!WaitActive(&dialog)) {
            QFAIL("the dialog never became the active window");
        }
        script();
    });
    dialog.exec();
}

// A field whose check on leaving refuses a value with a box and takes the keyboard back.
struct RefusingField {
    QLineEdit* field = nullptr;
    QString refused;  // a value the check refuses
    QString box;      // the box it shows then
    QString added;    // pasted at the end of `refused` through the field's menu
    QString taken;    // what the field then holds: a value the check takes
};

// From within the loop of the field's window: leaving the field for the next one (Tab) with the
// refused value shows its box and brings the keyboard back; another window taking the keyboard
// and giving it back shows none; its own menu opened then shows no box, leaves the keyboard's
// place in the field and pastes into it; the value pasted is left for the next field without a
// box.  A menu left open by a failed check is closed.
inline void MenuIsNoLeaving(const RefusingField& f, const MessageRecorder& boxes) {
    const auto closeMenus = qScopeGuard([] { CloseMenus(); });
    QLineEdit* field = f.field;
    QWindow* window = field->window()->windowHandle();
    field->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), kHangMs);
    field->setText(f.refused);
    const int before = boxes.Count();
    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(EventsOfTheMomentRun());
    QCOMPARE(boxes.Count(), before + 1);
    QCOMPARE(boxes.LastText(), f.box);
    QVERIFY(field->hasFocus());

    QVERIFY(KeyboardToAnotherWindowAndBack(field));
    QVERIFY(EventsOfTheMomentRun());
    QVERIFY2(boxes.Count() == before + 1,
             qPrintable(QStringLiteral("a box as another window took the keyboard: ") +
                        boxes.LastText()));

    QTest::keyClick(window, Qt::Key_End);
    QGuiApplication::clipboard()->setText(f.added);
    QMenu* menu = RightClickForMenu(field);
    QVERIFY2(menu != nullptr, "no menu opened on the field");
    QVERIFY(EventsOfTheMomentRun());
    QVERIFY2(boxes.Count() == before + 1,
             qPrintable(QStringLiteral("a box as the field's menu opened: ") + boxes.LastText()));
    QCOMPARE(QApplication::activePopupWidget(), menu);
    QCOMPARE(field->window()->focusWidget(), field);
    QAction* paste = PasteEntry(menu);
    QVERIFY(paste != nullptr && paste->isEnabled());
    ClickEntry(menu, paste);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, kHangMs);
    QCOMPARE(field->text(), f.taken);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), kHangMs);
    QCOMPARE(boxes.Count(), before + 1);

    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(EventsOfTheMomentRun());
    QVERIFY(!field->hasFocus());
    QVERIFY2(boxes.Count() == before + 1,
             qPrintable(QStringLiteral("a box for a value taken: ") + boxes.LastText()));
}

}  // namespace TestSupport
