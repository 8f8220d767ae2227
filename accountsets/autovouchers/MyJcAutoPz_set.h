#pragma once
// The editor TfrmJcAutoPz_set ("期末自动生成凭证的设置【增加】/【修改】"): one definition of an
// automatically generated period-end voucher of the set chosen in the list window TfrmJcAutoPz.
// The operator picks a class and fills its panel: the formula lines of a custom voucher
// (pnl_0), the three accounts and price rule of the cost of goods sold (pnl_1), the target and
// source accounts of a carry-over (pnl_2) or nothing for the depreciation (pnl_3).  The checks
// and the writing are in JcAutoPzCore; the list window opens it through the command registry with
// a JcAutoPzSetRequest and reads its JcAutoPzSetResult (AutoPzRequests.h).

#include <QDialog>
#include <QString>

#include "accountsets/autovouchers/AutoPzRequests.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class RadioGroupWidget;
class StringGrid;

// Registers the editor under "TfrmJcAutoPz_set".
void RegisterJcAutoPzSetWindow();

class TfrmJcAutoPz_set : public QDialog {
    Q_OBJECT
public:
    using Request = JcAutoPzSetRequest;
    using Result = JcAutoPzSetResult;
    explicit TfrmJcAutoPz_set(const JcAutoPzSetRequest& request, QWidget* parent = nullptr);
    ~TfrmJcAutoPz_set() override;

    JcAutoPzSetResult TakeResult() const { return {saved_, bh_}; }
    // The width of the code part of the custom panel's account entries.
    int KjdmWidth() const { return request_.kjdmWidth; }

    QLabel* lblTitle = nullptr;
    QLabel* lblZT = nullptr;
    QFrame* pnl_LB = nullptr;
    QLabel* lblLBHint = nullptr;
    RadioGroupWidget* rdoGrpLB = nullptr;
    QPlainTextEdit* memLB = nullptr;
    QPushButton* btnStudyGS = nullptr;
    QFrame* pnl_mc = nullptr;
    QLineEdit* edtZY0 = nullptr;
    QLineEdit* edtFjs = nullptr;
    RadioGroupWidget* rdoGrpWhen = nullptr;
    QFrame* pnl_0 = nullptr;
    StringGrid* StrGrd_dy = nullptr;
    QComboBox* cmbKjkm = nullptr;
    QComboBox* cmbFzkm = nullptr;
    QFrame* pnl_1 = nullptr;
    QComboBox* cmbKm_sp = nullptr;
    QComboBox* cmbKm_sr = nullptr;
    QComboBox* cmbKm_cb = nullptr;
    QLabel* lblKm_sp_sx = nullptr;
    QLabel* lblKm_sr_sx = nullptr;
    QLabel* lblKm_cb_sx = nullptr;
    RadioGroupWidget* rdoGrpKm_dj = nullptr;
    QPlainTextEdit* mem_1_sm = nullptr;
    QFrame* pnl_2 = nullptr;
    QListWidget* chkLstOUT = nullptr;
    QComboBox* cmbIN = nullptr;
    QLabel* lblToDm_sx = nullptr;
    RadioGroupWidget* rdoGrpFX2 = nullptr;
    RadioGroupWidget* rdoGrpToUseYe = nullptr;
    QPlainTextEdit* mem_2_DspPZ = nullptr;
    QFrame* pnl_3 = nullptr;
    QPlainTextEdit* mem_3_sm = nullptr;
    QCheckBox* chkZjMode = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    void rdoGrpLBClick();
    void btnStudyGSClick();
    void btnSaveClick();
    void btnCancelClick();
    void StrGrd_dySelectCell(int col, int row);
    void cmbKjkmExit();
    void cmbFzkmExit();
    void cmbINSelect();
    void ShowCarryOverEntry();
    void ShowCostAccountAttr(QComboBox* list, QLabel* label);
    // The check of 附件数 on leaving it; false after its message.
    bool edtFjsExit();

    // The line grid's cells as the checks take them (rows 0..50).
    AutoPzLines LineCells() const;
    // The codes of the ticked sources, in list order.
    QStringList TickedSources() const;

    const AutoPzLookups& Lookups() const { return lookups_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildClassPanels();
    void WireForm();
    void InitAutoPzLineGrid();
    void FillCustomAccountList();
    void FillCostOfSalesLists();
    void FillCarryOverLists();
    void FillLists();
    void LoadCustomLines();
    void LoadCostOfSalesDef();
    void LoadCarryOverDef();
    void ShowInAccountAttr();
    bool SelectEntryByCode(QComboBox* list, const QString& code, int width);
    std::vector<AutoPzRec> CurrentDefs() const;
    AutoPzRec CurrentRec() const;

    void ShowStoredDef();

    JcAutoPzSetRequest request_;
    int bh_ = -1;  // the definition edited; -1 for an add until it is saved
    int lb_ = -1;  // the class edited, 0..3, -1 none
    bool saved_ = false;
    AutoPzLookups lookups_;
    bool customFilled_ = false;
    bool costFilled_ = false;
    bool carryFilled_ = false;
    bool loaded_ = false;
    bool closing_ = false;
};
