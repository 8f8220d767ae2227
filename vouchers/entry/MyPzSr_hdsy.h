#pragma once
// The exchange gain-or-loss dialog TfrmPzSr_hdsy ("输入期末汇率、生成汇兑损益凭证"), opened from
// voucher entry's 其他快捷 menu while a voucher is being added, in three steps: 1 the gain-or-loss
// account and the accounts to revalue (dj of kjkmGL), 2 the month-end rates per currency (wbGL2
// of cwSys.mdb), 3 the voucher's lines (GeneratedVouchers.h).  Its parameters come from the entry
// window's GeneratedVoucherSource when it is created; the chosen step is kept for the next
// opening.

#include <QDialog>
#include <QString>

#include "vouchers/document/GeneratedVouchers.h"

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
    explicit TfrmPzSr_hdsy(QWidget* parent = nullptr);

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

    GeneratedVoucherTarget target;  // HdsyDbName, HdsyZtMc, HdsyYear, HdsyMonth and the voucher

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitRateGrid();
    QString GainCode() const;
    QStringList TickedCodes() const;
    bool filling_ = false;
};

// The system database holding wbGL2 (tests point it at a copy).
extern QString HdsySysDbName;
