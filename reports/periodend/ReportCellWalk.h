#pragma once
// The cell walk of a report workbook: every formula cell of a sheet replaced by its figure.  The
// month report of period end walks every sheet of the set's report definition (MonthReport.h);
// the quick report walks the first sheet of its workbook the same way.
//
// A cell's text, blanks and control characters cut at both ends (a full-width blank "　" stays)
// and every "？" read as "?", is a formula cell when it begins with "?"; its formula is the rest,
// cut to 1000 GBK bytes.  A formula without "序列" is a single formula: its cell gets
// "(公式错误)" when it fails, nothing for the value "0", else the value.  A formula with "序列"
// is a series, evaluated by each of these tests that holds, in this order: "辅助" without
// "序列2" (the first item form), "辅助" with "序列2" (the second), "会计" (the account series);
// one that passes none stays as it is.  A failing series writes "(公式错误)" into its cell; else
// its values go into the cell and the cells below it, or, for an item series with "横向", the
// cells to its right up to column 200.
//
// The sheet is walked column by column, top to bottom, within rows up to the used range's last
// row + 15 and columns up to its last column + 10 (counted from the used range's end, so a sheet
// whose cells begin far down is walked to its end).  Only the cells present are visited, those
// the walk writes included, in that order: a value written below the cell is met next in the same
// column, one written to the right when the walk reaches its column.  After a downward series
// whose row plus value count reaches the row bound the walk goes on with the next column.
//
// A value that reads as a number (exponent form too) becomes a number cell; every cell keeps its
// style.

#include <QString>

#include "reports/FormulaEvaluator.h"
#include "reports/series/SeriesFormulas.h"

namespace Xlsx {
class XlsxFile;
}
class ReportFormulaRun;

// Rows and columns beyond the used range that the walk still visits.
inline constexpr int kWalkExtraRows = 15;
inline constexpr int kWalkExtraColumns = 10;
// An item series across writes no value beyond this column.
inline constexpr int kWalkLastSeriesColumn = 200;
// Formulas are cut to this many GBK bytes.
inline constexpr int kWalkFormulaMaxBytes = 1000;
// How many values a series may give (positions 0 to 3000).
inline constexpr int kWalkSeriesRoom = 3001;
// What a failing formula leaves in its cell.
inline const QString kWalkFormulaError = QStringLiteral("(公式错误)");

// The formulas a walk evaluates, answered by a formula run (RunCellFormulas) or by a test.
class ReportCellFormulas {
public:
    enum class Series { Fz, Fz2, Kj };
    virtual ~ReportCellFormulas() = default;
    virtual FormulaResult Single(const QString& formula) = 0;
    virtual SeriesResult SeriesOf(Series kind, const QString& formula) = 0;
};

// The formulas of a walk answered by a formula run that the caller has opened.
class RunCellFormulas final : public ReportCellFormulas {
public:
    explicit RunCellFormulas(ReportFormulaRun& run) : run_(run) {}
    FormulaResult Single(const QString& formula) override;
    SeriesResult SeriesOf(Series kind, const QString& formula) override;

private:
    ReportFormulaRun& run_;
};

// The formula of a cell's text, or empty with `*isFormula` false when it is no formula cell.
QString CellFormulaOf(const QString& cellText, bool* isFormula);
// What a single formula's result leaves in its cell.
QString SingleFormulaCellText(const FormulaResult& result);

struct CellWalkStats {
    int cellsVisited = 0;
    int formulas = 0;  // formula cells evaluated
    int failed = 0;    // of them, the ones that wrote "(公式错误)"
};

// Walks sheet `sheet` (from 0) of `book`.  `progress`, when given, goes from 0 to the number of
// cells present at the start, one step per cell visited.  False, with the reason in `*error`,
// when the sheet cannot be read (nothing is walked) or a cell cannot be written (the walk stops
// there).
[[nodiscard]] bool WalkReportSheet(Xlsx::XlsxFile& book, int sheet, ReportCellFormulas& formulas,
                                   SeriesProgress* progress, CellWalkStats* stats, QString* error);
