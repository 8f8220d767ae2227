#pragma once
// The voucher display 记账凭证 (TfrmDspPz): one stored voucher shown read-only with its lines,
// totals and the details of the current line.  Every book opens it for the voucher of a row
// with a DspPzRequest (DspPzRequest.h): ShowVoucher below, or the command registry from another
// folder.  The rules: DspPzCore.h.

#include <QDialog>
#include <QString>

#include "books/voucherdisplay/DspPzRequest.h"

class BookGridWidget;
class QLabel;

class TfrmDspPz : public QDialog {
    Q_OBJECT
public:
    using Request = DspPzRequest;
    explicit TfrmDspPz(const DspPzRequest& request, QWidget* parent = nullptr);

    // The voucher the window was asked to show.
    const DspPzRequest& RequestGiven() const { return request_; }

    QLabel* lblZtmc = nullptr;
    QLabel* lblY = nullptr;
    QLabel* lblM = nullptr;
    QLabel* lblD = nullptr;
    QLabel* lblPzh = nullptr;
    QLabel* lblFjs = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QLabel* Panel2 = nullptr;  // the caption of the totals
    QLabel* Panel3 = nullptr;  // debit total
    QLabel* Panel4 = nullptr;  // credit total
    QLabel* lblCurLn = nullptr;
    QLabel* lblKjdm = nullptr;
    QLabel* lblKjsx = nullptr;
    QLabel* lblJfsl = nullptr;
    QLabel* lblJfdj = nullptr;
    QLabel* lblDfsl = nullptr;
    QLabel* lblDfdj = nullptr;
    QLabel* lblRjz0 = nullptr;
    QLabel* lblRjz1 = nullptr;
    QLabel* lblRjz2 = nullptr;
    QLabel* lblRjz3 = nullptr;

    QString DspPzOrderBy;

    void InitDspPzGrid();
    void FillDspPzGrid();
    void SumDspPzTotals();
    void ShowDspPzLineInfo();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();  // the layout
    QWidget* BuildHead();
    QWidget* BuildTotals();
    // The totals under the grid's amount columns.
    void PlaceTotals();
    QWidget* BuildLineInfo();
    void WireForm();  // the grid's drawing and the line details that follow the current cell
    void HideLineInfo();

    DspPzRequest request_;
    bool shown_ = false;
    QWidget* totals_ = nullptr;
};

// Shows the voucher of `request` as a panel of the window the operator works in, owned by
// `parent`, and frees the window when it closes.
void ShowVoucher(QWidget* parent, const DspPzRequest& request);
