#pragma once
// The depreciation dialog TfrmPzSr_zj ("自动生成折旧凭证"): opened from voucher entry's 其他快捷
// menu while a voucher is being added; 确定 fills the voucher's lines with the month's
// depreciation (GeneratedVouchers.h) and closes, or explains in Memo1 why nothing can be
// generated and disables itself.  Voucher entry hands it a GeneratedVoucherRequest and puts the
// result's lines into the voucher being added (VoucherEntryRequests.h).

#include <QDialog>
#include <QString>

#include "vouchers/document/GeneratedVouchers.h"
#include "vouchers/entry/VoucherEntryRequests.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmPzSr_zj : public QDialog {
    Q_OBJECT
public:
    using Request = GeneratedVoucherRequest;
    using Result = GeneratedVoucherResult;
    explicit TfrmPzSr_zj(const GeneratedVoucherRequest& request, QWidget* parent = nullptr);
    GeneratedVoucherResult TakeResult() const { return result_; }
    void FormShow();
    void btnYESClick();

    QLabel* lblTitle = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblYM = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

private:
    GeneratedVoucherRequest request_;  // ZjDbName, ZjZtName, ZjYear, ZjMonth
    GeneratedVoucherResult result_;
};
