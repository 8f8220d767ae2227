#pragma once
// The setup program's one window TForm1: the operator chooses once between installing
// (我要安装) and upgrading (我要升级), names the folder by typing it or through the folder picker,
// and presses 开始; the checks (SetupChecks.h) either refuse with a message and leave the window
// as it was, or the installation runs (SetupInstall.h) and the program ends.  The memo explains
// the software, the installation and the upgrade.

#include <QDialog>
#include <QString>

#include "setup/SetupChecks.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QPushButton;
class QRadioButton;
class SetupPayload;

// What the window needs of the computer, given by the program's start (tests give scratch
// folders).
struct SetupWindowRequest {
    QString homeDir;
    QString desktopDir;       // GetSpecialFolder kind 1
    QString applicationsDir;  // GetSpecialFolder kind 3
    QString programFile;      // the setup program's own file
    const SetupPayload* payload = nullptr;
    QString webAddress;  // the maker's web address (a build setting)
};

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(SetupWindowRequest request, QWidget* parent = nullptr);

    // The mode chosen: -1 none yet, 0 install, 1 upgrade.
    int ItemIndex() const { return itemIndex_; }
    // Whether a run of the installation ended the program.
    bool Ended() const { return ended_; }

public Q_SLOTS:
    void rdoGrp1Click(int index);
    void sTxtSelectDirClick();
    void sTxtMemoClick();
    void sTxtStartClick();
    void sTxtExitClick();
    void FillMemoHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;  // Escape does not close the window: 退出 does
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void DoInstall(const QString& folder);

    SetupWindowRequest request_;
    int itemIndex_ = -1;
    bool ended_ = false;

    QLabel* Image1;
    QLabel* lblTitle;
    QTextEdit* Memo1;
    QLabel* Label4;
    QLabel* lblSetUpOrUpgrade;
    QGroupBox* rdoGrp1;
    QRadioButton* rdoInstall;
    QRadioButton* rdoUpgrade;
    QPushButton* sTxtSelectDir;
    QPushButton* sTxtMemo;
    QLineEdit* Edit1;
    QPushButton* sTxtStart;
    QPushButton* sTxtExit;
};
