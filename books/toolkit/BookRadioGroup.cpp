#include "books/toolkit/BookRadioGroup.h"

#include <algorithm>

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

BookRadioGroup::BookRadioGroup(const QStringList& captions, int columns, QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    columns = std::max(columns, 1);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], this);
        buttons_->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, [this] { Q_EMIT Clicked(); });
}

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
