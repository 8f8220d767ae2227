#pragma once
// The dialog "按凭证日期重排凭证号" of voucher entry's 其他快捷 menu: numbers the vouchers of one
// month 1, 2, ... in the order of their dates (SortPzhByDay, VoucherNumbering.h).  Voucher entry
// hands it a SortPzhRequest (VoucherEntryRequests.h) and reads its SortPzhResult afterwards.

#include <QDialog>

#include "vouchers/entry/VoucherEntryRequests.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPzSr_SortPzh : public QDialog {
    Q_OBJECT
public:
    using Request = SortPzhRequest;
    using Result = SortPzhResult;
    explicit TfrmPzSr_SortPzh(const SortPzhRequest& request, QWidget* parent = nullptr);
    ~TfrmPzSr_SortPzh() override;
    SortPzhResult TakeResult() const { return result_; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblYM = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtY = nullptr;
    QLineEdit* edtM = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNO = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnYesClick();
    void btnNOClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckField(QLineEdit* edit);

    SortPzhRequest request_;
    SortPzhResult result_;
};
