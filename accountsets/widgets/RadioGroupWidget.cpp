#include "accountsets/widgets/RadioGroupWidget.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QRadioButton>

RadioGroupWidget::RadioGroupWidget(QWidget* parent) : QGroupBox(parent) {
    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int) { Q_EMIT clicked(); });
    setLayout(new QGridLayout);
    layout()->setContentsMargins(6, 2, 6, 2);
}

void RadioGroupWidget::SetItems(const QStringList& items, int columns) {
    for (QRadioButton* button : items_) {
        buttons_->removeButton(button);
        delete button;
    }
    items_.clear();
    auto* grid = static_cast<QGridLayout*>(layout());
    const int perColumn =
        columns > 0 ? (static_cast<int>(items.size()) + columns - 1) / columns : 1;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        button->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        button->installEventFilter(this);
        buttons_->addButton(button, i);
        grid->addWidget(button, perColumn > 0 ? i % perColumn : i,
                        perColumn > 0 ? i / perColumn : 0);
        items_ << button;
    }
}

int RadioGroupWidget::Count() const {
    return static_cast<int>(items_.size());
}

QRadioButton* RadioGroupWidget::Button(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

int RadioGroupWidget::ItemIndex() const {
    return buttons_->checkedId();
}

void RadioGroupWidget::SetItemIndex(int index) {
    if (QRadioButton* button = Button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    buttons_->setExclusive(false);
    for (QRadioButton* button : items_) {
        button->setChecked(false);
    }
    buttons_->setExclusive(true);
}

bool RadioGroupWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        Q_EMIT entered();
    }
    return QGroupBox::eventFilter(watched, event);
}
