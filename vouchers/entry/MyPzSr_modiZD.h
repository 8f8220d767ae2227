#pragma once
// The signer dialog "修改凭证制单人等信息" of voucher entry: while a voucher is being modified the
// operator chooses whether the save writes the account set's supervisor, book-keeper and
// auditor (chk1) and the current operator as preparer (chk2).  The entry window hands it a
// SignerRequest and reads its SignerResult afterwards (VoucherEntryRequests.h).

#include <QDialog>

#include "vouchers/entry/VoucherEntryRequests.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmPzSr_modiZD : public QDialog {
    Q_OBJECT
public:
    using Request = SignerRequest;
    using Result = SignerResult;
    explicit TfrmPzSr_modiZD(const SignerRequest& request, QWidget* parent = nullptr);
    SignerResult TakeResult() const;

    QLabel* Label1 = nullptr;
    QCheckBox* chk1 = nullptr;
    QLabel* lblNewZG = nullptr;
    QCheckBox* chk2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnYES = nullptr;
    QPushButton* btnNO = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnYESClick();
    void btnNOClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SignerRequest request_;
    bool confirmed_ = false;
};
