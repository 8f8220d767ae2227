#include "core/base/ButtonFocusUi.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

#include "core/base/HeldKeysUi.h"

namespace {

const char* const kName = "ButtonFocus";

bool IsPlainEnter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// The click an access key gives `button`, at once: what Qt's animated click does when it ends (a
// disabled button takes neither the focus nor the click).
void ClickNow(QAbstractButton* button) {
    if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus)) {
        button->setFocus(Qt::ShortcutFocusReason);
    }
    button->click();
}

// The button of `box` whose access key is the letter `key` typed alone, as the box takes it
// (a key with Alt, Ctrl or Meta is no such letter); null when none.
QAbstractButton* BoxButtonOf(const QMessageBox* box, const QKeyEvent* key) {
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) {
        return nullptr;
    }
    for (QAbstractButton* button : box->buttons()) {
        const QKeySequence shortcut = button->shortcut();
        if (!shortcut.isEmpty() && shortcut[0].key() == key->key()) {
            return button;
        }
    }
    return nullptr;
}

// An access key reaching its button (`event` a shortcut event), or a letter reaching a message
// box: the button clicked at once, unless the key is held (`held`: the press repeats), which
// clicks nothing more.  False when the event is no such key.
bool AccessKey(QObject* watched, QEvent* event, bool held) {
    if (event->type() == QEvent::Shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (button == nullptr || shortcut->isAmbiguous() || shortcut->key() != button->shortcut()) {
            return false;
        }
        if (!held) {
            ClickNow(button);
        }
        return true;
    }
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() != QEvent::KeyPress || box == nullptr) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    QAbstractButton* button = BoxButtonOf(box, key);
    if (button == nullptr) {
        return false;
    }
    key->accept();
    if (!HeldKeys::Repeats(*key)) {
        ClickNow(button);
    }
    return true;
}

// A held Space's repeat reaching a focused button (`event` a key press): Qt's own handling
// presses the button down again at a press it is not told is a repeat, and clicks it at the
// release that follows, so it is stopped here.  A button that repeats its click while held
// (auto-repeat) keeps Qt's handling.
bool HeldSpace(QObject* watched, QKeyEvent* key) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || button->autoRepeat() || key->key() != Qt::Key_Space ||
        !HeldKeys::Repeats(*key)) {
        return false;
    }
    key->accept();
    return true;
}

}  // namespace

void ButtonFocus::Install(QCoreApplication& app) {
    const QString name = QString::fromLatin1(kName);
    if (app.findChild<ButtonFocus*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* filter = new ButtonFocus(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
    HeldKeys::Install(app);
}

bool ButtonFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // The key a shortcut event that follows comes from: the event itself does not say
        // whether its key is held.
        heldKey_ = HeldKeys::Repeats(*static_cast<QKeyEvent*>(event));
        return false;
    }
    if ((type == QEvent::Shortcut || type == QEvent::KeyPress) &&
        AccessKey(watched, event, heldKey_)) {
        return true;
    }
    if (type == QEvent::KeyPress && HeldSpace(watched, static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::FocusIn) {
        return false;
    }
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button == nullptr) {
        return false;
    }
    if (type == QEvent::FocusIn) {
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
            // What Tab would have told the window: the focus frame is drawn.
            button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            button->update();
        }
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // The button its window gives the keyboard to (also while another window is in front).
    const bool focused = button->hasFocus() || button->window()->focusWidget() == button;
    if (!IsPlainEnter(key) || button->autoDefault() || button->isDefault() || !focused) {
        return false;
    }
    key->accept();
    if (!HeldKeys::Repeats(*key) && button->isEnabled() && button->isVisible()) {
        button->click();
    }
    return true;
}
