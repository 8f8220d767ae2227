#pragma once
// The full-set export 导出全套证账表到 Excel (TfrmQtExp2), behind the launcher command
// 导出全套凭证账簿报表: the operator ticks account sets, types a year and a range of months,
// ticks the books and the detail-ledger mode, chooses a folder and presses 开始.  The window only
// wires widgets; the run and the books are widget-free (FullExportRun.h).  While a run works the
// buttons are disabled; 退出 or the close box then asks the run to stop after the sheet being
// written, and the window closes when it has.

#include <functional>
#include <memory>

#include <QDialog>

#include "core/base/DemoSwitch.h"
#include "core/db/DbQuery.h"
#include "exchange/format/ExpFormat.h"
#include "exchange/fullexport/FullExportRun.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The demonstration's switch of the full-set export: while it is raised the run does not let
// the window process other events between sets.
extern bool& QtExp2IsDemo;  // the program's demonstration switch (core/base/DemoSwitch.h)

class TfrmQtExp2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQtExp2(QWidget* parent = nullptr);
    ~TfrmQtExp2() override;

    QLabel* lblTitle = nullptr;
    QLabel* pnlZT = nullptr;
    QListWidget* chkLst = nullptr;
    QLabel* Panel1 = nullptr;
    QListWidget* lstYM0 = nullptr;
    QListWidget* lstYM1 = nullptr;
    QLabel* Panel5 = nullptr;
    QLineEdit* edtY = nullptr;
    QSpinBox* UpDownY = nullptr;
    QLineEdit* edtM1 = nullptr;
    QSpinBox* UpDownM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    QSpinBox* UpDownM2 = nullptr;
    QCheckBox* chkPZ = nullptr;
    QRadioButton* rdoMode[4] = {};
    QButtonGroup* rdoGrpMode = nullptr;
    QPushButton* btnMemo = nullptr;
    QCheckBox* chkZZ = nullptr;
    QCheckBox* chkZZ_YN = nullptr;
    QCheckBox* chkMX1 = nullptr;
    QCheckBox* chkMx2 = nullptr;
    QCheckBox* chkMx3 = nullptr;
    QCheckBox* chkRjz = nullptr;
    QLabel* Label6 = nullptr;
    QCheckBox* chkBB = nullptr;
    QPushButton* btnDir = nullptr;
    QLabel* lblDir = nullptr;
    QPushButton* btnSetFormat = nullptr;
    QPushButton* btnALLYes = nullptr;
    QPushButton* btnALLNot = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* lblPanel3 = nullptr;  // the caption of Panel3: the duration of the last run
    QLabel* lblPrg1 = nullptr;
    QLabel* lblPrg2 = nullptr;
    QLabel* lblPrg3 = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QProgressBar* prgBar3 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<DbQuery> qryZtList;
    ExpFormat format;

    int Mode() const;  // 1 to 4
    void SetMode(int mode);
    bool Running() const { return running_; }
    const FullExport::FullExportResult& LastResult() const { return lastResult_; }
    // The folder picker's answer, replaceable by tests (empty: cancelled).
    std::function<QString()> chooseFolder;
    // Called at every yield of a run (tests look at the window then).
    std::function<void()> onYield;

public Q_SLOTS:
    void rdoGrpModeClick();
    void chkLstClickCheck(QListWidgetItem* item);
    void btnALLYesClick();
    void btnALLNotClick();
    void btnDirClick();
    void btnSetFormatClick();
    void btnMemoClick();
    void btnStartClick();
    void btnCloseClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void FormCreate();
    void SelectRow(int row);
    void SetInputEnabled(bool enabled);
    void ShowProgress(bool shown);
    // The field's check (year: four digits; months 1 to 12, the last not below the first),
    // with its message on a failure.
    bool FieldPasses(QLineEdit* edit) const;

    bool running_ = false;
    bool cancel_ = false;
    bool closeAfterRun_ = false;
    bool tickingAll_ = false;
    FullExport::FullExportResult lastResult_;
};
