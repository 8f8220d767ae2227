#pragma once
// A fast typist's keys for the window tests: each key event to whatever widget has the keyboard
// at its moment, as the window system delivers it, and the rules every window of the program
// keeps (installed as the start-up does) for a test's span.

#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>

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

// The least time, in milliseconds, from a key's release to its next press by a fast hand in
// TypeToWindows: more than a held key's repeat takes on the window system's clock.
inline constexpr qint64 kSameKeyAgainMs = 5;

// When each key was last released through TypeToWindows, for the whole test program: a key typed
// again in the next call (the next test) comes as late as a hand's.
inline QHash<int, QElapsedTimer>& KeysReleased() {
    static QHash<int, QElapsedTimer> released;
    return released;
}

// Queues `then` (when given) behind the `all` keys queued before it, and waits until every key
// has had its turn (counted in `done`) and `then` has run: whether they all did within the hang
// deadline.
[[nodiscard]] inline bool TakeTurns(const std::shared_ptr<int>& done, int all,
                                    const std::function<void()>& then) {
    auto thenDone = std::make_shared<bool>(!then);
    if (then) {
        QMetaObject::invokeMethod(
            qApp,
            [then, thenDone] {
                then();
                *thenDone = true;
            },
            Qt::QueuedConnection);
    }
    return QTest::qWaitFor([done, all, thenDone] { return *done == all && *thenDone; }, kHangMs);
}

// Types `strokes` at once, as the window system delivers a fast hand's keys: every one is queued
// before the first is handled and, at its turn, goes to the window the keyboard's events are
// addressed to then (KeyAddress), through Qt's own handling of the window system's keys (its
// shortcuts, its modal windows' blocking), whatever the earlier ones started (a window that opens
// or closes, with the dialogs' loops running).  Whether all had their turn within the hang
// deadline, each with a window to go to.  Qt stamps each key with the window system's clock as it
// is handed over; a key pressed again comes later on it than its release by more than a held
// key's repeat would (a hand takes tens of milliseconds), so the press waits until the clock has
// moved on so far.  `then`, when given, runs after the last key, in whatever event loop runs then
// (a window the keys left open), and is waited for too.
[[nodiscard]] inline bool TypeToWindows(const QList<Stroke>& strokes,
                                        const std::function<void()>& then = {}) {
    auto address = std::make_shared<KeyAddress>();
    auto done = std::make_shared<int>(0);
    auto addressed = std::make_shared<bool>(true);
    for (const Stroke& stroke : strokes) {
        QMetaObject::invokeMethod(
            qApp,
            [stroke, address, done, addressed] {
                if (QWindow* window = address->Window()) {
                    QHash<int, QElapsedTimer>& released = KeysReleased();
                    const auto last = released.constFind(stroke.key);
                    if (stroke.action == QTest::Press && last != released.cend()) {
                        while (!last->hasExpired(kSameKeyAgainMs)) {
                            QThread::msleep(1);
                        }
                    }
                    KeyToWindow(window, stroke);
                    if (stroke.action == QTest::Release) {
                        released[stroke.key].start();
                    }
                } else {
                    *addressed = false;
                }
                ++*done;
            },
            Qt::QueuedConnection);
    }
    return TakeTurns(done, static_cast<int>(strokes.size()), then) && *addressed;
}

}  // namespace TestSupport

namespace TestSupport {

// One event of a key as the window system gives it: pressed or released at `time` on its clock
// (milliseconds), `marked` when Qt marks it as a held key's repeat.
struct TimedKey {
    bool press = true;
    ulong time = 0;
    bool marked = false;
};

// How X repeats a held key: a release and a press at each repeat, which Qt marks as a repeat
// only when the press has come with the release.
enum class Repeat {
    Marked,            // every pair marked
    Unmarked,          // no pair marked, the press at the release's moment
    MillisecondApart,  // no pair marked, the press a millisecond after the release
    Mixed,             // one pair in three marked
};

// A moment of the window system's clock for a test's keys, later than every moment it gave
// before by a second more than their `span`s: the keys of one test never look like the repeats
// of another's.
inline ulong KeyClock(ulong span) {
    static ulong next = 1'000'000;
    const ulong at = next;
    next += span + 1000;
    return at;
}

// A key held down: pressed, repeated `repeats` times from 500 ms on, 33 ms apart, as `how` says,
// and released.
inline QList<TimedKey> HeldDown(Repeat how, int repeats = 20) {
    const ulong delay = 500;
    const ulong rate = 33;
    ulong at = KeyClock(delay + rate * static_cast<ulong>(repeats) + rate);
    QList<TimedKey> keys{{true, at, false}};
    at += delay;
    for (int i = 0; i < repeats; ++i, at += rate) {
        const bool marked = how == Repeat::Marked || (how == Repeat::Mixed && i % 3 == 1);
        keys << TimedKey{false, at, marked}
             << TimedKey{true, how == Repeat::MillisecondApart ? at + 1 : at, marked};
    }
    keys << TimedKey{false, at, false};
    return keys;
}

// A key pressed twice by a quick hand: each press held 60 ms, the second `gapMs` after the
// first's release.
inline QList<TimedKey> PressedTwice(ulong gapMs) {
    const ulong held = 60;
    const ulong at = KeyClock(2 * held + gapMs);
    return {{true, at, false},
            {false, at + held, false},
            {true, at + held + gapMs, false},
            {false, at + 2 * held + gapMs, false}};
}

// Whether a modal window blocks `window`, so that Qt drops the window system's keys to it before
// anything of the program sees them: the modal window on top, unless it is `window` or one
// opened from it, or it is modal to its own window and `window` is not that one.
inline bool BlockedByModal(QWindow* window) {
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr || modal == window) {
        return false;
    }
    for (QWindow* w = window->transientParent(); w != nullptr; w = w->transientParent()) {
        if (w == modal) {
            return false;
        }
    }
    if (modal->modality() != Qt::WindowModal) {
        return true;
    }
    for (QWindow* w = modal->transientParent(); w != nullptr; w = w->transientParent()) {
        if (w == window) {
            return true;
        }
    }
    return false;
}

// Hands `keys` of `key` (its text `text`, `modifiers` held: Alt pressed before them and released
// after them when they hold Alt) to `window` as the window system hands its keys to Qt, every one
// queued before the first is handled, each with its time: a press goes to the shortcuts first
// and, unless one takes it, to the window, a release to the window, which gives them to its
// widget that has the keyboard; a key that comes while a modal window blocks `window` is dropped.
// Whether all had their turn within the hang deadline.
[[nodiscard]] inline bool SendTimed(QWindow* window, Qt::Key key, const QString& text,
                                    Qt::KeyboardModifiers modifiers, const QList<TimedKey>& keys,
                                    const std::function<void()>& then = {}) {
    struct Event {
        QEvent::Type type = QEvent::KeyPress;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        ulong time = 0;
        bool marked = false;
    };
    QList<Event> events;
    const bool alt = modifiers & Qt::AltModifier;
    if (alt && !keys.isEmpty()) {
        events << Event{.type = QEvent::KeyPress,
                        .key = Qt::Key_Alt,
                        .modifiers = modifiers & ~Qt::AltModifier,
                        .text = QString(),
                        .time = keys.first().time - 50,
                        .marked = false};
    }
    for (const TimedKey& k : keys) {
        events << Event{.type = k.press ? QEvent::KeyPress : QEvent::KeyRelease,
                        .key = key,
                        .modifiers = modifiers,
                        .text = text,
                        .time = k.time,
                        .marked = k.marked};
    }
    if (alt && !keys.isEmpty()) {
        events << Event{.type = QEvent::KeyRelease,
                        .key = Qt::Key_Alt,
                        .modifiers = modifiers,
                        .text = QString(),
                        .time = keys.last().time + 10,
                        .marked = false};
    }
    auto done = std::make_shared<int>(0);
    QPointer<QWindow> to(window);
    for (const Event& e : events) {
        QMetaObject::invokeMethod(
            qApp,
            [e, to, done] {
                const bool taken = to == nullptr || BlockedByModal(to) ||
                                   (e.type == QEvent::KeyPress &&
                                    qt_sendShortcutOverrideEvent(to, e.time, e.key, e.modifiers,
                                                                 e.text, e.marked));
                if (!taken) {
                    QKeyEvent event(e.type, e.key, e.modifiers, e.text, e.marked);
                    event.setTimestamp(e.time);
                    QSpontaneKeyEvent::setSpontaneous(&event);
                    qApp->notify(to, &event);
                }
                ++*done;
            },
            Qt::QueuedConnection);
    }
    return TakeTurns(done, static_cast<int>(events.size()), then);
}

}  // namespace TestSupport
