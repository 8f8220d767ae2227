#pragma once
// The environment check window (环境检测, command 6 of 其他功能): its introduction until the
// operator presses 检测, then the findings of the last run (QtChkCore.h) with an eight-step
// progress bar.  It may be run any number of times while it is open.

#include <memory>

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QtChkLayers;

class TfrmQtChk : public QDialog {
    Q_OBJECT
public:
    // `layers`: what the check asks of the system (the program passes SystemQtChkLayers).
    explicit TfrmQtChk(std::unique_ptr<QtChkLayers> layers, QWidget* parent = nullptr);
    ~TfrmQtChk() override;

    void btnStartClick();
    void btnCloseClick();

    QLabel* lblTitle = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QFrame* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QFrame* Panel3 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnClose = nullptr;

private:
    std::unique_ptr<QtChkLayers> layers_;
};
