#pragma once
// The exchange gain-or-loss dialog TfrmPzSr_hdsy ("输入期末汇率、生成汇兑损益凭证"), opened from
// voucher entry's 其他快捷 menu while a voucher is being added, in three steps: 1 the gain-or-loss
// account and the accounts to revalue (dj of kjkmGL), 2 the month-end rates per currency (wbGL2
// of cwSys.mdb), 3 the voucher's lines (GeneratedVouchers.h).  Voucher entry hands it a
// GeneratedVoucherRequest and puts the result's lines into the voucher being added
// (VoucherEntryRequests.h); the chosen step is kept for the next opening.

#include <QDialog>
#include <QString>

#include "vouchers/document/GeneratedVouchers.h"
#include "vouchers/entry/VoucherEntryRequests.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class StringGrid;

class TfrmPzSr_hdsy : public QDialog {
    Q_OBJECT
public:
    using Request = GeneratedVoucherRequest;
    using Result = GeneratedVoucherResult;
    explicit TfrmPzSr_hdsy(const GeneratedVoucherRequest& request, QWidget* parent = nullptr);
    GeneratedVoucherResult TakeResult() const { return result_; }

    void FormShow();
    void rdoGrp_stepClick(int step);
    void btnSaveClick();
    bool CheckHdsySteps(int step);
    void LoadHdsyAccounts();
    void RestoreHdsyChoices();
    void SaveHdsyChoices();
    void LoadRateGrid();
    void SaveRates();
    void GenerateHdsyVoucher();
    void DeleteCurrentCurrency();  // Ctrl+Delete

    QLabel* lblTitle = nullptr;
    QLabel* lblZT = nullptr;
    QLabel* lblYM = nullptr;
    QButtonGroup* rdoGrp_step = nullptr;
    QWidget* pnl[4] = {};
    QPlainTextEdit* mem[4] = {};
    QComboBox* cmb_1_hdsy = nullptr;
    QLabel* lbl_1_hdsy_sm = nullptr;
    QListWidget* chkLst_1_wbkm = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The components at their places: the three steps' panels and their explanations.
    void BuildForm();
    void InitRateGrid();
    QString GainCode() const;
    QStringList TickedCodes() const;
    GeneratedVoucherRequest request_;  // HdsyDbName, HdsyZtMc, HdsyYear, HdsyMonth, the rates' db
    GeneratedVoucherResult result_;
    bool filling_ = false;
};
