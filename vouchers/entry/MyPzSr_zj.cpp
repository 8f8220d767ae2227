/*
 * Asks for confirmation and then has the month's depreciation lines generated for the request's
 * database, year and month. The constructor fills the form through FormShow; 确定 runs the
 * generation, and its outcome decides whether the dialog closes with lines, stays open with an
 * explanation, or reports an error. Only the successful path fills result_, so after any other
 * ending TakeResult returns it without lines.
 */
#include "vouchers/entry/MyPzSr_zj.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"

TfrmPzSr_zj::TfrmPzSr_zj(const GeneratedVoucherRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmPzSr_zj"));
    setWindowTitle(QStringLiteral("自动生成折旧凭证"));
    resize(560, 420);
    lblTitle = new QLabel(QStringLiteral("自动生成折旧凭证"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(10, 8, 540, 32);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(20);
    font.setBold(true);
    lblTitle->setFont(font);
    lblZtmc = new QLabel(this);
    lblZtmc->setObjectName(QStringLiteral("lblZtmc"));
    lblZtmc->setGeometry(20, 46, 320, 24);
    lblYM = new QLabel(this);
    lblYM->setObjectName(QStringLiteral("lblYM"));
    lblYM->setGeometry(350, 46, 200, 24);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(20, 76, 520, 280);
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnYES->setGeometry(320, 370, 100, 32);
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    btnNO->setGeometry(440, 370, 100, 32);
    // Push buttons in a QDialog are auto-default unless told otherwise; without these two calls
    // Enter could start the generation or cancel by accident.
    btnYES->setAutoDefault(false);
    btnNO->setAutoDefault(false);
    connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

void TfrmPzSr_zj::FormShow() {
    // btnYESClick may have disabled the button, so a repeated FormShow has to enable it again
    // along with restoring the memo.
    btnYES->setEnabled(true);
    lblZtmc->setText(QStringLiteral("账套名称：") + request_.ztName);
    lblYM->setText(QStringLiteral("生成期间：") + request_.year + QStringLiteral("年") +
                   request_.month + QStringLiteral("月"));
    Memo1->setPlainText(ZjShowMemo().join(u'\n'));
}

void TfrmPzSr_zj::btnYESClick() {
    const ZjResult result =
        GenerateDepreciationLines(request_.dbFile, request_.year, request_.month);
    // The cases that return keep the dialog open so that the text can be read. Without an account
    // or anything to depreciate the button is switched off; after a read failure it stays enabled
    // and the operator can try again.
    switch (result.outcome) {
        case ZjOutcome::NoDepreciationAccount:
            Memo1->setPlainText(ZjNoAccountMemo().join(u'\n'));
            btnYES->setEnabled(false);
            return;
        case ZjOutcome::NothingToDepreciate:
            Memo1->setPlainText(ZjNothingMemo().join(u'\n'));
            btnYES->setEnabled(false);
            return;
        case ZjOutcome::Failed:
            ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), result.error));
            return;
        case ZjOutcome::Lines:
            break;
    }
    result_.lines = result.lines;
    accept();
}
