#include "core/app/MyLoginPwd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/LoginCore.h"
#include "core/app/PasswordField.h"
#include "core/app/PasswordHash.h"
#include "core/base/MessageService.h"

TfrmLoginPwd::TfrmLoginPwd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLoginPwd"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    edtMM1 = new QLineEdit(this);
    edtMM1->setObjectName(QStringLiteral("edtMM1"));
    edtMM2 = new QLineEdit(this);
    edtMM2->setObjectName(QStringLiteral("edtMM2"));
    for (QLineEdit* edit : {edtMM1, edtMM2}) {
        MakePasswordField(edit, 10);
        edit->installEventFilter(this);
    }
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("放弃"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmLoginPwd::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginPwd::btnCancelClick);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("新 密 码"), this), 0, 0);
    fields->addWidget(edtMM1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("再输一次"), this), 1, 0);
    fields->addWidget(edtMM2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedSize(280, 170);
}

TfrmLoginPwd::~TfrmLoginPwd() {
    newPassword_.fill(u'\0');
}

void TfrmLoginPwd::SetQuestion(const QString& question) {
    Label1->setText(question);
}

void TfrmLoginPwd::btnSaveClick() {
    const QString message = CheckNewPasswords(edtMM1->text(), edtMM2->text());
    if (!message.isEmpty()) {
        ShowInformation(message);
        return;
    }
    newPassword_ = NormalizeLoginText(edtMM1->text());
    saved_ = true;
    edtMM1->clear();
    edtMM2->clear();
    accept();
}

void TfrmLoginPwd::btnCancelClick() {
    saved_ = false;
    reject();
}

bool TfrmLoginPwd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtMM1) {
                edtMM2->setFocus();
            } else {
                btnSave->setFocus();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
