#pragma once
// The data check 数据检查 (TfrmPzJc), behind the launcher command 凭证检查: the operator ticks
// account sets, types a year and a range of months and presses 开始; the run (PzJcRun.h) checks
// each ticked set, writes its findings into the report Memo1 and repairs what it can.  The
// window only wires widgets: the lists of the sets with their start and bookkeeping months, the
// period fields with their checks, the two bars, and the run.  While a run works, the window
// takes no input and does not close.

#include <memory>

#include <QDialog>

#include "core/base/DemoSwitch.h"
#include "core/db/DbQuery.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// The demonstration's switch of the data check: while it is raised the run does not let the
// window process other events between sets and months.
extern bool& PzJcIsDemo;  // the program's demonstration switch (core/base/DemoSwitch.h)

class TfrmPzJc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPzJc(QWidget* parent = nullptr);
    ~TfrmPzJc() override;

    // ---- components ----
    QLabel* lblTitle = nullptr;
    QLabel* pnlZT = nullptr;
    QListWidget* chkLst = nullptr;
    QLabel* Panel1 = nullptr;
    QListWidget* lstYM0 = nullptr;
    QListWidget* lstYM1 = nullptr;
    QPushButton* btnALLYes = nullptr;
    QPushButton* btnALLNot = nullptr;
    QLabel* Panel2 = nullptr;
    QLineEdit* edtY = nullptr;
    QSpinBox* UpDownY = nullptr;
    QLineEdit* edtM1 = nullptr;
    QSpinBox* UpDownM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    QSpinBox* UpDownM2 = nullptr;
    QCheckBox* chkJC = nullptr;
    QCheckBox* chkSortPzh = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* lblPrg1 = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QLabel* lblPrg2 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnClose = nullptr;

    // The listed sets (ztGL rows: neither hidden nor paused); the launcher shows the window only
    // when it holds a row.
    std::unique_ptr<DbQuery> qryZtList;
    int ZtListCount() const;
    // True while a run works.
    bool Running() const { return running_; }
    // The report as lines.
    QStringList ReportLines() const;

public Q_SLOTS:
    void chkLstClick();
    void lstYM0Click();
    void lstYM1Click();
    void chkLstClickCheck(QListWidgetItem* item);
    void btnALLYesClick();
    void btnALLNotClick();
    void edtYEnter();
    void edtM1Enter();
    void edtM2Enter();
    bool edtYExit();
    bool edtM1Exit();
    bool edtM2Exit();
    void UpDownM2MouseUp();
    void btnStartClick();
    void btnCloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void FormCreate();
    void SelectRow(int row);
    void SetInputEnabled(bool enabled);
    void AppendLines(const QStringList& lines);
    void ClearReport();
    void StepBar(QProgressBar* bar);
    void TieUpDown(QSpinBox* spin, QLineEdit* edit);

    bool running_ = false;
    bool tickingAll_ = false;  // 全选 and 全不选 propose no period
    bool reportEmpty_ = true;
};
