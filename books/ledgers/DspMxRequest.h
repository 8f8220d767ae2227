#pragma once
// What an opener (the balance table, the account summary) hands the detail ledger pop-up 明细账
// (TfrmDspMxAndFz, MyDspMxAndFz.h): the whole year of one account's ledger, or of one item of it,
// placed on the first row of a month.  Opened through the launcher's command registry:
//
//     RunCommandWindow(kDspMxAndFzClass, DspMxRequest{...}, caption);
//
// The pop-up gives no result.

#include <QString>

// The window class of the pop-up in the command registry.
inline const QString kDspMxAndFzClass = QStringLiteral("TfrmDspMxAndFz");

struct DspMxRequest {
    // The account set's database file (the `dbname` of its ztGL row).  Empty: nothing is opened
    // and the grid stays empty.
    QString dbName;
    QString ztName;  // the set's name, for the voucher display opened from a row
    QString year;    // the year of the ledger
    QString month;   // a month number as text: the grid is placed on its first row
    // The account: a leaf shows its detail ledger, a parent account (a first-level code of the
    // balance table) its general ledger over all its sub-accounts.
    QString kjdm;
    // The ledger of the item `fzdm1` (its id as text) of the account instead of the account's.
    bool isFz = false;
    QString fzdm1;
    // The captions of lblZtmc and lblKjFzmc, as the opener words them.
    QString ztCaption;
    QString kjFzCaption;
};
