#include "exchange/tableimport/MyJcYE_FrmXLS.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/base/FileDialogs.h"
#include "core/base/MessageService.h"
#include "exchange/tableimport/XlsImportSample.h"
#include "exchange/tableimport/YeXlsImport.h"

namespace {

const QStringList& MemoLines() {
    static const QStringList lines{
        QStringLiteral("●对于要导入的 Excel文件的格式要求："),
        QStringLiteral("　1)须放在第一张 sheet中；"),
        QStringLiteral("　2)第一行(必须处在表的最上一行)需要具备以下列名："),
        QString(),
        QStringLiteral("　　如果账套的启用月份是 1 月份，则必须有："),
        QStringLiteral("　　会计科目代码、辅助科目名称、"),
        QStringLiteral("　　年初余额、年初数量余额      "),
        QString(),
        QStringLiteral("　　如果账套的启用月份不是 1 月份，"),
        QStringLiteral("　　那么，还必须具备以下列名："),
        QStringLiteral("　　月初借方累计　　、月初贷方累计　　、月初余额　、"),
        QStringLiteral("　　月初借方数量累计、月初贷方数量累计、月初数量余额"),
        QStringLiteral("　3)允许存在其他不相关的列，如：会计科目名称。"),
        QString(),
        QStringLiteral("　可以先输入几个科目的数字，然后点击[导出到 Excel]，"),
        QStringLiteral("　该格式即符合导入的格式。"),
        QString(),
        QStringLiteral("●要导入的【会计科目代码】在接收方不存在时"),
        QStringLiteral("　将进行提示，而不会自动增加。"),
        QString(),
        QStringLiteral("●要导入的【辅助科目名称】在接收方不存在时"),
        QStringLiteral("　将自动增加。"),
        QString(),
        QStringLiteral("●要导入的【会计科目代码、辅助科目名称】"),
        QStringLiteral("　在接收方已经存在时："),
        QStringLiteral("　将不会导入。"),
        QString(),
        QStringLiteral("　这样做的好处是："),
        QStringLiteral("　允许多次、重复进行导入的操作，"),
        QStringLiteral("　而不会导入相同的数据，避免误操作。")};
    return lines;
}

}  // namespace

TfrmJcYE_FrmXLS::TfrmJcYE_FrmXLS(const JcYeFrmXlsRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmJcYE_FrmXLS"));
    const XlsImportLayout layout{QStringLiteral("从 Excel 文件导入初始余额"), 760, 60, 222};
    BuildXlsImportTop(this, *this, layout);
    BuildXlsImportBottom(this, *this, layout);

    WireXlsImportFrame(this, {});
    FormCreate();
}

TfrmJcYE_FrmXLS::~TfrmJcYE_FrmXLS() = default;

void TfrmJcYE_FrmXLS::FormCreate() {
    Memo1->clear();
    Memo1->setPlainText(MemoLines().join(u'\n'));
}

void TfrmJcYE_FrmXLS::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfrmJcYE_FrmXLS::FormShow() {
    lblToZtMC->setText(request_.ztName.trimmed());
    lblYM->setText(QStringLiteral("[启用年月:") + QString::number(request_.beginYear) +
                   QStringLiteral(".") + QString::number(request_.beginMonth) +
                   QStringLiteral(" 记账年月:") + QString::number(request_.jzYear) +
                   QStringLiteral(".") + QString::number(request_.jzMonth) + QStringLiteral("]"));
    context_.kjdmLen = KjdmLenOfRule(request_.kjgs.trimmed());
    context_.beginYear = request_.beginYear;
    context_.beginMonth = request_.beginMonth;
    btnExcel->setFocus();
}

void TfrmJcYE_FrmXLS::btnExcelClick() {
    const QString path = ChooseOpenFile(this, QStringLiteral("选择要导入的 Excel 文件"), QString(),
                                        QStringLiteral("Excel 文件 (*.xls *.xlsx *.XLS *.XLSX)"));
    if (!path.isEmpty()) {
        lblXlsFile->setText(QFileInfo(path).absoluteFilePath());
        btnYES->setFocus();
    }
}

void TfrmJcYE_FrmXLS::btnYESClick() {
    if (lblXlsFile->text().isEmpty()) {
        ShowInformation(QStringLiteral("请选择一个 Excel 文件，以便导入。"));
        return;
    }
    btnYES->setEnabled(false);
    prgBar1->setValue(0);
    prgBar2->setValue(0);
    const auto progress = XlsImportBarsProgress<TableXlsProgress>(*this);
    const bool imported = ImportYeFromXls(lblXlsFile->text(), request_.dbFile, context_, progress);
    imported_ = imported_ || imported;
    if (imported) {
        prgBar1->setValue(prgBar1->maximum());
        prgBar2->setValue(prgBar2->maximum());
        btnNO->setFocus();
    } else {
        btnYES->setEnabled(true);  // a stopped import may be run again once the sheet is mended
        btnYES->setFocus();
    }
}

void TfrmJcYE_FrmXLS::btnNOClick() {
    reject();
}

void TfrmJcYE_FrmXLS::btnFrmGSClick() {
    MakeXlsImportSample(request_.beginMonth == 1 ? 21 : 22);
}
