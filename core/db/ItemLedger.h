#pragma once
// The ledger of accounts by auxiliary item with quantities (the function ledger_mf of
// LedgerTables.h): the rows of the saved query Zbmf13, as the SQL chain Zbmf3..Zbmf12 spells
// them out.  Per account and item (kjdm, fzdm1), month by month: the opening rows (one per side
// and attribute, quantities and amounts shown as 0), one row per voucher line and side of its
// code (flag 3; a code the chart holds twice with one side counts its line twice), the month
// totals (flag 8, quantities rounded to 4 places, amounts to 2) and the cumulative totals (flag
// 9, likewise).  The running balances yesl and yeje count every row of the account and item
// before it in the order (month, pzh, XhinPzh) or tied with it, on the row's side.  Rows alike
// in every column are given once.  Columns: kjdm, fzdm1, flag, kjfx, kjsx, year, month, day,
// pzh, XhinPzh, fjs, zy, fzdm2, qtxx1, qtxx2, jfsl, jfje, dfsl, dfje, yesl, yeje; the rows come
// in the order kjdm, fzdm1, year, month, flag, pzh, XhinPzh.  A statement that asks for one item
// (fzdm1 = x) gets the same rows of that item, computed from its lines alone.
//
// The rows are made while SQLite reads them, account after account (each code, letter case
// aside), from one statement that reads the lines in the order of the index pzGL_year_kjdm; the
// opening rows of the range (a few per code and item, whatever the lines) are read first and
// kept, with the texts read so far (the chart's codes, the opening rows' codes).  Rows that
// differ in their summary or notes alone come in the order the call first read those texts
// (letter case aside); the texts of the lines (summaries, notes and bill numbers) are kept for
// their batch only, which numbers them afresh in the order it reads them, and where two rows
// alike but for two such texts are put in order the lines before the batch are read again to
// find which of the texts the call read first (so that a batch rereads lines only when lines
// alike in their whole numbers differ in their texts, as a line entered twice).
// For one item, an account's rows are made month after month, the running balances and
// cumulative totals carried on from the month before, so that what is held at a time is one
// month of one code and item; an account with a line whose month is a text
// (which the index orders after every number) is made as one piece.  Over every item an account
// is made as one piece (its items come before its months in the ledger's order, its lines month
// by month in the index's).  Internal to the database layer.

#include <memory>
#include <string>

#include "core/db/LedgerPieces.h"

namespace LedgerTables {

// Computes the ledger of the code range args[0]..args[1] and year args[2]; with argc 4, only the
// rows of item args[3] (fzdm1 = args[3]).  nullptr, with the reason in `*error`, when the tables
// cannot be read.
std::unique_ptr<Pieces::Result> ComputeItemLedger(sqlite3* db, sqlite3_value** args, int argc,
                                                  std::string* error);

}  // namespace LedgerTables
