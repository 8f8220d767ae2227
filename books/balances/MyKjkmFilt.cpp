#include "books/balances/MyKjkmFilt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/ledgers/BookWindowCommon.h"

TfrmKjkmFilt::TfrmKjkmFilt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKjkmFilt"));
    setWindowTitle(QStringLiteral("科目过滤"));
    setFont(BookFont(13));
    BuildForm();
    WireForm();
}

void TfrmKjkmFilt::BuildForm() {
    Label1 = new QLabel(QStringLiteral("请勾选需要显示的科目："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("-------------都不勾选并点击【确认】即为全部显示"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ChkLstKjkm = new QListWidget(this);
    ChkLstKjkm->setObjectName(QStringLiteral("ChkLstKjkm"));
    ChkLstKjkm->setFont(BookListFont());
    ChkLstKjkm->setUniformItemSizes(true);
    ScrollListSideways(ChkLstKjkm, 18);
    btnYes = new QPushButton(QStringLiteral("确认"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new QPushButton(QStringLiteral("放弃"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    for (QPushButton* b : {btnYes, btnNo}) {
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1);
    layout->addWidget(ChkLstKjkm, 1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    setFixedSize(353, 401);
}

void TfrmKjkmFilt::WireForm() {
    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });
}

void TfrmKjkmFilt::SetEntries(const QStringList& entries) {
    ChkLstKjkm->clear();
    for (const QString& entry : entries) {
        AddTickableEntry(ChkLstKjkm, entry);
    }
    if (ChkLstKjkm->count() > 0) {
        ChkLstKjkm->setCurrentRow(0);
    }
}

QStringList TfrmKjkmFilt::TickedEntries() const {
    QStringList ticked;
    for (QListWidgetItem* item : ::TickedEntries(ChkLstKjkm)) {
        ticked << item->text();
    }
    return ticked;
}

void TfrmKjkmFilt::btnYesClick() {
    KjkmFiltOK = 1;
    accept();
}

void TfrmKjkmFilt::btnNoClick() {
    reject();
}

void TfrmKjkmFilt::reject() {
    // 放弃, Escape and the title bar's close button: each showing answers for itself.
    KjkmFiltOK = 0;
    QDialog::reject();
}

void TfrmKjkmFilt::showEvent(QShowEvent* event) {
    KjkmFiltOK = 0;
    ChkLstKjkm->setFocus();
    QDialog::showEvent(event);
}
