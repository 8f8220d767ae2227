#include "exchange/voucherimport/MyPzSr_FrmXLS.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include "core/app/CommandRegistry.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "exchange/voucherimport/PzXlsImport.h"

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

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    button->setAutoDefault(true);  // Enter presses the focused button
    return button;
}

QProgressBar* MakeBar(QWidget* parent, const char* name, QRect rect) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(rect);
    bar->setTextVisible(false);
    bar->setRange(0, 20);
    bar->setValue(0);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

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
    setWindowTitle(QStringLiteral("从 Excel 文件导入凭证"));
    setFixedSize(730, 470);

    lblTitle =
        MakeLabel(this, "lblTitle", QStringLiteral("从 Excel 文件导入凭证"), {16, 10, 698, 34});
    QFont title = lblTitle->font();
    title.setFamilies(
        {QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN")});
    title.setPixelSize(22);
    title.setBold(true);
    lblTitle->setFont(title);
    lblTitle->setAlignment(Qt::AlignCenter);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("●导入到："), {16, 54, 80, 22});
    lblToZtMC = MakeLabel(this, "lblToZtMC", QString(), {96, 54, 260, 22});
    lblToZtMC->setStyleSheet(QStringLiteral("color: blue;"));
    lblYM = MakeLabel(this, "lblYM", QString(), {96, 76, 260, 22});
    Label7 = MakeLabel(this, "Label7", QStringLiteral("●请选择一个要导入的 Excel 文件："),
                       {16, 106, 300, 22});
    btnExcel = MakeButton(this, "btnExcel", QStringLiteral("..."), {316, 104, 40, 26});
    lblXlsFile = MakeLabel(this, "lblXlsFile", QString(), {28, 132, 330, 44});
    lblXlsFile->setWordWrap(true);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("●从 Excel 表中导入以下时间范围的凭证："),
                       {16, 186, 340, 22});
    edtY = MakeEdit(this, "edtY", {36, 214, 56, 24});
    Label4 = MakeLabel(this, "Label4", QStringLiteral("年"), {96, 216, 20, 22});
    edtM1 = MakeEdit(this, "edtM1", {118, 214, 36, 24});
    Label5 = MakeLabel(this, "Label5", QStringLiteral("月 至"), {158, 216, 40, 22});
    edtM2 = MakeEdit(this, "edtM2", {200, 214, 36, 24});
    Label6 = MakeLabel(this, "Label6", QStringLiteral("月"), {240, 216, 20, 22});
    Label3 = MakeLabel(this, "Label3", QStringLiteral("说明："), {372, 54, 100, 22});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(372, 76, 342, 328);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);
    btnYES = MakeButton(this, "btnYES", QStringLiteral("确定"), {60, 262, 100, 32});
    btnNO = MakeButton(this, "btnNO", QStringLiteral("退出"), {200, 262, 100, 32});
    prgBar1 = MakeBar(this, "prgBar1", {16, 316, 340, 18});
    prgBar2 = MakeBar(this, "prgBar2", {16, 342, 340, 18});
    btnFrmGS = MakeButton(this, "btnFrmGS", QStringLiteral("查看导入格式"), {16, 414, 140, 32});

    KeyFilter::InstallByKind(edtY, kCharDigits);
    KeyFilter::InstallNumber(edtM1, kNumPositiveInteger, 0);
    KeyFilter::InstallNumber(edtM2, kNumPositiveInteger, 0);
    for (QLineEdit* edit : {edtY, edtM1, edtM2}) {
        edit->installEventFilter(this);
    }
    QWidget* order[] = {btnExcel, edtY, edtM1, edtM2, Memo1, btnYES, btnNO, btnFrmGS};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    connect(btnExcel, &QPushButton::clicked, this, &TfrmPzSr_FrmXLS::btnExcelClick);
    connect(btnYES, &QPushButton::clicked, this, &TfrmPzSr_FrmXLS::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPzSr_FrmXLS::btnNOClick);
    connect(btnFrmGS, &QPushButton::clicked, this, &TfrmPzSr_FrmXLS::btnFrmGSClick);
    FormCreate();
}

TfrmPzSr_FrmXLS::~TfrmPzSr_FrmXLS() = default;

void TfrmPzSr_FrmXLS::FormCreate() {
    Memo1->clear();
    Memo1->setPlainText(MemoLines().join(u'\n'));
}

PzXlsResult TfrmPzSr_FrmXLS::TakeResult() const {
    return {imported_, edtY->text(), edtM2->text()};
}

void TfrmPzSr_FrmXLS::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
    imported_ = false;
    btnExcel->setFocus();
}

void TfrmPzSr_FrmXLS::btnExcelClick() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择要导入的 Excel 文件"), QString(),
                                     QStringLiteral("Excel 文件 (*.xls *.xlsx *.XLS *.XLSX)"));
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

bool TfrmPzSr_FrmXLS::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();  // Enter moves on, as Tab does
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving for 退出, or another window coming to the front, is no leaving of the field.
        if (edit && isVisible() && !refocusing_ && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason && QApplication::focusWidget() != btnNO &&
            !CheckField(edit)) {
            // The field the focus went to is not checked on its way back.
            refocusing_ = true;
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
    if (edtY->text().isEmpty() || edtM1->text().isEmpty() || edtM2->text().isEmpty()) {
        ShowInformation(QStringLiteral("请输入合适的年、起止月份。"));
        return;
    }
    context_.year = edtY->text().toInt();
    context_.month1 = edtM1->text().toInt();
    context_.month2 = edtM2->text().toInt();
    btnYES->setEnabled(false);
    prgBar1->setValue(0);
    prgBar2->setValue(0);
    PzXlsProgress progress;
    progress.phase = [this](int phase) {
        prgBar1->setValue(phase);
        prgBar2->setValue(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    progress.step = [this](int position, int maximum) {
        prgBar2->setRange(0, std::max(maximum, 1));
        prgBar2->setValue(position);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    imported_ = ImportPzFromXls(lblXlsFile->text(), request_.dbFile, context_, progress);
    if (!imported_) {
        btnYES->setEnabled(true);  // a stopped import may be run again once the sheet is mended
        btnYES->setFocus();
    } else {
        btnNO->setFocus();
    }
}

void TfrmPzSr_FrmXLS::btnNOClick() {
    reject();
}

void TfrmPzSr_FrmXLS::btnFrmGSClick() {
    RunCommandWindow(kPzXlsSampleClass, PzXlsSampleRequest{31}, QStringLiteral("查看导入格式"));
}
