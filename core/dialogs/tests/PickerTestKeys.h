#pragma once
// Synthetic keys for the pickers' window tests, routed as the keyboard routes them: a press
// goes to the widget that has the focus, and its release to the widget that has the focus after
// the press was handled (a press may move the focus, as Up on the grid's first row does).

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace PickerTestKeys {

inline QWidget* Target(QWidget* window) {
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
}

// One key, pressed and released.
inline void Key(QWidget* window, Qt::Key key) {
    QTest::keyPress(Target(window), key);
    QTest::keyRelease(Target(window), key);
}

// Typed text, one character after the other; characters without a key of their own (Chinese)
// arrive as the text of their key events, as an input method's keys would.
inline void Type(QWidget* window, const QString& text) {
    for (const QChar ch : text) {
        const int key = ch.unicode() < 0x80 ? QChar(ch).toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Target(window), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Target(window), &release);
    }
}

// One key pressed and released on the window as the platform hands it over: the application
// routes it to the widget that has the focus (after the shortcut test), as a keyboard does.
inline void WindowKey(QWidget* window, Qt::Key key) {
    QTest::keyPress(window->windowHandle(), key);
    QTest::keyRelease(window->windowHandle(), key);
}

// Latin letters and digits typed on the window, one key after the other.
inline void WindowType(QWidget* window, const QString& text) {
    for (const QChar ch : text) {
        WindowKey(window, static_cast<Qt::Key>(ch.toUpper().unicode()));
    }
}

}  // namespace PickerTestKeys
