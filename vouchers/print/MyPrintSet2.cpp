#include "vouchers/print/MyPrintSet2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/print/MyPrintUtils.h"
#include "core/print/PrintDialogs.h"
#include "core/print/PrinterSheetOutput.h"
#include "core/print/QtPrinterLayer.h"
#include "vouchers/print/MyPreview_body.h"
#include "vouchers/print/MyPreview_top.h"

namespace {

QLabel* Label(QWidget* parent, const QString& text, QRect rect, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    if (name) {
        label->setObjectName(QString::fromLatin1(name));
    }
    label->setGeometry(rect);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, QRect rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

// The paper fields show what the printer has; they are not typed into.
QLineEdit* ShownField(QWidget* parent, const char* name, QRect rect) {
    QLineEdit* edit = Edit(parent, name, rect);
    edit->setFrame(false);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}

const QString kJobTitle = QStringLiteral("记账凭证");

// The sheets the preview shows, exactly as they are printed: the current printer's; without a
// printer, the whole sheet of the settings' paper (A4 for a name without a size of its own) at
// the resolution the printer would take.
std::unique_ptr<PrinterSheetOutput> PreviewOutput(const PrintSet2Fields& fields) {
    if (PrinterInstalled(false)) {
        return std::make_unique<PrinterSheetOutput>(CurrentPrinter(), kJobTitle);
    }
    QPageSize size =
        PageSizeOfPaperCode(PaperCodeOfName(fields.paper), fields.height.trimmed().toInt() * 10,
                            fields.width.trimmed().toInt() * 10);
    if (!size.isValid()) {
        size = QPageSize(QPageSize::A4);
    }
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setPageLayout(QPageLayout(
        size, fields.orient == kLandscapeText ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF()));
    return std::make_unique<PrinterSheetOutput>(paper, kJobTitle);
}

}  // namespace

TfrmPrintSet2::TfrmPrintSet2(const VoucherPrintRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrintSet2"));
    setWindowTitle(QStringLiteral("凭证打印设置"));
    BuildForm();
    WireForm();
    // FormCreate: the zoom list, its first entry chosen.
    cmbZoom->addItems(PrintZoomList());
    cmbZoom->setCurrentIndex(0);
    TakeRequest(request);
}

TfrmPrintSet2::~TfrmPrintSet2() {
    FreePreview();
}

TfrmPreview_body* TfrmPrintSet2::frmPreview_body() const {
    return body_.data();
}

TfrmPreview_top* TfrmPrintSet2::frmPreview_top() const {
    return top_.data();
}

void TfrmPrintSet2::BuildForm() {
    setFixedSize(600, 540);
    lblTitle = Label(this, QStringLiteral("凭证打印设置"), {0, 8, 600, 32}, "lblTitle");
    QFont big = lblTitle->font();
    big.setPixelSize(20);
    big.setBold(true);
    lblTitle->setFont(big);
    lblTitle->setAlignment(Qt::AlignCenter);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(10, 48, 580, 404);
    Panel1->setAutoFillBackground(true);
    QWidget* p = Panel1;

    Label(p, QStringLiteral("打印范围："), {10, 12, 76, 24});
    edtY = Edit(p, "edtY", {86, 12, 52, 24});
    Label(p, QStringLiteral("年"), {142, 12, 18, 24});
    edtM = Edit(p, "edtM", {162, 12, 34, 24});
    Label(p, QStringLiteral("月，凭证号："), {200, 12, 96, 24});
    edtPzh1 = Edit(p, "edtPzh1", {296, 12, 60, 24});
    Label(p, QStringLiteral("至"), {362, 12, 18, 24});
    edtPzh2 = Edit(p, "edtPzh2", {384, 12, 60, 24});

    Label(p, QStringLiteral("纸张类型："), {10, 48, 76, 24});
    edtPaper = ShownField(p, "edtPaper", {86, 48, 60, 24});
    Label(p, QStringLiteral("纸张高宽(毫米)："), {160, 48, 130, 24});
    edtHeight = ShownField(p, "edtHeight", {290, 48, 44, 24});
    Label(p, QStringLiteral("×"), {336, 48, 14, 24});
    edtWidth = ShownField(p, "edtWidth", {352, 48, 44, 24});
    Label(p, QStringLiteral("打印方向："), {10, 78, 76, 24});
    edtOrient = ShownField(p, "edtOrient", {86, 78, 60, 24});
    btnPrnAttr = Button(p, "btnPrnAttr", QStringLiteral("打印机属性"), {440, 56, 120, 32});

    Label(p, QStringLiteral("左边边距(毫米)："), {10, 116, 140, 24});
    edtLeft = Edit(p, "edtLeft", {150, 116, 50, 24});
    chkCenter_W = Check(p, "chkCenter_W", QStringLiteral("页面水平居中"), {230, 116, 200, 24});
    Label(p, QStringLiteral("上边边距(毫米)："), {10, 148, 140, 24});
    edtTop = Edit(p, "edtTop", {150, 148, 50, 24});
    chkCenter_H = Check(p, "chkCenter_H", QStringLiteral("页面垂直居中"), {230, 148, 200, 24});
    Label(p, QStringLiteral("每张纸打印的凭证张数："), {10, 180, 180, 24});
    edtShtsPerPg = Edit(p, "edtShtsPerPg", {190, 180, 40, 24});
    Label(p, QStringLiteral("（1～5）"), {234, 180, 80, 24});
    Label(p, QStringLiteral("每页凭证的打印行数："), {10, 212, 180, 24});
    edtLnsPerSht = Edit(p, "edtLnsPerSht", {190, 212, 40, 24});
    Label(p, QStringLiteral("（2～30）"), {234, 212, 80, 24});
    Label(p, QStringLiteral("缩放比例(%)："), {10, 244, 140, 24});
    cmbZoom = new QComboBox(p);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setGeometry(150, 244, 80, 26);
    cmbZoom->setEditable(false);  // a drop-down list

    chkPause = Check(p, "chkPause", QStringLiteral("打印完一张纸后暂停"), {10, 282, 270, 24});
    chkKjdm = Check(p, "chkKjdm", QStringLiteral("打印会计科目代码栏"), {290, 282, 280, 24});
    chkFzkm = Check(p, "chkFzkm", QStringLiteral("打印辅助科目名称栏"), {10, 310, 270, 24});
    chkSLWB = Check(p, "chkSLWB", QStringLiteral("打印数量 或 外币栏"), {290, 310, 280, 24});
    chkMerge = Check(p, "chkMerge", QStringLiteral("会计科目与摘要均相同的行合并为一行打印"),
                     {10, 338, 560, 24});
    lblCheckMemo = Label(
        p,
        QStringLiteral(
            "↑注：最后这个选项如果和【打印辅助科目名称栏】同时勾选，那么打印出来的凭证的【辅助科目】栏将不会显示内容（因为会计科目被合并了）。"),
        {10, 362, 560, 40}, "lblCheckMemo");
    lblCheckMemo->setWordWrap(true);
    QPalette grey = lblCheckMemo->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lblCheckMemo->setPalette(grey);
    lblCheckMemo->hide();

    lblMemo = Label(this, kPrintSet2Memo, {10, 458, 580, 24}, "lblMemo");
    btnPrint = Button(this, "btnPrint", QStringLiteral("打印"), {10, 494, 100, 32});
    btnPreview = Button(this, "btnPreview", QStringLiteral("打印预览"), {118, 494, 100, 32});
    btnNO = Button(this, "btnNO", QStringLiteral("取消"), {226, 494, 100, 32});
    btnSavePara =
        Button(this, "btnSavePara", QStringLiteral("保存当前的设置"), {334, 494, 140, 32});
    btnDefault = Button(this, "btnDefault", QStringLiteral("恢复默认设置"), {482, 494, 108, 32});
}

void TfrmPrintSet2::WireForm() {
    for (QLineEdit* edit : {edtY, edtPzh1, edtPzh2}) {
        KeyFilter::InstallByKind(edit, kCharDigits);
    }
    for (QLineEdit* edit : {edtM, edtLeft, edtTop, edtShtsPerPg, edtLnsPerSht}) {
        KeyFilter::InstallNumber(edit, kNumPositiveInteger, 0);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtY, edtM, edtPzh1, edtPzh2, edtLeft, edtTop, edtShtsPerPg, edtLnsPerSht, cmbZoom,
             chkPause, chkKjdm, chkFzkm, chkSLWB, chkMerge, chkCenter_W, chkCenter_H}) {
        w->installEventFilter(this);
    }
    connect(chkFzkm, &QCheckBox::toggled, this, &TfrmPrintSet2::chkFzkmClick);
    connect(chkMerge, &QCheckBox::toggled, this, &TfrmPrintSet2::chkMergeClick);
    connect(chkCenter_W, &QCheckBox::toggled, this, &TfrmPrintSet2::chkCenter_WClick);
    connect(chkCenter_H, &QCheckBox::toggled, this, &TfrmPrintSet2::chkCenter_HClick);
    connect(btnPrnAttr, &QPushButton::clicked, this, &TfrmPrintSet2::btnPrnAttrClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintSet2::btnPrintClick);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmPrintSet2::btnPreviewClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPrintSet2::btnNOClick);
    connect(btnSavePara, &QPushButton::clicked, this, &TfrmPrintSet2::btnSaveParaClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmPrintSet2::btnDefaultClick);
}

void TfrmPrintSet2::TakeRequest(const VoucherPrintRequest& request) {
    request_ = request;
    edtY->setText(request.year);
    edtM->setText(request.month);
    edtPzh1->setText(request.pzh1);
    edtPzh2->setText(request.pzh2);
}

VoucherPrintResult TfrmPrintSet2::TakeResult() {
    VoucherPrintResult result;
    result.result = result_;
    if (result_ == kPrintSet2Print) {
        result.printPages = [this] { return PrintAllPages(); };
        result.closeQueries = [this] { job_.ClosePzPrintQueries(); };
    }
    return result;
}

void TfrmPrintSet2::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmPrintSet2::FormShow() {
    result_ = kPrintSet2Cancelled;  // a kept dialog closed by its close box prints nothing
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QColor(211, 211, 211));
    Panel1->setPalette(pal);
    lblCheckMemo->hide();
    ShowFields(PrintSet2OnShow(CollectFields(), GetCwIniName()));
    lblMemo->setText(kPrintSet2Memo);
    btnPrint->setFocus();
}

PrintSet2Fields TfrmPrintSet2::CollectFields() const {
    PrintSet2Fields f;
    f.paper = edtPaper->text();
    f.height = edtHeight->text();
    f.width = edtWidth->text();
    f.orient = edtOrient->text();
    f.left = edtLeft->text();
    f.top = edtTop->text();
    f.shtsPerPg = edtShtsPerPg->text();
    f.lnsPerSht = edtLnsPerSht->text();
    f.zoomIndex = cmbZoom->currentIndex();
    f.pause = chkPause->isChecked();
    f.kjdm = chkKjdm->isChecked();
    f.fzkm = chkFzkm->isChecked();
    f.slwb = chkSLWB->isChecked();
    f.centerW = chkCenter_W->isChecked();
    f.centerH = chkCenter_H->isChecked();
    f.merge = chkMerge->isChecked();
    return f;
}

void TfrmPrintSet2::ShowFields(const PrintSet2Fields& f) {
    edtPaper->setText(f.paper);
    edtHeight->setText(f.height);
    edtWidth->setText(f.width);
    edtOrient->setText(f.orient);
    edtLeft->setText(f.left);
    edtTop->setText(f.top);
    edtShtsPerPg->setText(f.shtsPerPg);
    edtLnsPerSht->setText(f.lnsPerSht);
    cmbZoom->setCurrentIndex(f.zoomIndex);
    chkPause->setChecked(f.pause);
    chkKjdm->setChecked(f.kjdm);
    chkFzkm->setChecked(f.fzkm);
    chkSLWB->setChecked(f.slwb);
    chkCenter_W->setChecked(f.centerW);
    chkCenter_H->setChecked(f.centerH);
    chkMerge->setChecked(f.merge);
    // The handlers run for a box whose state did not change too.
    chkMergeClick();
    chkCenter_WClick();
    chkCenter_HClick();
}

void TfrmPrintSet2::btnPrnAttrClick() {
    QPrintDialog dialog(&CurrentPrinter(), this);
    dialog.setWindowTitle(QStringLiteral("打印机属性"));
    RunPrintDialog(dialog);
    PrintSet2Fields f = CollectFields();
    ReadPrinterPaper(&f);
    ShowFields(f);
}

void TfrmPrintSet2::chkFzkmClick() {
    lblCheckMemo->setVisible(chkFzkm->isChecked() && chkMerge->isChecked());
}

void TfrmPrintSet2::chkMergeClick() {
    lblCheckMemo->setVisible(chkFzkm->isChecked() && chkMerge->isChecked());
}

void TfrmPrintSet2::chkCenter_WClick() {
    edtLeft->setEnabled(!chkCenter_W->isChecked());
}

void TfrmPrintSet2::chkCenter_HClick() {
    edtTop->setEnabled(!chkCenter_H->isChecked());
}

bool TfrmPrintSet2::CheckField(QLineEdit* edit) {
    static const std::pair<QLineEdit * TfrmPrintSet2::*, PrintSet2Field> fields[] = {
        {&TfrmPrintSet2::edtY, PrintSet2Field::Year},
        {&TfrmPrintSet2::edtM, PrintSet2Field::Month},
        {&TfrmPrintSet2::edtPzh1, PrintSet2Field::Pzh1},
        {&TfrmPrintSet2::edtPzh2, PrintSet2Field::Pzh2},
        {&TfrmPrintSet2::edtLeft, PrintSet2Field::Left},
        {&TfrmPrintSet2::edtTop, PrintSet2Field::Top},
        {&TfrmPrintSet2::edtShtsPerPg, PrintSet2Field::ShtsPerPg},
        {&TfrmPrintSet2::edtLnsPerSht, PrintSet2Field::LnsPerSht},
    };
    for (const auto& [member, field] : fields) {
        if (this->*member == edit) {
            return CheckPrintSet2Field(field, edit->text());
        }
    }
    return true;
}

bool TfrmPrintSet2::CheckAll(PrintRange* range) {
    if (!CheckPrintRange(edtY->text(), edtM->text(), edtPzh1->text(), edtPzh2->text(), range)) {
        return false;
    }
    for (QLineEdit* edit :
         {edtY, edtM, edtPzh1, edtPzh2, edtLeft, edtTop, edtShtsPerPg, edtLnsPerSht}) {
        // A centred direction's margin is not used, and its field cannot be corrected.
        if (!edit->isEnabled()) {
            continue;
        }
        if (!CheckField(edit)) {
            edit->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmPrintSet2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (enter && key->modifiers() == Qt::NoModifier && !(combo && combo->view()->isVisible())) {
            focusNextChild();  // Enter moves on, as Tab does (the exit check runs on the way)
            return true;
        }
    }
    // Leaving for another window (a message box, the preview) is not leaving the field.
    if (LeavesField(event) && isVisible()) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && QApplication::focusWidget() != btnNO && !CheckField(edit)) {
            edit->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrintSet2::ApplyPrintSettings(const PrintRange& range, bool preview) {
    job_.Apply(MakePzPrintSettings(request_, range, CollectFields(), ReadPzOrder(GetCwIniName())));
    if (!preview) {
        return;
    }
    FreePreview();
    body_ = new TfrmPreview_body(PreviewOutput(CollectFields()), this);
    top_ = new TfrmPreview_top(this);
    // Escape on the page leaves the whole preview: the bar closes, which frees the page.
    connect(body_, &SheetPreviewWindow::EscapePressed, top_, &QWidget::close);
    body_->ShowMaximisedPage();
    top_->show();
}

void TfrmPrintSet2::btnPrintClick() {
    if (!PrinterInstalled(false)) {
        ShowInformation(kNoPrinterToPrintMsg);
        return;
    }
    PrintRange range;
    if (!CheckAll(&range)) {
        return;
    }
    ApplyPrintSettings(range, false);
    result_ = kPrintSet2Print;
    accept();
}

void TfrmPrintSet2::btnPreviewClick() {
    PrintRange range;
    if (!CheckAll(&range)) {
        return;
    }
    ApplyPrintSettings(range, true);
    DrawPreviewPage(false, 1);
    previewPageNo_ = 1;
    previewPageCount_ = job_.PageCount();
    ShowPreviewPageNo();
    result_ = kPrintSet2Previewed;
}

void TfrmPrintSet2::btnNOClick() {
    result_ = kPrintSet2Cancelled;
    reject();
}

void TfrmPrintSet2::btnSaveParaClick() {
    const QString ini = GetCwIniName();
    if (!QFileInfo(ini).isFile()) {
        return;
    }
    QString error;
    if (!SavePrintPzSection(ini, CollectFields(), &error)) {
        ShowError(QStringLiteral("打印设置无法保存到配置文件：") + error);
        return;
    }
    ShowInformation(kSavedMsg);
}

void TfrmPrintSet2::btnDefaultClick() {
    ShowFields(PrintSet2Reset());
}

void TfrmPrintSet2::done(int result) {
    FreePreview();  // FormClose: closing the dialog closes the preview
    QDialog::done(result);
}

void TfrmPrintSet2::FreePreview() {
    delete top_.data();
    delete body_.data();
}

void TfrmPrintSet2::ShowPreviewPageNo() {
    if (top_) {
        top_->lblPgNO->setText(QStringLiteral("第") + QString::number(previewPageNo_) +
                               QStringLiteral("页，共") + QString::number(previewPageCount_) +
                               QStringLiteral("页"));
    }
}

void TfrmPrintSet2::DrawPreviewPage(bool print, int page) {
    if (print) {
        PrinterSheetOutput out(CurrentPrinter(), kJobTitle);
        (void)job_.PrintPzPage(out, page);
        return;
    }
    if (!body_) {
        return;
    }
    PzTargetMeasures target;
    target.target = PzTarget::Preview;
    target.metrics = &body_->Metrics();
    target.pageWidth = body_->PreviewPageSize().width();
    target.pageHeight = body_->PreviewPageSize().height();
    target.ppiX = target.ppiY = body_->PixelsPerInch();
    body_->ShowSheet(job_.PreviewPage(target, page));
    if (!body_->isVisible()) {
        body_->ShowMaximisedPage();
    }
}

bool TfrmPrintSet2::PrintAllPages() {
    PrinterSheetOutput out(CurrentPrinter(), kJobTitle);
    return job_.PrintPzPages(out) == SheetRunResult::Printed;
}

void TfrmPrintSet2::PreviewFirst() {
    previewPageNo_ = 1;
    ShowPreviewPageNo();
    DrawPreviewPage(false, previewPageNo_);
}

void TfrmPrintSet2::PreviewPrior() {
    previewPageNo_ = std::max(1, previewPageNo_ - 1);
    ShowPreviewPageNo();
    DrawPreviewPage(false, previewPageNo_);
}

void TfrmPrintSet2::PreviewNext() {
    previewPageNo_ = std::max(1, std::min(previewPageCount_, previewPageNo_ + 1));
    ShowPreviewPageNo();
    DrawPreviewPage(false, previewPageNo_);
}

void TfrmPrintSet2::PreviewLast() {
    previewPageNo_ = std::max(1, previewPageCount_);
    ShowPreviewPageNo();
    DrawPreviewPage(false, previewPageNo_);
}

void TfrmPrintSet2::PreviewClosed() {
    if (body_) {
        body_->deleteLater();
        body_ = nullptr;
    }
    if (top_) {
        top_->deleteLater();
        top_ = nullptr;
    }
    job_.ClosePzPrintQueries();
}
