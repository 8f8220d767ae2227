#pragma once
// The depreciation dialog TfrmPzSr_zj ("自动生成折旧凭证"): opened from voucher entry's 其他快捷
// menu while a voucher is being added; 确定 fills the voucher's lines with the month's
// depreciation (GeneratedVouchers.h) and closes, or explains in Memo1 why nothing can be
// generated and disables itself.  Its parameters come from the entry window's
// GeneratedVoucherSource when it is created.

#include <QDialog>
#include <QString>

#include "vouchers/document/GeneratedVouchers.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmPzSr_zj : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPzSr_zj(QWidget* parent = nullptr);
    void FormShow();
    void btnYESClick();

    QLabel* lblTitle = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblYM = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

    GeneratedVoucherTarget target;  // ZjDbName, ZjZtName, ZjYear, ZjMonth and the voucher
};
