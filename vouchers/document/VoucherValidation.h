#pragma once
// The checks of a whole voucher before it is written, as pure functions over its lines: they
// say what they found, in the order the operator meets it, and change nothing.  The voucher
// document (VoucherDocument::ValidateVoucher) shows the texts, asks the questions and points the
// grid at the cell; imports and generated vouchers can judge lines the same way.
//
// The order of the checks: each line in turn (its amounts numbers; rounded to the cent, not both
// 0; an income or expense account on its usual side, asked; in a modification, the account's
// attribute and the item's currency as stored), then the balance, the several-debits hint, the
// completeness of every line, and the amount against quantity times price on each side.

#include <vector>

#include <QString>

#include "vouchers/document/VoucherLine.h"

enum class VoucherFault {
    AmountNotNumber,              // an amount cell (`col`) holds `text`, which is no number
    BothSidesZero,                // debit and credit are both 0 after rounding to the cent
    AgainstUsualSide,             // an income or expense account on its other side (a question)
    AttributeChanged,             // modification: the account's attribute is not the stored one
    CurrencyChanged,              // modification: the item lost the currency it was stored with
    Unbalanced,                   // debits and credits differ in whole cents
    SeveralDebitsAndCredits,      // several debit against several credit accounts (a hint)
    AccountNameWithoutCode,       // an account text typed without Enter: no code
    NoAccount,                    // no account, or a code that is no longer a leaf account
    NoItem,                       // the account's attribute needs an item
    NoAuxData,                    // the line needs quantity, foreign amount or journal data
    AmountNotQuantityTimesPrice,  // `amount` ≠ `quantity` × `price` on side `col`
};

// What the operator is asked or told about a finding.
enum class FindingKind {
    Stop,      // the voucher is not saved
    Question,  // the save goes on only after Yes
    Hint,      // told; the save goes on
};
FindingKind KindOf(VoucherFault fault);

struct VoucherFinding {
    VoucherFault fault = VoucherFault::Unbalanced;
    int row = 0;   // the line (1-based); 0 for the voucher as a whole
    int col = 0;   // the cell the fault is in, 0 for the line as a whole
    QString text;  // AmountNotNumber: the cell's text
    double amount = 0, quantity = 0, price = 0;  // AmountNotQuantityTimesPrice, as compared
};

struct VoucherCheckOptions {
    bool setOpen = true;      // without an account set no line is complete
    bool modify = false;      // a stored voucher being modified: its stored attributes count
    bool multiJdHint = true;  // ShowMultiJD "0": the several-debits hint is given
};

// The findings over `lines`, in order, up to and including the first that stops the save (none:
// the voucher may be written).  Questions are taken as answered Yes; the caller stops at one
// answered No.  The checks read each line as the save writes it (FillEmptyNumbers, then
// RoundLineAmounts); the lines given stay as they are.
std::vector<VoucherFinding> CheckVoucherLines(std::vector<VoucherLine> lines,
                                              const VoucherCheckOptions& options);

// True for the faults found while the lines are read one by one (AmountNotNumber to
// CurrencyChanged): the lines after the finding's own were not read yet.  The others arise once
// every line was read.
bool IsLineByLineFault(VoucherFault fault);

// The line's amounts rounded to the cent and the quantity and price of a side without an amount
// set to 0, as the save writes them.  False, with the amount column that is no number in `*col`,
// and the line unchanged, when an amount is no number.
bool RoundLineAmounts(VoucherLine& line, int* col = nullptr);

// The operator's text of a finding, word for word (a question's text ends with its question).
QString VoucherFindingText(const VoucherFinding& finding);
