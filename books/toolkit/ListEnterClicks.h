#pragma once
// Enter on an entry of a list does what a click on it does: book windows whose list shows the
// chosen entry on a click take the same action from the keyboard.

#include <functional>
#include <utility>

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QObject>

class ListEnterClicks final : public QObject {
public:
    // Watches `list` (which owns the filter) and calls `click` on Enter or Return.
    ListEnterClicks(QListWidget* list, std::function<void()> click)
        : QObject(list), click_(std::move(click)) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                click_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> click_;
};
