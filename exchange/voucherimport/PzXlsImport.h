#pragma once
// ImportPzFromXls: the vouchers of one year and a range of months, read from the first sheet of a
// workbook (.xlsx or .xls, told apart by content), into one account set's pzGL.  Every row of the
// sheet is checked first, in the order of the import's steps, and the first failing row stops
// the import with a message that names it; the auxiliary items the sheet names and the set lacks
// are added, and the lines inside the range written, in one transaction (WriteVoucherBatch,
// VoucherStore.h), so a stop at any point, a refused row, a full disk or a lock held past the
// wait leaves the set exactly as it was.  The voucher numbers in use are checked once before the
// write and again inside it.

#include <functional>

#include <QString>

#include "exchange/voucherimport/XlsImportContext.h"
#include "vouchers/document/VoucherStore.h"

// The two progress bars of the import dialog: `phase` on a scale of 20, `step` within a phase.
struct PzXlsProgress {
    std::function<void(int phase)> phase;
    std::function<void(int position, int maximum)> step;
};

struct PzXlsOutcome {
    bool imported = false;         // ran to its end (also when no row fell inside the range)
    int vouchers = 0;              // the closing message's count
    int lines = 0;                 // lines written
    int row = 0;                   // the sheet row a stop names, 0 when none
    QString message;               // what the operator reads (the closing message after an import)
    bool databaseFailure = false;  // the message is for a failed database action
};

// The fifteen column names of the workbook.
const QStringList& PzXlsColumnNames();

// Runs the import of `xlsFile` into the account-set database `dbFile` for the range of `context`
// (its `imported` is set to the outcome's); shows nothing.
PzXlsOutcome RunPzXlsImport(const QString& xlsFile, const QString& dbFile,
                            XlsImportContext& context, const PzXlsProgress& progress = {},
                            const VoucherStoreOptions& options = {});

// ImportPzFromXls: RunPzXlsImport, then its message through the message service; the result
// is `context.imported`.
bool ImportPzFromXls(const QString& xlsFile, const QString& dbFile, XlsImportContext& context,
                     const PzXlsProgress& progress = {});
