#include "core/base/KeyMovesUi.h"

#include <deque>
#include <memory>
#include <utility>

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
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

    // Nothing awaited, nothing held; a hand-on under way stops.
    void Drop() {
        key_ = 0;
        field_ = nullptr;
        held_.clear();
        ++drops_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Show &&
            type != QEvent::WindowDeactivate) {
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
        if (type == QEvent::Show) {
            // A picker, dialog or box in front takes the keyboard.
            if ((key_ != 0 || releasing_ > 0) && widget->isWindow() && widget != window_ &&
                widget->isModal()) {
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
        std::deque<std::unique_ptr<QKeyEvent>> keys = std::exchange(held_, {});
        while (!keys.empty() && drops == drops_) {
            // Each to the widget that has the keyboard at its turn: a key may open a cell's editor.
            QWidget* target = QApplication::focusWidget();
            if (target == nullptr || !window_ || target->window() != window_) {
                break;  // the keyboard went elsewhere: the keys are for no field here
            }
            const std::unique_ptr<QKeyEvent> next = std::move(keys.front());
            keys.pop_front();
            QCoreApplication::sendEvent(target, next.get());
        }
        --releasing_;
    }

    QHash<const QWidget*, Field> fields_;
    int key_ = 0;  // the moving key whose release is awaited, 0 when none
    QPointer<QWidget> field_;
    QPointer<QWidget> window_;  // the window of the awaited key or of the hand-on under way
    int releasing_ = 0;         // hand-ons under way (a held Enter handed on moves on in turn)
    int drops_ = 0;             // Drop calls, which end a hand-on under way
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
