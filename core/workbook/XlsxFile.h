#pragma once
// An existing .xlsx workbook opened to be read, or patched and saved: the report definitions
// and templates whose formula cells are filled in, the month reports, and every workbook the
// operator gives to an import.
//
//   Xlsx::XlsxFile book;
//   if (!book.Open(path, &error)) ...
//   const int sheet = 0;
//   const Xlsx::CellRange used = book.UsedRange(sheet);
//   QString text = book.CellText(sheet, 3, 2);        // "B3" as text
//   book.SetCellText(sheet, 3, 2, "1234.5");          // becomes the number 1234.5, style kept
//   book.ForceRecalculation();
//   if (!book.Save(&error)) ...                       // the file is untouched on failure
//
// Every part is read in its own encoding (PartText.h), and each cell at its reference, its value
// as the import reader reads it (SheetXml.h).  Reading gives every cell as text: shared, inline
// and rich strings as their plain text;
// numbers as the General format shows them, with "." (FormatGeneralNumber), and a number whose
// cell shows a date as the date (DateSerialText: "2024-01-05"), as the import reader gives
// them; booleans as "TRUE" and "FALSE"; a formula cell as its cached value; an error value as
// "".
//
// Patching changes only what is asked: the sheet XML of the cells written, the column and
// row entries changed, and for ForceRecalculation and SetFirstSheetActive the workbook part
// (and the calculation chain, which is removed).  Every other part of the package (styles,
// shared strings, other sheets, drawings, defined names...) is copied byte for byte, in its
// compressed form, unpacked beside to be checked against its entry as it is copied, and so are
// the untouched elements of a changed sheet: merges, widths, page setup and the styles of cells
// all stay.
//
// Sheets are numbered from 0 in the workbook's order; rows and columns from 1.  A sheet number
// outside the workbook reads as empty and makes a write return false.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/workbook/CellStyle.h"

namespace Xlsx {

class XlsxFile {
public:
    XlsxFile();
    ~XlsxFile();
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    // Reads the package; its sheets, shared strings and styles are read when first asked for.
    // False, with the reason in `*error`, when the file cannot be read (it is no file, or lists
    // more entries than kMaxPackageEntries, counted before the file is read), is not an .xlsx
    // workbook (no workbook part or no sheet) or its relationships are damaged (an Id given
    // twice, two workbooks, two shared-string tables or two styles parts: ReadRelationships).
    // Shared strings or styles that cannot be read (damaged, or beyond what the workbook may
    // take) are refused when first needed, with the reason in LastError, and so is every sheet
    // that needs them after (ReadSheet).  What the workbook takes, the package and every part
    // read, stays within kMaxXlsxFileMemory: a sheet that would take more is refused before its
    // tree is built, and LastError says why, naming it.
    [[nodiscard]] bool Open(const QString& path, QString* error);
    const QString& Path() const { return path_; }

    QStringList SheetNames() const;
    // Reads the sheet when it has not been read yet, every cell's value with it.  False, with
    // the reason in LastError, when it cannot be read whole: the workbook has no such sheet, its
    // part is damaged, it would take more than the workbook may (kMaxXlsxFileMemory), a cell's
    // value is none (SheetXml.h: a boolean "true", a number "1e999"), a cell shows a shared
    // string the table does not hold or the shared strings cannot be read, or a number is there
    // and the styles, which tell whether it shows a date, cannot be read.  A sheet refused once
    // is not read again: every later call on it fails at once with the same reason, and the
    // calls below read it as a sheet without cells.  Once it is read, CellText of it fails for no
    // cell: a caller that checks ReadSheet never reads a blank for a cell it could not read.
    [[nodiscard]] bool ReadSheet(int sheet) const;
    // Index of the sheet of that name (case ignored), or -1.
    int SheetIndex(const QString& name) const;

    // The rectangle of the cells present in the sheet (a cell with only a style counts);
    // empty when the sheet has no cell.
    CellRange UsedRange(int sheet) const;
    // The cells present in the sheet (style-only cells too) as (row, column), by row, then
    // column; empty for a sheet that cannot be read.
    std::vector<std::pair<int, int>> CellsPresent(int sheet) const;
    QString CellText(int sheet, int row, int col) const;
    // The formula of a cell without its "=" (empty when it holds none).
    QString CellFormula(int sheet, int row, int col) const;
    // True when the cell holds a number (or a formula whose cached value is a number).
    bool CellIsNumber(int sheet, int row, int col) const;
    // The look of a cell: its own style, else its row's, else its column's.
    CellStyle CellStyleAt(int sheet, int row, int col) const;
    std::vector<CellRange> Merges(int sheet) const;
    // Width in characters; 0 when the column is hidden; -1 when the sheet's default applies.
    double ColumnWidth(int sheet, int col) const;
    // Height in points; 0 when the row is hidden; -1 when the default applies.
    double RowHeight(int sheet, int row) const;
    PageSetup PageSetupOf(int sheet) const;
    // Why the last call failed (a sheet that cannot be read, a cell outside the sheet...).
    const QString& LastError() const { return lastError_; }

    // Writes a value as the operator would type it: text that reads completely as a decimal
    // number (ParseDecimalText) becomes a numeric cell, other text a string, and the empty
    // text removes the value.  The cell keeps its style (a new cell takes its row's or its
    // column's); a formula that stood there is dropped (the other cells of a shared formula
    // it defined keep computing: each is given the formula as its own).  Missing rows and cells are
    // created in order.  False when the sheet or cell does not exist or the sheet cannot be
    // read.
    bool SetCellText(int sheet, int row, int col, const QString& text);
    bool SetCellNumber(int sheet, int row, int col, double value);
    // Width in characters, 0 hides the column; the other columns of a shared entry keep theirs.
    bool SetColumnWidth(int sheet, int col, double width);
    // Height in points, 0 hides the row.
    bool SetRowHeight(int sheet, int row, double points);
    // Gives the row's font the colour `rgb` (0xRRGGBB), as a spreadsheet program's row font
    // colour does: the row's own format (which its empty cells show) and every cell present in
    // it keep their look but for the colour.  The formats it needs are added to the styles part
    // once each.  False when the sheet cannot be read, the row is outside the sheet or the
    // workbook has no styles part.
    bool SetRowFontColor(int sheet, int row, std::uint32_t rgb);
    // Makes the first sheet the one shown (and the only selected one) when the file opens.
    void SetFirstSheetActive();
    // Makes a spreadsheet program compute every formula when the file opens: the calculation
    // chain is removed, full calculation on load is set, and the cached results of the
    // formulas of every sheet are dropped (a program that never recalculates on load then
    // still has to compute them); sheets without cached formula results are left as they are.
    void ForceRecalculation();
    bool IsModified() const;

    // Writes the workbook over the file it was opened from, or to `path`, through a temporary
    // file in the target's folder; a workbook without changes is written as it was read.  The
    // new package is written a part at a time, the sheets not read streamed through a cell at
    // a time (within kMaxXlsxFileMemory).  Every part copied or read is checked against its entry
    // (its size and CRC-32), also when the workbook is written as it was read.  False, with the
    // reason in `*error`, when a part cannot be written, a part is damaged (naming it, and its
    // sheet, and why), a part of XML the readers read would be refused by them (one not read here,
    // or refused: a sheet not walked, shared strings or styles no cell needed; PartText), a sheet
    // whose cached results are dropped cannot be read or the file cannot be replaced; the target
    // is then unchanged and no temporary file is left.
    [[nodiscard]] bool Save(QString* error);
    [[nodiscard]] bool SaveAs(const QString& path, QString* error);

    struct Sheet;  // one worksheet part as read (internal)

private:
    struct Package;
    Sheet* LoadSheet(int sheet) const;
    Sheet* EditCell(int sheet, int row, int col, void** cellNode);
    bool LoadStyles() const;
    // The cell format `xfIndex` with its font coloured `rgb`, added when missing; -1 on failure.
    int RecolouredStyle(int xfIndex, std::uint32_t rgb);
    // What the style shows of a number: DateFormatKind of its number format.
    int DateKindOfStyle(int xfIndex) const;
    bool Date1904() const;
    bool LoadSharedStrings() const;
    bool WriteFile(const QString& path, const QByteArray& bytes, QString* error);

    QString path_;
    std::unique_ptr<Package> pkg_;
    mutable QString lastError_;
};

}  // namespace Xlsx
