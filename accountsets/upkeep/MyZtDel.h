#pragma once
// The window 删除或暂停账套 (TfrmZtDel, launcher 账套管理 icon 3): the account sets that are not
// hidden (paused ones too), the chosen set's details, and 暂停, 恢复 or 完全删除 confirmed with
// "确认"; F8 opens the hide window 隐藏账套 (TfrmZtDel2).  Rules and messages: ZtDelCore.h.

#include <memory>

#include <QDialog>

#include "accountsets/upkeep/ZtDelCore.h"

class DbQuery;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Registers the window with the launcher (删除或暂停账套).
void RegisterZtDelWindow();

class TfrmZtDel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZtDel(QWidget* parent = nullptr);
    ~TfrmZtDel() override;

    QLabel* Label1 = nullptr;  // "账套暂停(恢复)、删除"
    QLabel* Label2 = nullptr;  // "选择账套( 共 n 个)"
    QListWidget* ListBox1 = nullptr;
    QLabel* Label3 = nullptr;  // "所选账套的相关信息："
    QPlainTextEdit* Memo1 = nullptr;
    QRadioButton* rdoPause = nullptr;
    QRadioButton* rdoReuse = nullptr;
    QRadioButton* rdoDel = nullptr;
    QPushButton* Button1 = nullptr;  // "确认"
    QPushButton* Button2 = nullptr;  // "退出"

    // Tests: how long writes to cwSys.mdb wait for another copy's lock (-1: the layer's wait).
    void SetBusyTimeoutMs(int ms) { options_.busyTimeoutMs = ms; }

public Q_SLOTS:
    void ListBox1Click();
    void Button1Click();
    void Button2Click();
    // Key handler of the window (key preview): F8 opens the hide window.
    void FormKeyDown(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Enter moves on: from the list to the choices, from a choice to "确认".
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefillList();
    void UntickChoices();

    std::unique_ptr<DbQuery> qryZtList_;  // the sets of ListBox1
    ZtDelTarget target_;                  // the set the last click found
    ZtDelOptions options_;
};
