/*
 * Turns left-button presses and releases on a list into calls of a callback. An event filter,
 * owned by the list, notes the entry under the press and compares it with the entry under the
 * release. Both public functions install the same filter and differ only in whether the entry must
 * have been chosen before the press.
 */
#include "core/base/ListClicks.h"

#include <utility>

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPersistentModelIndex>

namespace {

// Watches the list's viewport, which receives its mouse events.
class ListClickWatcher final : public QObject {
public:
    ListClickWatcher(QListWidget* list, std::function<void()> click, bool chosenOnly)
        : QObject(list), list_(list), click_(std::move(click)), chosenOnly_(chosenOnly) {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_->viewport()) {
            return false;
        }
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            // Two quick clicks arrive as press, release, double click, release; treating the
            // double click as a press yields two calls.
            case QEvent::MouseButtonDblClick: {
                // (The focus has moved to the list already: a field it leaves has had its say.)
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // The persistent index follows its entry when rows shift and turns invalid when
                // the entry is removed. Pressing another button meanwhile clears it, so the left
                // release then calls nothing.
                pressed_ = mouse->button() == Qt::LeftButton
                               ? QPersistentModelIndex(list_->indexAt(mouse->position().toPoint()))
                               : QPersistentModelIndex();
                // (Seen before the list handles the press.)
                pressedChosen_ = pressed_.isValid() && list_->currentIndex() == pressed_ &&
                                 list_->selectionModel()->isSelected(pressed_);
                break;
            }
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton) {
                    break;
                }
                // Emptied before the callback runs, so one press counts for one release at most.
                const QPersistentModelIndex pressed = std::exchange(pressed_, {});
                if (pressed.isValid() && list_->indexAt(mouse->position().toPoint()) == pressed &&
                    list_->currentIndex() == pressed && (!chosenOnly_ || pressedChosen_)) {
                    click_();
                }
                break;
            }
            default:
                break;
        }
        // The list still handles every event itself, after this filter.
        return false;
    }

private:
    QListWidget* list_;
    std::function<void()> click_;
    bool chosenOnly_;
    QPersistentModelIndex pressed_;
    bool pressedChosen_ = false;
};

}  // namespace

void OnEveryListClick(QListWidget* list, std::function<void()> click) {
    new ListClickWatcher(list, std::move(click), false);
}

void OnClickOfTheChosenEntry(QListWidget* list, std::function<void()> click) {
    new ListClickWatcher(list, std::move(click), true);
}
