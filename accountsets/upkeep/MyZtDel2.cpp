/*
 * Shows account sets as a list of check boxes and saves which of them are hidden. FormShow reads
 * the rows into rows_ and makes one entry for each, ticked when the row is hidden; the three bulk
 * buttons change only the ticks on screen. Saving gathers the ticks and passes them with rows_ to
 * SaveZtHidden, so the rows as first read and the user's wishes arrive together. The dialog closes
 * with accept only after a successful save.
 */
#include "accountsets/upkeep/MyZtDel2.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "accountsets/widgets/WindowWidgets.h"
#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"

using namespace AccountSetWidgets;

TfrmZtDel2::TfrmZtDel2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZtDel2"));
    setWindowTitle(QStringLiteral("隐藏账套"));
    setFixedSize(400, 420);

    // FormCreate.
    lblMemo = MakeLabel(this, "lblMemo",
                        QStringLiteral("将要隐藏的账套打勾并保存，\n反之，去掉打勾并保存即可。\n\n"
                                       "注：被隐藏的账套所有地方均不显示！"),
                        QRect(16, 10, 368, 80));
    lblMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(16, 96, 250, 308);
    btnAllYes = MakeButton(this, "btnAllYes", QStringLiteral("全选"), QRect(284, 96, 100, 30));
    btnAllNot = MakeButton(this, "btnAllNot", QStringLiteral("全不选"), QRect(284, 134, 100, 30));
    btnAllReverse =
        MakeButton(this, "btnAllReverse", QStringLiteral("反选"), QRect(284, 172, 100, 30));
    btnSave = MakeButton(this, "btnSave", QStringLiteral("保存"), QRect(284, 336, 100, 30));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("放弃"), QRect(284, 374, 100, 30));
    // Enter presses the focused button. The list has no such use for the key, so the event filter
    // sends Enter from there to btnAllYes.
    for (QPushButton* button : {btnAllYes, btnAllNot, btnAllReverse, btnSave, btnCancel}) {
        button->setAutoDefault(true);
    }
    setTabOrder(CheckListBox1, btnAllYes);
    setTabOrder(btnAllYes, btnAllNot);
    setTabOrder(btnAllNot, btnAllReverse);
    setTabOrder(btnAllReverse, btnSave);
    setTabOrder(btnSave, btnCancel);
    CheckListBox1->installEventFilter(this);

    connect(btnAllYes, &QPushButton::clicked, this, &TfrmZtDel2::btnAllYesClick);
    connect(btnAllNot, &QPushButton::clicked, this, &TfrmZtDel2::btnAllNotClick);
    connect(btnAllReverse, &QPushButton::clicked, this, &TfrmZtDel2::btnAllReverseClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmZtDel2::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmZtDel2::btnCancelClick);
}

TfrmZtDel2::~TfrmZtDel2() = default;

void TfrmZtDel2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Loading again then would throw away ticks not yet saved.
    if (!event->spontaneous()) {
        FormShow();
    }
}

bool TfrmZtDel2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CheckListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnAllYes->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmZtDel2::FormShow() {
    CheckListBox1->clear();
    QString why;
    // On a failed read or an empty table the window stays open with an empty list, because the
    // list was cleared beforehand.
    if (!ReadZtHideRows(&rows_, &why)) {
        ShowError(DbFailureText(QStringLiteral("无法读取系统数据库 cwSys.mdb 中的账套表！"), why));
        return;
    }
    if (rows_.empty()) {
        ShowInformation(ZtDelText::kNoSet);
        return;
    }
    for (const ZtHideRow& row : rows_) {
        // Giving the list as parent appends the entry and makes the list its owner. Entries
        // therefore stand in the order of rows_.
        auto* item = new QListWidgetItem(row.mc, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.hidden ? Qt::Checked : Qt::Unchecked);
    }
    CheckListBox1->setCurrentRow(0);
    CheckListBox1->setFocus();
}

void TfrmZtDel2::btnAllYesClick() {
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
}

void TfrmZtDel2::btnAllNotClick() {
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    }
}

void TfrmZtDel2::btnAllReverseClick() {
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem* item = CheckListBox1->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TfrmZtDel2::btnSaveClick() {
    std::vector<ZtHideTick> ticks;
    // Ticks are gathered from top to bottom, so ticks[i] belongs to the entry made from rows_[i]
    // as long as nothing reorders the list.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        ticks.push_back({item->text(), item->checkState() == Qt::Checked});
    }
    QString why;
    // After a failed save the dialog stays open with its ticks, and the user can press the button
    // again.
    if (!SaveZtHidden(rows_, ticks, &why, busyTimeoutMs_)) {
        ShowError(DbFailureText(ZtDelText::kSaveFailed, why));
        return;
    }
    ShowInformation(ZtDelText::kSaved);
    accept();
}

void TfrmZtDel2::btnCancelClick() {
    reject();
}
