#pragma once
// What a ledger window hands the ledger print settings 账簿打印设置 (TfrmPrintZBSet) through the
// launcher's command registry: the set, the book kind, the period its edits start with and the
// ticked accounts or items.  The settings window takes it in its constructor; until that window
// is registered the registry shows the "not available yet" notice.

#include <QList>
#include <QString>
#include <QStringList>

// The window class of the ledger print settings in the command registry.
inline const QString kPrintZBSetClass = QStringLiteral("TfrmPrintZBSet");

// The book to print (PrintZBKind).
enum class LedgerPrintKind : int {
    GeneralLedger = 1,  // 总分类账
    DetailLedger = 2,   // 明细账, one ledger per ticked account
    ItemLedger = 3,     // the ledgers of the ticked items of one account
    Journal = 4,        // 日记账 of the ticked 户头 items of one account
};

struct LedgerPrintRequest {
    QString dbName;  // the account set's database file (PrintZBDbName)
    QString ztName;  // the set's name (PrintZBZtName)
    QString dwmc;    // the company's name (PrintZBDwmc)
    LedgerPrintKind kind = LedgerPrintKind::GeneralLedger;
    // The year and months the settings window's edtY, edtM1 and edtM2 start with, as typed in the
    // ledger window.
    QString year;
    QString month1;
    QString month2;
    // The accounts, one entry each: code, name, attribute (ZbKmDm, ZbKmMc, ZbKmSx).
    QStringList kmDm;
    QStringList kmMc;
    QList<int> kmSx;
    // The items, one entry each: id, name, attribute, unit of quantity (ZbFzDm, ZbFzMc, ZbFzSx,
    // ZbFzDwmc); one empty entry when accounts are printed.
    QStringList fzDm;
    QStringList fzMc;
    QList<int> fzSx;
    QStringList fzDwmc;
};
