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
// finding or need a repair, and gives the gaps in the numbering.  It repairs: a voucher of an
// impossible year or month moves whole to the next free number of the bookkeeping month (named in
// the report), lines numbered 0 within a voucher are numbered again, a voucher's attachment count
// is made one, and quantities and prices on lines that keep none are cleared (their amounts stay;
// a damaged line keeps them).  The checks that walk the period's lines let SQLite step through
// them and take back only what they report.
//
// Neither check keeps another program copy waiting for long (PzJcCheckEnv.h): the one read of the
// lines goes in pieces of about the env's piece time, ending where a voucher ends; a step that
// reads every line of the period reads it a month at a time; the repairs are found outside any
// transaction and written in blocks (PzJcWriteInBlocks), each repair decided again from the rows
// as they are under the write lock, so that a voucher another copy saved, numbered or moved
// meanwhile is repaired as it is then, or left alone, and never merged with another.
//
// The check works in stages, each a unit of its own over what they share (VoucherCheckState: the
// check's connection, its period and the one read of the lines, LinePass, with what it names for
// each step, LineNarrowing): the numbers (VoucherNumberCheck: steps 1 to 3 and 8), the listings of
// single lines and balances (LineScanCheck: 4 to 7, 14 to 17), the repairs of vouchers
// (VoucherRepairs: 9 and 10), whole vouchers (WholeVoucherCheck: 11 to 13) and the quantities and
// prices (QuantityCheck: the repair of 17, and 18); CheckPzGL runs their steps in that order.
//
// CheckMonthSums compares the month sums (pzYjGL) with the lines a month at a time and builds
// afresh, each in a write transaction of its own, the months whose sums differ (compared again
// under the write lock), with one report line for the sums that differed.
//
// False, with the reason, when the set's database cannot be read or written (a saved query
// missing among them); the block of repairs under way is then undone, the blocks written before
// it stay (their report lines handed on).

#include <QString>

class PzJcCheckEnv;

[[nodiscard]] bool CheckPzGL(PzJcCheckEnv& env, QString* error);
// The same check with every step reading all the period's lines through its own statement, none
// narrowed first: what CheckPzGL must equal, for the tests and the benchmarks.
[[nodiscard]] bool CheckPzGLReadingEveryLine(PzJcCheckEnv& env, QString* error);
[[nodiscard]] bool CheckMonthSums(PzJcCheckEnv& env, QString* error);
