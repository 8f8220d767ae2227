#include "core/app/MyUserQX.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/LoginAdmCore.h"
#include "core/app/LoginCore.h"
#include "core/app/OperatorTable.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbFailure.h"

TfrmUserQX::TfrmUserQX(QWidget* parent)
    : QDialog(parent), operators_(std::make_unique<OperatorTable>()) {
    setObjectName(QStringLiteral("frmUserQX"));
    setWindowTitle(QStringLiteral("操作员权限设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    lstUser = new QListWidget(this);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setPixelSize(13);
    lstUser->setFont(mono);
    lblQX = new QLabel(QStringLiteral("请设置："), this);
    lblQX->setObjectName(QStringLiteral("lblQX"));
    chkLstQX = new QListWidget(this);
    chkLstQX->setObjectName(QStringLiteral("chkLstQX"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("现有操作员如下："), this), 0, 0);
    grid->addWidget(lstUser, 1, 0);
    grid->addWidget(lblQX, 0, 1);
    grid->addWidget(chkLstQX, 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(520, 520);

    connect(lstUser, &QListWidget::itemSelectionChanged, this, &TfrmUserQX::lstUserClick);
    connect(chkLstQX, &QListWidget::itemChanged, this, &TfrmUserQX::chkLstQXClickCheck);
    connect(btnSave, &QPushButton::clicked, this, &TfrmUserQX::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmUserQX::btnCloseClick);

    QString error;
    if (operators_->Open(QStringLiteral("mc"), &error)) {
        for (const OperatorRow& row : operators_->Rows()) {
            lstUser->addItem(RightsListItem(row.bh, row.mc));
        }
    } else {
        ShowError(OperatorTableUnreadableText(error));
    }
    FillRightsCheckList();
    btnSave->setEnabled(false);
}

TfrmUserQX::~TfrmUserQX() = default;

void TfrmUserQX::FillRightsCheckList() {
    filling_ = true;
    InitQxTable();
    chkLstQX->clear();
    for (int pos = 1; pos <= QxCount; ++pos) {
        auto* item = new QListWidgetItem(QxCaptions[pos], chkLstQX);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    filling_ = false;
}

void TfrmUserQX::ShowUserRights(const QString& rights) {
    filling_ = true;
    const std::vector<bool> ticks = RightsTicks(rights);
    for (int i = 0; i < chkLstQX->count() && i < static_cast<int>(ticks.size()); ++i) {
        chkLstQX->item(i)->setCheckState(ticks[static_cast<size_t>(i)] ? Qt::Checked
                                                                       : Qt::Unchecked);
    }
    filling_ = false;
}

void TfrmUserQX::lstUserClick() {
    QListWidgetItem* item = lstUser->currentItem();
    if (!item || !item->isSelected()) {
        return;
    }
    lblQX->setText(QStringLiteral("请设置：") + item->text());
    const auto& rows = operators_->Rows();
    chosen_ = FindOperatorIndex(rows, CodeOfRightsListItem(item->text()));
    // The ticks follow what the right test grants: any character but "0" grants.
    ShowUserRights(chosen_ >= 0 ? QxToRights62(rows[static_cast<size_t>(chosen_)].qx)
                                : QString(QxCount, u'1'));
    btnSave->setEnabled(false);
}

void TfrmUserQX::chkLstQXClickCheck() {
    if (!filling_ && chosen_ >= 0) {
        btnSave->setEnabled(true);
    }
}

void TfrmUserQX::btnSaveClick() {
    if (chosen_ < 0) {
        return;
    }
    std::vector<bool> ticks;
    for (int i = 0; i < chkLstQX->count(); ++i) {
        ticks.push_back(chkLstQX->item(i)->checkState() == Qt::Checked);
    }
    QString error;
    if (!operators_->SetRights(chosen_, RightsToQx120(TicksToRights(ticks)), &error)) {
        ShowError(DbFailureText(QStringLiteral("保存失败！"), error));
        return;
    }
    btnSave->setEnabled(false);
    ShowInformation(QStringLiteral("保存完毕！"));
}

void TfrmUserQX::btnCloseClick() {
    accept();
}
