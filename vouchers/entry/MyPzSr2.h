#pragma once
// 输入凭证的辅助信息: the modal dialog in which the operator enters the auxiliary data of one
// voucher line while entering a voucher: quantity and unit price on a quantity account, foreign
// amount and rate on a line whose item keeps a foreign currency, and counter-party, bill kind
// and bill number on a journal account.  Voucher entry fills the unit variable PzSr2 (and the
// voucher number and grid row for the calculator) before showing it and reads PzSr2 back
// afterwards; the rules are in PzSr2Core.h.

#include <QDialog>
#include <QPointer>

#include "core/dialogs/MyCalc.h"
#include "vouchers/entry/PzSr2Core.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class KeyFilter;

// The unit variables: the dialog's parameters, and the voucher number and grid row of the
// entry window (the calculator keeps its lines per number and row).
extern PzSr2Params PzSr2;
extern int PzSr2Pzh;
extern int PzSr2GridRow;

class TfrmPzSr2 : public QDialog, public CalcTarget {
    Q_OBJECT
public:
    explicit TfrmPzSr2(QWidget* owner = nullptr);
    ~TfrmPzSr2() override;

    void FormShow();
    void RecalcAuxAmount(PzSr2Changed changed);
    void ShowBalanceHint();
    void FetchPrice(int fkey);
    void PickCounterParty();
    void OpenCalculator();
    void btnSaveClick();
    void btnCancelClick();

    void ReceiveCalcValue(const QString& text) override;

    QFrame* Panel1 = nullptr;
    QLabel* lblJDInfo = nullptr;
    QLabel* lblSL = nullptr;
    QLineEdit* edtSL = nullptr;
    QLabel* lblDJ = nullptr;
    QLineEdit* edtDJ = nullptr;
    QLabel* lblJE = nullptr;
    QLineEdit* edtJE = nullptr;
    QLabel* lblDJSM = nullptr;
    QLabel* lblBYSLYE = nullptr;
    QCheckBox* chkQmth = nullptr;

    QFrame* Panel2 = nullptr;
    QLabel* lblRjzInfo = nullptr;
    QLabel* lblFzmc2 = nullptr;
    QLineEdit* edtFzmc2 = nullptr;
    QLabel* lblF5 = nullptr;
    QLabel* lblQtxx1 = nullptr;
    QComboBox* cmbQtxx1 = nullptr;
    QLabel* lblQtxx1SM = nullptr;
    QLabel* lblQtxx2 = nullptr;
    QLineEdit* edtQtxx2 = nullptr;

    QFrame* Panel3 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    bool KeyDown(QObject* watched, int key);
    void InstallQuantityFilter();
    PzSr2Fields Fields() const;
    void SetFields(const PzSr2Fields& fields);

    KeyFilter* slFilter_ = nullptr;
};

// The dialog, created by voucher entry on first use and kept until entry closes.
extern QPointer<TfrmPzSr2> frmPzSr2;
