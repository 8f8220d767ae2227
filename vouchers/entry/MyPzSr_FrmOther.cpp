#include "vouchers/entry/MyPzSr_FrmOther.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/app/ZtChooser.h"
#include "core/base/FileDialogs.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyPubStatus.h"
#include "vouchers/entry/VoucherDialogUi.h"

namespace {

constexpr int kWidth = 610;

QString ModeTitle(int mode) {
    switch (mode) {
        case 1:
            return QStringLiteral("从另一处的Vantrel财务中复制凭证");
        case 2:
            return QStringLiteral("从本处的另一账套中复制凭证");
        default:
            return QStringLiteral("从本账套中复制、移动凭证");
    }
}

// A database name read from another installation is used only as a plain file name in its
// system folder.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QStringLiteral(".") && name != QStringLiteral("..");
}

}  // namespace

using namespace VoucherDialogUi;

TfrmPzSr_FrmOther::TfrmPzSr_FrmOther(const CopyVouchersRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmPzSr_FrmOther"));
    setWindowTitle(QStringLiteral("复制凭证"));
    setFixedSize(kWidth, 560);

    lblTitle = MakeLabel(this, "lblTitle", QString(), {10, 8, kWidth - 20, 30});
    MakeTitle(lblTitle);
    lblFrm = MakeLabel(this, "lblFrm", QStringLiteral("●从哪里复制？"), {10, 44, 200, 22});

    pnlDir_frm = MakePanel(this, "pnlDir_frm", {20, 68, 330, 60});
    Label4 =
        MakeLabel(pnlDir_frm, "Label4", QStringLiteral("请选择另一位置的Vantrel财务所在的文件夹："),
                  {0, 0, 330, 22});
    lblDir_frm = MakeLabel(pnlDir_frm, "lblDir_frm", QString(), {0, 28, 290, 24});
    lblDir_frm->setFrameShape(QFrame::Panel);
    btnDir_frm = MakeButton(pnlDir_frm, "btnDir_frm", QStringLiteral("..."), {296, 28, 30, 24});

    pnlZT_frm = MakePanel(this, "pnlZT_frm", {20, 129, 330, 30});
    Label5 = MakeLabel(pnlZT_frm, "Label5", QStringLiteral("请选择一个账套："), {0, 4, 120, 22});
    cmbZT_frm = new QComboBox(pnlZT_frm);
    cmbZT_frm->setObjectName(QStringLiteral("cmbZT_frm"));
    cmbZT_frm->setGeometry(120, 2, 206, 26);

    pnlYMPzh_frm = MakePanel(this, "pnlYMPzh_frm", {20, 160, 330, 56});
    Label6 =
        MakeLabel(pnlYMPzh_frm, "Label6", QStringLiteral("输入要复制的范围："), {0, 0, 200, 22});
    edtY_frm = MakeEdit(pnlYMPzh_frm, "edtY_frm", {0, 28, 46, 24});
    MakeLabel(pnlYMPzh_frm, "lblY_frm", QStringLiteral("年"), {48, 30, 16, 22});
    edtM_frm = MakeEdit(pnlYMPzh_frm, "edtM_frm", {66, 28, 28, 24});
    MakeLabel(pnlYMPzh_frm, "lblM_frm", QStringLiteral("月　凭证号："), {96, 30, 84, 22});
    edtPzh1_frm = MakeEdit(pnlYMPzh_frm, "edtPzh1_frm", {180, 28, 46, 24});
    MakeLabel(pnlYMPzh_frm, "lblTo_frm", QStringLiteral("至"), {230, 30, 16, 22});
    edtPzh2_frm = MakeEdit(pnlYMPzh_frm, "edtPzh2_frm", {250, 28, 46, 24});

    lblTo = MakeLabel(this, "lblTo", QStringLiteral("●复制到哪里？→"), {10, 226, 120, 22});
    lblZtmc_to = MakeLabel(this, "lblZtmc_to", QString(), {130, 226, 220, 22});
    pnlYMPzh_to = MakePanel(this, "pnlYMPzh_to", {20, 252, 330, 30});
    edtY_to = MakeEdit(pnlYMPzh_to, "edtY_to", {0, 2, 46, 24});
    MakeLabel(pnlYMPzh_to, "lblY_to", QStringLiteral("年"), {48, 4, 16, 22});
    edtM_to = MakeEdit(pnlYMPzh_to, "edtM_to", {66, 2, 28, 24});
    MakeLabel(pnlYMPzh_to, "lblM_to", QStringLiteral("月"), {96, 4, 16, 22});

    lblMethod = MakeLabel(this, "lblMethod", QStringLiteral("●复制方法："), {10, 290, 120, 22});
    pnPzh_equ = MakePanel(this, "pnPzh_equ", {20, 314, 330, 110});
    Label13 = MakeLabel(pnPzh_equ, "Label13", QStringLiteral("凭证号有重复时："), {0, 0, 200, 22});
    rdoGrpEqu = new QGroupBox(pnPzh_equ);
    rdoGrpEqu->setObjectName(QStringLiteral("rdoGrpEqu"));
    rdoGrpEqu->setGeometry(0, 24, 240, 84);
    auto* equLayout = new QVBoxLayout(rdoGrpEqu);
    for (const QString& text :
         {QStringLiteral("全部凭证都不复制"), QStringLiteral("重号的凭证不复制"),
          QStringLiteral("复制到月份的最后")}) {
        auto* item = new QRadioButton(text, rdoGrpEqu);
        item->setObjectName(QStringLiteral("rdoGrpEqu%1").arg(rdoGrpEquItems.size()));
        equLayout->addWidget(item);
        rdoGrpEquItems.push_back(item);
    }
    pnlDel_Old = MakePanel(this, "pnlDel_Old", {20, 428, 330, 50});
    Label14 = MakeLabel(pnlDel_Old, "Label14", QStringLiteral("复制成功后："), {0, 0, 200, 22});
    chkDelOld = new QCheckBox(QStringLiteral("删除源账套中已经复制成功的凭证"), pnlDel_Old);
    chkDelOld->setObjectName(QStringLiteral("chkDelOld"));
    chkDelOld->setGeometry(0, 24, 320, 24);

    Label15 = MakeLabel(this, "Label15", QStringLiteral("说明："), {362, 44, 60, 22});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(362, 68, 238, 410);

    prgBar1 = new QProgressBar(this);
    prgBar1->setObjectName(QStringLiteral("prgBar1"));
    prgBar1->setGeometry(10, 486, kWidth - 20, 12);
    prgBar1->setRange(0, 10);
    prgBar1->setTextVisible(false);
    prgBar2 = new QProgressBar(this);
    prgBar2->setObjectName(QStringLiteral("prgBar2"));
    prgBar2->setGeometry(10, 500, kWidth - 20, 12);
    prgBar2->setTextVisible(false);
    btnYES = MakeButton(this, "btnYES", QStringLiteral("确定"), {150, 518, 90, 32});
    btnNO = MakeButton(this, "btnNO", QStringLiteral("退出"), {320, 518, 90, 32});

    KeyFilter::InstallByKind(edtY_frm, kCharDigits);
    KeyFilter::InstallByKind(edtY_to, kCharDigits);
    for (QLineEdit* edit : {edtM_frm, edtM_to, edtPzh1_frm, edtPzh2_frm}) {
        KeyFilter::InstallNumber(edit, kNumPositiveInteger, 0);
    }
    for (QLineEdit* edit : {edtY_frm, edtM_frm, edtPzh1_frm, edtPzh2_frm, edtY_to, edtM_to}) {
        edit->installEventFilter(this);
    }
    connect(btnDir_frm, &QPushButton::clicked, this, &TfrmPzSr_FrmOther::btnDir_frmClick);
    connect(cmbZT_frm, &QComboBox::activated, this, &TfrmPzSr_FrmOther::cmbZT_frmSelect);
    connect(btnYES, &QPushButton::clicked, this, &TfrmPzSr_FrmOther::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_FrmOther::btnNOClick);
}

TfrmPzSr_FrmOther::~TfrmPzSr_FrmOther() = default;

void TfrmPzSr_FrmOther::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfrmPzSr_FrmOther::FormShow() {
    rdoGrpEquItems[0]->setChecked(true);
    lblTitle->setText(ModeTitle(request_.mode));
    lblZtmc_to->setText(request_.dstZtName);
    pnlDir_frm->move(20, 68);
    pnlZT_frm->move(20, pnlDir_frm->y() + pnlDir_frm->height() + 1);
    pnlYMPzh_frm->move(20, pnlZT_frm->y() + pnlZT_frm->height() + 1);
    pnlDir_frm->show();
    pnlZT_frm->show();
    pnlDel_Old->hide();
    if (request_.mode == 2) {
        pnlDir_frm->hide();
        pnlZT_frm->move(20, 68);
        pnlYMPzh_frm->move(20, pnlZT_frm->y() + pnlZT_frm->height() + 1);
        (void)FillZtComboBox(qryCopyZt, cmbZT_frm, false);
    } else if (request_.mode == 3) {
        pnlDir_frm->hide();
        pnlZT_frm->hide();
        pnlYMPzh_frm->move(20, 68);
        pnlDel_Old->show();
        CopySrcDbName = request_.dstDbName;
    }
    // The target and the method follow the source panels that are shown.
    const int y = pnlYMPzh_frm->y() + pnlYMPzh_frm->height() + 10;
    lblTo->move(lblTo->x(), y);
    lblZtmc_to->move(lblZtmc_to->x(), y);
    pnlYMPzh_to->move(pnlYMPzh_to->x(), y + 26);
    lblMethod->move(lblMethod->x(), y + 64);
    pnPzh_equ->move(pnPzh_equ->x(), y + 88);
    pnlDel_Old->move(pnlDel_Old->x(), y + 202);
    QStringList lines;
    if (request_.mode == 3) {
        lines = {QString(),
                 QString(),
                 QStringLiteral("●本功能既可用于复制凭证，"),
                 QStringLiteral("　也可以用于成批移动凭证；"),
                 QString(),
                 QStringLiteral("●要成批移动凭证到另一个月份，"),
                 QStringLiteral("　可勾选："),
                 QStringLiteral("　删除源账套中已经复制成功的凭证"),
                 QString(),
                 QStringLiteral("●要成批移动凭证到同月份的最后，"),
                 QStringLiteral("　可选中：复制到月份的最后"),
                 QStringLiteral("　并勾选："),
                 QStringLiteral("　删除源账套中已经复制成功的凭证"),
                 QString()};
    } else {
        lines = {QString(),
                 QString(),
                 QStringLiteral("●要复制的凭证的【会计科目】"),
                 QStringLiteral("　在接收方必须存在，并且属性相同，"),
                 QString(),
                 QStringLiteral("　否则无法复制。"),
                 QString(),
                 QStringLiteral("●要复制的凭证的【辅助科目】"),
                 QStringLiteral("　在接收方不存在时，"),
                 QString(),
                 QStringLiteral("　将自动被增加。"),
                 QString()};
    }
    Memo1->setPlainText(lines.join(u'\n'));
}

void TfrmPzSr_FrmOther::btnDir_frmClick() {
    lblDir_frm->clear();
    CopySrcDbName.clear();
    cmbZT_frm->clear();
    cmbZT_frm->setCurrentText(QString());
    const QString folder = ChooseExistingFolder(this, QStringLiteral("请选择："));
    if (folder.isEmpty()) {
        return;
    }
    ChooseOtherFolder(folder);
}

void TfrmPzSr_FrmOther::ChooseOtherFolder(const QString& folder) {
    lblDir_frm->clear();
    CopySrcDbName.clear();
    cmbZT_frm->clear();
    otherSets_.clear();
    QString shown = folder;
    if (!shown.endsWith(u'/')) {
        shown += u'/';
    }
    lblDir_frm->setText(shown);
    CopySrcDir = FindOtherInstallation(folder, SysDataDir);
    if (CopySrcDir.isEmpty()) {
        lblDir_frm->clear();  // FindOtherInstallation has told the operator why
        return;
    }
    QString error;
    if (!ReadOtherInstallationSets(CopySrcDir, &otherSets_, &error)) {
        ShowInformation(QStringLiteral("所选的Vantrel系统数据不正确，无法复制！"));
        lblDir_frm->clear();
        reject();
        return;
    }
    for (const OtherSetRow& row : otherSets_) {
        cmbZT_frm->addItem(row.mc);
    }
    cmbZT_frm->setCurrentIndex(-1);
}

void TfrmPzSr_FrmOther::cmbZT_frmSelect(int index) {
    CopySrcDbName.clear();
    CopySrcKjgs.clear();
    const QString chosen = cmbZT_frm->itemText(index).trimmed();
    if (request_.mode == 1) {
        for (const OtherSetRow& row : otherSets_) {
            if (row.mc.trimmed() == chosen) {
                const QString name = row.dbname.trimmed();
                CopySrcKjgs = row.kjgs;
                if (IsPlainFileName(name) && QFileInfo::exists(CopySrcDir + name)) {
                    CopySrcDbName = CopySrcDir + name;
                }
                return;
            }
        }
        return;
    }
    if (!qryCopyZt || !qryCopyZt->IsOpen()) {
        return;
    }
    for (qryCopyZt->First(); !qryCopyZt->Eof(); qryCopyZt->Next()) {
        if (qryCopyZt->AsString(QStringLiteral("mc")).trimmed() == chosen) {
            CopySrcDbName = qryCopyZt->AsString(QStringLiteral("dbname")).trimmed();
            CopySrcKjgs = qryCopyZt->AsString(QStringLiteral("kjgs"));
            return;
        }
    }
}

bool TfrmPzSr_FrmOther::CheckField(QLineEdit* edit) {
    const QString text = edit->text();
    if (edit == edtY_frm || edit == edtY_to) {
        return CheckYear(text);
    }
    if (edit == edtM_frm || edit == edtM_to) {
        return CheckMonth(text, 1);
    }
    return CheckVoucherNumber(QStringLiteral("[ 起止凭证号 ]"), text, 1);
}

bool TfrmPzSr_FrmOther::eventFilter(QObject* watched, QEvent* event) {
    CheckOnFocusOut(this, watched, event, btnNO, true,
                    [this](QLineEdit* edit) { return CheckField(edit); });
    return QDialog::eventFilter(watched, event);
}

int TfrmPzSr_FrmOther::PolicyIndex() const {
    for (size_t i = 0; i < rdoGrpEquItems.size(); ++i) {
        if (rdoGrpEquItems[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void TfrmPzSr_FrmOther::btnYESClick() {
    VoucherCopyRequest request;
    request.mode = request_.mode;
    request.srcDbFile = request_.mode == 3 ? request_.dstDbName : CopySrcDbName;
    request.srcKjgs = CopySrcKjgs;
    request.dstDbFile = request_.dstDbName;
    request.dstKjgs = request_.dstKjgs;
    request.dstSetName = lblZtmc_to->text();
    request.dstBeginYear = request_.dstBeginYear;
    request.dstBeginMonth = request_.dstBeginMonth;
    request.srcYear = edtY_frm->text();
    request.srcMonth = edtM_frm->text();
    request.pzh1 = edtPzh1_frm->text();
    request.pzh2 = edtPzh2_frm->text();
    request.dstYear = edtY_to->text();
    request.dstMonth = edtM_to->text();
    request.policy = static_cast<CopyNumberPolicy>(PolicyIndex());
    request.move = request_.mode == 3 && chkDelOld->isChecked();
    prgBar1->setValue(0);
    auto progress = [this](int step) {
        prgBar1->setValue(step);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (RunVoucherCopy(request, nullptr, {}, progress)) {
        result_.done = true;
    }
    // The dialog stays open for the next range.
}

void TfrmPzSr_FrmOther::btnNOClick() {
    reject();
}

void TfrmPzSr_FrmOther::done(int result) {
    // Voucher entry goes to the target month afterwards, also after 退出 or the window frame.
    result_.toYear = edtY_to->text().trimmed();
    result_.toMonth = edtM_to->text().trimmed();
    result_.firstPzh = edtPzh1_frm->text().trimmed();
    qryCopyZt.reset();
    QDialog::done(result);
}
