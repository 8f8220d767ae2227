#pragma once
// The balances of every account and item of a code range at the end of a month (the functions
// balance_ym and balance_ymx of LedgerTables.h): the rows of the saved queries JDY_YM_Kmfz3 and
// JDY_YM_Kmfz4, computed in one pass over the year's month sums (pzYjGL, DbSchema.h) and opening
// rows (yeGL), with the chart (kjkmGL) for balance_ymx.  Internal to the database layer.
// The rows are made a code at a time while SQLite reads them: a month of the whole chart is
// never held at once, only the chart, the opening rows and the sums of the code being read.
//
// Per key (kjdm letter case aside, fzdm1; a Null is a value of its own), in the order kjdm,
// fzdm1 (the code as the code columns order, the item as SQL orders values): every key with an
// opening row in the year or a voucher line up to the month.  Columns: year and month (the
// values asked for), kjdm (a spelling its lines or opening rows have), fzdm1; ncSL, ncJE, SL, JE
// (the opening rows' sums, Null without one); the month's movements jfslYJ, jfjeYJ, dfslYJ,
// dfjeYJ and the year-to-date movements jfslLJ, jfjeLJ, dfslLJ, dfjeLJ (the lines up to the
// month, and the earlier movements of the opening rows whose month is reached), quantities
// rounded to 4 places and amounts to 2, each Null when nothing with a value counts; balance_ymx
// adds the account's kjlb, kjfx, kjsx, kjhb (lb, fx, sx, hb of each chart row of the code, a row
// per chart row; Null when the chart lacks the code).
//
// The lines' sums are exact (whole ten-thousandths), so the figures are those of the lines
// added up in any order.  A statement that asks for one item (fzdm1 = x) gets the same rows of
// that item, computed from its sums alone.

#include <memory>
#include <string>

#include "core/db/LedgerPieces.h"

namespace LedgerTables {

// Computes the balances of the code range args[0]..args[1], year args[2] and month args[3];
// with argc 5, only those of item args[4].  `withChart` adds the chart's columns.  nullptr, with
// the reason in `*error`, when the tables cannot be read.
std::unique_ptr<Pieces::Result> ComputeMonthBalances(sqlite3* db, sqlite3_value** args, int argc,
                                                     bool withChart, std::string* error);

// The statements it runs (for tests that pin how SQLite runs them), with ?1, ?2, ?3, ?4 the code
// range, the year and the month and, in the ...OfItem ones, ?5 the item.
extern const char kFirstSumsMonthSql[];
extern const char kNextSumsMonthSql[];  // ?5 the month before
extern const char kMonthSumsSql[];      // ?4 the month read
extern const char kMonthSumsOfItemSql[];
extern const char kBalanceOpeningRowsSql[];
extern const char kBalanceOpeningRowsOfItemSql[];
extern const char kBalanceChartSql[];

}  // namespace LedgerTables
