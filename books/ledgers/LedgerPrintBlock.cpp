/*
 * Holds the hand-over values for ledger printing; the kind starts at 0, outside kinds 1-4.
 */
#include "books/ledgers/LedgerPrintBlock.h"

QString PrintZBDbName;
QString PrintZBZtName;
QString PrintZBDwmc;
int PrintZBKind = 0;
QStringList ZbKmDm;
QStringList ZbKmMc;
QList<int> ZbKmSx;
QStringList ZbFzDm;
QStringList ZbFzMc;
QList<int> ZbFzSx;
QStringList ZbFzDwmc;
QString PrintZBYear;
QString PrintZBMonth1;
QString PrintZBMonth2;
