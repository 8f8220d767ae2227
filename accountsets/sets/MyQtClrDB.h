#pragma once
// The compaction window TfrmQtClrDB ("清理数据", launcher 其他功能 icon 7): the account sets that
// are not hidden (paused ones too) with a tick each, 全选 and 全不选, and 开始清理, which compacts
// the ticked sets' databases (rules and messages: QtClrDbCore.h).

#include <memory>

#include <QDialog>

class DbQuery;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// Registers the window with the launcher (数据清理).
void RegisterQtClrDbWindow();

class TfrmQtClrDB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQtClrDB(QWidget* parent = nullptr);
    ~TfrmQtClrDB() override;

    QLabel* Label1 = nullptr;  // "系统中现有账套："
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* btnALLYes = nullptr;
    QPushButton* btnALLNot = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void btnALLYesClick();
    void btnALLNotClick();
    void btnStartClick();
    void btnCloseClick();

private:
    std::unique_ptr<DbQuery> ztList_;  // the account sets of CheckListBox1
};
