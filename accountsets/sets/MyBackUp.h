#pragma once
// The backup window TfrmBackUp ("数据备份与恢复", launcher 其他功能 icon 3): shows the data root
// and the last backup's folder and time, lets the operator choose a target folder, and copies
// the data root into it (rules and messages: BackUpCore.h).  The memo explains the two ways to
// back up and how a backup is used.

#include <functional>

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Registers the window with the launcher (数据备份与恢复).
void RegisterBackUpWindow();

class TfrmBackUp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBackUp(QWidget* parent = nullptr);
    ~TfrmBackUp() override;

    QLabel* Label1 = nullptr;  // "说明："
    QLabel* Label2 = nullptr;  // "Vantrel财务系统目前所处文件夹为："
    QLabel* lblFrom = nullptr;
    QLabel* Label3 = nullptr;  // "点击右边按钮选择要备份到何处："
    QLabel* lblTo = nullptr;
    QPushButton* btnToDir = nullptr;
    QLabel* lblOldMemo = nullptr;
    QLabel* lblToTime = nullptr;
    QLabel* lblCurFile = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnExit = nullptr;

    // The folder picker (title, starting folder) → the chosen folder, empty when cancelled; the
    // desktop's own by default, replaced by tests.
    std::function<QString(QWidget*, const QString&, const QString&)> pickFolder;

    // The target folder as chosen (ending in "/"; empty until chosen).
    const QString& Target() const { return target_; }

public Q_SLOTS:
    void btnToDirClick();
    void btnStartClick();
    void btnExitClick();

private:
    void BuildForm();
    void WireForm();
    QString target_;
};
