#pragma once
// The signer dialog "修改凭证制单人等信息" of voucher entry: while a voucher is being modified the
// operator chooses whether the save writes the account set's supervisor, book-keeper and
// auditor (chk1) and the current operator as preparer (chk2).  The entry window sets the unit
// variables before each showing and reads ModiZDResult afterwards.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmPzSr_modiZD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPzSr_modiZD(QWidget* parent = nullptr);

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
};

// The unit's variables.
extern QPointer<TfrmPzSr_modiZD> frmPzSr_modiZD;
extern QString ModiZDZg, ModiZDJz, ModiZDSh, ModiZDUser;
extern int ModiZDResult;  // 1 after 确定, 0 after 取消
