#pragma once
// The detail ledger (the function ledger_mx of LedgerTables.h, the rows of the saved query
// ZbmxA13), made while SQLite reads it: account after account (each code, letter case aside) and,
// within an account, month after month, so that what it holds at a time is one month of one code,
// however many lines the year has.
//
// The lines are read by one statement in the order of the index pzGL_year_kjdm (kLinesSql), which
// keeps each account's lines together with their months in ascending order; the opening rows of
// the range (a few per code and item, whatever the lines) are read first and kept.  A month's rows
// are made as the whole year's were: the runs of lines of one voucher, summary (letter case
// aside), day, attachment count and attribute, the running balances carried on from the month
// before, the month totals and the cumulative totals carried on likewise; an account that has no
// line in a month but an opening row there gets its opening and cumulative rows.  An account with
// a line whose month is not a number (a text, which the index orders after every number) is made
// as one piece.
//
// A month whose voucher numbers come in ascending order (none a text, which the index orders
// after every number, no second month value, such as 4.5 beside 4, counted as the same month,
// and not a Null month) is made voucher by voucher rather than at once: its rows a few dozen
// lines at a time, whole vouchers only, the opening rows with the first vouchers (those numbered
// 0 and below among them, which the running balance orders around the opening rows), the month
// and cumulative totals after the last; the running balance is carried on from piece to piece as
// from month to month.  Whether a month's numbers come in order is asked only where its first
// piece would end: a month that ends within one piece is made alike either way.  The texts of
// the pieces (codes, summaries, with the summaries' GBK sort keys) are kept from piece to piece
// until they are more than a few thousand, then dropped.  Internal to the database layer.

#include <memory>
#include <string>

#include "core/db/LedgerPieces.h"

namespace LedgerTables {

// The detail ledger of the code range args[0]..args[1] and year args[2]; its rows are made by
// Ready.  nullptr, with the reason in `*error`, when the tables cannot be read.
std::unique_ptr<Pieces::Result> ComputeDetailLedger(sqlite3* db, sqlite3_value** args,
                                                    std::string* error);

}  // namespace LedgerTables
