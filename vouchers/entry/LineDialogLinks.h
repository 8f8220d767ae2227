#pragma once
// Voucher entry's ways to the line dialog (TfrmPzSr2, Enter/F5 in an amount cell of a quantity,
// foreign-currency or journal line) and to the balance pop-up (TfrmDspYE, F6 on a line with an
// account).  RegisterLineDialogLinks installs the real ones at start-up; while a link is not
// installed its key does nothing.  Tests may install their own.  Each opening builds its dialog
// afresh from the line and frees it when it closes.

#include <functional>

#include <QString>

class QWidget;
class VoucherDocument;
struct PzSr2LastPrices;

// The entry window's header as typed and its grid position, for one opening.
struct PzSrLineContext {
    QWidget* owner = nullptr;  // the entry window
    QString year, month;       // edtY, edtM as typed
    int pzh = 0;               // edtPzh as a number (the calculator keeps its lines per number)
};

struct PzSrLineDialogLink {
    // Opens the line dialog modally on amount cell (col 4 or 5, row) of `doc` and writes the
    // result back into the line (the line marked changed, the voucher modified), however the
    // dialog was closed.  The caller refreshes the row and the totals afterwards.
    std::function<void(const PzSrLineContext& context, VoucherDocument& doc, int col, int row)>
        open;
};

struct PzSrBalanceLink {
    // Shows the balance pop-up for the account (and item) of line `row` up to the end of the
    // context's month.
    std::function<void(const PzSrLineContext& context, const VoucherDocument& doc, int row)> show;
};

// Install (empty members restore "nothing"); each returns the link it replaces.
PzSrLineDialogLink SetPzSrLineDialogLink(PzSrLineDialogLink link);
PzSrBalanceLink SetPzSrBalanceLink(PzSrBalanceLink link);
const PzSrLineDialogLink& CurrentPzSrLineDialogLink();
const PzSrBalanceLink& CurrentPzSrBalanceLink();

// The real ones, as RegisterLineDialogLinks installs them.  The line dialog starts from `last`
// (the last price and rate saved) and leaves the ones of its save there.
void OpenLineDialog(const PzSrLineContext& context, VoucherDocument& doc, int col, int row,
                    PzSr2LastPrices& last);
void ShowBalancePopup(const PzSrLineContext& context, const VoucherDocument& doc, int row);

// Installs the line dialog and the balance pop-up into voucher entry's links (main.cpp, once).
// The installed line dialog keeps the last price and rate from one opening to the next while
// it stays installed: for the program's run, beyond the entry window.
void RegisterLineDialogLinks();
