#include "core/base/KeyMovesUi.h"

#include <deque>
#include <memory>
#include <utility>

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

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

// A window of its own on the desktop (not a menu, a list popping up or a tip).
bool IsFramedWindow(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

bool Moves(KeyMoves::Keys keys, int key) {
    return IsEnter(key) ||
           (keys == KeyMoves::Keys::EnterUpDown && (key == Qt::Key_Up || key == Qt::Key_Down));
}

class KeyMovesFilter final : public QObject {
public:
    explicit KeyMovesFilter(QObject* parent) : QObject(parent) {
        setObjectName(kFilterName);
        qApp->installEventFilter(this);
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

    // Nothing awaited, nothing held or waiting; a hand-on under way stops.
    void Drop() {
        key_ = 0;
        field_ = nullptr;
        waiting_ = Waiting::No;
        held_.clear();
        ++drops_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Show &&
            type != QEvent::WindowDeactivate && type != QEvent::WindowActivate) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) {
            return false;
        }
        if (type == QEvent::WindowDeactivate) {
            // Another window took the keyboard: the awaited release may never come here.
            if (key_ != 0 && widget == window_) {
                Drop();
            }
            return false;
        }
        if (type == QEvent::WindowActivate) {
            // The keyboard came to a window: the keys waiting for it may go now.
            if (waiting_ == Waiting::ForKeyboard && widget->isWindow()) {
                HandOnLater();
            }
            return false;
        }
        if (type == QEvent::Show) {
            // A picker, dialog or box in front takes the keyboard, as does any window shown
            // while keys wait for it.
            if ((key_ != 0 || releasing_ > 0) && widget->isWindow() && widget != window_ &&
                widget->isModal()) {
                Drop();
            } else if (waiting_ != Waiting::No && IsFramedWindow(widget)) {
                Drop();
            }
            return false;
        }
        if (key_ != 0 && (!field_ || !window_)) {
            Drop();  // the field or its window went before the release came
        }
        auto* key = static_cast<QKeyEvent*>(event);
        const bool passes = IsModifierKey(key->key()) ||
                            (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        if (waiting_ != Waiting::No && !passes) {
            if (waiting_ == Waiting::ForMove || !widget->isVisible()) {
                // Typed after the keys that wait, before the move has ended or still to the
                // window that closed: they go after them.
                held_.push_back(std::unique_ptr<QKeyEvent>(key->clone()));
                return true;
            }
            // The keyboard is in a window again: the waiting keys go first, where it is.
            if (!HandOnWaiting()) {
                Drop();
            }
        }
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
        if (widget->window() != window_) {
            if (type == QEvent::KeyRelease && key->key() == key_) {
                Drop();  // released in another window: nothing is awaited here any more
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

private:
    struct Field {
        KeyMoves::Keys keys = KeyMoves::Keys::Enter;
        std::function<void(int)> move;
    };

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
            window_ = widget->window();
        }
    }

    // The awaited key released at `receiver`: the field's move, then the held keys.
    void Release(QWidget* receiver) {
        const int key = std::exchange(key_, 0);
        QPointer<QWidget> field = std::exchange(field_, nullptr);
        const int drops = drops_;
        ++releasing_;
        // Only the field that saw the press moves; the keyboard may have gone elsewhere in the
        // window meanwhile.
        if (field && (receiver == field || field->isAncestorOf(receiver))) {
            const std::function<void(int)> move = fields_.value(field).move;
            if (move) {
                move(key);
            }
        }
        if (!held_.empty() && (!window_ || !window_->isVisible())) {
            // The move closed the field's window (a picker's list confirming its row): the keys
            // wait until the keyboard has come to the window that takes over and to the field
            // it moves to there.
            waiting_ = Waiting::ForMove;
            HandOnLater();
        } else {
            HandOn(std::exchange(held_, {}), drops);
        }
        --releasing_;
    }

    // The held keys, each to the widget that has the keyboard at its turn (a key may open a
    // cell's editor), as long as it is in the window of the move and nothing drops them.
    void HandOn(std::deque<std::unique_ptr<QKeyEvent>> keys, int drops) {
        while (!keys.empty() && drops == drops_) {
            QWidget* target = QApplication::focusWidget();
            if (target == nullptr || !window_ || target->window() != window_) {
                break;  // the keyboard went elsewhere: the keys are for no field here
            }
            const std::unique_ptr<QKeyEvent> next = std::move(keys.front());
            keys.pop_front();
            QCoreApplication::sendEvent(target, next.get());
        }
    }

    // The waiting keys handed on if the keyboard is in a shown and active window, each to the
    // widget that has it at its turn; false (they wait on) otherwise.
    bool HandOnWaiting() {
        QWidget* target = QApplication::focusWidget();
        if (waiting_ == Waiting::No || target == nullptr || !target->isVisible() ||
            !target->isActiveWindow()) {
            return false;
        }
        waiting_ = Waiting::No;
        window_ = target->window();
        ++releasing_;
        HandOn(std::exchange(held_, {}), drops_);
        --releasing_;
        return true;
    }

    // Hands the waiting keys on once the events of the moment have run (the window that closed
    // has ended, its opener has moved on); where no window has the keyboard then, the next window
    // to get it hands them on, or the next key typed in a shown window, whose window is where
    // they go if it has the keyboard (they are dropped if not).
    void HandOnLater() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!HandOnWaiting() && waiting_ == Waiting::ForMove) {
                    waiting_ = Waiting::ForKeyboard;
                }
            },
            Qt::QueuedConnection);
    }

    QHash<const QWidget*, Field> fields_;
    int key_ = 0;  // the moving key whose release is awaited, 0 when none
    QPointer<QWidget> field_;
    QPointer<QWidget> window_;  // the window of the awaited key or of the hand-on under way
    int releasing_ = 0;         // hand-ons under way (a held Enter handed on moves on in turn)
    int drops_ = 0;             // Drop calls, which end a hand-on under way
    // The held keys wait: for the move that closed their field's window to end, then for the
    // keyboard to come to a window.
    enum class Waiting { No, ForMove, ForKeyboard };
    Waiting waiting_ = Waiting::No;
    std::deque<std::unique_ptr<QKeyEvent>> held_;
};

}  // namespace

namespace KeyMoves {

void OnRelease(QWidget* field, Keys keys, std::function<void(int key)> move) {
    KeyMovesFilter::Get(true)->Add(field, keys, std::move(move));
}

void Forget() {
    if (KeyMovesFilter* filter = KeyMovesFilter::Get(false)) {
        filter->Drop();
    }
}

}  // namespace KeyMoves
