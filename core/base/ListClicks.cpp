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
    ListClickWatcher(QListWidget* list, std::function<void()> click)
        : QObject(list), list_(list), click_(std::move(click)) {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_->viewport()) {
            return false;
        }
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                // (The focus has moved to the list already: a field it leaves has had its say.)
                const auto* mouse = static_cast<QMouseEvent*>(event);
                pressed_ = mouse->button() == Qt::LeftButton
                               ? QPersistentModelIndex(list_->indexAt(mouse->position().toPoint()))
                               : QPersistentModelIndex();
                break;
            }
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton) {
                    break;
                }
                const QPersistentModelIndex pressed = std::exchange(pressed_, {});
                if (pressed.isValid() && list_->indexAt(mouse->position().toPoint()) == pressed &&
                    list_->currentIndex() == pressed) {
                    click_();
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

private:
    QListWidget* list_;
    std::function<void()> click_;
    QPersistentModelIndex pressed_;
};

}  // namespace

void OnEveryListClick(QListWidget* list, std::function<void()> click) {
    new ListClickWatcher(list, std::move(click));
}
