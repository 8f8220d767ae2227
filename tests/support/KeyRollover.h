#pragma once
// A fast typist's keys for the window tests: each key event to whatever widget has the keyboard
// at its moment, as the window system delivers it, and the rules every window of the program
// keeps (installed as the start-up does) for a test's span.

#include <memory>

#include <QApplication>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include "core/base/WindowRules.h"
#include "tests/support/Waits.h"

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

// One key event of a fast hand: the key pressed or released, with its text and the modifiers held
// (a press with Alt is preceded by the Alt key's press, a release followed by its release).
struct Stroke {
    QTest::KeyAction action = QTest::Press;
    Qt::Key key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// An access key: Alt and `letter` (a capital letter or a digit) pressed and released.
inline QList<Stroke> AccessKey(char letter) {
    const auto key = static_cast<Qt::Key>(letter);
    const QString text = QString(QChar::fromLatin1(letter)).toLower();
    return {{QTest::Press, key, text, Qt::AltModifier},
            {QTest::Release, key, text, Qt::AltModifier}};
}

// The keys of the digits or Latin letters of `typed`, each pressed and released.
inline QList<Stroke> Chars(const QString& typed) {
    QList<Stroke> strokes;
    for (const QChar ch : typed) {
        const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
        strokes << Stroke{QTest::Press, key, QString(ch)}
                << Stroke{QTest::Release, key, QString(ch)};
    }
    return strokes;
}

// Types `strokes` at once, as a fast hand's keys come from the window system: every one is queued
// before the first is handled, and each goes at its turn to the widget that has the keyboard then,
// through the shortcuts first as a key from the keyboard does, whatever the earlier ones started
// (a button's click, a window that opens).  Whether all had their turn within the hang deadline.
[[nodiscard]] inline bool TypeAtOnce(const QList<Stroke>& strokes) {
    auto done = std::make_shared<int>(0);
    for (const Stroke& stroke : strokes) {
        QMetaObject::invokeMethod(
            qApp,
            [stroke, done] {
                KeyToFocus(stroke.action, stroke.key, stroke.text, stroke.modifiers);
                ++*done;
            },
            Qt::QueuedConnection);
    }
    const auto all = static_cast<int>(strokes.size());
    return QTest::qWaitFor([done, all] { return *done == all; }, kHangMs);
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

// Enter rolled over into the keys of `next` with every key to `target`, as the window system sends
// them to the window that had the keyboard (also once it has closed at the Enter's release): Enter
// pressed, the keys of `next` pressed, Enter released, the keys released.
inline void EnterInto(QWidget* target, const QString& next) {
    QTest::keyPress(target, Qt::Key_Return);
    for (const QChar ch : next) {
        QTest::keyPress(target, ch.toLatin1());
    }
    QTest::keyRelease(target, Qt::Key_Return);
    for (const QChar ch : next) {
        QTest::keyRelease(target, ch.toLatin1());
    }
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

// A key of its own (F5, Enter, Escape), pressed and released.
inline QList<Stroke> Tap(Qt::Key key) {
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
                         : key == Qt::Key_Escape                       ? QStringLiteral("\x1b")
                                                                       : QString();
    return {{QTest::Press, key, text}, {QTest::Release, key, text}};
}

// Where the window system sends a fast hand's keys: to the window that had the keyboard when the
// typing began, until the desktop makes another window active, then to that one (also once it
// has closed, until another is active).  Qt drops a key sent to a window that a modal window
// blocks, as it drops the window system's.
class KeyAddress {
public:
    KeyAddress() : window_(QGuiApplication::focusWindow()) {}
    // The window the next key goes to; null when none has had the keyboard.
    QWindow* Window() {
        QWindow* active = QGuiApplication::focusWindow();
        if (active != nullptr && active != last_) {
            window_ = active;
        }
        last_ = active;
        return window_;
    }

private:
    QPointer<QWindow> window_;
    QPointer<QWindow> last_;
};

// One key event of a fast hand from the window system to `window`: a press with modifiers held is
// preceded by their keys' presses, a release followed by their releases, as a keyboard gives them.
inline void KeyToWindow(QWindow* window, const Stroke& stroke) {
    const std::pair<Qt::KeyboardModifier, Qt::Key> modifiers[] = {
        {Qt::ShiftModifier, Qt::Key_Shift},
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::AltModifier, Qt::Key_Alt}};
    const bool press = stroke.action == QTest::Press;
    Qt::KeyboardModifiers held = press ? Qt::KeyboardModifiers() : stroke.modifiers;
    if (press) {
        for (const auto& [modifier, key] : modifiers) {
            if (stroke.modifiers & modifier) {
                qt_handleKeyEvent(window, QEvent::KeyPress, key, held);
                held |= modifier;
            }
        }
    }
    qt_handleKeyEvent(window, press ? QEvent::KeyPress : QEvent::KeyRelease, stroke.key,
                      stroke.modifiers, stroke.text);
    if (!press) {
        for (const auto& [modifier, key] : modifiers) {
            if (stroke.modifiers & modifier) {
                held &= ~modifier;
                qt_handleKeyEvent(window, QEvent::KeyRelease, key, held);
            }
        }
    }
}

// Types `strokes` at once, as the window system delivers a fast hand's keys: every one is queued
// before the first is handled and, at its turn, goes to the window the keyboard's events are
// addressed to then (KeyAddress), through Qt's own handling of the window system's keys (its
// shortcuts, its modal windows' blocking), whatever the earlier ones started (a window that opens
// or closes, with the dialogs' loops running).  Whether all had their turn within the hang
// deadline, each with a window to go to.
[[nodiscard]] inline bool TypeToWindows(const QList<Stroke>& strokes) {
    auto address = std::make_shared<KeyAddress>();
    auto done = std::make_shared<int>(0);
    auto addressed = std::make_shared<bool>(true);
    for (const Stroke& stroke : strokes) {
        QMetaObject::invokeMethod(
            qApp,
            [stroke, address, done, addressed] {
                if (QWindow* window = address->Window()) {
                    KeyToWindow(window, stroke);
                } else {
                    *addressed = false;
                }
                ++*done;
            },
            Qt::QueuedConnection);
    }
    const auto all = static_cast<int>(strokes.size());
    return QTest::qWaitFor([done, all] { return *done == all; }, kHangMs) && *addressed;
}

}  // namespace TestSupport
