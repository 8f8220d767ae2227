/*
 * Each item's index serves as its button's id in a QButtonGroup, so reading, choosing and naming
 * go through that id and no separate index is kept.
 */
#include "books/toolkit/BookRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

BookRadioGroup::BookRadioGroup(const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(0);
    // Both the division and the remainder below need at least 1; with 2 columns, item 3 lands in
    // row 1, column 1.
    columns = std::max(columns, 1);
    for (int id = 0; id < items.size(); ++id) {
        auto* button = new QRadioButton(items[id], this);
        buttons_->addButton(button, id);
        layout->addWidget(button, id / columns, id % columns);
    }
    // idClicked follows click() but not setChecked(), which keeps SetItemIndex silent.
    connect(buttons_, &QButtonGroup::idClicked, this, [this] { Q_EMIT Clicked(); });
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        for (QAbstractButton* b : buttons_->buttons()) {
            b->setObjectName(name + u'_' + QString::number(buttons_->id(b)));
        }
    });
}

// Gives -1 while no item is chosen.
int BookRadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

void BookRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
    }
}

void BookRadioGroup::ClickItem(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->click();
    }
}
