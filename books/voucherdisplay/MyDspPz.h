#pragma once
// The voucher display 记账凭证 (TfrmDspPz): one stored voucher shown read-only with its lines,
// totals and the details of the current line.  Every book opens it for the voucher of a row:
// the caller sets DspPzDbName, DspPzYear, DspPzMonth, DspPzPzh and the caption of lblZtmc
// ("账套名称：" + the set's name), shows it modally and frees it.  The rules: DspPzCore.h.

#include <QDialog>
#include <QString>

class BookGridWidget;
class QLabel;

extern QString DspPzDbName;
extern QString DspPzYear;
extern QString DspPzMonth;
extern QString DspPzPzh;

class TfrmDspPz;
extern TfrmDspPz* frmDspPz;

class TfrmDspPz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDspPz(QWidget* parent = nullptr);
    ~TfrmDspPz() override;

    QLabel* lblZtmc = nullptr;
    QLabel* lblY = nullptr;
    QLabel* lblM = nullptr;
    QLabel* lblD = nullptr;
    QLabel* lblPzh = nullptr;
    QLabel* lblFjs = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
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

private:
    bool shown_ = false;
};
