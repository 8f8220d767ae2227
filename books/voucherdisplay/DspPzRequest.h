#pragma once
// What an opener hands the voucher display 记账凭证 (TfrmDspPz, MyDspPz.h) to show one stored
// voucher read-only.  A window of this folder shows it with ShowVoucher (MyDspPz.h); a window of
// another folder opens it through the launcher's command registry:
//
//     RunCommandWindow(kDspPzClass, DspPzRequest{dbFile, year, month, pzh, ztName}, caption);
//
// The display gives no result.

#include <QString>

// The window class of the voucher display in the command registry.
inline const QString kDspPzClass = QStringLiteral("TfrmDspPz");

struct DspPzRequest {
    // The account set's database file (the `dbname` of its ztGL row; a bare name lies in the
    // system data folder).  Empty: the window opens with an empty grid and blank totals.
    QString dbName;
    // The voucher's year, month and number as texts.
    QString year;
    QString month;
    QString pzh;
    // The set's name, shown as "账套名称：" + the name.
    QString ztName;
};
