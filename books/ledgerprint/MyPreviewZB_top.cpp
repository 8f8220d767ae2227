/*
 * Steps through an applied print run account by account and page by page, and prints from the same
 * run. Account clicks go through MoveAccount and page clicks through MovePage; both change
 * position_, rewrite the labels and draw on the page window. The job is shared with the page
 * window, and drawing a page is what opens an account's rows, so the job's counts are read after a
 * draw. Start has to run once after the job was applied, so that the buttons have a position to
 * move from. Closing ends in done, which tells the owner.
 */
#include "books/ledgerprint/MyPreviewZB_top.h"

#include <cmath>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "books/ledgerprint/MyPreviewZB_body.h"
#include "books/ledgerprint/MyPrintZB2.h"
#include "core/base/MessageService.h"
#include "core/print/MyPrintUtils.h"
#include "core/print/PrintPaper.h"
#include "core/print/PrinterSheetOutput.h"
#include "core/print/QtPrinterLayer.h"

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    button->setAutoDefault(false);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, QRect rect) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

TfrmPreviewZB_top::TfrmPreviewZB_top(ZbPrintJob& job, TfrmPreviewZB_body* body, QWidget* parent)
    : QDialog(parent), job_(job), body_(body) {
    setObjectName(QStringLiteral("frmPreviewZB_top"));
    setWindowTitle(QStringLiteral("账簿打印预览"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(220, 250);
    lblKmNO = Label(this, "lblKmNO", {8, 6, 204, 22});
    btnFirstKm = Button(this, "btnFirstKm", QStringLiteral("首个"), {8, 30, 48, 28});
    btnPreKm = Button(this, "btnPreKm", QStringLiteral("上个"), {60, 30, 48, 28});
    btnNextKm = Button(this, "btnNextKm", QStringLiteral("下个"), {112, 30, 48, 28});
    btnLastKm = Button(this, "btnLastKm", QStringLiteral("末个"), {164, 30, 48, 28});
    lblPgNO = Label(this, "lblPgNO", {8, 66, 204, 22});
    btnFirstPg = Button(this, "btnFirstPg", QStringLiteral("首页"), {8, 90, 48, 28});
    btnPrePg = Button(this, "btnPrePg", QStringLiteral("上页"), {60, 90, 48, 28});
    btnNextPg = Button(this, "btnNextPg", QStringLiteral("下页"), {112, 90, 48, 28});
    btnLastPg = Button(this, "btnLastPg", QStringLiteral("末页"), {164, 90, 48, 28});
    btnPrn_1Km1Pg =
        Button(this, "btnPrn_1Km1Pg", QStringLiteral("打印当前科目当前页"), {8, 136, 204, 30});
    btnPrn_1KmPgs =
        Button(this, "btnPrn_1KmPgs", QStringLiteral("打印当前科目全部页"), {8, 172, 204, 30});
    btnPrn_Kms =
        Button(this, "btnPrn_Kms", QStringLiteral("打印全部科目全部页"), {8, 208, 204, 30});
    connect(btnFirstKm, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnFirstKmClick);
    connect(btnPreKm, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnPreKmClick);
    connect(btnNextKm, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnNextKmClick);
    connect(btnLastKm, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnLastKmClick);
    connect(btnFirstPg, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnFirstPgClick);
    connect(btnPrePg, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnPrePgClick);
    connect(btnNextPg, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnNextPgClick);
    connect(btnLastPg, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnLastPgClick);
    connect(btnPrn_1Km1Pg, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnPrn_1Km1PgClick);
    connect(btnPrn_1KmPgs, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnPrn_1KmPgsClick);
    connect(btnPrn_Kms, &QPushButton::clicked, this, &TfrmPreviewZB_top::btnPrn_KmsClick);
}

// Draws before it reads the counts: the job counts accounts and pages while it prepares a page.
// For a run of 3 accounts whose first has 5 pages, position_ becomes {1, 3, 1, 5}.
void TfrmPreviewZB_top::Start() {
    Draw(1, 1);
    position_ = ZbPreviewPosition{1, job_.AccountCount(), 1, job_.PageCount()};
    ShowPreviewZBKmNo();
    ShowPreviewZBPageNo();
}

void TfrmPreviewZB_top::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as a restore after minimising; the bar
    // then stays where the user moved it.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfrmPreviewZB_top::FormShow() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    // QRect::right() is left + width - 1, hence the + 1. On a 1920 x 1080 screen at 0,0 a frame
    // 220 wide goes to x = 1919 + 1 - 220 = 1700 and y = 360.
    move(area.right() + 1 - frameGeometry().width(),
         area.top() + static_cast<int>(std::trunc(area.height() / 3.0)));
}

void TfrmPreviewZB_top::ShowPreviewZBKmNo() {
    lblKmNO->setText(ZbPreviewKmNoText(position_));
}

void TfrmPreviewZB_top::ShowPreviewZBPageNo() {
    lblPgNO->setText(ZbPreviewPageNoText(position_));
}

void TfrmPreviewZB_top::Draw(int kmNo, int pgNo) {
    // The guarded pointer turns null when the page window is deleted, and a late draw then does
    // nothing.
    if (body_) {
        body_->DrawPreviewZBPage(kmNo, pgNo);
    }
}

// A step that leads nowhere returns before anything is drawn. Otherwise the new account opens on
// its page 1.
void TfrmPreviewZB_top::MoveAccount(ZbPreviewStep step) {
    if (!MoveZbPreviewAccount(&position_, step)) {
        return;
    }
    ShowPreviewZBKmNo();
    Draw(position_.kmNo, 1);
    // The job holds the new account's page count only after Draw has opened it. Going from an
    // account of 3 pages to one of 5, a read before Draw would still give 3.
    position_.pgCount = job_.PageCount();
    ShowPreviewZBPageNo();
}

// The account stays the same, so pgCount remains valid and the job draws from the rows it already
// holds.
void TfrmPreviewZB_top::MovePage(ZbPreviewStep step) {
    if (!MoveZbPreviewPage(&position_, step)) {
        return;
    }
    ShowPreviewZBPageNo();
    Draw(position_.kmNo, position_.pgNo);
}

void TfrmPreviewZB_top::btnFirstKmClick() {
    MoveAccount(ZbPreviewStep::First);
}

void TfrmPreviewZB_top::btnPreKmClick() {
    MoveAccount(ZbPreviewStep::Prior);
}

void TfrmPreviewZB_top::btnNextKmClick() {
    MoveAccount(ZbPreviewStep::Next);
}

void TfrmPreviewZB_top::btnLastKmClick() {
    MoveAccount(ZbPreviewStep::Last);
}

void TfrmPreviewZB_top::btnFirstPgClick() {
    MovePage(ZbPreviewStep::First);
}

void TfrmPreviewZB_top::btnPrePgClick() {
    MovePage(ZbPreviewStep::Prior);
}

void TfrmPreviewZB_top::btnNextPgClick() {
    MovePage(ZbPreviewStep::Next);
}

void TfrmPreviewZB_top::btnLastPgClick() {
    MovePage(ZbPreviewStep::Last);
}

// Asked at every print click, before a printer output is made, as the printers can change while
// the preview is open.
bool TfrmPreviewZB_top::CanPrint() const {
    if (!PrinterInstalled(false)) {
        ShowInformation(kNoPrinterToPrintMsg);
        return false;
    }
    return true;
}

// Takes the form of the account open at the moment of the click, so a run over all accounts is
// named after that one.
QString TfrmPreviewZB_top::JobTitle() const {
    return ZbFormTitle(job_.Form()).trimmed();
}

void TfrmPreviewZB_top::btnPrn_1Km1PgClick() {
    if (CanPrint()) {
        PrinterSheetOutput out(CurrentPrinter(), JobTitle());
        (void)job_.PrintPage(out, position_.kmNo, position_.pgNo);
    }
}

void TfrmPreviewZB_top::btnPrn_1KmPgsClick() {
    if (CanPrint()) {
        PrinterSheetOutput out(CurrentPrinter(), JobTitle());
        (void)job_.PrintZbPages(out, position_.kmNo);
    }
}

void TfrmPreviewZB_top::btnPrn_KmsClick() {
    if (CanPrint()) {
        // The run leaves the job on the last account while position_ stays put; the next page step
        // in the preview makes the job read the shown account again.
        PrinterSheetOutput out(CurrentPrinter(), JobTitle());
        (void)job_.PrintZbPage(out);
    }
}

// The close box, Escape and close() reach this through reject(), so one override covers them.
// Closed goes out after the base class has hidden the bar.
void TfrmPreviewZB_top::done(int result) {
    QDialog::done(result);
    Q_EMIT Closed();
}
