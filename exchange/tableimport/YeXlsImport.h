#pragma once
// ImportYeFromXls: the opening balances of accounts and their auxiliary items, read from the
// first sheet of a workbook (.xlsx or .xls, told apart by content), added to yeGL of one account
// set as rows of its start month.  Every row of the sheet is checked first (the names row, the
// codes, repeated code and item pairs, the numbers, the widths, then the code rule, the accounts
// and the items as the voucher import checks them, XlsImportChecks.h); the first failing row
// stops the import with a message that names it.  The items the sheet names and the set lacks
// (with their search codes) and the balance rows are then written in one transaction, each row
// as the opening-balance entry stores it (AppendYeRow, JcYe2Core.h), so a stop at any point, a
// refused row, a full disk or a lock held past the wait leaves the set exactly as it was.  A row
// whose account and item already have a row at the start month, or whose figures are all 0, is
// passed over, so the same workbook may be imported again.

#include <QString>
#include <QStringList>

#include "exchange/tableimport/TableXlsSheet.h"
#include "exchange/voucherimport/XlsImportContext.h"

// The four names always required, and the six month-start names required when the set does not
// start in January.
const QStringList& YeXlsColumnNames();
const QStringList& YeXlsMonthColumnNames();

// Runs the import of `xlsFile` into the account-set database `dbFile` at the start month of
// `context` (its `imported` is set to the outcome's); shows nothing.
TableXlsOutcome RunYeXlsImport(const QString& xlsFile, const QString& dbFile,
                               XlsImportContext& context, const TableXlsProgress& progress = {},
                               const TableXlsOptions& options = {});

// ImportYeFromXls: RunYeXlsImport, then its message through the message service; the result is
// `context.imported`.
bool ImportYeFromXls(const QString& xlsFile, const QString& dbFile, XlsImportContext& context,
                     const TableXlsProgress& progress = {});
