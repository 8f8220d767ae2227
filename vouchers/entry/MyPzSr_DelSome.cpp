#include "vouchers/entry/MyPzSr_DelSome.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "vouchers/entry/VoucherDialogUi.h"

using namespace VoucherDialogUi;

TfrmPzSr_DelSome::TfrmPzSr_DelSome(const DeleteRangeRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmPzSr_DelSome"));
    setWindowTitle(QStringLiteral("批量删除凭证"));
    setFixedSize(440, 220);
    const YearMonthHead head =
        MakeYearMonthHead(this, QStringLiteral("批量删除凭证"), QStringLiteral("删除范围："));
    Label1 = head.Label1;
    Label2 = head.Label2;
    lblZtmc = head.lblZtmc;
    lblYM = head.lblYM;
    Label5 = head.Label5;
    edtY = head.edtY;
    edtM = head.edtM;
    edtPzh1 = MakeEdit(this, "edtPzh1", {226, 110, 46, 24});
    MakeLabel(this, "lblTo", QStringLiteral("至"), {276, 112, 16, 22});
    edtPzh2 = MakeEdit(this, "edtPzh2", {294, 110, 46, 24});
    MakeLabel(this, "lblPzh", QStringLiteral("号凭证"), {344, 112, 60, 22});
    btnYES = MakeButton(this, "btnYES", QStringLiteral("确认"), {110, 166, 90, 30});
    btnNO = MakeButton(this, "btnNO", QStringLiteral("取消"), {240, 166, 90, 30});
    KeyFilter::InstallByKind(edtPzh1, kCharDigits);
    KeyFilter::InstallByKind(edtPzh2, kCharDigits);
    for (QLineEdit* edit : {edtY, edtM, edtPzh1, edtPzh2}) {
        edit->installEventFilter(this);
    }
    connect(btnYES, &QPushButton::clicked, this, &TfrmPzSr_DelSome::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_DelSome::btnNOClick);
    lblZtmc->setText(request.ztName);
    lblYM->setText(request.ymText);
    edtY->setText(request.year);
    edtM->setText(request.month);
    edtPzh1->setText(QStringLiteral("0"));
    edtPzh2->setText(QStringLiteral("0"));
}

DeleteRangeResult TfrmPzSr_DelSome::TakeResult() const {
    return {confirmed_, edtY->text(), edtM->text(), edtPzh1->text(), edtPzh2->text()};
}

bool TfrmPzSr_DelSome::CheckField(QLineEdit* edit) {
    const QString text = edit->text();
    if (edit == edtY) {
        return CheckYear(text);
    }
    if (edit == edtM) {
        return CheckMonth(text, 0);
    }
    if (edit == edtPzh1) {
        return CheckVoucherNumber(QStringLiteral("[ 起始凭证号 ]"), text, 0);
    }
    return CheckVoucherNumber(QStringLiteral("[ 结束凭证号 ]"), text, 0);
}

bool TfrmPzSr_DelSome::eventFilter(QObject* watched, QEvent* event) {
    CheckOnFocusOut(this, watched, event, btnNO, false,
                    [this](QLineEdit* edit) { return CheckField(edit); });
    return QDialog::eventFilter(watched, event);
}

void TfrmPzSr_DelSome::btnYESClick() {
    confirmed_ = false;
    for (QLineEdit* edit : {edtY, edtM, edtPzh1, edtPzh2}) {
        if (!CheckField(edit)) {
            edit->setFocus();
            return;
        }
    }
    if (AskYesNo(QStringLiteral("删除后不可恢复！\n\n确实要删除吗？"), MsgAnswer::No)) {
        confirmed_ = true;
        accept();
    }
}

void TfrmPzSr_DelSome::btnNOClick() {
    confirmed_ = false;
    reject();
}
