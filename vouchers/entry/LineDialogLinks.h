#pragma once
// Voucher entry's ways to the line dialog (TfrmPzSr2, Enter/F5 in an amount cell of a quantity,
// foreign-currency or journal line) and to the balance pop-up (TfrmDspYE, F6 on a line with an
// account).  RegisterLineDialogLinks installs the real ones at start-up; while a link is not
// installed its key does nothing.  Tests may install their own.

#include <functional>

#include <QString>

class QWidget;
class VoucherDocument;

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
    std::function<void()> free;  // frees the dialog (the entry window's close)
};

struct PzSrBalanceLink {
    // Shows the balance pop-up for the account (and item) of line `row` up to the end of the
    // context's month.
    std::function<void(const PzSrLineContext& context, const VoucherDocument& doc, int row)> show;
    std::function<void()> free;  // frees the pop-up (the entry window's close)
};

// Install (empty members restore "nothing"); each returns the link it replaces.
PzSrLineDialogLink SetPzSrLineDialogLink(PzSrLineDialogLink link);
PzSrBalanceLink SetPzSrBalanceLink(PzSrBalanceLink link);
const PzSrLineDialogLink& CurrentPzSrLineDialogLink();
const PzSrBalanceLink& CurrentPzSrBalanceLink();

// The real ones, as RegisterLineDialogLinks installs them.
void OpenLineDialog(const PzSrLineContext& context, VoucherDocument& doc, int col, int row);
void FreeLineDialog();
void ShowBalancePopup(const PzSrLineContext& context, const VoucherDocument& doc, int row);
void FreeBalancePopup();

// Installs the line dialog and the balance pop-up into voucher entry's links (main.cpp, once).
void RegisterLineDialogLinks();
