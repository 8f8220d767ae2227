#pragma once
// The ledger print block: what a ledger window hands to the ledger print settings before they
// are shown (the set, the book kind and the ticked accounts or items).  Book kinds: 1 general
// ledger, 2 detail ledger, 3 item ledger, 4 journal.

#include <QString>
#include <QStringList>
#include <QList>

extern QString PrintZBDbName;
extern QString PrintZBZtName;
extern QString PrintZBDwmc;
extern int PrintZBKind;
extern QStringList ZbKmDm;
extern QStringList ZbKmMc;
extern QList<int> ZbKmSx;
extern QStringList ZbFzDm;
extern QStringList ZbFzMc;
extern QList<int> ZbFzSx;
extern QStringList ZbFzDwmc;
// The period the settings window shows (its edtY, edtM1, edtM2).
extern QString PrintZBYear;
extern QString PrintZBMonth1;
extern QString PrintZBMonth2;

// The window class of the ledger print settings in the launcher's command registry.
inline const QString kPrintZBSetClass = QStringLiteral("TfrmPrintZBSet");
