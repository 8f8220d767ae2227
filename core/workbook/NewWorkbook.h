#pragma once
// A new workbook built in memory and written as one .xlsx file: the books, reports and exports
// of every subsystem are laid out here and saved in one step.
//
//   Xlsx::NewWorkbook book;
//   const int amount = book.AddStyle({.numberFormat = Xlsx::kAmountFormat});
//   Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("总账"));
//   sheet.SetText(1, 1, QStringLiteral("科目"));
//   sheet.SetNumber(2, 2, 1234.5, amount);
//   sheet.SetBorders({1, 1, 2, 2}, Xlsx::kBorderAll);
//   sheet.SetColumnWidth(3, 0);                 // hidden
//   if (!book.Save(path, &error)) ...           // the target is untouched on failure
//
// Cells hold a number, a text, a formula or nothing (a blank that only carries a style).  A
// style is registered once (AddStyle) and cells refer to it by its number; style 0 is the
// default look.  Thin borders given over a range (SetBorders) are kept apart from the cell's
// style and added to it when the file is written, so values and borders may be set in any
// order.  Rows and columns count from 1; a call outside the sheet (rows 1 to 1,048,576,
// columns 1 to 16,384) is not carried out and makes Save fail with the reason.
//
// Save writes through libxlsxwriter (never its constant-memory mode) into a temporary file in
// the target's folder and renames it over the target only when everything was written.
//
// A workbook too large to hold (a year of ledgers, one sheet per account) is streamed instead:
//
//   Xlsx::NewWorkbook book;
//   if (!book.StreamTo(path, &error)) ...       // before the first sheet
//   Xlsx::NewSheet& sheet = book.AddSheet(...);  // the same calls as above
//   ... sheet.ReleaseRowsBefore(row);            // rows above `row` are final: written and freed
//   book.AddSheet(...);                          // the sheet before is finished and freed
//   book.MoveSheet(last, 0);                     // order and names stay changeable to the end
//   if (!book.Save(path, &error)) ...
//
// Each sheet's rows go, as they are released, through a deflater into a scratch file; when the
// next sheet is added, the sheet's head (its used range and column widths) and its tail (merges,
// page setup) are written around them into the package, a temporary file in the target's
// folder.  Save writes the workbook part and the styles and renames the file over the target,
// The names, order and print titles of the finished sheets wait in a scratch file of fixed
// records, so memory holds the rows not yet released of one sheet and twelve bytes per finished
// sheet (its place in the order and a hash of its name), whatever the number of rows and
// sheets.  A finished sheet is freed: a reference to it must not be used after the next
// AddSheet (Sheet(i) gives a stand-in with its name that refuses every call and fails the
// save).  What a streamed workbook refuses: a call on a row already released (a cell, a
// border, a row height); it fails the save with the sheet and cell named, as a call outside the
// sheet does.  Merges, column widths and the page setup may be given at any time until the
// sheet is finished, since they are written with its head and tail.  In memory (without
// StreamTo) ReleaseRowsBefore does nothing, so one writer serves both.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/workbook/CellStyle.h"

namespace Xlsx {

class NewWorkbook;

class NewSheet {
public:
    NewSheet(const NewSheet&) = delete;
    NewSheet& operator=(const NewSheet&) = delete;

    const QString& Name() const { return name_; }

    void SetNumber(int row, int col, double value, int style = 0);
    // Text of at most 32,767 characters (UTF-16 units, as spreadsheet programs count them); a
    // longer text fails the save with the cell named.
    void SetText(int row, int col, const QString& text, int style = 0);
    // The same with text already in UTF-8 (the fast path for large exports).
    void SetTextUtf8(int row, int col, const QByteArray& utf8, int style = 0);
    // Text as a grid holds it: text that reads completely as a decimal number
    // (ParseDecimalText) becomes a number, any other text stays text, and an empty text leaves
    // only the style.
    void SetValue(int row, int col, const QString& text, int style = 0);
    // A formula such as "=SUM(B2:B9)" (the "=" may be left out).  `cachedResult` is the value
    // shown by a program that does not recalculate on opening; without one (or with 0) the
    // cell carries no result, so such a program computes it.  The file asks for a full
    // recalculation on load.
    void SetFormula(int row, int col, const QString& formula, int style = 0,
                    double cachedResult = 0);
    // An empty cell that shows a style (borders, fill of a table's empty places).
    void SetBlank(int row, int col, int style);
    // Changes the style of a cell and keeps its value.
    void SetStyle(int row, int col, int style);
    // Adds thin borders on the given edges of every cell of the range (see BorderEdge).
    void SetBorders(const CellRange& range, std::uint8_t edges);
    // Merges the range into one cell showing the first cell's value; a single cell is left
    // alone.  Ranges must not overlap (Save fails otherwise).
    void Merge(const CellRange& range);
    // Width in characters of the default font; 0 hides the column.
    void SetColumnWidth(int col, double width);
    // Height in points; 0 hides the row.
    void SetRowHeight(int row, double points);
    // Rows 1 to row - 1 are final: a streamed workbook writes them out and frees them (see the
    // head of this file); a workbook kept in memory keeps them.
    void ReleaseRowsBefore(int row);
    PageSetup& Page() { return page_; }
    const PageSetup& Page() const { return page_; }

private:
    friend class NewWorkbook;
    enum class Kind : std::uint8_t { None, Blank, Number, Text, Formula };
    struct Cell {
        union {
            double number;
            std::uint32_t text;  // index into texts_
        };
        std::uint32_t style;
        Kind kind;
        std::uint8_t borders;
    };

    explicit NewSheet(QString name, NewWorkbook* book) : name_(std::move(name)), book_(book) {}
    Cell* Touch(int row, int col);
    void Fail(const QString& what, int row, int col);
    std::uint32_t AddText(QByteArray utf8);

    QString name_;
    std::vector<std::vector<Cell>> rows_;  // rows_[row - 1][col - 1]
    std::vector<QByteArray> texts_;        // texts and formulas, UTF-8
    std::unordered_map<std::uint64_t, double> formulaResults_;
    std::vector<CellRange> merges_;
    std::map<int, double> colWidths_;
    std::map<int, double> rowHeights_;
    PageSetup page_;
    QString error_;  // the first call that could not be carried out
    NewWorkbook* book_;
    int rowBase_ = 0;        // rows 1 to rowBase_ are released (streamed workbooks only)
    bool finished_ = false;  // the stand-in of a finished sheet (streamed workbooks only)
};

class NewWorkbook {
public:
    NewWorkbook();
    ~NewWorkbook();
    // Streams the workbook to `path` (see the head of this file); called before the first sheet
    // is added.  False, with the reason, when the temporary file cannot be made beside `path`.
    [[nodiscard]] bool StreamTo(const QString& path, QString* error);
    bool IsStreamed() const { return stream_ != nullptr; }
    NewWorkbook(const NewWorkbook&) = delete;
    NewWorkbook& operator=(const NewWorkbook&) = delete;

    // Adds a sheet behind the others.  The name must be a legal sheet name (LegalSheetName
    // makes one) and unique without regard to case; Save fails otherwise.
    NewSheet& AddSheet(const QString& name);
    int SheetCount() const;
    NewSheet& Sheet(int index);
    const NewSheet& Sheet(int index) const;
    // Index of the sheet of that name (case ignored), or -1.
    int SheetIndex(const QString& name) const;
    // Moves the sheet at `from` so that it stands at `to` (0-based); the sheet objects stay.
    void MoveSheet(int from, int to);
    // The sheet shown when the file is opened (0-based; the first by default).
    void SetActiveSheet(int index) { active_ = index; }
    // The creation time written into the file's document properties, in seconds since 1970
    // (0: the time of saving).  A fixed time makes equal workbooks byte-identical files, as the
    // build's generated workbooks must be.  Used by the in-memory writer.
    void SetCreatedTime(std::int64_t secondsSince1970) { created_ = secondsSince1970; }

    // Registers a style and returns its number (the same number for an equal style).
    int AddStyle(const CellStyle& style);
    const CellStyle& Style(int id) const { return styles_.at(static_cast<size_t>(id)); }

    // Writes the workbook to `path` (a streamed workbook: finishes it, `path` being the one
    // given to StreamTo).  False, with the reason in `*error`, when the workbook is
    // not valid (no sheet, a bad or repeated sheet name, a call outside a sheet, overlapping
    // merges) or the file cannot be written; the file at `path` is then unchanged and no
    // temporary file is left.
    [[nodiscard]] bool Save(const QString& path, QString* error) const;

private:
    struct SheetWriter;  // writes one sheet through libxlsxwriter (NewWorkbook.cpp)
    struct Stream;       // the streaming path (NewWorkbookStream.cpp)
    friend class NewSheet;

    QString Validate() const;
    QString ValidateSheet(const NewSheet& sheet) const;
    // Streaming: writes the sheet's rows before `row`, and finishes the last sheet.
    void StreamRows(NewSheet& sheet, int beforeRow);
    NewSheet& AddStreamedSheet(const QString& name);
    void FinishStreamedSheet();
    NewSheet& StreamedSheet(int index) const;
    void MoveStreamedSheet(int from, int to);
    int StreamedSheetIndex(const QString& name) const;
    bool SaveStreamed(const QString& path, QString* error);

    std::vector<std::unique_ptr<NewSheet>> sheets_;
    std::vector<CellStyle> styles_;
    std::map<QString, int> styleIds_;  // serialised style -> id
    int active_ = 0;
    std::int64_t created_ = 0;
    std::unique_ptr<Stream> stream_;
};

// Why `name` cannot be a sheet name (empty when it can): 1 to 31 characters, none of
// []:*?/\ nor a character XML cannot carry in the workbook part (a C0 control, U+FFFE, U+FFFF,
// half of a UTF-16 pair alone: the readers would refuse the file), and no apostrophe at either
// end.
QString SheetNameProblem(const QString& name);
// A legal sheet name made from `wanted`: forbidden characters become "_", apostrophes at the
// ends are dropped, the text is cut to 31 characters; an empty result becomes "Sheet1".
QString LegalSheetName(const QString& wanted);

}  // namespace Xlsx
