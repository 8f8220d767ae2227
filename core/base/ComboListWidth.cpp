#include "core/base/ComboListWidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QStyledItemDelegate>

namespace {

// Watches the list's pop-up frame; the combo box places and sizes it just before it is shown,
// so the width is put right on its way to the screen.
class ListWidthKeeper final : public QObject {
public:
    explicit ListWidthKeeper(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* popup = static_cast<QWidget*>(watched);
            QRect geometry = popup->geometry();
            geometry.setLeft(combo_->mapToGlobal(QPoint(0, 0)).x());
            geometry.setWidth(combo_->width());
            popup->setGeometry(geometry);
        }
        return false;
    }

private:
    QComboBox* combo_;
};

// Draws an entry as an item of a list, cut where the list ends (the menu look of the usual
// pop-up shortens long entries in their middle instead), in rows as tall as a menu's.
class CutAtRightEdge final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
        return size;
    }
};

}  // namespace

void KeepComboListWidth(QComboBox* combo) {
    QAbstractItemView* list = combo->view();
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    list->setItemDelegate(new CutAtRightEdge(combo));
    list->window()->installEventFilter(new ListWidthKeeper(combo));
}
