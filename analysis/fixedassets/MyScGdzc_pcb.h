#pragma once
// The fixed-asset inventory table 固定资产盘存表 (TfrmScGdzc_pcb), behind the launcher command of
// the same name: for one account set and month every fixed asset with its quantity, unit price,
// cost, accumulated depreciation and net value and its card, a 合计 row on top with two assets
// or more; an explanation in place of the table when the set keeps no fixed assets.  Exported
// through the grid export.  It only reads.  The rules without widgets: GdzcPcbCore.h.

#include <memory>

#include <QDialog>

#include "analysis/fixedassets/GdzcPcbCore.h"
#include "core/db/DbQuery.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class StringGrid;

class TfrmScGdzc_pcb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScGdzc_pcb(QWidget* parent = nullptr);
    ~TfrmScGdzc_pcb() override;

    QLabel* lblTitle = nullptr;
    QLineEdit* edtY = nullptr;
    QWidget* UpDownY = nullptr;
    QLabel* lblY = nullptr;
    QLineEdit* edtM = nullptr;
    QWidget* UpDownM = nullptr;
    QLabel* lblM = nullptr;
    QCheckBox* chkDspZero = nullptr;
    QLabel* pnl_zt = nullptr;
    QListWidget* lstZT = nullptr;
    QLabel* pnl_ztInfo = nullptr;
    QCheckBox* chkLockToMc = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QPlainTextEdit* mem_no_gdzc = nullptr;
    QPushButton* btnToXls = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<DbQuery> qryZtList;
    QString GdzcPcbDbName;  // empty until a set is chosen and when its file is missing
    QString GdzcPcbSetName;
    GdzcPcb::Totals GdzcPcbTotals;

    int ChooserRows() const;

    void lstZTClick();
    void chkDspZeroClick();
    void chkLockToMcClick();
    void ClearGdzcPcbGrid();
    void btnToXlsClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void InitGdzcPcbGrid();
    void ShowGdzcPcb();                 // the table of the chosen set, or the explanation
    QString filledYear_, filledMonth_;  // the month the table shows
};
