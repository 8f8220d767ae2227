#pragma once
// The opening-balance table TfrmScNcYe2 ("初始余额表"): the stored opening balances of an account
// set, read-only, summed at one of three levels (总帐科目, 明细科目, 辅助科目) through the saved
// queries YE_NC_Kmzz1, YE_NC_Kmmx1 and YE_NC_Kmfz1.  Opened from the entry window's 一览表显示
// through the command registry with a ScNcYe2Request (BalanceRequests.h), which limits lstZT to
// the set being edited and fixes edtY1 to its start year.  A click on a
// column shows its total in lblSum, a right-button release copies the cell, 导出到Excel writes
// "<set>_初始余额表.xlsx" through the grid export.

#include <memory>

#include <QDialog>
#include <QString>

#include "accountsets/balances/BalanceRequests.h"
#include "accountsets/balances/ScNcYe2Core.h"
#include "core/workbook/MyToXls.h"

class DbQuery;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class StringGrid;

// Registers the table under "TfrmScNcYe2".
void RegisterScNcYe2Window();

class TfrmScNcYe2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScNcYe2(const ScNcYe2Request& request = {}, QWidget* parent = nullptr);
    ~TfrmScNcYe2() override;

    QLabel* Panel1 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel4 = nullptr;
    QLabel* lblTitle = nullptr;
    QListWidget* lstZT = nullptr;
    QLineEdit* edtY1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rdoZZ = nullptr;
    QRadioButton* rdoMX = nullptr;
    QRadioButton* rdoFZ = nullptr;
    QCheckBox* chkDspALL = nullptr;
    QLabel* lblSum = nullptr;
    QLabel* lblSlWb = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnClose = nullptr;
    StringGrid* StringGrid1 = nullptr;

    // Handlers, callable by the tests.
    void lstZTClick();
    void edtY1Exit();
    void rdoClick();
    void chkDspALLClick();
    void StringGrid1Click();
    void btnToXLSClick();
    // The export with a given folder chooser (the button passes the folder browser).
    bool ExportToXls(const FolderChooser& chooseFolder);

    NcYeLevel Level() const;
    const QString& QueryName() const { return queryName_; }
    const NcYeTotals& Totals() const { return totals_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    void InitNcYeGrid();
    void SetNcYeColumns();
    void OpenNcYeQuery();
    void ClearNcYeGrid();
    void FillNcYeGrid();

    QString ztName_;
    QString dbFile_;
    QString beginYear_;
    QString beginMonth_;
    QString jzYear_;
    QString jzMonth_;
    QString dwmc_;
    QString queryName_ = QStringLiteral("YE_NC_Kmzz1");
    std::unique_ptr<DbQuery> ztList_;  // the account sets of lstZT
    std::unique_ptr<DbQuery> result_;
    NcYeTotals totals_;
    QSize createdSize_;
};
