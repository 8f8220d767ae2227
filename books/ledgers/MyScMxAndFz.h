#pragma once
// The detail and item ledger window 明细分类账 (TfrmScMxAndFz), behind the launcher command
// "明细账(三栏、数量等)": for one account set, a year and a range of months, the three-column
// ledger of a leaf account (ZbmxA13) or the ledger of one item of it (Zbmf14) with quantities or
// foreign amounts.  A click on an unticked entry shows its ledger; ticked entries are marked
// for printing.  It writes nothing.  The rules without widgets: MxLedgerCore.h; what the book
// windows share: BookWindowCommon.h.

#include <array>
#include <memory>

#include "books/ledgers/BookWindowCommon.h"

class TfrmScMxAndFz : public BookWindowCommon {
    Q_OBJECT
public:
    explicit TfrmScMxAndFz(QWidget* parent = nullptr);
    ~TfrmScMxAndFz() override;

    QCheckBox* chkDspYJLJ = nullptr;
    QCheckBox* chkDspSLWB = nullptr;
    UseRadioGroup* rdoGrpKjkmUse = nullptr;
    QLineEdit* edtFilter_Kjkm = nullptr;
    QPushButton* btnFilter_Kjkm = nullptr;
    QListWidget* chkLstKjdm = nullptr;
    QGroupBox* Panel6 = nullptr;
    UseRadioGroup* rdoGrpFzkmUse = nullptr;
    QLineEdit* edtFilter_Fzkm = nullptr;
    QPushButton* btnFilter_Fzkm = nullptr;
    QListWidget* chkLstFzdm = nullptr;
    QCheckBox* chkLockToZY = nullptr;
    QLabel* lblYeFx = nullptr;
    QLabel* lblFzkmNum = nullptr;
    QPushButton* btnHelp = nullptr;

    // Window state.
    std::unique_ptr<DbQuery> qryMxKjkm;
    std::unique_ptr<DbQuery> qryMxFzkm;
    std::unique_ptr<DbQuery> qryMxLedger;
    int MxKjdmPadLen = 3;
    int MxLedgerMode = 0;  // 0 the account's ledger, 1 the ledger of one of its items
    QString MxCurKjdm, MxCurKjmc;
    int MxCurKjsx = 0, MxCurKjfx = 0;
    QString MxCurFzdm;
    int MxCurFzsx = 0;
    std::array<QString, 12> MxMonthYe;
    int LastKjkmUse = 0, LastFzkmUse = 0;
    QString LastKjkmFilter, LastFzkmFilter;

    // Handlers and routines.
    void cmbZTSelect() override;
    void ResetMxWindow();
    void SaveMxInputs();
    void FillMxKjkmList(int use, const QString& filter);
    void FillMxFzkmList(int use, const QString& code, int kjsx, const QString& filter);
    void chkLstKjdmClick();
    void chkLstFzdmClick();
    bool OpenKmLedger();
    bool OpenFzLedger();
    bool OpenMxLedger();
    void InitMxGrid();
    void InitMxGridSLWB();
    void ApplyLockToZY();
    // The rows of the open ledger in the grid, with the figure columns for an item ledger.
    void FillMxLedgerGrid();
    void chkDspYJLJClick();
    void btnPrintClick() override;
    void PrintMxKm();
    void PrintMxFz();
    void btnToXLSClick() override;
    void btnHelpClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();  // the layout
    QWidget* BuildLists();
    void WireForm();  // the handlers
    // Opens the account's ledger, or that of its item `fzdm` when given.
    bool OpenLedgerOf(const QString& fzdm);
    void ShowAccountItems(bool itemsShown);
};
