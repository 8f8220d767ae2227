#include "core/base/KeyMovesUi.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "core/base/HeldKeysUi.h"
#include "core/base/KeyWindowUi.h"

namespace {

const QString kFilterName = QStringLiteral("KeyMoves");

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A modifier key pressed alone (the first key of a shortcut such as Alt+A).
bool IsModifierKey(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Shift ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// A window of its own on the desktop (not a key window, a menu, a list popping up or a tip).
bool IsFramedWindow(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// A window of the program's own: one of the desktop's, or a key window.
bool IsOwnWindow(const QWidget* widget) {
    return IsFramedWindow(widget) || KeyWindow::Is(widget);
}

// The window of its own that `widget` lies in: its window, or for a list or menu popping up,
// the window the popup belongs to.
QWidget* FramedWindowOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (IsOwnWindow(w)) {
            return w;
        }
    }
    return widget->window();
}

bool Moves(KeyMoves::Keys keys, int key) {
    if (keys == KeyMoves::Keys::F5) {
        return key == Qt::Key_F5;
    }
    return IsEnter(key) ||
           (keys == KeyMoves::Keys::EnterUpDown && (key == Qt::Key_Up || key == Qt::Key_Down));
}

// Input by the pointer, which a window refuses while another opens in front of it.
bool IsPointerInput(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::Wheel ||
           type == QEvent::ContextMenu;
}

// A window's transient parent, changed for a while and then given back.  Qt blocks the window
// system's input to every window that a modal window does not count among its own (itself and its
// transient children); a window made a transient child of the modal one for a while is not
// blocked.
class TransientChange {
public:
    void Change(QWindow* window, QWindow* parent) {
        if (window_ != window) {
            Restore();
            window_ = window;
            parent_ = window->transientParent();
        }
        window->setTransientParent(parent);
    }
    void Restore() {
        if (window_) {
            window_->setTransientParent(parent_);
        }
        window_ = nullptr;
        parent_ = nullptr;
    }
    bool Changes(const QWindow* window) const { return window_ && window_ == window; }

private:
    QPointer<QWindow> window_;
    QPointer<QWindow> parent_;
};

// The X server's keyboard events, as Qt is to read them.  A key event addressed to a window the
// program no longer knows (a window of the desktop's own destroyed right after it closed, the X
// server having sent it keys before the keyboard left it) is addressed to the window that has the
// keyboard, where Qt would drop it.  While no window has it (a window of the desktop's own being
// hidden, which the X server still sends keys until the keyboard has left it), such a key, and one
// addressed to a window hidden, goes to the window the keyboard is going back to; Qt would drop it
// in the hidden window, which the modal window under it blocks.  Releases go as their presses do:
// a field that moves on at a key's release would otherwise wait for ever.
class WindowSystemKeys final : public QAbstractNativeEventFilter {
public:
    // The window the keyboard goes back to as a window of the desktop's own leaves the screen.
    void GoingBackTo(QWindow* window) { back_ = window; }
    QWindow* GoingBackTo() const { return back_; }
    // The X server's time of the operator's last key or click read: a move of the keyboard asked
    // with it is refused where the operator has since given the keyboard to another program.
    xcb_timestamp_t LastInputTime() const { return lastInputTime_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
            // A button event has a key event's layout.
            lastInputTime_ = reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
            return false;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) {
            return false;
        }
        // A release has the press's layout.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        lastInputTime_ = key->time;
        const Address address = AddressOf(key->event);
        if (address == Address::InView) {
            return false;
        }
        QWindow* to = QGuiApplication::focusWindow();
        if (to == nullptr) {
            to = back_;
        }
        if (to == nullptr) {
            // No window has the keyboard for the moment (a menu's grab of it just ended): the
            // window in front, where the operator's next key goes.
            const QWidget* front = KeyWindow::Front();
            to = front != nullptr ? front->window()->windowHandle() : nullptr;
        }
        if (to == nullptr || to->handle() == nullptr || !to->isVisible()) {
            return false;
        }
        key->event = static_cast<xcb_window_t>(to->winId());
        key->child = XCB_NONE;
        return false;  // Qt reads it on, addressed anew
    }

private:
    enum class Address { InView, Hidden, Gone };

    static Address AddressOf(xcb_window_t id) {
        const QWindowList windows = QGuiApplication::allWindows();
        for (const QWindow* window : windows) {
            if (window->handle() != nullptr && window->winId() == id) {
                return window->isVisible() ? Address::InView : Address::Hidden;
            }
        }
        return Address::Gone;
    }

    QPointer<QWindow> back_;
    xcb_timestamp_t lastInputTime_ = XCB_CURRENT_TIME;
};

// Whether the X server's keyboard is in one of `windows` now.
bool ServerKeyboardIn(xcb_connection_t* connection, std::initializer_list<const QWindow*> windows) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (reply == nullptr) {
        return false;
    }
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    for (const QWindow* window : windows) {
        if (window != nullptr && window->handle() != nullptr &&
            static_cast<xcb_window_t>(window->winId()) == focus) {
            return true;
        }
    }
    return false;
}

class KeyMovesFilter final : public QObject {
public:
    explicit KeyMovesFilter(QObject* parent) : QObject(parent) {
        setObjectName(kFilterName);
        qApp->installEventFilter(this);
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            qApp->installNativeEventFilter(&windowSystemKeys_);
        }
    }
    ~KeyMovesFilter() override {
        qApp->removeNativeEventFilter(&windowSystemKeys_);
        opener_.Restore();
        opened_.Restore();
        closed_.Restore();
    }

    static KeyMovesFilter* Get(bool create) {
        auto* filter = qApp->findChild<KeyMovesFilter*>(kFilterName, Qt::FindDirectChildrenOnly);
        if (filter == nullptr && create) {
            filter = new KeyMovesFilter(qApp);
        }
        return filter;
    }

    void Add(QWidget* field, KeyMoves::Keys keys, std::function<void(int)> move) {
        if (!fields_.contains(field)) {
            connect(field, &QObject::destroyed, this, [this, field] { fields_.remove(field); });
        }
        fields_.insert(field, Field{keys, std::move(move)});
    }

    // The awaited key forgotten: its release moves nothing, and the keys held for it go nowhere.
    void ForgetAwaited() {
        key_ = 0;
        field_ = nullptr;
        held_.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool keyEvent = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        if (!keyEvent && type != QEvent::ShortcutOverride && type != QEvent::Show &&
            type != QEvent::ShowToParent && type != QEvent::Hide &&
            type != QEvent::WindowDeactivate && type != QEvent::WindowActivate &&
            type != QEvent::Close && !IsPointerInput(type)) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) {
            return false;
        }
        switch (type) {
            case QEvent::WindowDeactivate:
                // Another window took the keyboard: the awaited release may never come here.
                if (key_ != 0 && window_ && widget == window_->window()) {
                    ForgetAwaited();
                }
                // A window being hidden gives the keyboard up before its hiding is told, and
                // before the window system hides it.
                if (widget->isWindow() && widget->testAttribute(Qt::WA_WState_Hidden)) {
                    leaving_ = widget;
                    GiveKeyboardBack(widget);
                }
                return false;
            case QEvent::WindowActivate:
                if (widget->isWindow()) {
                    windowSystemKeys_.GoingBackTo(nullptr);  // the keyboard is there
                    Activated(widget);
                }
                return false;
            case QEvent::Show:
            case QEvent::Hide:
                // A window minimised and restored by the desktop neither closes nor opens: its
                // keys, and its panels', act at once where they are typed.
                if ((widget->isWindow() || KeyWindow::Is(widget)) && !event->spontaneous()) {
                    if (type == QEvent::Show) {
                        Shown(widget);
                    } else {
                        Hidden(widget);
                    }
                }
                return false;
            case QEvent::ShowToParent:
                if (widget == openedWindow_) {
                    KeepOpenerOpen();
                }
                return false;
            case QEvent::ShortcutOverride:
                return Override(widget, static_cast<QKeyEvent*>(event));
            case QEvent::Close:
                if (Refuses(widget)) {
                    event->ignore();
                    return true;
                }
                return false;
            default:
                break;
        }
        if (!keyEvent) {
            return Refuses(widget);  // the pointer on the window a window opens in front of
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == delivering_) {
            overridden_ = false;  // a key handed on has come past its shortcuts
            passing_ = nullptr;
        }
        // A key the window system still sends a list or menu that has closed (its grab of the
        // keyboard not yet ended on the server: the keys typed right after the Enter that chose
        // its entry) goes where the operator's next key goes: to the window in front, the panel
        // the entry opened.  Qt would hand it to the hidden menu.
        if (key->spontaneous() && IsClosedPopup(widget)) {
            QWidget* to = NextKeyWindow();
            if (to == nullptr) {
                return false;
            }
            queue_.push_back(std::unique_ptr<QKeyEvent>(key->clone()));
            if (waiting_ == Waiting::No) {
                HandOnTo(to);
            }
            return true;
        }
        // The window system's keys wait behind those typed before them.
        if (key->spontaneous() && MustWait(widget)) {
            queue_.push_back(std::unique_ptr<QKeyEvent>(key->clone()));
            return true;
        }
        if (type == QEvent::KeyPress && RepeatsAcrossAWindow(*key)) {
            key->accept();
            return true;
        }
        return MovingKey(widget, key);
    }

private:
    struct Field {
        KeyMoves::Keys keys = KeyMoves::Keys::Enter;
        std::function<void(int)> move;
    };

    // The keys move as they wait: for a window opening to get the keyboard, for the moment in
    // which a window closed to end, then for a window to have the keyboard.
    enum class Waiting { No, ForOpened, ForMove, ForKeyboard };

    // ---- moving fields ----

    // A key the fields see: the moving key's press awaited, the keys held until its release, the
    // release's move.  True when the key goes no further.
    bool MovingKey(QWidget* widget, QKeyEvent* key) {
        const QEvent::Type type = key->type();
        if (key_ != 0 && (!field_ || !window_)) {
            ForgetAwaited();  // the field or its window went before the release came
        }
        const bool passes = IsModifierKey(key->key()) ||
                            (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        if (type == QEvent::KeyPress && !passes && GoesNoFurther(widget, key->key())) {
            key->accept();
            return true;
        }
        if (key_ == 0) {
            if (type == QEvent::KeyPress && !passes) {
                Await(widget, key->key());
            }
            return false;
        }
        if (FramedWindowOf(widget) != window_) {
            if (type == QEvent::KeyRelease && key->key() == key_) {
                ForgetAwaited();  // released in another window: nothing is awaited here any more
            }
            return false;
        }
        if (passes) {
            return false;
        }
        if (type == QEvent::KeyRelease && key->key() == key_) {
            Release(widget);
            return true;
        }
        if (type == QEvent::KeyPress && key->key() == key_) {
            return false;  // held down, repeating presses alone: one move, at its release
        }
        held_.push_back(std::unique_ptr<QKeyEvent>(key->clone()));
        return true;
    }

    // The field `widget` is or lies in, within its window.
    QWidget* FieldOf(QWidget* widget) const {
        for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
            if (fields_.contains(w)) {
                return w;
            }
            if (w->isWindow()) {
                break;
            }
        }
        return nullptr;
    }

    // The press of `key` has reached `widget` from the widget that has the keyboard in its
    // window, inside a field that `key` moves on: it goes no further (no parent of that widget
    // takes it, be it the field around its editor, a scroll area or the dialog's default button).
    bool GoesNoFurther(QWidget* widget, int key) const {
        QWidget* focus = widget->window()->focusWidget();
        if (focus == nullptr || focus == widget || !widget->isAncestorOf(focus)) {
            return false;
        }
        const QWidget* field = FieldOf(focus);
        return field != nullptr && Moves(fields_.value(field).keys, key);
    }

    void Await(QWidget* widget, int key) {
        QWidget* field = FieldOf(widget);
        if (field != nullptr && Moves(fields_.value(field).keys, key)) {
            key_ = key;
            field_ = field;
            window_ = FramedWindowOf(widget);
        }
    }

    // The awaited key released at `receiver`: the field's move, then the held keys, first among
    // those waiting.  A window the move opens or closes takes them as it takes the keyboard.
    void Release(QWidget* receiver) {
        const int key = std::exchange(key_, 0);
        QPointer<QWidget> field = std::exchange(field_, nullptr);
        queue_.insert(queue_.begin(), std::make_move_iterator(held_.begin()),
                      std::make_move_iterator(held_.end()));
        held_.clear();
        dest_ = window_;
        const int generation = generation_;
        // Only the field that saw the press moves; the keyboard may have gone elsewhere in the
        // window meanwhile.
        if (field && (receiver == field || field->isAncestorOf(receiver))) {
            const std::function<void(int)> move = fields_.value(field).move;
            if (move) {
                move(key);
            }
        }
        if (generation == generation_ && waiting_ == Waiting::No) {
            HandOn();
        }
    }

    // ---- windows opening and closing ----

    // Whether a key of the window system reaching `widget` now waits behind the keys typed before
    // it (or for a window to take the keyboard).  Keys that waited are handed on first where the
    // keyboard has come.
    bool MustWait(QWidget* widget) {
        switch (waiting_) {
            case Waiting::ForOpened:
                if (!Opening(FramedWindowOf(widget))) {
                    return true;
                }
                // A key reaches the window that opens: it has the keyboard.
                EndOpening();
                waiting_ = Waiting::ForKeyboard;
                return MustWait(widget);
            case Waiting::ForMove:
                if (QThread::currentThread()->loopLevel() >= closedLevel_) {
                    return true;
                }
                // The window's event loop has ended and its opener has gone on: the keyboard is
                // where keys come now.
                waiting_ = Waiting::ForKeyboard;
                return MustWait(widget);
            case Waiting::ForKeyboard: {
                // Still to the window that closed, or to none in view; or sent on to the window
                // the keyboard goes back to before Qt has made it the active one (where shortcuts
                // would not act yet).
                if (!widget->isVisible() || BeforeKeyboardBack(widget)) {
                    return true;
                }
                // The keyboard is in a window again: the waiting keys go first, where it is.
                const int generation = generation_;
                HandOnTo(FramedWindowOf(widget));
                return generation != generation_ ? MustWait(widget) : !queue_.empty();
            }
            case Waiting::No:
                // Keys still being handed on are older.
                return !queue_.empty();
        }
        return false;
    }

    // Whether `widget` lies in the window the keyboard goes back to as a window of the desktop's
    // own leaves the screen, which is not yet the active one.
    bool BeforeKeyboardBack(QWidget* widget) const {
        const QWindow* back = windowSystemKeys_.GoingBackTo();
        return back != nullptr && QApplication::activeWindow() == nullptr &&
               FramedWindowOf(widget)->windowHandle() == back;
    }

    // A key's shortcut override: a key that is to wait has no shortcut yet (it acts when the key
    // is handed on); nor has any while the keys waiting are older.
    bool Override(QWidget* widget, QKeyEvent* key) {
        // The override of a key handed on, as it goes from the widget up to its parents: its
        // shortcut acts now.
        if (key == passing_) {
            return false;
        }
        if (overridden_ && delivering_ != nullptr && key->key() == delivering_->key()) {
            overridden_ = false;
            passing_ = key;
            return false;
        }
        if ((key->spontaneous() && IsClosedPopup(widget)) || MustWait(widget) ||
            RepeatsAcrossAWindow(*key)) {
            key->accept();
            return true;
        }
        return false;
    }

    // Whether `widget` lies in a list or menu popping up that has closed.
    static bool IsClosedPopup(const QWidget* widget) {
        const QWidget* window = widget->window();
        return window->windowType() == Qt::Popup && !window->isVisible();
    }

    // The window (or key window) the operator's next key goes to: the one in front.
    static QWidget* NextKeyWindow() {
        QWidget* front = KeyWindow::Front();
        return front != nullptr && front->isVisible() ? FramedWindowOf(front) : nullptr;
    }

    // ---- a key held as a window opens or closes ----

    // A window opened or closed as a key was pressed last (the key that opened or closed it, if
    // held down): the key acts once, at its press.
    void HeldAcross() { heldAcross_ = lastPressed_; }

    // Whether `press` (a key press, or the shortcut override before it) is one of the repeats
    // the window system makes of the key held as a window opened or closed: those reach neither
    // the window it opened or closed nor the window under it (a held Enter that opened a picker
    // would confirm its first row at each repeat).  A new press of that key or any other acts,
    // and ends it.
    bool RepeatsAcrossAWindow(const QKeyEvent& press) {
        if (IsModifierKey(press.key())) {
            return false;
        }
        if (heldAcross_ != 0 && press.key() == heldAcross_ && HeldKeys::Repeats(press)) {
            return true;
        }
        if (press.type() == QEvent::KeyPress) {
            heldAcross_ = 0;
            lastPressed_ = press.key();
        }
        return false;
    }

    // Whether `widget` refuses the pointer and closing: it lies in the window that had the
    // keyboard when a window opened in front of it, which Qt has not blocked yet.
    bool Refuses(QWidget* widget) const {
        return waiting_ == Waiting::ForOpened && openerWindow_ &&
               FramedWindowOf(widget) == openerWindow_;
    }

    void Shown(QWidget* window) {
        shownLevels_.insert(window, QThread::currentThread()->loopLevel());
        if (window == closedWindow_) {
            closed_.Restore();
            closedWindow_ = nullptr;
        }
        if (KeyWindow::Is(window)) {
            KeyWindowShown();
            return;
        }
        if (!IsFramedWindow(window)) {
            return;
        }
        if (QWidget* opener = OpenerOf(window)) {
            openers_.insert(window, opener);
            Owned(window, opener);
        }
        if (window->isModal() || TakesKeyboardAsShown(window)) {
            // A dialog in front takes the keyboard: the awaited release will not come to the
            // field.  The keys typed after the one that opened it wait for it (Escape at once
            // after a click on 打印预览 closes the preview, never the print settings).
            ForgetAwaited();
            HeldAcross();
            Open(window);
        } else if (waiting_ == Waiting::ForOpened && OpenerOf(window) == openerWindow_ &&
                   openerWindow_ != nullptr) {
            // Shown with the window opening, from the same window (the preview's bar): the keys
            // wait for whichever of them gets the keyboard.
            alsoOpened_.push_back(window);
        } else if (waiting_ != Waiting::No) {
            // A window of its own takes the keyboard with nothing typed for it.
            DropAll();
        }
    }

    // A modal `window` of no parent's, shown from `opener`, is told the opener's as it goes on the
    // screen, as a window with a parent is: Qt would tell the window system that it is a dialog of
    // the program's leader window, which is never mapped (metacity calls that invalid and may map
    // the window behind its opener).
    static void Owned(QWidget* window, QWidget* opener) {
        QWindow* opened = window->windowHandle();
        QWindow* had = opener->windowHandle();
        if (window->parentWidget() != nullptr || !window->isModal() || opened == nullptr ||
            had == nullptr || opened->isAncestorOf(had, QWindow::IncludeTransients)) {
            return;
        }
        opened->setTransientParent(had);
    }

    // The window that has the keyboard as `window` is shown, which it belongs to: the active
    // window, or (none being active right after another window closed) the window of its parent.
    static QWidget* OpenerOf(QWidget* window) {
        QWidget* opener = QApplication::activeWindow();
        if (opener == nullptr || opener == window) {
            QWidget* parent = window->parentWidget();
            opener = parent != nullptr ? FramedWindowOf(parent) : nullptr;
        }
        if (opener == nullptr || opener == window || !opener->isVisible() ||
            !IsFramedWindow(opener)) {
            return nullptr;
        }
        return opener;
    }

    // Whether `window`, not modal, takes the keyboard from the window that has it as it is shown:
    // a window or a dialog of the program's (the print preview's page) opened from the active
    // window; never a tool window, nor one shown without taking the keyboard.
    static bool TakesKeyboardAsShown(QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return (type == Qt::Window || type == Qt::Dialog) &&
               !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
               window->parentWidget() != nullptr && QApplication::activeWindow() != nullptr &&
               QApplication::activeWindow() != window &&
               window->parentWidget()->window() == QApplication::activeWindow();
    }

    // A key window takes the keys inside the program as soon as it is shown: the keys waiting
    // (typed after the key that opened it, or since a window closed) go to it first, in their
    // order, once its event loop runs.
    void KeyWindowShown() {
        ForgetAwaited();
        HeldAcross();
        EndOpening();
        closed_.Restore();
        closedWindow_ = nullptr;
        ++generation_;
        if (queue_.empty()) {
            waiting_ = Waiting::No;
            return;
        }
        waiting_ = Waiting::ForKeyboard;
        HandOnLater();
    }

    // The modal `window` of the desktop's own is shown: until it has the keyboard, the keys of the
    // window system go to the window that had the keyboard, which must not be blocked yet.
    void Open(QWidget* window) {
        EndOpening();
        ++generation_;
        waiting_ = Waiting::ForOpened;
        openedWindow_ = window;
        QWidget* opener = openers_.value(window);
        if (opener == nullptr) {
            return;
        }
        openerWindow_ = opener;
    }

    // The modal window opening is on the screen: the window that had the keyboard is made a
    // transient child of it until it has the keyboard.  Not before: the window system is told
    // whose the new window is as it is shown (an X window manager reads it as it maps the window),
    // and it is to be told the opener, not that the window is no one's (metacity then calls the
    // hint invalid and may map the window behind its opener).  Nothing is handed on in between.
    void KeepOpenerOpen() {
        if (waiting_ != Waiting::ForOpened || !openerWindow_ || !openedWindow_ ||
            !openedWindow_->isModal()) {
            return;  // a window that is not modal blocks nothing
        }
        QWindow* opened = openedWindow_->windowHandle();
        QWindow* had = openerWindow_->windowHandle();
        if (opened == nullptr || had == nullptr) {
            return;
        }
        // A window owned by the opener counts it among its ancestors: for a while it does not.
        if (had->isAncestorOf(opened, QWindow::IncludeTransients)) {
            opened_.Change(opened, nullptr);
        }
        opener_.Change(had, opened);
    }

    // The window opening has the keyboard, or is gone: the window that had it is blocked again.
    void EndOpening() {
        opener_.Restore();  // first, so that no window is ever its own ancestor
        opened_.Restore();
        openerWindow_ = nullptr;
        openedWindow_ = nullptr;
        alsoOpened_.clear();
    }

    // Whether `window` is the window opening (or shown with it from the same opener: the print
    // preview's page and its bar), which the keys typed meanwhile wait for.
    bool Opening(const QWidget* window) const {
        return window != nullptr &&
               (window == openedWindow_ ||
                std::any_of(alsoOpened_.begin(), alsoOpened_.end(),
                            [window](const QPointer<QWidget>& also) { return also == window; }));
    }

    void Activated(QWidget* window) {
        if (waiting_ == Waiting::ForOpened) {
            if (!Opening(window)) {
                // The desktop gave the keyboard back to another window: Qt blocks it again, and
                // the keys wait for the window in front.
                opener_.Restore();
                opened_.Restore();
                return;
            }
            EndOpening();
            waiting_ = Waiting::ForKeyboard;
            HandOnLater();
        } else if (waiting_ == Waiting::ForKeyboard) {
            HandOnLater();  // the keys waiting for the keyboard may go now
        }
    }

    void Hidden(QWidget* window) {
        const auto forget = qScopeGuard([this, window] { shownLevels_.remove(window); });
        if (KeyWindow::Is(window)) {
            // The window under it has kept the keyboard: the keys typed after it wait for its
            // event loop to end.
            HeldAcross();
            Closing(window);
            return;
        }
        if (!IsFramedWindow(window)) {
            return;
        }
        if (window == openedWindow_ && waiting_ == Waiting::ForOpened) {
            // Closed before it had the keyboard (a box answered for the operator): the keys typed
            // for it went with it.
            DropAll();
        } else if (window == QApplication::activeWindow() || window == leaving_) {
            HeldAcross();
            Closing(window);
        }
        leaving_ = nullptr;
        openers_.remove(window);
    }

    // A window of the desktop's own that has the keyboard is about to leave the screen.  Hidden
    // so, it would leave the X server to give the keyboard to the window manager's frame until the
    // window manager chose the next window (or, with no window manager, to no window at all), and
    // the keys typed in between would reach no window of the program.  So the keyboard goes at
    // once to the window that had it when `window` was shown (its opener), where it would go next:
    // Qt asks the X server itself, that window owning the one with the keyboard.  Not where another
    // modal window is shown that may block it: there the window manager chooses.  The keys the X
    // server sends the hidden window until then go to that window.
    void GiveKeyboardBack(QWidget* window) {
        windowSystemKeys_.GoingBackTo(nullptr);
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !IsFramedWindow(window)) {
            return;
        }
        QWindow* leaving = window->windowHandle();
        const QWidget* opener = openers_.value(window);
        QWindow* next = opener != nullptr && opener->isVisible() ? opener->windowHandle() : nullptr;
        if (next == nullptr && leaving != nullptr) {
            next = leaving->transientParent();
        }
        QWindow* focus = QGuiApplication::focusWindow();
        if (leaving == nullptr || next == nullptr || !next->isVisible() || focus == nullptr ||
            (focus != leaving && !leaving->isAncestorOf(focus))) {
            return;
        }
        for (QWindow* other : QGuiApplication::topLevelWindows()) {
            if (other != leaving && other != next && other->isVisible() &&
                other->modality() != Qt::NonModal && !other->isAncestorOf(next)) {
                return;
            }
        }
        windowSystemKeys_.GoingBackTo(next);
        // Moved by the program itself, before the window leaves the screen: the window manager
        // would move it only once the window is gone, the keys typed meanwhile reaching its frame
        // (or, with none, no window).  Qt's own request tells the window manager.  Asked at the
        // time of the operator's last key or click, the move is refused where the keyboard has
        // since gone to another program; but where the X server's keyboard is still in the window
        // leaving, it is asked for now: the window manager may have given it the keyboard after
        // those (the keys that closed it typed before it had the keyboard), and at that time's
        // move the server would refuse ours, the keys typed on going to no window.
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* connection = x11->connection();
            const xcb_timestamp_t time = ServerKeyboardIn(connection, {leaving, focus})
                                             ? XCB_CURRENT_TIME
                                             : windowSystemKeys_.LastInputTime();
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT,
                                static_cast<xcb_window_t>(next->winId()), time);
            xcb_flush(connection);
        }
        next->requestActivate();
    }

    // `window`, which had the keyboard, is hidden: the keys typed after it, and those the window
    // system still addresses to it, wait for the window that takes over.
    void Closing(QWidget* window) {
        if (key_ != 0 && window == window_) {
            // Typed after the awaited press: they go on as the keyboard goes.
            queue_.insert(queue_.begin(), std::make_move_iterator(held_.begin()),
                          std::make_move_iterator(held_.end()));
            ForgetAwaited();
        }
        ++generation_;
        waiting_ = Waiting::ForMove;
        // The loops from that of the window's own on (the loop a window runs while shown comes
        // after those that ran as it was shown).
        const int now = QThread::currentThread()->loopLevel();
        closedLevel_ = shownLevels_.contains(window) ? shownLevels_.value(window) + 1 : now;
        KeepOpenToKeys(window);
        HandOnLater();
    }

    // Qt blocks a hidden window that the modal window in front does not count among its own: the
    // keys the window system addressed to it before it closed would be dropped.  It counts among
    // that window's own until the keys have gone on.
    void KeepOpenToKeys(QWidget* window) {
        QWindow* hidden = window->windowHandle();
        QWindow* front = QGuiApplication::modalWindow();
        if (hidden == nullptr || front == nullptr || front == hidden ||
            front->isAncestorOf(hidden, QWindow::IncludeTransients) ||
            hidden->isAncestorOf(front, QWindow::IncludeTransients)) {
            return;
        }
        closed_.Change(hidden, front);
        closedWindow_ = window;
    }

    // ---- handing the keys on ----

    // The widget that takes the next key handed on to the window `dest_`: the one that has the
    // keyboard there, in view.
    QWidget* Target() const {
        if (!dest_) {
            return nullptr;
        }
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr && dest_->isActiveWindow()) {
            // No widget has it: the window itself, as the window system's keys reach a window
            // without one (its access keys act).
            target = dest_;
        } else if (target == nullptr || FramedWindowOf(target) != dest_) {
            target = dest_->isActiveWindow() ? nullptr : dest_->focusWidget();
        }
        return target != nullptr && target->isVisible() ? target : nullptr;
    }

    // The keys waiting, each to the widget that has the keyboard in `dest_` at its turn (a key may
    // open a cell's editor), until none is left or a window opens or closes; those left when the
    // keyboard went elsewhere are for no field there.
    void HandOn() {
        const int generation = generation_;
        while (!queue_.empty() && generation == generation_) {
            QWidget* target = Target();
            if (target == nullptr) {
                DropAll();
                return;
            }
            const std::unique_ptr<QKeyEvent> next = std::move(queue_.front());
            queue_.pop_front();
            QKeyEvent* outer = std::exchange(delivering_, next.get());
            const bool outerOverridden =
                std::exchange(overridden_, next->type() == QEvent::KeyPress);
            QKeyEvent* outerPassing = std::exchange(passing_, nullptr);
            QCoreApplication::sendEvent(target, next.get());
            delivering_ = outer;
            overridden_ = outerOverridden;
            passing_ = outerPassing;
        }
    }

    // The keyboard is in `window` (in view): the waiting keys go there.
    void HandOnTo(QWidget* window) {
        waiting_ = Waiting::No;
        closed_.Restore();
        closedWindow_ = nullptr;
        dest_ = window;
        HandOn();
    }

    // The waiting keys handed on if the keyboard is in a shown and active window; false (they
    // wait on) otherwise.
    bool HandOnWaiting() {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) {
            target = QApplication::activeWindow();  // the keyboard in no widget of it
        }
        if (target == nullptr || !target->isVisible() || !target->isActiveWindow()) {
            return false;
        }
        HandOnTo(FramedWindowOf(target));
        return true;
    }

    // Hands the waiting keys on once the events of the moment have run (the window that closed
    // has ended, its opener has moved on); where no window has the keyboard then, the next window
    // to get it, or the next key typed in a shown window, is where they go.  The event loop of a
    // window that closed runs the events posted as it closed before it ends: the keys wait on
    // until the loop under it runs, the opener having gone on from where the window was opened
    // (a message box's caller goes on once its box has closed).
    void HandOnLater() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (waiting_ == Waiting::ForMove &&
                    QThread::currentThread()->loopLevel() >= closedLevel_) {
                    // Not at once: no event loop spins while the keys wait.
                    QTimer::singleShot(1, this, [this] {
                        if (waiting_ == Waiting::ForMove) {
                            HandOnLater();
                        }
                    });
                    return;
                }
                if ((waiting_ == Waiting::ForMove || waiting_ == Waiting::ForKeyboard) &&
                    !HandOnWaiting() && waiting_ == Waiting::ForMove) {
                    waiting_ = Waiting::ForKeyboard;
                }
            },
            Qt::QueuedConnection);
    }

    // Nothing awaited, waiting or held; a hand-on under way stops.
    void DropAll() {
        ForgetAwaited();
        queue_.clear();
        waiting_ = Waiting::No;
        EndOpening();
        closed_.Restore();
        closedWindow_ = nullptr;
        ++generation_;
    }

    QHash<const QWidget*, Field> fields_;
    int key_ = 0;  // the moving key whose release is awaited, 0 when none
    QPointer<QWidget> field_;
    QPointer<QWidget> window_;                     // the window of the awaited key
    std::deque<std::unique_ptr<QKeyEvent>> held_;  // pressed after it, before its release

    Waiting waiting_ = Waiting::No;
    // The keys waiting (for a window, or behind those being handed on), in their order.
    std::deque<std::unique_ptr<QKeyEvent>> queue_;
    QPointer<QWidget> dest_;           // the window the keys are handed on to
    int generation_ = 0;               // grows as the keys' way changes: a hand-on under way stops
    QKeyEvent* delivering_ = nullptr;  // the key being handed on
    bool overridden_ = false;          // its shortcut override is still to come
    QKeyEvent* passing_ = nullptr;     // that override, going up to the parents

    int lastPressed_ = 0;  // the key pressed last
    int heldAcross_ = 0;   // the key held as a window opened or closed, whose repeats go nowhere
    QHash<const QWidget*, QPointer<QWidget>> openers_;  // each window shown: its opener
    QPointer<QWidget> leaving_;       // the window being hidden that had the keyboard
    QPointer<QWidget> openedWindow_;  // the modal window opening, until it has the keyboard
    std::vector<QPointer<QWidget>> alsoOpened_;  // shown with it from the same opener
    QPointer<QWidget> openerWindow_;             // the window that had the keyboard then
    TransientChange opener_;  // that window, a transient child of the one opening
    TransientChange opened_;  // the one opening, no longer owned by it for a while
    // The event loops that run the window closed and the events of its closing: while one of
    // them runs, the keys wait.
    int closedLevel_ = 0;
    QHash<const QWidget*, int> shownLevels_;  // each window shown: the event loops running then
    QPointer<QWidget> closedWindow_;          // the window closed, kept open to the keys sent to it
    TransientChange closed_;
    WindowSystemKeys windowSystemKeys_;
};

}  // namespace

namespace KeyMoves {

void OnRelease(QWidget* field, Keys keys, std::function<void(int key)> move) {
    KeyMovesFilter::Get(true)->Add(field, keys, std::move(move));
}

void Install() {
    KeyWindow::Install();  // first, so that the keys come here before they reach it
    KeyMovesFilter::Get(true);
}

void Forget() {
    if (KeyMovesFilter* filter = KeyMovesFilter::Get(false)) {
        filter->ForgetAwaited();
    }
}

}  // namespace KeyMoves
