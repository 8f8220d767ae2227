#include "vouchers/print/MyPreview_top.h"

#include <cmath>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "core/base/MessageService.h"
#include "core/print/MyPrintUtils.h"
#include "vouchers/print/MyPrintSet2.h"
#include "vouchers/print/PrintSet2Core.h"

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect rect) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfrmPreview_top::TfrmPreview_top(TfrmPrintSet2* owner) : QDialog(owner), owner_(owner) {
    setObjectName(QStringLiteral("frmPreview_top"));
    setWindowTitle(QStringLiteral("凭证打印预览"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(200, 196);
    lblPgNO = new QLabel(this);
    lblPgNO->setObjectName(QStringLiteral("lblPgNO"));
    lblPgNO->setGeometry(8, 8, 184, 22);
    lblPgNO->setAlignment(Qt::AlignCenter);
    btnFirst = Button(this, "btnFirst", QStringLiteral("首页"), {8, 38, 88, 30});
    btnPre = Button(this, "btnPre", QStringLiteral("上页"), {104, 38, 88, 30});
    btnNext = Button(this, "btnNext", QStringLiteral("下页"), {8, 76, 88, 30});
    btnLast = Button(this, "btnLast", QStringLiteral("末页"), {104, 76, 88, 30});
    btnPrn_Cur = Button(this, "btnPrn_Cur", QStringLiteral("打印当前页"), {8, 118, 184, 30});
    btnPrn_ALL = Button(this, "btnPrn_ALL", QStringLiteral("打印全部页"), {8, 156, 184, 30});
    connect(btnFirst, &QPushButton::clicked, this, &TfrmPreview_top::btnFirstClick);
    connect(btnPre, &QPushButton::clicked, this, &TfrmPreview_top::btnPreClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmPreview_top::btnNextClick);
    connect(btnLast, &QPushButton::clicked, this, &TfrmPreview_top::btnLastClick);
    connect(btnPrn_Cur, &QPushButton::clicked, this, &TfrmPreview_top::btnPrn_CurClick);
    connect(btnPrn_ALL, &QPushButton::clicked, this, &TfrmPreview_top::btnPrn_ALLClick);
}

void TfrmPreview_top::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmPreview_top::FormShow() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    move(area.right() + 1 - frameGeometry().width(),
         area.top() + static_cast<int>(std::nearbyint(area.height() / 3.0)));
}

void TfrmPreview_top::btnFirstClick() {
    owner_->PreviewFirst();
}

void TfrmPreview_top::btnPreClick() {
    owner_->PreviewPrior();
}

void TfrmPreview_top::btnNextClick() {
    owner_->PreviewNext();
}

void TfrmPreview_top::btnLastClick() {
    owner_->PreviewLast();
}

void TfrmPreview_top::btnPrn_CurClick() {
    if (!PrinterInstalled(false)) {
        ShowInformation(kNoPrinterToPrintMsg);
        return;
    }
    owner_->DrawPreviewPage(true, owner_->PreviewPageNo());
}

void TfrmPreview_top::btnPrn_ALLClick() {
    if (!PrinterInstalled(false)) {
        ShowInformation(kNoPrinterToPrintMsg);
        return;
    }
    owner_->PrintAllPages();
}

void TfrmPreview_top::done(int result) {
    QDialog::done(result);
    owner_->PreviewClosed();
}
