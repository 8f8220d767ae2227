#pragma once
// The dialog "批量删除凭证" of voucher entry's 其他快捷 menu: a year, a month and a range of
// voucher numbers to delete.  It only asks; the entry window hands it a DeleteRangeRequest,
// reads its DeleteRangeResult (VoucherEntryRequests.h), checks the rights and deletes.

#include <QDialog>

#include "vouchers/entry/VoucherEntryRequests.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPzSr_DelSome : public QDialog {
    Q_OBJECT
public:
    using Request = DeleteRangeRequest;
    using Result = DeleteRangeResult;
    explicit TfrmPzSr_DelSome(const DeleteRangeRequest& request, QWidget* parent = nullptr);
    DeleteRangeResult TakeResult() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblZtmc = nullptr;
    QLabel* lblYM = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtY = nullptr;
    QLineEdit* edtM = nullptr;
    QLineEdit* edtPzh1 = nullptr;
    QLineEdit* edtPzh2 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

public Q_SLOTS:
    void btnYESClick();
    void btnNOClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckField(QLineEdit* edit);

    bool confirmed_ = false;
};
