#pragma once
// The data check's checks of the voucher lines (pzGL, one row per line with the voucher header
// year, month, pzh repeated; XhInPzh the line's place in its voucher, fjs attachments, zy
// summary, kjdm/kjsx account and its attribute, fzdm1/fzsx item and its currency flag, fzdm2 the
// journal's counter-party, jf/df debit and credit with their quantity sl, price dj and amount je,
// bz "1" for a line that keeps no quantity).
//
// CheckPzGL runs whether or not the master-data checks do.  It reports the latest voucher,
// illegal numbers, attributes and currency flags that differ from the chart and the items, gaps
// in the numbering, empty summaries (switch CheckQmjz_zy), unbalanced vouchers, vouchers with
// several debit and several credit accounts (switch CheckMultiJD), unknown codes, items and
// counter-parties, quantity and currency data that is missing or does not agree with its
// amount, and damaged lines (a text or a blob in any quantity, price or amount of any line, named
// by voucher and line, and left as it is).  One read of the period's lines, in the order of their
// vouchers, narrows what the later steps read to the lines and vouchers that may give them a
// finding or need a repair, and gives the gaps in the numbering.  In one transaction it repairs: a
// voucher of an impossible year or month moves whole to the next free number of the bookkeeping
// month (named in the report), lines numbered 0 within a voucher are numbered again, a voucher's
// attachment count is made one, and quantities and prices on lines that keep none are cleared
// (their amounts stay; a damaged line keeps them).  The checks that walk the period's lines let
// SQLite step through them and take back only what they report.
//
// CheckMonthSums compares the month sums (pzYjGL) with the lines and, when any differs, builds
// them afresh from the lines, in one transaction, with a report line.
//
// False, with the reason, when the set's database cannot be read or written (a saved query
// missing among them); the check's repairs are then undone.

#include <QString>

class PzJcCheckEnv;

[[nodiscard]] bool CheckPzGL(PzJcCheckEnv& env, QString* error);
// The same check with every step reading all the period's lines through its own statement, none
// narrowed first: what CheckPzGL must equal, for the tests and the benchmarks.
[[nodiscard]] bool CheckPzGLReadingEveryLine(PzJcCheckEnv& env, QString* error);
[[nodiscard]] bool CheckMonthSums(PzJcCheckEnv& env, QString* error);
