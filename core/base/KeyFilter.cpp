#include "core/base/KeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "core/base/MyCheckInput.h"

KeyFilter::KeyFilter(QLineEdit* edit, bool number, int kind, int maxDecimals)
    : QObject(edit), edit_(edit), number_(number), kind_(kind), maxDecimals_(maxDecimals) {
    edit->setAcceptDrops(false);
    edit->installEventFilter(this);
}

KeyFilter* KeyFilter::InstallByKind(QLineEdit* edit, int kind) {
    return new KeyFilter(edit, false, kind, 0);
}

KeyFilter* KeyFilter::InstallNumber(QLineEdit* edit, int kind, int maxDecimals) {
    return new KeyFilter(edit, true, kind, maxDecimals);
}

void KeyFilter::Filter(const QString& text, int selStart, int selLength, QChar& key) const {
    if (number_) {
        FilterNumKey(text, selStart, selLength, key, kind_, maxDecimals_);
    } else {
        FilterKeyByKind(text, selStart, selLength, key, kind_);
    }
}

QString KeyFilter::Accepted(const QString& typed) const {
    const bool selected = edit_->hasSelectedText();
    const int selStart = selected ? edit_->selectionStart() : edit_->cursorPosition();
    const int selLength = selected ? static_cast<int>(edit_->selectedText().size()) : 0;
    return FilterTypedText(edit_->text(), selStart, selLength, typed,
                           [this](const QString& text, int start, int length, QChar& key) {
                               Filter(text, start, length, key);
                           });
}

void KeyFilter::InsertFiltered(const QString& text) {
    const QString accepted = Accepted(text);
    if (!accepted.isEmpty() && !edit_->isReadOnly()) {
        edit_->insert(accepted);
    }
}

QMenu* KeyFilter::CreateContextMenu() {
    QMenu* menu = edit_->createStandardContextMenu();
    // The standard menu names no action; its paste entry carries the paste shortcut.
    const QString pasteKeys =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().endsWith(pasteKeys)) {
            action->setObjectName(QStringLiteral("edit-paste"));
            QObject::disconnect(action, nullptr, edit_, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { InsertFiltered(QGuiApplication::clipboard()->text()); });
        }
    }
    return menu;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste)) {
                InsertFiltered(QGuiApplication::clipboard()->text());
                return true;
            }
            if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
                return false;  // an editing shortcut, not a character
            }
            const QString text = key->text();
            if (text.isEmpty() || (text.size() == 1 &&
                                   (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F))) {
                return false;  // Enter, Escape, Backspace, Tab and keys that type nothing
            }
            const QString accepted = Accepted(text);
            if (accepted == text) {
                return false;
            }
            if (!accepted.isEmpty()) {
                edit_->insert(accepted);
            }
            return true;
        }
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (im->commitString().isEmpty()) {
                return false;
            }
            const QString accepted = Accepted(im->commitString());
            if (accepted == im->commitString()) {
                return false;
            }
            QInputMethodEvent filtered(im->preeditString(), im->attributes());
            filtered.setCommitString(accepted, im->replacementStart(), im->replacementLength());
            edit_->removeEventFilter(this);
            QCoreApplication::sendEvent(edit_, &filtered);
            edit_->installEventFilter(this);
            return true;
        }
        case QEvent::ContextMenu: {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            QMenu* menu = CreateContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menuEvent->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (mouse->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
                InsertFiltered(clipboard->text(QClipboard::Selection));
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}
