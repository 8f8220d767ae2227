/*
 * Shows a dialog of fixed size that names a command and says that it is not available. Its wording
 * comes from the static Text, which can be called without a window, and the button closes the
 * dialog through accept.
 */
#include "core/app/CommandPlaceholder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CommandPlaceholder::CommandPlaceholder(const QString& caption, const QString& windowClass,
                                       QWidget* parent)
    : QDialog(parent) {
    // The class name in the object name tells one placeholder from another.
    setObjectName(QStringLiteral("frmPlaceholder_") + windowClass);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lblText = new QLabel(Text(caption), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setAlignment(Qt::AlignCenter);
    btnClose = new QPushButton(QStringLiteral("关  闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // As the default button it also answers to Enter.
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &CommandPlaceholder::btnCloseClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(lblText);
    layout->addLayout(buttons);
    // Must come after the layout is filled, because sizeHint depends on it; a long caption widens
    // the window beyond 320.
    setFixedSize(sizeHint().expandedTo(QSize(320, 140)));
}

QString CommandPlaceholder::Text(const QString& caption) {
    return QStringLiteral("〖") + caption +
           QStringLiteral("〗\n\n该功能暂不可用，将在以后的版本中提供。");
}

void CommandPlaceholder::btnCloseClick() {
    accept();
}
