#include "reports/periodend/ReportCellWalk.h"

#include <set>
#include <utility>

#include <QRegularExpression>

#include "core/text/GbkText.h"
#include "core/workbook/XlsxFile.h"
#include "reports/ReportFormulaRun.h"

FormulaResult RunCellFormulas::Single(const QString& formula) {
    return CalcFormula(formula, run_.Context(), run_);
}

SeriesResult RunCellFormulas::SeriesOf(Series kind, const QString& formula) {
    switch (kind) {
        case Series::Fz:
            return CalcFzSeriesFormula(formula, kWalkSeriesRoom, run_.Context(), run_, run_);
        case Series::Fz2:
            return CalcFz2SeriesFormula(formula, kWalkSeriesRoom, run_.Context(), run_, run_);
        case Series::Kj:
            break;
    }
    return CalcKjSeriesFormula(formula, kWalkSeriesRoom, run_.Context(), run_, run_);
}

namespace {

// Blanks and control characters; a full-width blank is neither.
bool IsCutAtEnds(QChar c) {
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

bool Contains(const QString& text, const QString& what) {
    return text.contains(what, Qt::CaseInsensitive);
}

// Writes a value as typed: numbers (exponent form too) as number cells.
bool WriteValue(Xlsx::XlsxFile& book, int sheet, int row, int col, const QString& value) {
    static const QRegularExpression exponent(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+\\s*$"));
    if (exponent.match(value).hasMatch()) {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (ok) {
            return book.SetCellNumber(sheet, row, col, number);
        }
    }
    return book.SetCellText(sheet, row, col, value);
}

}  // namespace

QString CellFormulaOf(const QString& cellText, bool* isFormula) {
    qsizetype begin = 0;
    qsizetype end = cellText.size();
    while (begin < end && IsCutAtEnds(cellText.at(begin))) {
        ++begin;
    }
    while (end > begin && IsCutAtEnds(cellText.at(end - 1))) {
        --end;
    }
    QString text = cellText.mid(begin, end - begin);
    text.replace(QChar(0xFF1F), QLatin1Char('?'));
    *isFormula = text.startsWith(QLatin1Char('?'));
    if (!*isFormula) {
        return {};
    }
    return Gbk::CutToBytes(text.mid(1), kWalkFormulaMaxBytes);
}

QString SingleFormulaCellText(const FormulaResult& result) {
    if (!result.errText.isEmpty()) {
        return kWalkFormulaError;
    }
    return result.value == QLatin1String("0") ? QString() : result.value;
}

bool WalkReportSheet(Xlsx::XlsxFile& book, int sheet, ReportCellFormulas& formulas,
                     SeriesProgress* progress, CellWalkStats* stats, QString* error) {
    CellWalkStats counts;
    // a sheet that cannot be read is no sheet without cells: the report fails, saying why
    if (!book.ReadSheet(sheet)) {
        if (stats) {
            *stats = counts;
        }
        if (error) {
            *error = book.LastError();
        }
        return false;
    }
    const Xlsx::CellRange used = book.UsedRange(sheet);
    if (used.IsEmpty()) {
        if (stats) {
            *stats = counts;
        }
        return true;
    }
    const int lastRow = used.lastRow + kWalkExtraRows;
    const int lastCol = used.lastCol + kWalkExtraColumns;
    // The cells to visit as (column, row): the walk's order.
    std::set<std::pair<int, int>> cells;
    for (const auto& [row, col] : book.CellsPresent(sheet)) {
        if (row <= lastRow && col <= lastCol) {
            cells.emplace(col, row);
        }
    }
    if (progress) {
        progress->Begin(static_cast<int>(cells.size()), QString());
    }
    QString failure;
    const auto write = [&](int row, int col, const QString& value) {
        if (!WriteValue(book, sheet, row, col, value)) {
            failure = book.LastError().isEmpty()
                          ? QStringLiteral("cell %1,%2 cannot be written").arg(row).arg(col)
                          : book.LastError();
            return false;
        }
        if (row <= lastRow && col <= lastCol) {
            cells.emplace(col, row);
        }
        return true;
    };

    auto it = cells.begin();
    while (it != cells.end()) {
        const auto [col, row] = *it;
        ++counts.cellsVisited;
        bool isFormula = false;
        const QString formula = CellFormulaOf(book.CellText(sheet, row, col), &isFormula);
        bool leaveColumn = false;
        if (isFormula) {
            if (!Contains(formula, QStringLiteral("序列"))) {
                ++counts.formulas;
                const FormulaResult result = formulas.Single(formula);
                if (!result.errText.isEmpty()) {
                    ++counts.failed;
                }
                if (!write(row, col, SingleFormulaCellText(result))) {
                    break;
                }
            } else {
                const bool fz = Contains(formula, QStringLiteral("辅助"));
                const bool second = Contains(formula, QStringLiteral("序列2"));
                const struct {
                    bool holds;
                    ReportCellFormulas::Series kind;
                } tests[] = {
                    {fz && !second, ReportCellFormulas::Series::Fz},
                    {fz && second, ReportCellFormulas::Series::Fz2},
                    {Contains(formula, QStringLiteral("会计")), ReportCellFormulas::Series::Kj},
                };
                for (const auto& test : tests) {
                    if (!test.holds) {
                        continue;
                    }
                    ++counts.formulas;
                    const SeriesResult result = formulas.SeriesOf(test.kind, formula);
                    if (!result.errText.isEmpty() || !result.ok) {
                        ++counts.failed;
                        if (!write(row, col, kWalkFormulaError)) {
                            break;
                        }
                        continue;
                    }
                    const bool across = test.kind != ReportCellFormulas::Series::Kj &&
                                        Contains(formula, QStringLiteral("横向"));
                    bool written = true;
                    for (int k = 0; k < result.Count() && written; ++k) {
                        if (across) {
                            if (col + k > kWalkLastSeriesColumn) {
                                break;
                            }
                            written = write(row, col + k, result.values.at(k));
                        } else {
                            written = write(row + k, col, result.values.at(k));
                        }
                    }
                    if (!written) {
                        break;
                    }
                    if (!across && row + result.Count() >= lastRow) {
                        leaveColumn = true;
                        break;
                    }
                }
                if (!failure.isEmpty()) {
                    break;
                }
            }
        }
        if (progress) {
            progress->Step();
        }
        it = leaveColumn ? cells.lower_bound({col + 1, 0}) : cells.upper_bound({col, row});
    }
    if (stats) {
        *stats = counts;
    }
    if (!failure.isEmpty()) {
        if (error) {
            *error = failure;
        }
        return false;
    }
    return true;
}
