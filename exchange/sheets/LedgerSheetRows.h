#pragma once
// The rows of a ledger sheet read from an account set's ledger saved queries, one at a time
// and in the query's order, for the writers of LedgerSheets.h: Zbzz13 (the general ledger of a
// first-level account), ZbmxA13 (a leaf's detail ledger), Zbmf14 and Zbmf15 (an account's
// ledger by item, restricted to one item).  Nothing of a ledger is kept here: a sheet of a
// hundred thousand rows passes through one row.

#include <functional>
#include <optional>

#include <QString>

#include "exchange/sheets/LedgerSheets.h"

namespace ExpSheets {

enum class LedgerQuery { Zbzz13, ZbmxA13, Zbmf14, Zbmf15 };

struct LedgerRowsRequest {
    QString dbFile;  // the account set's database (a bare name under SysDataDir, or a full path)
    LedgerQuery query = LedgerQuery::ZbmxA13;
    QString kjdm1;  // the code range; a general ledger reads dm to dm + "z"
    QString kjdm2;
    int year = 0;
    int month1 = 1;
    int month2 = 12;
    std::optional<qint64> item;  // Zbmf14 and Zbmf15: the item (fzdm1)
};

// Calls `row` for every row of the request.  False, with the reason in `*error`, when the
// database or the query fails (rows may have been handed over before).
[[nodiscard]] bool ReadLedgerRows(const LedgerRowsRequest& request,
                                  const std::function<void(const LedgerRow&)>& row, QString* error);

}  // namespace ExpSheets
