#pragma once
// The voucher totals of every month per first-level account (the function totals_ymzz of
// LedgerTables.h): the rows of the saved query JD_YM_Kmzz, computed in one pass over the year's
// month sums (pzYjGL, DbSchema.h) with the chart's first-level accounts (kjkmGL, jc = 1).
// Internal to the database layer.
//
// The month sums of the code range and year are added up per month and code (letter case
// aside; the month, year and spelling shown are those of the first sum of the code in the
// month, in the order the sums are kept).  Each such total goes to every first-level row of the
// chart whose code begins the code (letter case aside; a chart row held twice counts it twice),
// or stays under its own code, without a name, when no first-level code begins it.  Rows per
// month, code shown and name (the name letter case aside), in that order (a Null month first,
// codes by their bytes, a Null name first).  Columns: year, month, kjdm, mc, jfjeHJ, dfjeHJ (the
// amounts rounded to cents, each Null when no line of the row holds a value).
//
// A wide range (2,000 sums in a month or more) is made a month at a time by helper threads while
// it is read (InParts.h).
//
// The sums are exact (whole ten-thousandths), so the figures are those of the lines added up in
// any order.

#include <memory>
#include <string>

#include "core/db/LedgerPieces.h"

namespace LedgerTables {

// Computes the totals of the code range args[0]..args[1] and year args[2].  nullptr, with the
// reason in `*error`, when the tables cannot be read.
std::unique_ptr<Pieces::Result> ComputeMonthTotals(sqlite3* db, sqlite3_value** args,
                                                   std::string* error);

// The statements it runs (for tests that pin how SQLite runs them), with ?1, ?2, ?3 the code
// range and the year.
extern const char kTotalsSumsSql[];
extern const char kFirstLevelChartSql[];
// Of the totals made a month at a time, with ?4 the month (the one before, in ...NextMonth...).
extern const char kTotalsMonthSumsSql[];
extern const char kTotalsFirstMonthSql[];
extern const char kTotalsNextMonthSql[];
extern const char kTotalsMonthCountSql[];

}  // namespace LedgerTables
