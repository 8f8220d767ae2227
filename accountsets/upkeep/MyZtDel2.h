#pragma once
// The window 隐藏账套 (TfrmZtDel2), opened by F8 in 删除或暂停账套: every account set with a tick
// for the hidden ones, 全选, 全不选, 反选, and 保存 or 放弃.  A hidden set is shown nowhere in the
// system.  Rules and messages: ZtDelCore.h.

#include <vector>

#include <QDialog>

#include "accountsets/upkeep/ZtDelCore.h"

class QLabel;
class QListWidget;
class QPushButton;

class TfrmZtDel2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZtDel2(QWidget* parent = nullptr);
    ~TfrmZtDel2() override;

    QLabel* lblMemo = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* btnAllYes = nullptr;
    QPushButton* btnAllNot = nullptr;
    QPushButton* btnAllReverse = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    // Tests: how long the save waits for another copy's lock (-1: the layer's wait).
    void SetBusyTimeoutMs(int ms) { busyTimeoutMs_ = ms; }

public Q_SLOTS:
    void FormShow();
    void btnAllYesClick();
    void btnAllNotClick();
    void btnAllReverseClick();
    void btnSaveClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Enter in the list moves on to the next control instead of pressing a button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<ZtHideRow> rows_;  // the rows of ztGL as listed
    int busyTimeoutMs_ = -1;
};
