#pragma once
// The detail ledger and the ledger by account and item as ledger_mx and ledger_mf computed them
// before they were made month by month: the whole year of the code range in memory, the rows then
// put in order.  Kept for the tests alone, which compare the two row for row; registered as
// ledger_mx_before(kjdm1, kjdm2, year) and ledger_mf_before(kjdm1, kjdm2, year), the latter
// narrowed to one item by a condition on fzdm1 as ledger_mf is.

#include <QString>

struct sqlite3;

namespace DetailLedgerBefore {

// Registers ledger_mx_before and ledger_mf_before on `db` (which has the GBK collation).  False,
// with the reason in `*error`, when SQLite refuses them.
[[nodiscard]] bool Register(sqlite3* db, QString* error);

}  // namespace DetailLedgerBefore
