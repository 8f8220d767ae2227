#include "vouchers/MyPzSr_DelSome.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"

QPointer<TfrmPzSr_DelSome> frmPzSr_DelSome;
bool DelSomeConfirmed = false;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

}  // namespace

TfrmPzSr_DelSome::TfrmPzSr_DelSome(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPzSr_DelSome"));
    setWindowTitle(QStringLiteral("批量删除凭证"));
    setFixedSize(440, 220);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("批量删除凭证"), {16, 10, 408, 28});
    QFont big = Label1->font();
    big.setPixelSize(18);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("当前账套："), {24, 50, 80, 22});
    lblZtmc = MakeLabel(this, "lblZtmc", QString(), {104, 50, 320, 22});
    lblYM = MakeLabel(this, "lblYM", QString(), {104, 74, 320, 22});
    Label5 = MakeLabel(this, "Label5", QStringLiteral("删除范围："), {24, 112, 80, 22});
    edtY = MakeEdit(this, "edtY", {104, 110, 50, 24});
    MakeLabel(this, "lblY", QStringLiteral("年"), {156, 112, 16, 22});
    edtM = MakeEdit(this, "edtM", {174, 110, 30, 24});
    MakeLabel(this, "lblM", QStringLiteral("月"), {206, 112, 16, 22});
    edtPzh1 = MakeEdit(this, "edtPzh1", {226, 110, 46, 24});
    MakeLabel(this, "lblTo", QStringLiteral("至"), {276, 112, 16, 22});
    edtPzh2 = MakeEdit(this, "edtPzh2", {294, 110, 46, 24});
    MakeLabel(this, "lblPzh", QStringLiteral("号凭证"), {344, 112, 60, 22});
    btnYES = new QPushButton(QStringLiteral("确认"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnYES->setGeometry(110, 166, 90, 30);
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    btnNO->setGeometry(240, 166, 90, 30);
    KeyFilter::InstallByKind(edtY, kCharDigits);
    KeyFilter::InstallNumber(edtM, kNumPositiveInteger, 0);
    KeyFilter::InstallByKind(edtPzh1, kCharDigits);
    KeyFilter::InstallByKind(edtPzh2, kCharDigits);
    for (QLineEdit* edit : {edtY, edtM, edtPzh1, edtPzh2}) {
        edit->installEventFilter(this);
    }
    connect(btnYES, &QPushButton::clicked, this, &TfrmPzSr_DelSome::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_DelSome::btnNOClick);
}

bool TfrmPzSr_DelSome::CheckField(QLineEdit* edit) {
    const QString text = edit->text();
    if (edit == edtY) {
        return CheckStrLenRange(QStringLiteral("[ 年 ]"), text, 4, 4, QStringLiteral("-1"),
                                QStringLiteral("-1"));
    }
    if (edit == edtM) {
        return CheckNumRange(QStringLiteral("[ 月 ]"), text, 0, 12);
    }
    if (edit == edtPzh1) {
        return CheckNumRange(QStringLiteral("[ 起始凭证号 ]"), text, 0, -1);
    }
    return CheckNumRange(QStringLiteral("[ 结束凭证号 ]"), text, 0, -1);
}

bool TfrmPzSr_DelSome::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && isVisible()) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        QWidget* next = QApplication::focusWidget();
        if (edit && next != btnNO && !CheckField(edit)) {
            edit->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPzSr_DelSome::btnYESClick() {
    DelSomeConfirmed = false;
    for (QLineEdit* edit : {edtY, edtM, edtPzh1, edtPzh2}) {
        if (!CheckField(edit)) {
            edit->setFocus();
            return;
        }
    }
    if (AskYesNo(QStringLiteral("删除后不可恢复！\n\n确实要删除吗？"), MsgAnswer::No)) {
        DelSomeConfirmed = true;
        accept();
    }
}

void TfrmPzSr_DelSome::btnNOClick() {
    DelSomeConfirmed = false;
    reject();
}
