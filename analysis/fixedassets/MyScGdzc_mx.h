#pragma once
// The fixed-asset detail ledger 固定资产明细账 (TfrmScGdzc_mx), behind the launcher command of
// the same name: for one fixed asset of an account set, over a month range of one year, the
// ledgers of its cost account and of its accumulated-depreciation account merged row by row,
// with the net value; a double click (or Enter) on a voucher row opens the voucher display.  The
// ledger of the set and months is read once and filtered for each asset clicked.  Exported
// through the grid export.  It only reads.  The rules without widgets: GdzcMxCore.h.

#include <memory>
#include <vector>

#include <QDialog>

#include "analysis/fixedassets/GdzcMxCore.h"
#include "core/db/DbQuery.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class StringGrid;

class TfrmScGdzc_mx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScGdzc_mx(QWidget* parent = nullptr);
    ~TfrmScGdzc_mx() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblZT = nullptr;
    QComboBox* cmbZT = nullptr;
    QLabel* lblBeginYM = nullptr;
    QLineEdit* edtY = nullptr;
    QWidget* UpDownY1 = nullptr;
    QLabel* lblY = nullptr;
    QLineEdit* edtM1 = nullptr;
    QWidget* UpDownM1 = nullptr;
    QLabel* lblM1 = nullptr;
    QLineEdit* edtM2 = nullptr;
    QWidget* UpDownM2 = nullptr;
    QLabel* lblM2 = nullptr;
    QListWidget* chkLstGdzc = nullptr;  // each entry keeps its asset's item id
    QCheckBox* chkLockToZY = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QPlainTextEdit* mem_no_gdzc = nullptr;
    QLabel* lblLoading = nullptr;
    QPushButton* btnToXls = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<DbQuery> qryZtList;
    QString GdzcMxDbName;  // empty until a set is chosen and when its file is missing
    GdzcMx::AccountRange GdzcMxKm;
    std::vector<GdzcMx::LedgerRow> GdzcMxLedger;
    bool GdzcMxStale = true;
    int GdzcMxReads = 0;  // how often the ledger was read (it is read only when stale)

    int ChooserRows() const;

    void cmbZTSelect();
    void chkLstGdzcClick();
    void chkLockToZYClick();
    void ClearGdzcMxGrid();
    void FillGdzcMxGrid();
    void StringGrid1DblClick();
    void btnToXlsClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void InitGdzcMxGrid();
    bool CheckField(QLineEdit* edit) const;
};
