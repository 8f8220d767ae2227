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

    explicit NewSheet(QString name) : name_(std::move(name)) {}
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
};

class NewWorkbook {
public:
    NewWorkbook();
    ~NewWorkbook();
    NewWorkbook(const NewWorkbook&) = delete;
    NewWorkbook& operator=(const NewWorkbook&) = delete;

    // Adds a sheet behind the others.  The name must be a legal sheet name (LegalSheetName
    // makes one) and unique without regard to case; Save fails otherwise.
    NewSheet& AddSheet(const QString& name);
    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    NewSheet& Sheet(int index) { return *sheets_.at(static_cast<size_t>(index)); }
    const NewSheet& Sheet(int index) const { return *sheets_.at(static_cast<size_t>(index)); }
    // Index of the sheet of that name (case ignored), or -1.
    int SheetIndex(const QString& name) const;
    // Moves the sheet at `from` so that it stands at `to` (0-based); the sheet objects stay.
    void MoveSheet(int from, int to);
    // The sheet shown when the file is opened (0-based; the first by default).
    void SetActiveSheet(int index) { active_ = index; }

    // Registers a style and returns its number (the same number for an equal style).
    int AddStyle(const CellStyle& style);
    const CellStyle& Style(int id) const { return styles_.at(static_cast<size_t>(id)); }

    // Writes the workbook to `path`.  False, with the reason in `*error`, when the workbook is
    // not valid (no sheet, a bad or repeated sheet name, a call outside a sheet, overlapping
    // merges) or the file cannot be written; the file at `path` is then unchanged and no
    // temporary file is left.
    [[nodiscard]] bool Save(const QString& path, QString* error) const;

private:
    struct SheetWriter;  // writes one sheet through libxlsxwriter (NewWorkbook.cpp)

    QString Validate() const;

    std::vector<std::unique_ptr<NewSheet>> sheets_;
    std::vector<CellStyle> styles_;
    std::map<QString, int> styleIds_;  // serialised style -> id
    int active_ = 0;
};

// Why `name` cannot be a sheet name (empty when it can): 1 to 31 characters, none of
// []:*?/\ and no apostrophe at either end.
QString SheetNameProblem(const QString& name);
// A legal sheet name made from `wanted`: forbidden characters become "_", apostrophes at the
// ends are dropped, the text is cut to 31 characters; an empty result becomes "Sheet1".
QString LegalSheetName(const QString& wanted);

}  // namespace Xlsx
