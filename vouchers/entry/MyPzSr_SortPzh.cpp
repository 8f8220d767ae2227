#include "vouchers/entry/MyPzSr_SortPzh.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "vouchers/document/VoucherNumbering.h"
#include "vouchers/entry/VoucherDialogUi.h"

using namespace VoucherDialogUi;

TfrmPzSr_SortPzh::TfrmPzSr_SortPzh(const SortPzhRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmPzSr_SortPzh"));
    setWindowTitle(QStringLiteral("按凭证日期重排凭证号"));
    setFixedSize(440, 210);
    const YearMonthHead head = MakeYearMonthHead(this, QStringLiteral("按凭证日期重排凭证号"),
                                                 QStringLiteral("排序月份："));
    Label1 = head.Label1;
    Label2 = head.Label2;
    lblZtmc = head.lblZtmc;
    lblYM = head.lblYM;
    Label5 = head.Label5;
    edtY = head.edtY;
    edtM = head.edtM;
    btnYes = MakeButton(this, "btnYes", QStringLiteral("确认"), {110, 158, 90, 30});
    btnNO = MakeButton(this, "btnNO", QStringLiteral("取消"), {240, 158, 90, 30});
    for (QLineEdit* edit : {edtY, edtM}) {
        edit->installEventFilter(this);
    }
    connect(btnYes, &QPushButton::clicked, this, &TfrmPzSr_SortPzh::btnYesClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_SortPzh::btnNOClick);
}

TfrmPzSr_SortPzh::~TfrmPzSr_SortPzh() = default;

void TfrmPzSr_SortPzh::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfrmPzSr_SortPzh::FormShow() {
    lblZtmc->setText(request_.ztName);
    lblYM->setText(request_.ymText);
    edtY->setText(request_.year);
    edtM->setText(request_.month);
}

bool TfrmPzSr_SortPzh::CheckField(QLineEdit* edit) {
    if (edit == edtY) {
        return CheckYear(edit->text());
    }
    return CheckMonth(edit->text(), 0);
}

bool TfrmPzSr_SortPzh::eventFilter(QObject* watched, QEvent* event) {
    CheckOnFocusOut(this, watched, event, btnNO, false,
                    [this](QLineEdit* edit) { return CheckField(edit); });
    return QDialog::eventFilter(watched, event);
}

void TfrmPzSr_SortPzh::btnYesClick() {
    for (QLineEdit* edit : {edtY, edtM}) {
        if (!CheckField(edit)) {
            edit->setFocus();
            return;
        }
    }
    // A failed renumbering has been told; the dialog stays for another try or 取消.
    if (!SortPzhByDay(request_.dbName, edtY->text(), edtM->text())) {
        return;
    }
    result_.done = true;
    accept();
}

void TfrmPzSr_SortPzh::btnNOClick() {
    result_.done = false;
    reject();
}
