#pragma once
// The month sums of an account set's voucher lines (table pzYjGL, DbSchema.h): the lines of pzGL
// added up per year, month, account code and auxiliary item, which the triggers on pzGL keep in
// step with every write.  This unit builds them afresh from the lines, for a set made before
// the sums existed (the data upgrade) and for sums that no longer agree with the lines (the data
// check), and tells whether they agree.

#include <vector>

#include <QString>
#include <QVariant>
#include <QVariantList>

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

// The month sums compared with the lines and built afresh a month at a time, for a caller that
// lets other program copies write between the months: each month's sums and lines are read at
// one moment, and the counts of all the months add up to CountMonthSumsDifferingFromLines.
// A month is the key's year and month (keyYear, keyMonth) of pzYjGL: the lines' year and month as
// they hold them, minus infinity for Null (MonthSumKeySql).
struct MonthSumsMonth {
    QVariant year;
    QVariant month;
};
// The months of the sums (in the order of their key), then those of lines without a sum.  False,
// with the reason, when the tables cannot be read.
[[nodiscard]] bool MonthSumsMonths(DbConnection& conn, std::vector<MonthSumsMonth>* months,
                                   QString* error = nullptr);
// The number of the month's sums that differ from the sums of its lines (as
// CountMonthSumsDifferingFromLines counts them), both read at one moment.
[[nodiscard]] bool CountMonthSumsDifferingInMonth(DbConnection& conn, const MonthSumsMonth& month,
                                                  int* differing, QString* error = nullptr);
// Replaces the month's sums by the sums of its lines, inside the caller's open transaction (a
// connection without one is refused).  False, with the reason, when SQLite refuses a step; what
// was done then goes with the caller's rollback.
[[nodiscard]] bool RebuildMonthSumsOfMonth(DbConnection& conn, const MonthSumsMonth& month,
                                           QString* error = nullptr);

// Deletes the voucher lines of pzGL that `where` selects (a condition on pzGL's columns, text of
// the program's own with "?" for the values `params`), keeping the month sums in step without a
// trigger run per line: what the lines count for is read and added up per key first, then the
// month sums' delete trigger is set aside for the one DELETE (dropped and made again inside the
// transaction; every other trigger of pzGL runs as always), and the sums are lessened once per
// key.  Must run
// inside the caller's transaction, with which its steps stand or fall; `*deleted` is the number
// of lines deleted.  False, with the reason in `*error`, when there is no transaction or SQLite
// refuses a step; what was done then goes with the caller's rollback.
[[nodiscard]] bool DeleteLinesKeepingMonthSums(DbConnection& conn, const QString& where,
                                               const QVariantList& params, int* deleted,
                                               QString* error = nullptr);
