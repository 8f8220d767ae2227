#pragma once
// The general ledger as ledger_zz computed it before it was made month by month: the whole year
// of the code range in memory, the rows then put in order.  Kept for the tests alone, which
// compare the two row for row; registered as ledger_zz_before(kjdm1, kjdm2, year).

#include <QString>

struct sqlite3;

namespace GeneralLedgerBefore {

// Registers ledger_zz_before on `db` (which has the GBK collation).  False, with the reason in
// `*error`, when SQLite refuses it.
[[nodiscard]] bool Register(sqlite3* db, QString* error);

}  // namespace GeneralLedgerBefore
