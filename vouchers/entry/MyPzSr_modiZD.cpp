/*
 * Shows the operator two check boxes and an explanation, and turns the answer into a SignerResult;
 * nothing is written to a voucher here. The constructor builds the widgets and ticks the boxes
 * from the request, each showing fills in the names, and the two buttons record whether the choice
 * was confirmed before they close the dialog. TakeResult then reads the boxes directly, so it has
 * to be called while the dialog still exists.
 */
#include "vouchers/entry/MyPzSr_modiZD.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmPzSr_modiZD::TfrmPzSr_modiZD(const SignerRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmPzSr_modiZD"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("修改凭证制单人等信息"));
    // The children have fixed positions and no layout, so the size is fixed too: 16 left, 482 wide
    // and 16 right make 514.
    setFixedSize(514, 361);
    Label1 = new QLabel(QStringLiteral("修改凭证制单人等信息"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPixelSize(18);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setGeometry(16, 10, 482, 28);
    Label1->setAlignment(Qt::AlignCenter);
    chk1 = new QCheckBox(this);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setChecked(request_.rewriteSigners);
    chk1->setGeometry(16, 48, 482, 22);
    lblNewZG = new QLabel(this);
    lblNewZG->setObjectName(QStringLiteral("lblNewZG"));
    lblNewZG->setGeometry(40, 72, 458, 20);
    chk2 = new QCheckBox(this);
    chk2->setObjectName(QStringLiteral("chk2"));
    chk2->setChecked(request_.rewritePreparer);
    chk2->setGeometry(16, 100, 482, 22);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(16, 130, 482, 180);
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnYES->setGeometry(150, 320, 90, 30);
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    btnNO->setGeometry(274, 320, 90, 30);
    connect(btnYES, &QPushButton::clicked, this, &TfrmPzSr_modiZD::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_modiZD::btnNOClick);
}

void TfrmPzSr_modiZD::showEvent(QShowEvent* event) {
    // Runs at every showing but sets texts only, so ticks the operator has changed survive a hide
    // and show.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmPzSr_modiZD::FormShow() {
    lblNewZG->setText(request_.zg + QStringLiteral("　　　") + request_.jz +
                      QStringLiteral("　　　") + request_.sh +
                      QStringLiteral("　　　　更新本笔；"));
    chk1->setText(QStringLiteral("以〖账套管理－－修改账套信息〗中的主管、记账、审核人："));
    chk2->setText(QStringLiteral("以当前操作员〖") + request_.user +
                  QStringLiteral("〗更换本笔凭证的原制单人。"));
    Memo1->clear();
    const QStringList lines{
        QStringLiteral("说明："),
        QString(),
        QStringLiteral("●当新增一笔凭证并保存时，"),
        QStringLiteral("　会自动从〖账套管理－－修改账套信息〗处取得主管、记账、审核人填入凭证；"),
        QStringLiteral("　同时，将当前操作员作为制单人填入凭证。"),
        QString(),
        QStringLiteral("●修改主管、记账、审核人的办法："),
        QStringLiteral("　先去〖账套管理－－修改账套信息〗中修改，再在本处修改。"),
        QString(),
        QStringLiteral("●修改制单人的办法："),
        QStringLiteral("　例如原制单人为〖张三〗，要改为〖李四〗："),
        QStringLiteral("　先以〖李四〗登录本系统，再在本处修改即可。"),
    };
    Memo1->setPlainText(lines.join(u'\n'));
}

SignerResult TfrmPzSr_modiZD::TakeResult() const {
    // The ticks are returned after a cancel as well; they count only when the first value is true.
    return {confirmed_, chk1->isChecked(), chk2->isChecked()};
}

void TfrmPzSr_modiZD::btnYESClick() {
    // Set before accept(), because accept() emits the finished signals and a handler may call
    // TakeResult at once.
    confirmed_ = true;
    accept();
}

void TfrmPzSr_modiZD::btnNOClick() {
    confirmed_ = false;
    reject();
}
