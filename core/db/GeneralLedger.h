#pragma once
// The general ledger (the function ledger_zz of LedgerTables.h, the rows of the saved query
// Zbzz13), made while SQLite reads it: first-level account after first-level account and, within
// an account, month after month, so that what it holds at a time is one month of one account,
// however many lines the year has.
//
// A month of an account is read from one reader per leaf code of the account (the leaves, each
// code letter case aside, in code order; one index search per leaf finds them), each reading its
// lines in the order of the index pzGL_year_kjdm: the months come in ascending order on every
// leaf, so the month's lines of each leaf follow one another.  Its rows are then made as the
// whole year's were: the lines of one voucher, summary (letter case aside), day, attachment count
// and side put together over the leaves in the order the leaves and their lines are read, the
// running balances carried on from the month before, the month totals and the cumulative totals
// carried on likewise.  An account with a line whose month is not a number (a text, which the
// index orders after every number) is read as one piece.
//
// A month whose leaves give their voucher numbers in ascending order (none a text, which the
// index orders after every number, and no second month value, such as 4.5 beside 4, counted as
// the same month) is read voucher by voucher rather than at once: each leaf's lines are read a
// few vouchers ahead from one search of the index (the lines of all the month's leaves together
// a few thousand at most), each voucher's lines then taken from every leaf in turn, its rows
// made a few dozen lines at a time.  Past the lines read ahead, a leaf with more lines in the
// month reads on from a statement kept standing on its next line (a few statements are kept:
// one stays parked on the first line of a leaf's next month, which spares that month's search,
// until a leaf of many lines takes it over) or searches the index again from that line's voucher
// number.  A leaf of few lines read by a statement not kept reads its next months ahead with the
// month before, whole, as far as a few lines go, sparing their searches.  Whether a month can be
// read voucher by voucher is told by the lines read ahead when they hold all of it, else by one
// search of the index.  A voucher row's sum adds its pieces in the same order and keeps the same
// first summary as when the month is read at once; the opening rows come with the first
// vouchers (those numbered 0 and below among them), the month and cumulative totals after the
// last.  Other months are read at once.  Internal to the database layer.

#include <memory>
#include <string>

#include "core/db/LedgerPieces.h"

namespace LedgerTables {

// The general ledger of the code range args[0]..args[1] and year args[2]; its rows are made by
// Ready.  nullptr, with the reason in `*error`, when the tables cannot be read.
std::unique_ptr<Pieces::Result> ComputeGeneralLedger(sqlite3* db, sqlite3_value** args,
                                                     std::string* error);

// The statements it runs besides those of LedgerTables.h (for tests that pin how SQLite runs
// them).
extern const char kFirstLeafSql[];       // ?1, ?2 the code range, ?3 the year
extern const char kNextLeafSql[];        // ?1 the leaf before, ?2 the range's end, ?3 the year
extern const char kLeafLinesSql[];       // ?1 the leaf, ?2 the year
extern const char kLeafLinesFromSql[];   // and ?3 the month to begin with
extern const char kLeafTextMonthSql[];   // ?1 the leaf, ?2 the year
extern const char kLeafOutOfOrderSql[];  // ?1 the leaf, ?2 the year, ?3 ?4 the month and the
                                         // whole month after it
extern const char kLeafVouchersSql[];    // ?1 the leaf, ?2 the year, ?3 ?4 month and number

}  // namespace LedgerTables
