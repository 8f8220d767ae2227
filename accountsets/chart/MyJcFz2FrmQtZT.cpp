/*
 * Runs one import of auxiliary items from an account set picked by the operator into the set named
 * in the request. Picking a set resolves its database into fromDbFile_; the confirm button gathers
 * it with the balance option, year and month into an FzkmCopyRequest. FzkmCopyRefusal may turn
 * that down, otherwise CopyFzkmFromOtherZt does the work and drives the progress bar through two
 * callbacks. TakeResult afterwards tells the caller whether a copy was started.
 */
#include "accountsets/chart/MyJcFz2FrmQtZT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "accountsets/chart/FzkmCopy.h"
#include "core/app/CommandRegistry.h"
#include "core/app/ZtChooser.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& r) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(r);
    return label;
}

}  // namespace

void RegisterJcFz2FrmQtZTWindow() {
    RegisterCommandWindow(ChartWindows::kJcFz2FrmQtZT, DialogWindowEntry<TfrmJcFz2FrmQtZT>());
}

TfrmJcFz2FrmQtZT::TfrmJcFz2FrmQtZT(const JcFz2FrmQtZTRequest& request, QWidget* parent)
    : QDialog(parent), toDbFile_(request.toDbFile) {
    setObjectName(QStringLiteral("frmJcFz2FrmQtZT"));
    setWindowTitle(QStringLiteral("从其他账套导入辅助科目"));
    resize(620, 330);
    lblTitle = MakeLabel(this, "lblTitle", QStringLiteral("从其他账套导入辅助科目"),
                         QRect(20, 8, 580, 32));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont font = lblTitle->font();
    font.setPixelSize(20);
    font.setBold(true);
    lblTitle->setFont(font);
    lblFromZT =
        MakeLabel(this, "lblFromZT", QStringLiteral("从哪个账套："), QRect(20, 52, 100, 26));
    cmbZT_frm = new QComboBox(this);
    cmbZT_frm->setObjectName(QStringLiteral("cmbZT_frm"));
    cmbZT_frm->setGeometry(120, 52, 300, 26);
    lblToZT = MakeLabel(this, "lblToZT", QStringLiteral("导入到："), QRect(20, 88, 100, 26));
    lblToZTMC = MakeLabel(this, "lblToZTMC", request.toZtName, QRect(120, 88, 300, 26));
    chkHaveYE_frm = new QCheckBox(
        QStringLiteral(
            "只有在下面所指的年月月末有余额的辅助科目才导入(不勾选该项则导入全部辅助科目)："),
        this);
    chkHaveYE_frm->setObjectName(QStringLiteral("chkHaveYE_frm"));
    chkHaveYE_frm->setGeometry(20, 124, 580, 26);
    chkHaveYE_frm->setChecked(true);
    edtY = new QLineEdit(this);
    edtY->setObjectName(QStringLiteral("edtY"));
    edtY->setGeometry(40, 156, 60, 26);
    lblY = MakeLabel(this, "lblY", QStringLiteral("年"), QRect(104, 156, 20, 26));
    edtM = new QLineEdit(this);
    edtM->setObjectName(QStringLiteral("edtM"));
    edtM->setGeometry(130, 156, 40, 26);
    lblM = MakeLabel(this, "lblM", QStringLiteral("月"), QRect(174, 156, 20, 26));
    KeyFilter::InstallByKind(edtY, 3);
    KeyFilter::InstallByKind(edtM, 3);
    lblMemo = MakeLabel(this, "lblMemo",
                        QStringLiteral("注：目标账套中已经存在的辅助科目将不会被重复导入"),
                        QRect(20, 194, 580, 24));
    prgBar1 = new QProgressBar(this);
    prgBar1->setObjectName(QStringLiteral("prgBar1"));
    prgBar1->setGeometry(20, 226, 580, 20);
    prgBar1->setTextVisible(false);
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnYES->setGeometry(380, 270, 100, 32);
    btnYES->setAutoDefault(false);
    btnNO = new QPushButton(QStringLiteral("退出"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    btnNO->setGeometry(500, 270, 100, 32);
    btnNO->setAutoDefault(false);

    // ztList_ stays open for the life of the window, because cmbZT_frmSelect looks up the chosen
    // name in it.
    FillZtComboBox(ztList_, cmbZT_frm, false);
    edtY->installEventFilter(this);
    edtM->installEventFilter(this);
    // `activated` fires on the operator's choice and not when code sets the index, so fromDbFile_
    // stays empty until a set has really been picked.
    connect(cmbZT_frm, &QComboBox::activated, this, [this](int) { cmbZT_frmSelect(); });
    connect(btnYES, &QPushButton::clicked, this, &TfrmJcFz2FrmQtZT::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmJcFz2FrmQtZT::btnNOClick);
}

// Defined here and not in the header, where DbQuery is only declared and the unique_ptr could not
// delete it.
TfrmJcFz2FrmQtZT::~TfrmJcFz2FrmQtZT() {
    CloseQuery(ztList_);
}

bool TfrmJcFz2FrmQtZT::eventFilter(QObject* watched, QEvent* event) {
    if (LeavesField(event)) {
        // An empty year or month may be left, so that the focus is not trapped. Otherwise the year
        // must be 4 long and the month 1 to 12: leaving the month with 13 brings the focus back to
        // it.
        if (watched == edtY && !edtY->text().trimmed().isEmpty() &&
            !CheckStrLenRange(QStringLiteral("[ 年 ]"), edtY->text().trimmed(), 4, 4,
                              kSilentCaption, kSilentCaption)) {
            edtY->setFocus();
        } else if (watched == edtM && !edtM->text().trimmed().isEmpty() &&
                   !CheckNumRange(QStringLiteral("[ 月 ]"), edtM->text().trimmed(), 1, 12)) {
            edtM->setFocus();
        }
    }
    // The event is passed on in any case; the filter moves the focus but does not swallow the
    // leaving.
    return QDialog::eventFilter(watched, event);
}

void TfrmJcFz2FrmQtZT::cmbZT_frmSelect() {
    // Cleared first, so that each early return below leaves no source, instead of the one picked
    // before.
    fromDbFile_.clear();
    if (cmbZT_frm->currentIndex() < 0 || !ztList_) {
        return;
    }
    const QString name = cmbZT_frm->currentText().trimmed();
    // Locate also moves the query to the matching record, which the dbname read below depends on.
    if (!ztList_->Locate([&](const DbRecord& r) {
            return r.AsString(QStringLiteral("mc")).trimmed() == name;
        })) {
        return;
    }
    fromDbFile_ = ztList_->AsString(QStringLiteral("dbname")).trimmed();
    if (!ZtDbExists(fromDbFile_, true)) {
        fromDbFile_.clear();
    }
}

void TfrmJcFz2FrmQtZT::btnYESClick() {
    FzkmCopyRequest request;
    request.fromDb = cmbZT_frm->currentIndex() < 0 ? QString() : fromDbFile_;
    request.toDb = toDbFile_;
    request.onlyWithBalance = chkHaveYE_frm->isChecked();
    request.year = edtY->text();
    request.month = edtM->text();
    // A refusal returns before the button is disabled, so the operator can correct the entries and
    // try again.
    const QString refusal = FzkmCopyRefusal(request);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    imported_ = true;
    int count = 0;
    QString error;
    const bool ok = CopyFzkmFromOtherZt(
        request, &count, &error,
        [this](int total) {
            // The range is at least 100 steps: 30 items give 0 to 100 and 250 items give 0 to 251.
            // The steps alone therefore stop short of the end, and the bar is filled after the
            // copy.
            prgBar1->setRange(0, std::max(100, total + 1));
            prgBar1->setValue(0);
        },
        [this] { prgBar1->setValue(prgBar1->value() + 1); });
    prgBar1->setValue(prgBar1->maximum());
    // Disabled after a failure as well, so another attempt needs the window opened again.
    btnYES->setEnabled(false);
    if (!ok) {
        const QString head = QStringLiteral("导入失败！原因如下：");
        ShowError(head + QStringLiteral("\n\n") + DbFailureReasonText(head, error));
        return;
    }
    ShowInformation(FzkmCopyDoneText(count));
}

void TfrmJcFz2FrmQtZT::btnNOClick() {
    reject();
}
