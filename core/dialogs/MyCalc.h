#pragma once
// The line calculator: a column of arithmetic lines (numbers or expressions with + - * / and
// brackets), each line's result beside it and the sum of all lines below, sent back by 送数 into
// the field the calculator was opened from.  Voucher entry opens it with "=" in a debit or credit
// amount cell (mode 0, the sum rounded to 2 decimals), the voucher line dialog with "=" in its
// quantity field (mode 1, 4 decimals).  The evaluator is CalcCore.h; this window only wires it.
//
// The window is kept between openings and only hidden when it closes: reopening for the same
// mode, voucher number and voucher grid row shows the same lines; another mode or row clears
// them; another voucher frees the window and builds a new one.  This unit keeps the one window
// and the last opening (KeptWindow.h).

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// What 送数 writes into: voucher entry's current amount cell (which also marks its row changed and
// the voucher modified) or the line dialog's quantity field.  Implemented by the opener.
class CalcTarget {
public:
    virtual ~CalcTarget() = default;
    virtual void ReceiveCalcValue(const QString& text) = 0;
};

// Where an opening came from: `mode` 0 an amount cell (sent with 2 decimals), 1 the quantity
// field (4 decimals); the voucher number and the voucher grid row.
struct CalcOpening {
    int mode = 0;
    int pzh = 0;
    int row = 0;
};

class TfrmCalc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalc(QWidget* owner = nullptr);

    // The field the next 送数 writes into, and the mode it is sent in.
    void SetTarget(CalcTarget* target) { target_ = target; }
    void SetMode(int mode) { mode_ = mode; }
    // The total of all lines as last computed, and its error text (not empty: nothing is sent).
    const QString& TotalValue() const { return totalValue_; }
    const QString& TotalError() const { return totalError_; }
    // Number of line rows (grid rows below the heading row).
    int LineCount() const;
    // The editor of column 1 (input) or 2 (result) of line `line` (from 1); nullptr outside.
    QLineEdit* CellEditor(int col, int line) const;
    // Empties every line, the total and its error; one line row stays.
    void ClearLines();
    // Recomputes every line's result and the total from the input column.
    void Recalculate();

    void btnClearClick();
    void btnSendClick();

    QTableWidget* StringGrid1 = nullptr;
    QLabel* pnl_sm = nullptr;
    QPlainTextEdit* mem_sm = nullptr;
    QPushButton* btnClear = nullptr;
    QLabel* pnl_JG2 = nullptr;
    QLineEdit* edtJG = nullptr;
    QPushButton* btnSend = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddLineRow();
    void FocusCell(int col, int line);
    // Keys of the key table; true when the key was handled.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers, int col, int line);
    // Enter on an empty last line or Alt+S: refused while the total has an error.
    void SendRequest();

    CalcTarget* target_ = nullptr;
    int mode_ = 0;
    QString totalValue_;
    QString totalError_;
};

// The calculator window kept between openings, or null.
TfrmCalc* KeptCalc();
// The last opening; it keeps its values for the whole run, also when the window is freed.
CalcOpening LastCalcOpening();

// Opening: frees the window when the voucher number changed, creates it with `owner` when there
// is none, clears its content unless mode, voucher and row are those of the last opening, and
// remembers them.  Returns the window, not yet shown.
TfrmCalc* PrepareCalc(QWidget* owner, int mode, int pzh, int row, CalcTarget* target);
// PrepareCalc, then shows the window modally.
void OpenCalc(QWidget* owner, int mode, int pzh, int row, CalcTarget* target);
// Frees the window (voucher entry and the line dialog call it when they close).
void FreeCalc();
