#pragma once
// The balances of every account and item of a code range at the end of a month (the functions
// balance_ym, balance_ymx and balance_ymzz of LedgerTables.h): the rows of the saved queries
// JDY_YM_Kmfz3, JDY_YM_Kmfz5 and JDY_YM_Kmzz1, computed in one pass over the year's month sums
// (pzYjGL, DbSchema.h) and opening rows (yeGL), with the chart (kjkmGL) for balance_ymx and
// balance_ymzz.  Internal to the database layer.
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
// per chart row; Null when the chart lacks the code) and the balances at the end of the month
// slYE and jeYE (the year opening plus the year-to-date debits minus credits where kjfx is 0,
// else plus credits minus debits, each Null as 0, rounded to 4 and 2 places; a whole number
// where every figure is one, as SQL adds them up).
//
// balance_ymzz adds these rows up per first-level account and balance side, as the steps in the
// comment of JDY_YM_Kmzz1 (data/cwWrk/queries/40-balances.sql) spell out: per code (letter case
// aside) and kjfx first, then per code shown (the chart's first-level code that begins the
// code, letter case aside, or the code itself under none), name and kjfx, with SQL's sum() in
// the order of the rows and the totals rounded to cents.  Columns: year, kjdm, mc, kjfx, month,
// ncYE0, jfYJ, dfYJ, jfLJ, dfLJ, YE, ncYE1.  It reads the balances as they are made and keeps
// only its own rows.
//
// A wide range (2,000 sums in a month or more) is made in parts by helper threads while it is
// read (InParts.h, BalancesInParts).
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

// Computes the balances per first-level account and balance side of the code range
// args[0]..args[1], year args[2] and month args[3] (balance_ymzz: the rows of JDY_YM_Kmzz1).
std::unique_ptr<Pieces::Result> ComputeFirstLevelBalances(sqlite3* db, sqlite3_value** args,
                                                          std::string* error);

// The statements it runs (for tests that pin how SQLite runs them), with ?1, ?2, ?3, ?4 the code
// range, the year and the month and, in the ...OfItem ones, ?5 the item; in the ...Before ones,
// of a part of a range, ?2 is the first code after the part.
extern const char kFirstSumsMonthSql[];
extern const char kNextSumsMonthSql[];  // ?5 the month before
extern const char kMonthSumsSql[];      // ?4 the month read
extern const char kMonthSumsOfItemSql[];
extern const char kBalanceOpeningRowsSql[];
extern const char kBalanceOpeningRowsOfItemSql[];
extern const char kBalanceChartSql[];
extern const char kMonthSumsBeforeSql[];
extern const char kBalanceOpeningRowsBeforeSql[];
extern const char kBalanceChartBeforeSql[];
// The codes after ?1 up to ?2 of the sums of the last month with sums up to ?4.
extern const char kBalancePartCutsSql[];

}  // namespace LedgerTables
