/*
 * Collects the period, margins, zoom and options of a ledger print, checks them, and starts the
 * preview with them. FormShow loads the saved settings through ShowFields; CollectFields reads the
 * same set back for saving and for the run. 预览及打印 goes through CheckAll, then
 * ApplyPrintZBSettings, which applies the job and makes a new page window and bar, and then the
 * bar's Start. The window owns that pair: FreePreview deletes both at once, while PreviewClosed
 * answers the bar's own closing. Both windows draw on job_, so they must be gone before it is.
 */
#include "books/ledgerprint/MyPrintZBSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>

#include "books/ledgerprint/MyPreviewZB_body.h"
#include "books/ledgerprint/MyPreviewZB_top.h"
#include "core/base/FieldLeaving.h"
#include "core/base/KeyFilter.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"
#include "core/print/PrintDialogs.h"
#include "core/print/QtPrinterLayer.h"

namespace {

QLabel* Label(QWidget* parent, const QString& text, QRect rect) {
    auto* label = new QLabel(text, parent);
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
    // Without focus these fields are passed over by Tab and by the Enter key's move to the next
    // field.
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette face = edit->palette();
    // Base is the colour a line edit fills itself with; the window's colour makes it look like
    // plain text on the form.
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    edit->setPalette(face);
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
    // Keeps Enter from pressing a button on its own account, since in this window Enter moves from
    // field to field.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfrmPrintZBSet::TfrmPrintZBSet(const LedgerPrintRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmPrintZBSet"));
    setWindowTitle(QStringLiteral("账簿打印设置"));
    // The widgets must exist before WireForm connects them and before the lines below fill them.
    BuildForm();
    WireForm();
    // FormCreate: the hidden fields, the zoom list with its first entry chosen.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{edtStartPg, edtEndPg, edtStartLn, lblPrnAttr}) {
        hidden->hide();
    }
    cmbZoom->addItems(PrintZoomList());
    cmbZoom->setCurrentIndex(0);
    // The period comes from the ledger window once, here. ShowFields does not touch it, so a typed
    // period survives the printer dialog and 恢复默认设置.
    edtY->setText(request.year);
    edtM1->setText(request.month1);
    edtM2->setText(request.month2);
}

// Left to QWidget, the child windows would be deleted after this class's own members, while they
// still refer to job_. They are therefore freed first.
TfrmPrintZBSet::~TfrmPrintZBSet() {
    FreePreview();
}

TfrmPreviewZB_body* TfrmPrintZBSet::frmPreviewZB_body() const {
    return body_.data();
}

TfrmPreviewZB_top* TfrmPrintZBSet::frmPreviewZB_top() const {
    return top_.data();
}

void TfrmPrintZBSet::BuildForm() {
    setFixedSize(560, 500);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 560, 46);
    // Without this the panel would not paint the grey that FormShow puts into its palette.
    Panel1->setAutoFillBackground(true);
    lblTitle = new QLabel(QStringLiteral("账簿打印设置"), Panel1);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(0, 0, 560, 46);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle->font();
    // Sized in pixels, like the fixed 46-pixel bar it stands in, so the title does not grow with
    // the screen's resolution.
    big.setPixelSize(20);
    big.setBold(true);
    lblTitle->setFont(big);

    Label(this, QStringLiteral("纸张类型："), {16, 58, 80, 24});
    edtPaper = ShownField(this, "edtPaper", {96, 58, 56, 24});
    Label(this, QStringLiteral("纸张高宽(毫米)："), {164, 58, 128, 24});
    edtHeight = ShownField(this, "edtHeight", {292, 58, 40, 24});
    Label(this, QStringLiteral("×"), {334, 58, 16, 24});
    edtWidth = ShownField(this, "edtWidth", {350, 58, 40, 24});
    Label(this, QStringLiteral("打印方向："), {404, 58, 80, 24});
    edtOrient = ShownField(this, "edtOrient", {484, 58, 56, 24});
    Label(this, QStringLiteral("打印属性："), {16, 92, 80, 28});
    btnPrnAttr = Button(this, "btnPrnAttr", QStringLiteral("打印机属性"), {96, 92, 120, 28});
    lblPrnAttr = Label(this, QString(), {224, 92, 300, 28});
    lblPrnAttr->setObjectName(QStringLiteral("lblPrnAttr"));

    Label(this, QStringLiteral("时间范围："), {16, 134, 80, 24});
    edtY = Edit(this, "edtY", {96, 134, 52, 24});
    Label(this, QStringLiteral("年"), {152, 134, 18, 24});
    edtM1 = Edit(this, "edtM1", {172, 134, 34, 24});
    Label(this, QStringLiteral("月至"), {210, 134, 34, 24});
    edtM2 = Edit(this, "edtM2", {246, 134, 34, 24});
    Label(this, QStringLiteral("月"), {284, 134, 18, 24});
    Label(this, QStringLiteral("每页行数："), {16, 168, 80, 24});
    edtLnsPerPg = Edit(this, "edtLnsPerPg", {96, 168, 40, 24});
    Label(this, QStringLiteral("行"), {140, 168, 18, 24});
    Label(this, QStringLiteral("左边边距："), {16, 202, 80, 24});
    edtLeft = Edit(this, "edtLeft", {96, 202, 40, 24});
    Label(this, QStringLiteral("毫米"), {140, 202, 36, 24});
    chkCenter_W = Check(this, "chkCenter_W", QStringLiteral("页面水平居中"), {200, 202, 200, 24});
    Label(this, QStringLiteral("上边边距："), {16, 236, 80, 24});
    edtTop = Edit(this, "edtTop", {96, 236, 40, 24});
    Label(this, QStringLiteral("毫米"), {140, 236, 36, 24});
    chkCenter_H = Check(this, "chkCenter_H", QStringLiteral("页面垂直居中"), {200, 236, 200, 24});
    Label(this, QStringLiteral("页面缩放百分比："), {16, 270, 130, 26});
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setGeometry(146, 270, 80, 26);
    cmbZoom->setEditable(false);  // a drop-down list
    chkPause = Check(this, "chkPause", QStringLiteral("每打印完一页暂停"), {16, 306, 528, 24});
    chkZZHz = Check(this, "chkZZHz", QStringLiteral("对总帐：只打印汇总数据，不打印明细数据"),
                    {16, 334, 528, 24});
    chkAddTo12LJ =
        Check(this, "chkAddTo12LJ", QStringLiteral("账簿的数据不足12个月时，补足累计行至12个月"),
              {16, 362, 528, 24});
    // Placed like the other fields but hidden by the constructor, and left out of the keyboard
    // order below.
    edtStartPg = Edit(this, "edtStartPg", {420, 134, 30, 24});
    edtEndPg = Edit(this, "edtEndPg", {454, 134, 30, 24});
    edtStartLn = Edit(this, "edtStartLn", {488, 134, 30, 24});

    lblMemo = Label(this, kPrintZBSetMemo, {16, 396, 528, 44});
    lblMemo->setObjectName(QStringLiteral("lblMemo"));
    QPalette blue = lblMemo->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblMemo->setPalette(blue);

    btnOK = Button(this, "btnOK", QStringLiteral("预览及打印"), {16, 452, 120, 32});
    btnSavePara =
        Button(this, "btnSavePara", QStringLiteral("保存当前的设置"), {146, 452, 134, 32});
    btnDefault = Button(this, "btnDefault", QStringLiteral("恢复默认设置"), {290, 452, 124, 32});
    btnClose = Button(this, "btnClose", QStringLiteral("退出"), {424, 452, 120, 32});
    // Keyboard order: the printer's button, the period, the page, the boxes, the actions.
    QWidget* order[] = {btnPrnAttr,   edtY,   edtM1,       edtM2,      edtLnsPerPg, edtLeft,
                        chkCenter_W,  edtTop, chkCenter_H, cmbZoom,    chkPause,    chkZZHz,
                        chkAddTo12LJ, btnOK,  btnSavePara, btnDefault, btnClose};
    // Each call links one neighbour to the next, so the loop starts at 1: 17 widgets need 16
    // links. Enter follows the same chain through focusNextChild.
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TfrmPrintZBSet::WireForm() {
    KeyFilter::InstallByKind(edtY, kCharDigits);
    for (QLineEdit* edit : {edtM1, edtM2, edtLnsPerPg, edtLeft, edtTop}) {
        KeyFilter::InstallNumber(edit, kNumPositiveInteger, 0);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edtY, edtM1, edtM2, edtLnsPerPg, edtLeft,
                                                      edtTop, cmbZoom, chkCenter_W, chkCenter_H,
                                                      chkPause, chkZZHz, chkAddTo12LJ}) {
        // The filter serves two ends: Enter moves on from any of these widgets, and the line edits
        // among them are checked when left.
        w->installEventFilter(this);
    }
    // toggled also fires when the code sets a box, not just on a click, but only when the state
    // changes.
    connect(chkCenter_W, &QCheckBox::toggled, this, &TfrmPrintZBSet::chkCenter_WClick);
    connect(chkCenter_H, &QCheckBox::toggled, this, &TfrmPrintZBSet::chkCenter_HClick);
    connect(btnPrnAttr, &QPushButton::clicked, this, &TfrmPrintZBSet::btnPrnAttrClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmPrintZBSet::btnOKClick);
    connect(btnSavePara, &QPushButton::clicked, this, &TfrmPrintZBSet::btnSaveParaClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmPrintZBSet::btnDefaultClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmPrintZBSet::btnCloseClick);
}

void TfrmPrintZBSet::showEvent(QShowEvent* event) {
    // A window restored by the system must not run FormShow again, which would replace unsaved
    // entries with the stored settings.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

// Runs at every show made by the program, so settings changed but not saved give way to the stored
// ones.
void TfrmPrintZBSet::FormShow() {
    QPalette grey = Panel1->palette();
    grey.setColor(QPalette::Window, QColor(211, 211, 211));
    Panel1->setPalette(grey);
    ShowFields(PrintZBSetOnShow(GetCwIniName()));
    lblMemo->setText(kPrintZBSetMemo);
    btnOK->setFocus();
}

// Takes the texts as typed, without checking them, and the zoom as its index in PrintZoomList. The
// period is not part of the set; callers read its three fields themselves.
PrintZBSetFields TfrmPrintZBSet::CollectFields() const {
    PrintZBSetFields f;
    f.paper.paper = edtPaper->text();
    f.paper.height = edtHeight->text();
    f.paper.width = edtWidth->text();
    f.paper.orient = edtOrient->text();
    f.left = edtLeft->text();
    f.top = edtTop->text();
    f.lnsPerPg = edtLnsPerPg->text();
    f.zoomIndex = cmbZoom->currentIndex();
    f.addTo12LJ = chkAddTo12LJ->isChecked();
    f.zzHz = chkZZHz->isChecked();
    f.pause = chkPause->isChecked();
    f.centerW = chkCenter_W->isChecked();
    f.centerH = chkCenter_H->isChecked();
    return f;
}

void TfrmPrintZBSet::ShowFields(const PrintZBSetFields& f) {
    edtPaper->setText(f.paper.paper);
    edtHeight->setText(f.paper.height);
    edtWidth->setText(f.paper.width);
    edtOrient->setText(f.paper.orient);
    edtLeft->setText(f.left);
    edtTop->setText(f.top);
    edtLnsPerPg->setText(f.lnsPerPg);
    cmbZoom->setCurrentIndex(f.zoomIndex);
    chkAddTo12LJ->setChecked(f.addTo12LJ);
    chkZZHz->setChecked(f.zzHz);
    chkPause->setChecked(f.pause);
    chkCenter_W->setChecked(f.centerW);
    chkCenter_H->setChecked(f.centerH);
    // The margins follow their boxes even when a box kept its state.
    chkCenter_WClick();
    chkCenter_HClick();
}

void TfrmPrintZBSet::btnPrnAttrClick() {
    QPrintDialog dialog(&CurrentPrinter(), this);
    dialog.setWindowTitle(QStringLiteral("打印机属性"));
    RunPrintDialog(dialog);
    // The dialog works on the current printer itself, so its paper is read again afterwards.
    // Collecting first and replacing only the paper keeps whatever else was typed.
    PrintZBSetFields f = CollectFields();
    f.paper = PrinterPaper();
    ShowFields(f);
}

// A centred page takes no left margin, so its field is locked; CheckAll skips it for as long as it
// is.
void TfrmPrintZBSet::chkCenter_WClick() {
    edtLeft->setEnabled(!chkCenter_W->isChecked());
}

void TfrmPrintZBSet::chkCenter_HClick() {
    edtTop->setEnabled(!chkCenter_H->isChecked());
}

// Finds the rule that belongs to a field. The table holds member pointers, not widgets, so one
// static table serves every window. The first month's text goes along with each check, and a field
// not in the table passes.
bool TfrmPrintZBSet::CheckField(QLineEdit* edit) const {
    static const std::pair<QLineEdit * TfrmPrintZBSet::*, PrintZBSetField> fields[] = {
        {&TfrmPrintZBSet::edtY, PrintZBSetField::Year},
        {&TfrmPrintZBSet::edtM1, PrintZBSetField::Month1},
        {&TfrmPrintZBSet::edtM2, PrintZBSetField::Month2},
        {&TfrmPrintZBSet::edtLnsPerPg, PrintZBSetField::LnsPerPg},
        {&TfrmPrintZBSet::edtLeft, PrintZBSetField::Left},
        {&TfrmPrintZBSet::edtTop, PrintZBSetField::Top},
    };
    for (const auto& [member, field] : fields) {
        if (this->*member == edit) {
            return CheckPrintZBSetField(field, edit->text(), edtM1->text());
        }
    }
    return true;
}

// The range is tested as a whole first, then field by field; the first field that fails gets the
// focus and stops the run.
bool TfrmPrintZBSet::CheckAll() {
    if (!CheckPrintZBRange(edtY->text(), edtM1->text(), edtM2->text(), edtLnsPerPg->text())) {
        return false;
    }
    for (QLineEdit* edit : {edtY, edtM1, edtM2, edtLnsPerPg, edtLeft, edtTop}) {
        // A centred direction's margin is not used, and its field cannot be corrected.
        if (edit->isEnabled() && !CheckField(edit)) {
            edit->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmPrintZBSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* combo = qobject_cast<QComboBox*>(watched);
        // While the zoom list is open, Enter is left to the list, where it picks the entry.
        if (enter && key->modifiers() == Qt::NoModifier && !(combo && combo->view()->isVisible())) {
            focusNextChild();  // Enter moves on, as Tab does (the field's check runs on the way)
            return true;
        }
    }
    // Leaving for another window (a message box, the preview) is not leaving the field, and 退出
    // needs no correct field.
    if (LeavesField(event) && isVisible()) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Qt names the new focus widget before it tells the old one, so focusWidget() already
        // shows where the user is heading. isVisible() above keeps the check from running while
        // the window is being hidden.
        if (edit && QApplication::focusWidget() != btnClose && !CheckField(edit)) {
            // Sends the user back to the field that failed.
            edit->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Makes the windows but draws no page; the caller must call Start on the bar next.
void TfrmPrintZBSet::ApplyPrintZBSettings() {
    job_.Apply(
        MakeZbPrintSettings(request_, edtY->text(), edtM1->text(), edtM2->text(), CollectFields()),
        request_);
    // Removes an earlier preview before the new one is made, so that one pair of windows at a time
    // works on job_. Its connections go with it, which is why they are made anew below.
    FreePreview();
    body_ = new TfrmPreviewZB_body(job_, this);
    body_->ShowMaximisedPage();
    // The bar comes after the page window because it draws on it from the start.
    top_ = new TfrmPreviewZB_top(job_, body_, this);
    connect(top_, &TfrmPreviewZB_top::Closed, this, &TfrmPrintZBSet::PreviewClosed);
    // Escape on the page leaves the whole preview: the bar closes, which frees the page.
    connect(body_, &SheetPreviewWindow::EscapePressed, top_, &QWidget::close);
    top_->show();
}

void TfrmPrintZBSet::btnOKClick() {
    // Needed although fields are checked on leaving: values loaded from the settings file, or
    // fields never entered, have not been checked yet.
    if (!CheckAll()) {
        return;
    }
    ApplyPrintZBSettings();
    // Comes last, since it draws on the page window and takes the counts of the run just applied.
    top_->Start();
}

void TfrmPrintZBSet::btnSaveParaClick() {
    const QString ini = GetCwIniName();
    // Without an existing settings file nothing is written and no message appears.
    if (!QFileInfo(ini).isFile()) {
        return;
    }
    QString error;
    if (!SavePrintZbSection(ini, CollectFields(), &error)) {
        ShowError(QStringLiteral("打印设置无法保存到配置文件：") + error);
        return;
    }
    ShowInformation(kSavedMsg);
}

void TfrmPrintZBSet::btnDefaultClick() {
    // Puts the margin fields' locks right as well, through ShowFields; the period stays as typed.
    ShowFields(PrintZBSetReset());
}

void TfrmPrintZBSet::btnCloseClick() {
    reject();
}

// 退出, Escape and the close box all arrive here through reject().
void TfrmPrintZBSet::done(int result) {
    // FormClose: the preview closes with the window, and the run's rows are released.
    FreePreview();
    job_.CloseZbQueries();
    QDialog::done(result);
}

// Can be called at any time, with or without a preview: the guarded pointers turn null on
// deletion, and deleting null does nothing. Deleting the bar does not pass its done, so Closed is
// not emitted and PreviewClosed does not run; the rows are left to the caller.
void TfrmPrintZBSet::FreePreview() {
    delete top_.data();
    delete body_.data();
}

// Runs when the bar was closed by itself. The bar is merely hidden and lives on until the next
// FreePreview.
void TfrmPrintZBSet::PreviewClosed() {
    if (body_) {
        // Escape on the page window leads here from inside that window's own key handling, through
        // the bar's close and Closed. Deleting it at once would pull it away under that call, so
        // Qt does it later.
        body_->deleteLater();
        // Cleared right away, as the window itself still exists until the event loop runs again.
        body_ = nullptr;
    }
    job_.CloseZbQueries();
}
