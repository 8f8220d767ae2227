#pragma once
// The multi-column ledger window 多栏明细账 (TfrmScMx3), behind the launcher command
// "明细账(多栏)": for one account set, a year and a range of months, the ledger of a parent
// account with one debit and one credit analysis column per direct sub-account, shown for the
// debit side, the credit side or both, the columns by code or by name.  A click on an unticked
// parent account shows its ledger.  It writes nothing.  The rules without widgets:
// Mx3LedgerCore.h; what the book windows share: BookWindowCommon.h; what the preview and the
// export are handed: Mx3WorkbookRequest.h.

#include <memory>
#include <optional>
#include <vector>

#include "books/ledgers/BookWindowCommon.h"
#include "books/multicolumn/Mx3LedgerCore.h"

class TfrmScMx3 : public BookWindowCommon {
    Q_OBJECT
public:
    explicit TfrmScMx3(QWidget* parent = nullptr);
    ~TfrmScMx3() override;

    BookRadioGroup* rdoFX = nullptr;    // 分析方向: 借方, 贷方, 双方
    BookRadioGroup* rdoSort = nullptr;  // 按科目代码排序, 按科目名称排序
    UseRadioGroup* rdoGrpKjkmUse = nullptr;
    QLineEdit* edtFilter_Kjkm = nullptr;
    QPushButton* btnFilter_Kjkm = nullptr;
    QListWidget* chkLstKjdm = nullptr;
    QLabel* lblYeFx = nullptr;
    QCheckBox* chkLockToZY = nullptr;

    // Window state.
    std::unique_ptr<DbQuery> qryMx3Kjkm;  // every account of the chosen set, by code
    // The ledger of the parent shown, and its start-year figures (at the start year only); the
    // ledger is none until an account is clicked.
    std::shared_ptr<const Mx3Ledger::Ledger> Mx3Data;
    std::optional<Mx3Ledger::Opening> Mx3Opening;
    std::shared_ptr<const BookRowSource> Mx3Rows;  // the rows the grid shows
    QString Mx3CurKjdm;
    Mx3Ledger::Lengths Mx3Lengths;  // the parent's code and its sub-accounts' code length
    int Mx3CurKjfx = 0;
    int Mx3ColCount = 0;
    std::vector<Mx3Ledger::Column> Mx3Columns;
    int LastKjkmUse = 0;
    QString LastKjkmFilter;

    // Handlers and routines.
    void cmbZTSelect() override;
    void ResetMx3Window();
    void SaveMx3Inputs();
    void ClearMx3Grid();
    void FillMx3KjkmList(int use, const QString& filter);
    void chkLstKjdmClick();
    bool OpenMx3Queries();
    void ListMx3Columns();
    void SetupMx3Grid();
    void ApplyMx3Direction();
    void ApplyMx3LockToZY();
    void FillMx3Grid();
    void rdoFXClick();
    void rdoSortClick();
    void btnFilter_KjkmClick();
    void rdoGrpKjkmUseClick();
    void btnPrintClick() override;
    void btnToXLSClick() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();  // the layout
    void WireForm();   // the handlers
    // Whether the ledger of an account is open (the statements of the last click read).
    bool LedgerOpen() const { return Mx3Data != nullptr; }
    // The year typed is the set's start year and the set began after January.
    bool StartYearCase() const;
    // Hands the ledger shown to the window of `windowClass`, after the checks of a hand-over.
    void HandOverLedger(const QString& windowClass, const QString& caption);
};
