#include "core/app/MyLogin.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/app/LoginCore.h"
#include "core/app/MyLoginAdm.h"
#include "core/app/MyLoginPwd.h"
#include "core/app/OperatorTable.h"
#include "core/app/PasswordField.h"
#include "core/app/PasswordHash.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbFailure.h"

namespace {

void SetBackground(QWidget* widget, const QColor& color) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QLabel* FieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent), operators_(std::make_unique<OperatorTable>()) {
    setObjectName(QStringLiteral("frmLogin"));
    // A tool window without border icons: it is left only through 登录 or 退出.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Panel1 = new QLabel(QStringLiteral("操作员登录"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(44);
    QFont headerFont = Panel1->font();
    headerFont.setPixelSize(20);
    headerFont.setBold(true);
    Panel1->setFont(headerFont);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    edtBH = new QLineEdit(this);
    edtBH->setObjectName(QStringLiteral("edtBH"));
    edtBH->setMaxLength(4);
    edtBH->setToolTip(QStringLiteral("可回车移动"));
    edtBH->setInputMethodHints(Qt::ImhPreferLatin);
    edtMC = new QLineEdit(this);
    edtMC->setObjectName(QStringLiteral("edtMC"));
    edtMC->setEnabled(false);
    edtMC->setReadOnly(true);
    edtMC->setToolTip(QStringLiteral("不能输入"));
    edtMM = new QLineEdit(this);
    edtMM->setObjectName(QStringLiteral("edtMM"));
    MakePasswordField(edtMM, 10);
    edtMM->setToolTip(QStringLiteral("可回车移动"));
    for (QLineEdit* edit : {edtBH, edtMC, edtMM}) {
        edit->setMinimumWidth(150);
    }

    btnOK = new QPushButton(QStringLiteral("登    录"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnPwd = new QPushButton(QStringLiteral("修改密码"), this);
    btnPwd->setObjectName(QStringLiteral("btnPwd"));
    btnUsers = new QPushButton(QStringLiteral("操作员管理"), this);
    btnUsers->setObjectName(QStringLiteral("btnUsers"));
    btnClose = new QPushButton(QStringLiteral("退    出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* button : {btnOK, btnPwd, btnUsers, btnClose}) {
        button->setMinimumWidth(92);
    }

    Panel4 = new QLabel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setWordWrap(true);
    Panel4->setMinimumHeight(40);
    Panel4->setMargin(4);
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    fields->addWidget(FieldLabel(QStringLiteral("代    号"), this), 0, 0);
    fields->addWidget(edtBH, 0, 1);
    fields->addWidget(FieldLabel(QStringLiteral("名    称"), this), 1, 0);
    fields->addWidget(edtMC, 1, 1);
    fields->addWidget(FieldLabel(QStringLiteral("密    码"), this), 2, 0);
    fields->addWidget(edtMM, 2, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnOK, 0, 0);
    buttons->addWidget(btnPwd, 0, 1);
    buttons->addWidget(btnUsers, 1, 0);
    buttons->addWidget(btnClose, 1, 1);
    auto* middle = new QHBoxLayout;
    middle->addStretch();
    middle->addLayout(fields);
    middle->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addSpacing(8);
    layout->addLayout(middle);
    layout->addSpacing(6);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addLayout(buttons);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    layout->addSpacing(6);
    layout->addWidget(Panel4);
    setFixedSize(360, 300);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(btnPwd, &QPushButton::clicked, this, &TfrmLogin::btnPwdClick);
    connect(btnUsers, &QPushButton::clicked, this, &TfrmLogin::btnUsersClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmLogin::btnCloseClick);
    edtBH->installEventFilter(this);
    edtMM->installEventFilter(this);

    FormCreate();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::FormCreate() {
    setWindowTitle(AppTitle);
    SetBackground(Panel1, QColor(236, 233, 216));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    ReadOperators();
    if (tableReadable_) {
        if (operators_->Count() == 0) {
            SetBackground(Panel4, QColor(173, 216, 230));
        } else if (operators_->Count() == 1) {
            const OperatorRow& only = operators_->Rows().front();
            edtBH->setText(only.bh);
            edtMC->setText(only.mc.trimmed());
        }
        Panel4->setText(LoginPanelText(operators_->Count()));
    }
    InitQxTable();
}

void TfrmLogin::ReadOperators() {
    QString error;
    tableReadable_ = operators_->Open(QString(), &error);
    found_ = -1;
    if (!tableReadable_) {
        // An unreadable table is not "no operators": nobody may log in or manage operators.
        ShowError(OperatorTableUnreadableText(error));
        Panel4->setText(OperatorTableUnreadableText(QString()));
    }
    btnOK->setEnabled(tableReadable_);
    btnPwd->setEnabled(tableReadable_);
    btnUsers->setEnabled(tableReadable_);
}

void TfrmLogin::FindOperator() {
    found_ = FindOperatorIndex(operators_->Rows(), edtBH->text());
}

void TfrmLogin::edtBHExit() {
    FindOperator();
    edtMC->setText(found_ >= 0 ? operators_->Rows()[static_cast<size_t>(found_)].mc.trimmed()
                               : QString());
}

bool TfrmLogin::CheckLogin() {
    if (!tableReadable_) {
        ShowError(OperatorTableUnreadableText(QString()));
        return false;
    }
    const LoginCheck check = CheckLoginRows(operators_->Rows(), edtBH->text(), edtMM->text());
    found_ = check.index;
    if (!check.ok) {
        ShowInformation(check.message);
        return false;
    }
    return true;
}

void TfrmLogin::btnOKClick() {
    if (!CheckLogin()) {
        return;
    }
    QString error;
    if (!CompleteLogin(*operators_, found_, edtMM->text(), &error)) {
        ShowWarning(error);  // the login stands; the plain password stays until the next login
    }
    edtMM->clear();
    accept();
}

void TfrmLogin::btnPwdClick() {
    if (!CheckLogin()) {
        return;
    }
    const QString typedName = edtMC->text().trimmed();
    TfrmLoginPwd dialog(this);
    dialog.SetQuestion(PasswordQuestion(typedName));
    if (KeyWindow::Run(dialog) != QDialog::Accepted || !dialog.Saved()) {
        return;
    }
    QString error;
    if (!operators_->SetPassword(found_, dialog.NewPassword(), &error)) {
        ShowError(DbFailureText(QStringLiteral("密码没有修改！"), error));
        return;
    }
    ShowInformation(PasswordChangedText(typedName));
}

void TfrmLogin::btnUsersClick() {
    if (!tableReadable_) {
        ShowError(OperatorTableUnreadableText(QString()));
        return;
    }
    const LoginCheck access =
        CheckManagementAccess(operators_->Rows(), edtBH->text(), edtMM->text());
    found_ = access.index;
    if (!access.ok) {
        ShowInformation(access.message);
        return;
    }
    {
        TfrmLoginAdm management(this);
        KeyWindow::Run(management);
    }
    ReadOperators();
    if (tableReadable_ && operators_->Count() > 0) {
        SetBackground(Panel4, QColor(211, 211, 211));
        Panel4->clear();
        edtBH->setFocus();
    }
}

void TfrmLogin::btnCloseClick() {
    reject();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtBH && LeavesField(event)) {
        edtBHExit();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtBH) {
                edtMM->setFocus();
                return true;
            }
            if (watched == edtMM) {
                btnOK->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
    edtMM->clear();
    QDialog::closeEvent(event);
}
