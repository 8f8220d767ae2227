#pragma once
// The month sums of an account set's voucher lines (table pzYjGL, DbSchema.h): the lines of pzGL
// added up per year, month, account code and auxiliary item, which the triggers on pzGL keep in
// step with every write.  This unit builds them afresh from the lines, for a set made before
// the sums existed (the data upgrade) and for sums that no longer agree with the lines (the data
// check), and tells whether they agree.

#include <QString>

class DbConnection;

// Replaces every month sum of the connection's account-set database by the sums of its lines,
// as one step: inside the caller's open transaction when there is one (undone alone on failure,
// the caller's earlier work left as it was), else in a transaction of its own.  False, with the
// reason in `*error`, when the tables cannot be read or written; the sums are then as before.
[[nodiscard]] bool RebuildMonthSums(DbConnection& conn, QString* error = nullptr);

// The number of month sums that differ from the sums of the lines (a sum missing on one side
// counts once, as does a sum whose line count, values or Null columns differ).  False, with the
// reason in `*error`, when the tables cannot be read; `*differing` is then 0.
[[nodiscard]] bool CountMonthSumsDifferingFromLines(DbConnection& conn, int* differing,
                                                    QString* error = nullptr);
