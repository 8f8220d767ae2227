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
namespace Xlsx {
class XlsxFile;
}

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
// The lines of a report that could not be made, with why when it is known.
QStringList ReportFailedLines(const QString& why = QString());
// The lines of a report that was made but could not be written, and why.
QStringList ReportWriteFailedLines(const QString& reportPath, const QString& why);

enum class ReportSaveOutcome {
    Written,
    Locked,  // a spreadsheet program holds the report open: nothing written
    Failed,  // the report cannot be written: nothing replaced
};

// Saves a filled report workbook as `reportPath` (the month report, a quick report's copy), the
// first sheet shown and its formulas computed when it is opened.  Locked only when a
// spreadsheet program holds `reportPath` open (its lock file, also one that appeared during the
// walk); any other failure is Failed, with the reason in `*error`.
ReportSaveOutcome SaveReportWorkbook(Xlsx::XlsxFile& book, const QString& reportPath,
                                     QString* error);

enum class MonthReportOutcome {
    Written,
    Locked,  // the report is open elsewhere; nothing changed
    Failed,  // the definition cannot be read, a cell cannot be written or the report cannot be
             // written; nothing changed
};

// Makes the report `reportPath` from the definition `bbdyPath`, writing its lines into `memo`
// (a definition without any cell gets the empty-definition explanation and an empty report).
// `sheetProgress` goes over each sheet's cells, its caption "报表<n>：".  The reason of a
// failure, for the log, in `*error`.
MonthReportOutcome MakeMonthReport(const QString& bbdyPath, const QString& reportPath,
                                   const QString& sysDataDir, const QString& bbdyFile,
                                   ReportCellFormulas& formulas, MemoSink& memo,
                                   SeriesProgress* sheetProgress, QString* error = nullptr);
