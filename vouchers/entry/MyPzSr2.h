#pragma once
// 输入凭证的辅助信息: the modal dialog in which the operator enters the auxiliary data of one
// voucher line while entering a voucher: quantity and unit price on a quantity account, foreign
// amount and rate on a line whose item keeps a foreign currency, and counter-party, bill kind
// and bill number on a journal account.  Voucher entry hands it a PzSr2Request (the line's
// values, the voucher number and grid row for the calculator, the last price and rate) and
// writes its PzSr2Result back into the line; the rules are in PzSr2Core.h.

#include <QDialog>

#include "core/dialogs/MyCalc.h"
#include "vouchers/entry/PzSr2Core.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class KeyFilter;

class TfrmPzSr2 : public QDialog, public CalcTarget {
    Q_OBJECT
public:
    using Request = PzSr2Request;
    using Result = PzSr2Result;
    explicit TfrmPzSr2(const PzSr2Request& request, QWidget* owner = nullptr);
    ~TfrmPzSr2() override;
    PzSr2Result TakeResult() const { return {params_, last_}; }
    // The request the dialog was opened with.
    const PzSr2Request& OpenedWith() const { return request_; }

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

    const PzSr2Request request_;
    PzSr2Params params_;  // worked on: the request's values as the operator changes them
    PzSr2LastPrices last_;
    KeyFilter* slFilter_ = nullptr;
};
