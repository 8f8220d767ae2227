#pragma once
// The dialog that copies (or, within the set, moves) a range of vouchers into a month of the set
// open in voucher entry: from another installation (mode 1), another set here (mode 2) or the
// same set (mode 3).  Voucher entry hands it a CopyVouchersRequest (VoucherEntryRequests.h) and
// reads its CopyVouchersResult after it closed.  The run itself is RunVoucherCopy
// (VoucherCopy.h).

#include <memory>
#include <vector>

#include <QDialog>

#include "core/db/DbQuery.h"
#include "vouchers/document/VoucherCopy.h"
#include "vouchers/entry/VoucherEntryRequests.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

class TfrmPzSr_FrmOther : public QDialog {
    Q_OBJECT
public:
    using Request = CopyVouchersRequest;
    using Result = CopyVouchersResult;
    explicit TfrmPzSr_FrmOther(const CopyVouchersRequest& request, QWidget* parent = nullptr);
    ~TfrmPzSr_FrmOther() override;
    CopyVouchersResult TakeResult() const { return result_; }

    QLabel* lblTitle = nullptr;
    QLabel* lblFrm = nullptr;
    QLabel* lblTo = nullptr;
    QLabel* lblZtmc_to = nullptr;
    QLabel* lblMethod = nullptr;
    QWidget* pnlDir_frm = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblDir_frm = nullptr;
    QPushButton* btnDir_frm = nullptr;
    QWidget* pnlZT_frm = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cmbZT_frm = nullptr;
    QWidget* pnlYMPzh_frm = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* edtY_frm = nullptr;
    QLineEdit* edtM_frm = nullptr;
    QLineEdit* edtPzh1_frm = nullptr;
    QLineEdit* edtPzh2_frm = nullptr;
    QWidget* pnlYMPzh_to = nullptr;
    QLineEdit* edtY_to = nullptr;
    QLineEdit* edtM_to = nullptr;
    QWidget* pnPzh_equ = nullptr;
    QLabel* Label13 = nullptr;
    QGroupBox* rdoGrpEqu = nullptr;
    std::vector<QRadioButton*> rdoGrpEquItems;
    QWidget* pnlDel_Old = nullptr;
    QLabel* Label14 = nullptr;
    QCheckBox* chkDelOld = nullptr;
    QLabel* Label15 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

    // The source chosen so far (mode 1 the other installation's system folder).
    QString CopySrcDir;
    QString CopySrcDbName;
    QString CopySrcKjgs;

    // Mode 1 after the folder dialog: the folder chosen is checked as another installation and
    // its account sets are listed.
    void ChooseOtherFolder(const QString& folder);
    int PolicyIndex() const;

public Q_SLOTS:
    void FormShow();
    void btnDir_frmClick();
    void cmbZT_frmSelect(int index);
    void btnYESClick();
    void btnNOClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    bool CheckField(QLineEdit* edit);

    CopyVouchersRequest request_;
    CopyVouchersResult result_;
    std::unique_ptr<DbQuery> qryCopyZt;   // mode 2: this installation's sets
    std::vector<OtherSetRow> otherSets_;  // mode 1: the other installation's sets
};
