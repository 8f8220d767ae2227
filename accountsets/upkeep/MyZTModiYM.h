#pragma once
// The window 修改账套启用年月 (TfrmZTModiYM, launcher 账套管理 icon 4): choose a set, type the new
// start year and month, and "确定" moves the set's start month with its opening balances; the
// notes below say what the change does and what is left to do.  One attempt per opening.  Rules
// and messages: ZtModiYMCore.h.

#include <memory>

#include <QDialog>

#include "accountsets/upkeep/ZtModiYMCore.h"

class DbQuery;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Registers the window with the launcher (修改账套启用年月).
void RegisterZTModiYMWindow();

class TfrmZTModiYM : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZTModiYM(QWidget* parent = nullptr);
    ~TfrmZTModiYM() override;

    // The sets found when the window was made (the launcher's test).
    int ChooserRows() const;

    QLabel* lblTitle = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtOldY = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtOldM = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edtNewY = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* edtNewM = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;
    QLabel* Label9 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // Tests: how long the change waits for another copy's lock (-1: the layer's wait).
    void SetBusyTimeoutMs(int ms) { options_.busyTimeoutMs = ms; }

public Q_SLOTS:
    void cmbZTSelect();
    void edtNewYExit();
    void edtNewMExit();
    void btnYESClick();
    void btnNOClick();
    void ShowStartMonthNotes(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<DbQuery> qryZtList_;
    ZtStartSet set_;
    bool chosen_ = false;
    StartMonthOptions options_;
};
