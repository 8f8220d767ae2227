/*
 * Builds the operator dialog in code, a label above a row of buttons. Cancel ends it through
 * reject, so exec returns QDialog::Rejected.
 */
#include "core/MyLogin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/MyPubStatus.h"

// The widgets have the dialog as parent, which deletes them with itself.
TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("操作员登录"));
    lblInfo = new QLabel(QStringLiteral("操作员登录尚未开放。"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::btnCancelClick);

    // Created without a parent; addLayout below hands the row to the dialog's layout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addLayout(buttons);
    resize(320, 140);
}

void TfrmLogin::btnCancelClick() {
    reject();
}
