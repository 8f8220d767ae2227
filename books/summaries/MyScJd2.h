#pragma once
// The account summary window 科目汇总表 (TfrmScJd2), behind the launcher command of the same
// name: for the account set clicked in its list, a year and a range of months, the debit and
// credit totals per account and month at the level chosen (总帐科目, 明细科目, 辅助科目 with the ☆
// quantity totals), the period's voucher and attachment counts on the set line, a column's sum on
// a click, and the detail ledger pop-up of a row on a double click.  A changed period or level
// empties the summary until the set is clicked again.  预览及打印 and 导出到Excel hand the grid to
// the summary's workbook (JdWorkbookRequest.h).  It writes nothing.  The rules without widgets:
// JdSummaryCore.h; what it shares with the voucher statistics: SetListWindow.h.

#include <memory>

#include "books/summaries/JdSummaryCore.h"
#include "books/summaries/JdWorkbookRequest.h"
#include "books/summaries/SetListWindow.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

class TfrmScJd2 : public SetListWindow {
    Q_OBJECT
public:
    explicit TfrmScJd2(QWidget* parent = nullptr);
    ~TfrmScJd2() override;

    QLabel* lblTitle = nullptr;
    QRadioButton* rdoZZ = nullptr;
    QRadioButton* rdoMX = nullptr;
    QRadioButton* rdoFZ = nullptr;
    QCheckBox* chkDspALL = nullptr;
    QLabel* lblSum = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblNOData = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnToXLS = nullptr;
    QPushButton* btnClose = nullptr;

    // Window state.
    QString JdQueryName;  // the saved query of the level chosen
    std::unique_ptr<DbQuery> qryJd;
    JdSummary::Level JdShownLevel = JdSummary::Level::Item;  // the level qryJd was opened at
    bool JdShown = false;  // the grid shows qryJd (not emptied since)
    JdSummary::Totals JdSums;
    JdSummary::VoucherCounts JdCounts;

    // The level of the radio buttons.
    JdSummary::Level Level() const;

    // Handlers and routines.
    void lstZTClick() override;
    void InitJdGrid();
    void ClearJdGrid();
    void OpenJdQuery();
    void FillJdGrid();
    void ShowJdQtyColumns();
    void LevelClick();  // rdoZZClick, rdoMXClick, rdoFZClick
    void StringGrid1Click();
    void StringGrid1DblClick();
    void btnPrintClick();
    void btnToXLSClick();
    // What the workbook is handed: the grid, the period and the counts.
    JdWorkbookRequest WorkbookRequest(JdWorkbookMode mode);

protected:
    void PeriodChanged(BookPeriodUi::Field field) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();  // the layout
    void WireForm();   // the handlers
    void CloseJdQuery();
};
