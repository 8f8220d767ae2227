#pragma once
// A fast typist's keys for the window tests: each key event to whatever widget has the keyboard
// at its moment, as the window system delivers it, and the rules every window of the program
// keeps (installed as the start-up does) for a test's span.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include "core/base/WindowRules.h"

namespace TestSupport {

// A press or release of `key` (with its text `text`) to the widget that has the keyboard now;
// false when none has.
inline bool KeyToFocus(QTest::KeyAction action, Qt::Key key, const QString& text = QString(),
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return false;
    }
    QTest::sendKeyEvent(action, focus, key, text, modifiers);
    return true;
}

// A press or release of the key of character `ch` (a digit, a letter) to the widget that has the
// keyboard now.
inline bool CharToFocus(QTest::KeyAction action, QChar ch) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return false;
    }
    if (action == QTest::Press) {
        QTest::keyPress(focus, ch.toLatin1());
    } else {
        QTest::keyRelease(focus, ch.toLatin1());
    }
    return true;
}

// Types `typed` key by key into the widget that has the keyboard, then rolls the moving key
// `key` (Enter unless named) over into `next`: the key pressed, the keys of `next` pressed, the
// key released, the keys of `next` released.  A slow hand (`rolled` false) releases the moving
// key before it presses the next keys.
inline bool TypeAndEnter(const QString& typed, const QString& next, bool rolled = true,
                         Qt::Key key = Qt::Key_Return) {
    for (const QChar ch : typed) {
        if (!CharToFocus(QTest::Press, ch) || !CharToFocus(QTest::Release, ch)) {
            return false;
        }
    }
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QString();
    if (!KeyToFocus(QTest::Press, key, text)) {
        return false;
    }
    if (!rolled && !KeyToFocus(QTest::Release, key, text)) {
        return false;
    }
    for (const QChar ch : next) {
        if (!CharToFocus(QTest::Press, ch)) {
            return false;
        }
    }
    if (rolled && !KeyToFocus(QTest::Release, key, text)) {
        return false;
    }
    for (const QChar ch : next) {
        if (!CharToFocus(QTest::Release, ch)) {
            return false;
        }
    }
    return true;
}

// The rules every window keeps (core/base/WindowRules.h), installed as the start-up installs
// them, for the object's life (unless they were there before).
class ProgramWindowRules {
public:
    ProgramWindowRules() {
        const bool there = Rules() != nullptr;
        InstallWindowRules(*qApp);
        installed_ = !there;
    }
    ~ProgramWindowRules() {
        if (installed_) {
            delete Rules();
        }
    }
    ProgramWindowRules(const ProgramWindowRules&) = delete;
    ProgramWindowRules& operator=(const ProgramWindowRules&) = delete;

private:
    static QObject* Rules() {
        return qApp->findChild<QObject*>(QStringLiteral("WindowRules"), Qt::FindDirectChildrenOnly);
    }
    bool installed_ = false;
};

}  // namespace TestSupport
