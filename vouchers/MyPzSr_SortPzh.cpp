#include "vouchers/MyPzSr_SortPzh.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/base/KeyFilter.h"
#include "core/base/MyCheckInput.h"
#include "vouchers/VoucherToolLinks.h"

QPointer<TfrmPzSr_SortPzh> frmPzSr_SortPzh;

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

TfrmPzSr_SortPzh::TfrmPzSr_SortPzh(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPzSr_SortPzh"));
    setWindowTitle(QStringLiteral("按凭证日期重排凭证号"));
    setFixedSize(440, 210);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("按凭证日期重排凭证号"), {16, 10, 408, 28});
    QFont big = Label1->font();
    big.setPixelSize(18);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("当前账套："), {24, 50, 80, 22});
    lblZtmc = MakeLabel(this, "lblZtmc", QString(), {104, 50, 320, 22});
    lblYM = MakeLabel(this, "lblYM", QString(), {104, 74, 320, 22});
    Label5 = MakeLabel(this, "Label5", QStringLiteral("排序月份："), {24, 112, 80, 22});
    edtY = MakeEdit(this, "edtY", {104, 110, 50, 24});
    MakeLabel(this, "lblY", QStringLiteral("年"), {156, 112, 16, 22});
    edtM = MakeEdit(this, "edtM", {174, 110, 30, 24});
    MakeLabel(this, "lblM", QStringLiteral("月"), {206, 112, 16, 22});
    btnYes = new QPushButton(QStringLiteral("确认"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setGeometry(110, 158, 90, 30);
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    btnNO->setGeometry(240, 158, 90, 30);
    KeyFilter::InstallByKind(edtY, kCharDigits);
    KeyFilter::InstallNumber(edtM, kNumPositiveInteger, 0);
    for (QLineEdit* edit : {edtY, edtM}) {
        edit->installEventFilter(this);
    }
    connect(btnYes, &QPushButton::clicked, this, &TfrmPzSr_SortPzh::btnYesClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_SortPzh::btnNOClick);
    frmPzSr_SortPzh = this;
}

TfrmPzSr_SortPzh::~TfrmPzSr_SortPzh() = default;

void TfrmPzSr_SortPzh::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfrmPzSr_SortPzh::FormShow() {
    lblZtmc->setText(SortPzhZtName);
    lblYM->setText(SortPzhYMText);
    edtY->setText(SortPzhYear);
    edtM->setText(SortPzhMonth);
}

bool TfrmPzSr_SortPzh::CheckField(QLineEdit* edit) {
    if (edit == edtY) {
        return CheckStrLenRange(QStringLiteral("[ 年 ]"), edit->text(), 4, 4, QStringLiteral("-1"),
                                QStringLiteral("-1"));
    }
    return CheckNumRange(QStringLiteral("[ 月 ]"), edit->text(), 0, 12);
}

bool TfrmPzSr_SortPzh::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && isVisible()) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && QApplication::focusWidget() != btnNO && !CheckField(edit)) {
            edit->setFocus();
        }
    }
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
    if (!SortPzhByDay(SortPzhDbName, edtY->text(), edtM->text())) {
        return;
    }
    SortPzhDone = true;
    accept();
}

void TfrmPzSr_SortPzh::btnNOClick() {
    SortPzhDone = false;
    reject();
}
