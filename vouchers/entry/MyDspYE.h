#pragma once
// The balance pop-up: a small tool window that voucher entry opens with F6 on a line that has an
// account, showing that account's (and item's) figures up to the end of the voucher's month:
// year opening, the month's and the year's debit and credit, and the month-end balance, in
// amounts and, on a quantity account or a foreign-currency item, in quantities or foreign
// amounts.  Esc closes it.  It only reads; the figures come from DspYECore.h.  Voucher entry
// hands it the line's DspYEParams.

#include <array>

#include <QDialog>

#include "vouchers/entry/DspYECore.h"

class QLabel;

class TfrmDspYE : public QDialog {
    Q_OBJECT
public:
    using Request = DspYEParams;
    explicit TfrmDspYE(const DspYEParams& params, QWidget* owner = nullptr);
    // The parameters the pop-up was opened with.
    const DspYEParams& Params() const { return params_; }

    void FormShow();
    void ShowQuantityRows(bool visible);

    QLabel* lblYM = nullptr;
    QLabel* lblKM = nullptr;
    QLabel* lblFZ = nullptr;
    QLabel* lblJETitle = nullptr;
    QLabel* lblSLTitle = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* lblNCJE = nullptr;
    QLabel* lblJFJEYJ = nullptr;
    QLabel* lblDFJEYJ = nullptr;
    QLabel* lblJFJELJ = nullptr;
    QLabel* lblDFJELJ = nullptr;
    QLabel* lblBYJEYE = nullptr;
    QLabel* lblNCSL = nullptr;
    QLabel* lblJFSLYJ = nullptr;
    QLabel* lblDFSLYJ = nullptr;
    QLabel* lblJFSLLJ = nullptr;
    QLabel* lblDFSLLJ = nullptr;
    QLabel* lblBYSLYE = nullptr;
    QLabel* Label24 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DspYEParams params_;
    std::array<QLabel*, kDspYERows> amountLabels_{};
    std::array<QLabel*, kDspYERows> quantityLabels_{};
};
