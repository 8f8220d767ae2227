/*
 * Lets the user pick a workbook, a year and a month range, then runs the voucher import on them
 * and keeps whether it succeeded. The constructor builds the widgets once, while each showing
 * refills the labels and the import context from the request, so the request has to be in place
 * before the dialog is shown. Field contents are checked as the focus leaves them, through the
 * event filter, and the import button itself only tests for emptiness before copying the numbers
 * into the context. The caller learns the outcome from the result, not from the dialog code.
 */
#include "exchange/voucherimport/MyPzSr_FrmXLS.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/app/CommandRegistry.h"
#include "core/base/FieldLeaving.h"
#include "core/base/FileDialogs.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "exchange/voucherimport/PzXlsImport.h"

namespace {

// Display text only: editing the column names here does not change what the import accepts. The
// list is built on the first call and shared afterwards; the null strings become blank lines when
// joined.
const QStringList& MemoLines() {
    static const QStringList lines{QStringLiteral("●对于要导入的 Excel文件的格式要求："),
                                   QStringLiteral("　1)须放在第一张 sheet中；"),
                                   QStringLiteral("　2)第一行需要具备以下列名："),
                                   QStringLiteral("　　　年、月、日、凭证号、附件数、摘要、"),
                                   QStringLiteral("　　　会计科目代码、辅助科目名称、"),
                                   QStringLiteral("　　　借方数量、借方单价、借方金额、"),
                                   QStringLiteral("　　　贷方数量、贷方单价、贷方金额、制单人"),
                                   QStringLiteral("　　　这些列即使都没有内容，列名也必须存在；"),
                                   QStringLiteral("　3)允许存在其他不相关的列，如：会计科目名称。"),
                                   QString(),
                                   QStringLiteral("　在【数据输出－－凭证一览表】中导出凭证，"),
                                   QStringLiteral("　其导出后的 Excel文件符合这里导入的格式。"),
                                   QString(),
                                   QStringLiteral("●要导入的【会计科目代码】在接收方不存在时"),
                                   QStringLiteral("　将进行提示，而不会自动增加。"),
                                   QString(),
                                   QStringLiteral("●要导入的【辅助科目名称】在接收方不存在时"),
                                   QStringLiteral("　将自动增加。"),
                                   QString(),
                                   QStringLiteral("●要导入的【凭证号】在接收方已经存在时"),
                                   QStringLiteral("　将进行提示，而不会导入。"),
                                   QString(),
                                   QStringLiteral("　这样做的好处是："),
                                   QStringLiteral("　允许多次、重复进行导入的操作，"),
                                   QStringLiteral("　而不会导入同号的凭证，避免误操作。")};
    return lines;
}

}  // namespace

TfrmPzSr_FrmXLS::TfrmPzSr_FrmXLS(const PzXlsRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmPzSr_FrmXLS"));
    const XlsImportLayout layout{QStringLiteral("从 Excel 文件导入凭证"), 730, 44, 262};
    // The parts are created from top to bottom because Qt's default tab order follows creation,
    // and Enter moves along that order.
    BuildXlsImportTop(this, *this, layout);
    Label2 =
        MakeImportLabel(this, "Label2", QStringLiteral("●从 Excel 表中导入以下时间范围的凭证："),
                        {16, 186, 340, 22});
    edtY = MakeImportEdit(this, "edtY", {36, 214, 56, 24});
    Label4 = MakeImportLabel(this, "Label4", QStringLiteral("年"), {96, 216, 20, 22});
    edtM1 = MakeImportEdit(this, "edtM1", {118, 214, 36, 24});
    Label5 = MakeImportLabel(this, "Label5", QStringLiteral("月 至"), {158, 216, 40, 22});
    edtM2 = MakeImportEdit(this, "edtM2", {200, 214, 36, 24});
    Label6 = MakeImportLabel(this, "Label6", QStringLiteral("月"), {240, 216, 20, 22});
    BuildXlsImportBottom(this, *this, layout);

    KeyFilter::InstallByKind(edtY, kCharDigits);
    KeyFilter::InstallNumber(edtM1, kNumPositiveInteger, 0);
    KeyFilter::InstallNumber(edtM2, kNumPositiveInteger, 0);
    // Qt calls the filter installed last first, so the dialog sees a key before the filters put on
    // these fields above.
    for (QLineEdit* edit : {edtY, edtM1, edtM2}) {
        edit->installEventFilter(this);
    }
    WireXlsImportFrame(this, {edtY, edtM1, edtM2});
    FormCreate();
}

TfrmPzSr_FrmXLS::~TfrmPzSr_FrmXLS() = default;

void TfrmPzSr_FrmXLS::FormCreate() {
    Memo1->clear();
    Memo1->setPlainText(MemoLines().join(u'\n'));
}

// Year and end month are returned as the text now in the fields, whether or not an import ran.
PzXlsResult TfrmPzSr_FrmXLS::TakeResult() const {
    return {imported_, edtY->text(), edtM2->text()};
}

void TfrmPzSr_FrmXLS::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Running FormShow for them would clear imported_ after a successful import.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfrmPzSr_FrmXLS::FormShow() {
    lblToZtMC->setText(request_.ztName);
    lblYM->setText(request_.ymText);
    context_.kjdmLen = KjdmLenOfRule(request_.kjgs);
    context_.beginYear = request_.beginYear;
    context_.beginMonth = request_.beginMonth;
    // The dialog can be shown again with a new request; without this reset, closing it unused
    // would report the previous import's success.
    imported_ = false;
    btnExcel->setFocus();
}

void TfrmPzSr_FrmXLS::btnExcelClick() {
    const QString path = ChooseOpenFile(this, QStringLiteral("选择要导入的 Excel 文件"), QString(),
                                        QStringLiteral("Excel 文件 (*.xls *.xlsx *.XLS *.XLSX)"));
    // A cancelled choice gives an empty path and keeps the earlier workbook. The label is the only
    // store of the path; btnYESClick reads it from there.
    if (!path.isEmpty()) {
        lblXlsFile->setText(QFileInfo(path).absoluteFilePath());
    }
}

bool TfrmPzSr_FrmXLS::CheckField(QLineEdit* edit) {
    if (edit == edtY) {
        return CheckStrLenRange(QStringLiteral("[ 年 ]"), edit->text(), 4, 4, QStringLiteral("-1"),
                                QStringLiteral("-1"));
    }
    return CheckNumRange(
        edit == edtM1 ? QStringLiteral("[ 起始月 ]") : QStringLiteral("[ 终止月 ]"), edit->text(),
        1, 12);
}

// Returning true for Enter keeps the key from travelling on to QDialog, which would click its
// default button. Focus changes are only observed, and go on to the field.
bool TfrmPzSr_FrmXLS::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();  // Enter moves on, as Tab does
            return true;
        }
    } else if (LeavesField(event)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Leaving for 退出, or another window coming to the front, is no leaving of the field.
        if (edit && isVisible() && !refocusing_ && QApplication::focusWidget() != btnNO &&
            !CheckField(edit)) {
            // The field the focus went to is not checked on its way back.
            refocusing_ = true;
            // setFocus sends the focus-out of the other field before it returns. If edtY fails on
            // the way to an empty edtM1, edtM1 would be checked in turn and pull the focus to
            // itself.
            edit->setFocus();
            refocusing_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPzSr_FrmXLS::btnYESClick() {
    if (lblXlsFile->text().isEmpty()) {
        ShowInformation(QStringLiteral("请选择一个 Excel 文件，以便导入。"));
        return;
    }
    // A field the user never entered was never checked on leaving, so emptiness is caught here
    // before toInt would turn it into 0.
    if (edtY->text().isEmpty() || edtM1->text().isEmpty() || edtM2->text().isEmpty()) {
        ShowInformation(QStringLiteral("请输入合适的年、起止月份。"));
        return;
    }
    context_.year = edtY->text().toInt();
    context_.month1 = edtM1->text().toInt();
    context_.month2 = edtM2->text().toInt();
    // Disabled before the call and left so after success, so the button cannot start a second run.
    btnYES->setEnabled(false);
    prgBar1->setValue(0);
    prgBar2->setValue(0);
    const auto progress = XlsImportBarsProgress<PzXlsProgress>(*this);
    imported_ = ImportPzFromXls(lblXlsFile->text(), request_.dbFile, context_, progress);
    if (!imported_) {
        btnYES->setEnabled(true);  // a stopped import may be run again once the sheet is mended
        // A disabled widget cannot take the focus, so this has to follow the enabling.
        btnYES->setFocus();
    } else {
        btnNO->setFocus();
    }
}

void TfrmPzSr_FrmXLS::btnNOClick() {
    // Used after a successful import too, so rejection does not mean that nothing was imported.
    reject();
}

void TfrmPzSr_FrmXLS::btnFrmGSClick() {
    RunCommandWindow(kPzXlsSampleClass, PzXlsSampleRequest{31}, QStringLiteral("查看导入格式"));
}
