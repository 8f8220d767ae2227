#pragma once
// ImportFzkmFromXls and ImportGdzcFromXls: auxiliary items (account holders, goods, projects,
// departments, units) and fixed-asset cards read from the first sheet of a workbook (.xlsx or
// .xls, told apart by content) into fzkmGL of one account set.  An item is its kind and its
// exact name: a row whose kind and name exist updates that item (the columns the sheet holds),
// any other row adds one with its search codes, so the same workbook may be imported again.
// Every row is checked first (names row, empty kind or name, the kinds, a pair repeated on the
// row directly below, the widths of the texts and the numbers of the card); the first failing
// row stops the import with a message that names it.  The rows are then written in one
// transaction, so a refused row, a full disk or a lock held past the wait leaves the set exactly
// as it was and names the row.

#include <QString>
#include <QStringList>

#include "exchange/tableimport/TableXlsSheet.h"

enum class FzkmXlsKind {
    Items,        // ImportFzkmFromXls
    FixedAssets,  // ImportGdzcFromXls: kind 13 with the card fields
};

// The kind (bh) of a "类别" text of the item import, or 0 for a text it does not know.
int FzkmBhOfKindText(const QString& text);

// Runs the import of `xlsFile` into the account-set database `dbFile`; shows nothing.
TableXlsOutcome RunFzkmXlsImport(const QString& xlsFile, const QString& dbFile, FzkmXlsKind kind,
                                 const TableXlsProgress& progress = {},
                                 const TableXlsOptions& options = {});

// The imports as the chart-of-accounts window calls them: RunFzkmXlsImport, then its message
// through the message service; true when the import ran to its end.
bool ImportFzkmFromXls(const QString& xlsFile, const QString& dbFile);
bool ImportGdzcFromXls(const QString& xlsFile, const QString& dbFile);
