#pragma once
// The month report workbook of period end: the set's report definition 报表定义_帐套<id>.xlsx
// (in SysDataDir) with every formula cell of every sheet replaced by its figure for the month
// (ReportCellWalk.h), saved as 报表_帐套<id>_<YYYYMM>.xlsx in ReportDir.
//
// The definition is filled in memory and written through a temporary file beside the report:
// a failure leaves the earlier report of the month (or none), never a half-filled copy.  A
// report that a spreadsheet program holds open (LibreOffice's lock file ".~lock.<name>#" beside
// it) is not replaced.  The first sheet is made the active one and the spreadsheet program is
// told to compute the sheet's own formulas (totals over the figures) when it opens the file.

#include <QString>
#include <QStringList>

class MemoSink;
class ReportCellFormulas;
class SeriesProgress;

// "报表定义_帐套<id>.xlsx".
QString BbdyFileName(int ztId);
// "报表_帐套<id>_<YYYYMM>.xlsx".
QString MonthReportFileName(int ztId, int year, int month);
// LibreOffice's lock file of `path`: ".~lock.<name>#" in its folder.
QString SpreadsheetLockFile(const QString& path);

// The explanation of a missing (kind 0) or empty (any other kind) report definition.
QStringList BbdyFileLines(int kind, const QString& sysDataDir, const QString& bbdyFile);
// The lines of a report that cannot be replaced.
QStringList ReportLockedLines(const QString& reportPath);
// The lines of a report that could not be made.
QStringList ReportFailedLines();

enum class MonthReportOutcome {
    Written,
    Locked,  // the report is open elsewhere or cannot be replaced; nothing changed
    Failed,  // the definition cannot be read or a cell cannot be written; nothing changed
};

// Makes the report `reportPath` from the definition `bbdyPath`, writing its lines into `memo`
// (a definition without any cell gets the empty-definition explanation and an empty report).
// `sheetProgress` goes over each sheet's cells, its caption "报表<n>：".  The reason of a
// failure, for the log, in `*error`.
MonthReportOutcome MakeMonthReport(const QString& bbdyPath, const QString& reportPath,
                                   const QString& sysDataDir, const QString& bbdyFile,
                                   ReportCellFormulas& formulas, MemoSink& memo,
                                   SeriesProgress* sheetProgress, QString* error = nullptr);
