#pragma once
// The last results of the formula cells of a legacy .xls workbook.  FreeXL, which reads the
// other cells, skips formula records, although each holds the result the spreadsheet program
// computed when it saved the file.  This reads them from the workbook stream itself: the
// compound file (sectors, allocation table, directory, small-stream area) is walked to the
// "Workbook" (or "Book") stream, and in it the FORMULA records of every worksheet, the STRING
// record that follows a text result, and the XF and FORMAT records that tell whether a number
// shows a date.  Every size, offset and chain in the file is checked; a damaged file gives what
// could be read, never more.

#include <map>
#include <vector>

#include <QString>

namespace Xlsx {

struct XlsFormulaResult {
    int row = 0;   // from 1
    int col = 0;   // from 1
    QString text;  // as the readers give values: General numbers, "TRUE"/"FALSE", dates as text
};

// Sheet name -> the formula results of that worksheet, in the file's order.  Empty when the
// file is not a compound file with a BIFF5 or BIFF8 workbook stream.
std::map<QString, std::vector<XlsFormulaResult>> ReadXlsFormulaResults(const QString& path);

}  // namespace Xlsx
