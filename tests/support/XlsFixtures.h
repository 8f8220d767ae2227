#pragma once
// Legacy .xls workbooks written record by record for tests of the .xls reader: a test shows
// exactly which BIFF8 records a file holds, and damages them on purpose.  The compound file
// around the workbook stream is written as spreadsheet programs write it (a stream under 4,096
// bytes in the small-stream area, a larger one in sectors of its own).

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport {

// One record: type, length, data.
QByteArray BiffRecord(std::uint16_t type, const QByteArray& data);

// A BIFF8 text: its length (one byte with `shortLength`, else two), an option byte and the
// characters, one byte each when every one fits (and `wide` is not asked for), else two.
QByteArray Biff8String(const QString& text, bool shortLength = false, bool wide = false);

// The shared-string table (SST) and its CONTINUE records, no record's data longer than
// `recordLimit` bytes: a text the limit cuts goes on in the next record after a new option
// byte, as spreadsheet programs write it.
QByteArray Biff8SharedStrings(const QStringList& texts, int recordLimit = 8224);

// The DIMENSION record: the rows and columns in use, `rows` and `cols` the first ones past them.
QByteArray BiffDimension(int rows, int cols);
// Cell records (rows and columns from 0).
QByteArray BiffNumber(int row, int col, int xf, double value);
QByteArray BiffRk(int row, int col, int xf, std::uint32_t rk);
QByteArray BiffLabelSst(int row, int col, int xf, std::uint32_t index);
QByteArray BiffLabel(int row, int col, int xf, const QString& text);
QByteArray BiffBool(int row, int col, bool value);
QByteArray BiffBlank(int row, int col, int xf);
// A formula cell (its formula a constant) with a number result, or with a text result in the
// STRING record after it.
QByteArray BiffFormulaNumber(int row, int col, int xf, double result);
QByteArray BiffFormulaText(int row, int col, const QString& result);

// The globals every workbook of these tests begins with: code page UTF-16, the date system,
// a font, the number format 164 "yyyy-mm-dd" and cell formats 0 to 15 (General) and
// 16 (format 14, a date), 17 (format 164) and 18 (format 22, a date and a time).
QByteArray Biff8Globals(bool date1904 = false);

// A whole workbook stream: BOF, `globals`, one BOUNDSHEET a sheet (each pointing at its
// substream), EOF, then each sheet's BOF, records and EOF.
QByteArray Biff8Workbook(const QByteArray& globals,
                         const std::vector<std::pair<QString, QByteArray>>& sheets);

// A BIFF5 workbook stream (as spreadsheet programs of the 1990s wrote it): BOF, the CODEPAGE
// record naming `codePage` (none when it is 0), `globals`, one BOUNDSHEET a sheet, EOF, then each
// sheet's BOF, records and EOF.  Its texts are bytes in the code page, as the caller gives them.
QByteArray Biff5Workbook(int codePage, const QByteArray& globals,
                         const std::vector<std::pair<QByteArray, QByteArray>>& sheets);
// A BIFF5 text cell: its bytes, as they are.
QByteArray Biff5Label(int row, int col, int xf, const QByteArray& bytes);

// A compound file whose stream "Workbook" holds `stream`.
QByteArray CompoundFileWith(const QByteArray& stream);

// An entry of a compound file: a stream and its bytes, or a storage holding other entries.
struct CompoundEntry {
    QString name;
    QByteArray stream;
    bool storage = false;
    int parent = -1;  // the storage holding it: -1 for the root, else its place in the list
};
// A compound file of `entries`, listed in its directory in this order after the root: each
// storage's children (the root's too) linked as a tree in the order of their names.
QByteArray CompoundFileOf(const std::vector<CompoundEntry>& entries);

// A small workbook of every kind of cell: sheet "凭证" with shared strings (one cut over a
// CONTINUE record), numbers, RK values, dates, a boolean, a blank with a style, a text cell and
// formulas with number and text results; sheet "第二" with one cell and, below it, the numbers
// 1 to `moreRows` in column A from row 3 on (300 of them take the workbook stream past 4,096
// bytes, out of the small-stream area).  What it reads as is in SmallXlsWorkbookCells.
QByteArray SmallXlsWorkbook(int moreRows = 0);
// Its workbook stream alone.
QByteArray SmallXlsWorkbookStream(int moreRows = 0);
struct XlsExpectedCell {
    int sheet, row, col;  // from 0, 1 and 1
    const char* text;
};
std::vector<XlsExpectedCell> SmallXlsWorkbookCells();

}  // namespace TestSupport
