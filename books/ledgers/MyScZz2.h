#pragma once
// The general ledger window 总分类账 (TfrmScZz2), behind the launcher command "总账": for one
// account set, a year and a range of months, the general ledger of a first-level account over
// all its sub-accounts, optionally only its month and cumulative totals with the month-end
// balance on each month total.  A click on an unticked account shows its ledger; ticked accounts
// are marked for printing.  It writes nothing.  The rules without widgets: ZzLedgerCore.h; what
// the book windows share: BookWindowCommon.h.

#include <array>
#include <memory>

#include "books/ledgers/BookWindowCommon.h"
#include "books/ledgers/ZzLedgerCore.h"

class TfrmScZz2 : public BookWindowCommon {
    Q_OBJECT
public:
    using Request = ZzLedgerRequest;
    explicit TfrmScZz2(const ZzLedgerRequest& request = {}, QWidget* parent = nullptr);
    ~TfrmScZz2() override;

    QCheckBox* chkDspYJLJ = nullptr;
    UseRadioGroup* rdoGrpKjkmUse = nullptr;
    QLineEdit* edtFilter_Kjkm = nullptr;
    QPushButton* btnFilter_Kjkm = nullptr;
    QListWidget* chkLstKjdm = nullptr;
    QLabel* lblYeFx = nullptr;

    // Window state.
    QString ZzLedgerQuery;  // the saved query of the ledger rows
    QString ZzKjkmTable;    // the table of the account list
    std::unique_ptr<DbQuery> qryZzKjkm;
    std::unique_ptr<DbQuery> qryZzLedger;
    QString ZzKmLen1;  // the first-level code length (first character of kjgs)
    QString ZzCurKjdm;
    int ZzCurKjfx = 0;
    std::array<QString, 12> ZzMonthBal;
    int LastKjkmUse = 0;
    QString LastKjkmFilter;

    // Handlers and routines.
    void cmbZTSelect() override;
    void ResetZzWindow();
    void InitZzGrid();
    void SaveZzParams();
    void FillZzKjkmList(int use, const QString& filter);
    void chkLstKjdmClick();
    bool OpenZzLedger();
    void FillZzGrid();
    void chkDspYJLJClick();
    void btnPrintClick() override;
    void btnToXLSClick() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();  // the layout
    void WireForm();   // the handlers
};
