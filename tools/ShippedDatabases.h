#pragma once
// Builds the three databases the program ships, from the reviewed text sources in data/:
//
//   data/cwSys/<table>.tsv      rows of the system database cwSys.mdb
//   data/cwFrm/<table>.tsv      rows of the template database cwFrm.mdb
//   data/cwWrk/<table>.tsv      rows of the blank account-set database cwWrk.mdb (none yet)
//   data/cwWrk/queries/*.sql    its saved queries with their parameter declarations, created in
//                               file-name order (SavedQueries.h)
//   data/<db>/sqlite_stat1.tsv  the query planner's statistics of a database: rows of
//                               sqlite_stat1 (columns tbl, idx, stat), each naming a table of the
//                               database and one of its indexes
//
// The statistics describe the rows of a typical database of its kind (how many lines a year, an
// account and a voucher have), so that SQLite's planner, which cannot see the values a saved
// query reads through qp(), still knows that "year = ?" selects far more rows than "year = ? and
// kjdm = ?", and builds a temporary index where a join with a large table needs one.  They are
// hints only: the results never depend on them.
//
// The tables and indexes come from the schema (core/db/DbSchema.h).  A row file is UTF-8 text:
// lines beginning with "#" and empty lines are skipped, the first other line names the columns
// (tab-separated), each further line is one row.  In a cell, \N stands for NULL, and \t, \n, \r and
// \\ for a tab, a line feed, a carriage return and a backslash; any other backslash is itself.  An
// empty cell is the empty text; a numeric column needs a number and a Yes/No column 0 or 1.
// The search codes (py, wb) of the template charts (kjkmGL0) and sample items (fzkmGL0) that a
// source leaves empty are computed from the names (accountsets/sets/NameCodes.h).
//
// Each database is written to a temporary file beside its target and renamed over it only when
// every step succeeded, so a failed build never leaves a half-made database.

#include <QString>

#include "core/db/DbSchema.h"

class DbConnection;

namespace ShippedDatabases {

// The name of the statistics table, and of its row file without ".tsv".
inline const QString kStatisticsTable = QStringLiteral("sqlite_stat1");

// The file name of the database of `kind` ("cwSys.mdb", "cwFrm.mdb", "cwWrk.mdb") and the
// folder of data/ that holds its sources ("cwSys", ...).
QString FileName(DbSchema::DbKind kind);
QString SourceFolder(DbSchema::DbKind kind);

// Loads one row file into `table` on the connection (inside the caller's transaction, if any).
// False, with the reason naming the file and line, for an unknown column, a value that does not
// fit its column, or a row with the wrong number of cells.
[[nodiscard]] bool LoadRows(DbConnection& conn, const DbSchema::Table& table, const QString& file,
                            QString* error);

// Builds the database of `kind` from `dataDir` into `target`.  False with the reason; `target`
// is then as it was.
[[nodiscard]] bool BuildDatabase(DbSchema::DbKind kind, const QString& dataDir,
                                 const QString& target, QString* error);

// Builds cwSys.mdb, cwFrm.mdb and cwWrk.mdb into `outDir` (created when missing).
[[nodiscard]] bool BuildAll(const QString& dataDir, const QString& outDir, QString* error);

// Brings the installed database `installed` (the template database cwFrm.mdb or the blank
// account set cwWrk.mdb of a data root, which a running program copy may have open) to the
// content of the shipped database `shipped`.  Its content is replaced in place (DbFileCopy.h
// ReplaceDbContents), never by renaming or copying a file over it, and only when it differs:
// `*replaced` tells which.  With `markIni` (the data root's cw.ini), a replacement first writes
// [general] upgrade=9 there, so that the next start brings every account set to the new blank
// set (also when the replacement is interrupted).  False, with the reason, when either file
// cannot be read, the mark cannot be written or the database stays in use for longer than ten
// seconds; the installed database then keeps its content.
[[nodiscard]] bool UpdateInstalled(const QString& installed, const QString& shipped, bool* replaced,
                                   QString* error, const QString& markIni = QString());

}  // namespace ShippedDatabases
