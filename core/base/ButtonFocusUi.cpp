#include "core/base/ButtonFocusUi.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

const char* const kName = "ButtonFocus";

bool IsPlainEnter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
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
}

bool ButtonFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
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
    if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible()) {
        button->click();
    }
    return true;
}
