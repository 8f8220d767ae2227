#include "core/app/MyLoginAdm.h"
#include "core/app/PasswordField.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/MyUserQX.h"
#include "core/app/OperatorTable.h"
#include "core/app/PasswordHash.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"

namespace {

const QColor kPanelGrey(211, 211, 211);

QLabel* Panel(const QString& text, QWidget* parent, const char* name) {
    auto* panel = new QLabel(text, parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setMinimumHeight(24);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, kPanelGrey);
    panel->setPalette(palette);
    return panel;
}

QPushButton* Button(const QString& text, QWidget* parent, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfrmLoginAdm::TfrmLoginAdm(QWidget* parent)
    : QDialog(parent), operators_(std::make_unique<OperatorTable>()) {
    setObjectName(QStringLiteral("frmLoginAdm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);

    lblTitle = new QLabel(QStringLiteral("操作员管理"), frame);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    Panel1 = Panel(QStringLiteral("所有操作员"), frame, "Panel1");
    lstUsers = new QListWidget(frame);
    lstUsers->setObjectName(QStringLiteral("lstUsers"));
    lstUsers->setMinimumWidth(140);
    Panel2 = Panel(QStringLiteral("操作员信息"), frame, "Panel2");

    pnlDetail = new QFrame(frame);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    static_cast<QFrame*>(pnlDetail)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    edtBH = new QLineEdit(pnlDetail);
    edtBH->setObjectName(QStringLiteral("edtBH"));
    edtBH->setMaxLength(4);
    edtBH->setInputMethodHints(Qt::ImhPreferLatin);
    edtMC = new QLineEdit(pnlDetail);
    edtMC->setObjectName(QStringLiteral("edtMC"));
    edtMC->setMaxLength(8);
    edtMM1 = new QLineEdit(pnlDetail);
    edtMM1->setObjectName(QStringLiteral("edtMM1"));
    edtMM2 = new QLineEdit(pnlDetail);
    edtMM2->setObjectName(QStringLiteral("edtMM2"));
    for (QLineEdit* edit : {edtMM1, edtMM2}) {
        MakePasswordField(edit, 10);
    }
    lblMM1 = new QLabel(QStringLiteral("密    码"), pnlDetail);
    lblMM2 = new QLabel(QStringLiteral("二次输入"), pnlDetail);
    chkIsAdm = new QCheckBox(QStringLiteral("当前操作员为管理员"), pnlDetail);
    chkIsAdm->setObjectName(QStringLiteral("chkIsAdm"));
    btnSave = Button(QStringLiteral("保  存"), pnlDetail, "btnSave");
    btnCancel = Button(QStringLiteral("放  弃"), pnlDetail, "btnCancel");
    lblMemo = new QLabel(pnlDetail);
    lblMemo->setObjectName(QStringLiteral("lblMemo"));
    lblMemo->setWordWrap(true);

    auto* detail = new QGridLayout(pnlDetail);
    detail->addWidget(new QLabel(QStringLiteral("代    号"), pnlDetail), 0, 0);
    detail->addWidget(edtBH, 0, 1);
    detail->addWidget(new QLabel(QStringLiteral("名    称"), pnlDetail), 1, 0);
    detail->addWidget(edtMC, 1, 1);
    detail->addWidget(lblMM1, 2, 0);
    detail->addWidget(edtMM1, 2, 1);
    detail->addWidget(lblMM2, 3, 0);
    detail->addWidget(edtMM2, 3, 1);
    detail->addWidget(chkIsAdm, 4, 0, 1, 2);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(btnSave);
    saveRow->addWidget(btnCancel);
    detail->addLayout(saveRow, 5, 0, 1, 2);
    detail->addWidget(lblMemo, 6, 0, 1, 2);
    detail->setRowStretch(7, 1);

    Panel4 = Panel(QStringLiteral("第一个操作员将自动为管理员(必须始终保持至少一个管理员)"), frame,
                   "Panel4");
    btnQX = Button(QStringLiteral("设置操作员权限"), frame, "btnQX");
    btnAdd = Button(QStringLiteral("增加"), frame, "btnAdd");
    btnDel = Button(QStringLiteral("删除"), frame, "btnDel");
    btnModi = Button(QStringLiteral("修改"), frame, "btnModi");
    btnClose = Button(QStringLiteral("退出"), frame, "btnClose");

    auto* left = new QVBoxLayout;
    left->addWidget(Panel1);
    left->addWidget(lstUsers);
    auto* right = new QVBoxLayout;
    right->addWidget(Panel2);
    right->addWidget(pnlDetail, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 2);
    middle->addLayout(right, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnQX);
    bottom->addStretch();
    bottom->addWidget(btnAdd);
    bottom->addWidget(btnDel);
    bottom->addWidget(btnModi);
    bottom->addWidget(btnClose);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(lblTitle);
    inner->addLayout(middle, 1);
    inner->addWidget(Panel4);
    inner->addLayout(bottom);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setFixedSize(520, 400);

    connect(lstUsers, &QListWidget::itemSelectionChanged, this, &TfrmLoginAdm::lstUsersClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmLoginAdm::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TfrmLoginAdm::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmLoginAdm::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmLoginAdm::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLoginAdm::btnCancelClick);
    connect(btnQX, &QPushButton::clicked, this, &TfrmLoginAdm::btnQXClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmLoginAdm::btnCloseClick);

    lblMemo->setText(QStringLiteral("说明：\n以某用户登陆并填制凭证，则该用户即为凭证制单人"));
    SetAdmEditMode(AdmMode::Browse);
    if (ReadOperators()) {
        FillOperatorList();
    }
}

TfrmLoginAdm::~TfrmLoginAdm() = default;

bool TfrmLoginAdm::ReadOperators() {
    QString error;
    if (!operators_->Open(QStringLiteral("bh"), &error)) {
        ShowError(OperatorTableUnreadableText(error));
        btnAdd->setEnabled(false);
        btnDel->setEnabled(false);
        btnModi->setEnabled(false);
        btnQX->setEnabled(false);
        return false;
    }
    current_ = -1;
    return true;
}

void TfrmLoginAdm::FillOperatorList() {
    lstUsers->clear();
    for (const OperatorRow& row : operators_->Rows()) {
        lstUsers->addItem(row.mc);
    }
    lstUsers->clearSelection();
    lstUsers->setCurrentRow(-1);
    current_ = -1;
}

int TfrmLoginAdm::SelectedRow() const {
    QListWidgetItem* item = lstUsers->currentItem();
    if (!item || !item->isSelected()) {
        return -1;
    }
    // The first operator of that name (names are unique in the table).
    const auto& rows = operators_->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].mc == item->text()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TfrmLoginAdm::lstUsersClick() {
    current_ = SelectedRow();
    if (current_ < 0) {
        return;
    }
    const OperatorRow& row = operators_->Rows()[static_cast<size_t>(current_)];
    edtBH->setText(row.bh);
    edtMC->setText(row.mc);
    chkIsAdm->setChecked(row.isAdmin);
}

void TfrmLoginAdm::SetAdmEditMode(AdmMode mode) {
    mode_ = mode;
    const bool browse = mode == AdmMode::Browse;
    const bool add = mode == AdmMode::Add;
    Panel2->setText(AdmModeCaption(mode));
    lstUsers->setEnabled(browse);
    for (QWidget* widget : std::initializer_list<QWidget*>{lblMM1, lblMM2, edtMM1, edtMM2}) {
        widget->setVisible(add);
    }
    edtMM1->clear();
    edtMM2->clear();
    btnSave->setVisible(!browse);
    btnCancel->setVisible(!browse);
    edtBH->setEnabled(!browse);
    edtMC->setEnabled(!browse);
    chkIsAdm->setEnabled(!browse);
    if (add) {
        chkIsAdm->setChecked(false);
    }
    btnAdd->setEnabled(browse);
    btnDel->setEnabled(browse);
    btnModi->setEnabled(browse);
}

OperatorInput TfrmLoginAdm::TypedInput() const {
    OperatorInput input;
    input.code = edtBH->text();
    input.name = edtMC->text();
    input.password1 = edtMM1->text();
    input.password2 = edtMM2->text();
    input.admin = chkIsAdm->isChecked();
    return input;
}

void TfrmLoginAdm::btnAddClick() {
    SetAdmEditMode(AdmMode::Add);
    edtBH->clear();
    edtMC->clear();
    edtBH->setFocus();
}

void TfrmLoginAdm::btnModiClick() {
    current_ = SelectedRow();
    if (current_ < 0) {
        ShowInformation(QStringLiteral("请选择一个操作员。"));
        return;
    }
    SetAdmEditMode(AdmMode::Modify);
    edtBH->setFocus();
}

void TfrmLoginAdm::btnDelClick() {
    const int row = SelectedRow();
    if (row < 0) {
        ShowInformation(QStringLiteral("请选择一个操作员。"));
        return;
    }
    const QString refusal = DeleteRefusal(operators_->Rows(), row);
    if (!refusal.isEmpty()) {
        ShowInformation(refusal);
        return;
    }
    if (!AskYesNo(DeleteQuestion(operators_->Rows()[static_cast<size_t>(row)].mc), MsgAnswer::No)) {
        return;
    }
    QString error;
    if (!operators_->Remove(row, &error)) {
        ShowError(DbFailureText(QStringLiteral("删除失败！"), error));
    }
    if (ReadOperators()) {
        FillOperatorList();
    }
}

bool TfrmLoginAdm::ValidateOperatorInput(AdmMode mode) {
    const QString message = ::ValidateOperatorInput(
        mode, operators_->Rows(), mode == AdmMode::Modify ? current_ : -1, TypedInput());
    if (!message.isEmpty()) {
        ShowInformation(message);
        return false;
    }
    return true;
}

void TfrmLoginAdm::btnSaveClick() {
    if (!ValidateOperatorInput(mode_)) {
        return;
    }
    const OperatorInput input = TypedInput();
    const int current = mode_ == AdmMode::Modify ? current_ : -1;
    const bool admin = AdminFlagToSave(mode_, operators_->Rows(), current, input.admin);
    chkIsAdm->setChecked(admin);
    const QString code = NormalizeLoginText(input.code);
    const QString name = NormalizeLoginText(input.name);
    QString error;
    const bool written =
        mode_ == AdmMode::Add
            ? operators_->Add(code, name, admin, NormalizeLoginText(input.password1), &error)
            : operators_->Change(current, code, name, admin, &error);
    if (!written) {
        // The window stays in its mode with the typed values.
        ShowError(DbFailureText(QStringLiteral("保存失败！"), error));
        return;
    }
    edtMM1->clear();
    edtMM2->clear();
    // Browse first: a failed re-read then leaves 增加, 删除 and 修改 off over the closed table.
    SetAdmEditMode(AdmMode::Browse);
    if (ReadOperators()) {
        FillOperatorList();
    }
}

void TfrmLoginAdm::btnCancelClick() {
    SetAdmEditMode(AdmMode::Browse);
}

void TfrmLoginAdm::btnQXClick() {
    TfrmUserQX editor(this);
    KeyWindow::Run(editor);
}

void TfrmLoginAdm::btnCloseClick() {
    edtMM1->clear();
    edtMM2->clear();
    accept();
}
