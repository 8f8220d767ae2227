#pragma once
// The period-end window TfrmPzQm 期末处理 (launcher 日常业务, rights 50/58): the account sets
// that are neither hidden nor paused with their start and bookkeeping months, the month to
// process, 开始 closing that month for every ticked set (PeriodEndRun.h) and the run's record in
// Memo1.  The window only wires its widgets; the run and its texts are in PeriodEndRun.

#include <memory>
#include <optional>

#include <QDialog>

#include "core/base/DemoSwitch.h"

class BookPeriodUi;
class BookUpDown;
class DbQuery;
class PeriodEndAutoVouchers;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// Raised by the demonstration while it drives the window: the run then hands no control to the
// event loop between sets.
extern bool& PzQmIsDemo;  // the program's demonstration switch (core/base/DemoSwitch.h)

// Registers the window with the launcher (期末处理).
void RegisterPzQmWindow();

// The prompt "请再次确认！" with a masked entry; nothing when cancelled.
std::optional<QString> AskQmPassword(QWidget* parent);

class TfrmPzQm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPzQm(QWidget* parent = nullptr);
    ~TfrmPzQm() override;

    // The rows of qryZtList (the launcher shows the window only with one at least).
    int ChooserRows() const;
    // The automatic vouchers the run makes instead of the standard ones (PeriodEndAutoPzs).
    void SetAutoVouchers(PeriodEndAutoVouchers* autoVouchers) { autoVouchers_ = autoVouchers; }

    QLabel* lblTitle = nullptr;
    QLabel* pnlZT = nullptr;
    QLabel* Panel1 = nullptr;
    QListWidget* chkLst = nullptr;
    QListWidget* lstYM0 = nullptr;
    QListWidget* lstYM1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* btnALLYes = nullptr;
    QPushButton* btnALLNot = nullptr;
    QLabel* Panel2 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* edtY = nullptr;
    BookUpDown* UpDownY = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtM = nullptr;
    BookUpDown* UpDownM = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edtM1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtM2 = nullptr;
    QCheckBox* chkSortPzh = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lblPrg1 = nullptr;
    QProgressBar* PrgBar1 = nullptr;
    QLabel* lblPrg2 = nullptr;
    QProgressBar* PrgBar2 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnClose = nullptr;

public Q_SLOTS:
    void btnStartClick();
    void btnCloseClick();
    void btnALLYesClick();
    void btnALLNotClick();
    void LoadZtChecklist();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chkLstClickCheck(int row);
    void SelectRow(int row);
    void SetRunning(bool running);

    std::unique_ptr<DbQuery> qryZtList;
    BookPeriodUi* period_ = nullptr;
    PeriodEndAutoVouchers* autoVouchers_ = nullptr;
    bool filling_ = false;  // ticks set by the program, not by the operator
};
