/*
 * Turns one tab-separated source into an Excel workbook by carrying out its instructions from top
 * to bottom. BuildWorkbook reads all the lines, registers three styles, then lets each line add to
 * the sheet opened last; the workbook lives in memory until the final Save, so an error on the way
 * returns before Save is called. Order within the source therefore matters: a width, merge or cell
 * line belongs to the sheet line before it. BuildAll hands BuildWorkbook to the shared folder
 * routine as the step for one file.
 */
#include "tools/ShippedWorkbooks.h"

#include "core/workbook/CellRef.h"
#include "core/workbook/NewWorkbook.h"
#include "tools/WorkbookSource.h"

namespace ShippedWorkbooks {

bool BuildWorkbook(const QString& source, const QString& target, QString* error) {
    QStringList lines;
    if (!WorkbookSource::ReadLines(source, &lines, error)) {
        return false;
    }
    Xlsx::NewWorkbook book;
    Xlsx::CellStyle titleStyle;
    titleStyle.bold = true;
    titleStyle.fontSize = 16;
    titleStyle.hAlign = Xlsx::HAlign::Center;
    Xlsx::CellStyle headStyle;
    headStyle.bold = true;
    headStyle.hAlign = Xlsx::HAlign::Center;
    headStyle.borders = Xlsx::kBorderAll;
    Xlsx::CellStyle amountStyle;
    amountStyle.hAlign = Xlsx::HAlign::Right;
    amountStyle.borders = Xlsx::kBorderAll;
    // Cells refer to a style by the index AddStyle returns, so the three are registered once,
    // before the first cell needs them.
    const int title = book.AddStyle(titleStyle);
    const int head = book.AddStyle(headStyle);
    const int amount = book.AddStyle(amountStyle);
    // The sheet that later lines write to. It is set anew at each AddSheet, so a pointer to an
    // earlier sheet is not used once another has been added.
    Xlsx::NewSheet* sheet = nullptr;
    const auto fail = [&](int line, const QString& why) {
        return WorkbookSource::Fail(source, line, why, error);
    };
    for (int i = 0; i < lines.size(); ++i) {
        // No fields means a line to skip. It still counts in i, so i + 1 in a message is the line
        // of the source.
        const QStringList cells = WorkbookSource::Fields(lines.at(i));
        if (cells.isEmpty()) {
            continue;
        }
        const QString& what = cells.at(0);
        if (what == QLatin1String("sheet")) {
            if (cells.size() != 2) {
                return fail(i + 1, QStringLiteral("sheet needs a name"));
            }
            sheet = &book.AddSheet(cells.at(1));
            continue;
        }
        if (sheet == nullptr) {
            // Reached when the first instruction is not a sheet line; a sheet line further down
            // then starts a second sheet.
            sheet = &book.AddSheet(QStringLiteral("Sheet1"));
        }
        if (what == QLatin1String("width")) {
            bool ok = false;
            // A wrong number of cells gives column 0 and leaves ok false, so it ends in the same
            // message as bad letters or a bad number.
            const int col = cells.size() == 3 ? Xlsx::ColumnNumber(cells.at(1)) : 0;
            const double width = cells.size() == 3 ? cells.at(2).toDouble(&ok) : 0;
            if (col == 0 || !ok) {
                return fail(i + 1, QStringLiteral("width needs a column and a number"));
            }
            sheet->SetColumnWidth(col, width);
            continue;
        }
        if (what == QLatin1String("merge")) {
            // Both ends must be given: "A1:F1" splits into two parts, while "A1" alone gives one
            // and is refused.
            const QStringList ends = cells.size() == 2 ? cells.at(1).split(u':') : QStringList();
            Xlsx::CellRange range;
            if (ends.size() != 2 ||
                !Xlsx::ParseCellRef(ends.at(0), &range.firstRow, &range.firstCol) ||
                !Xlsx::ParseCellRef(ends.at(1), &range.lastRow, &range.lastCol)) {
                return fail(i + 1, QStringLiteral("merge needs a range such as A1:F1"));
            }
            sheet->Merge(range);
            continue;
        }
        int row = 0;
        int col = 0;
        // Whatever is no keyword has to be a cell reference with a text and perhaps a style, so a
        // misspelt keyword and a cell line without text both end here.
        if (!Xlsx::ParseCellRef(what, &row, &col) || cells.size() < 2 || cells.size() > 3) {
            return fail(i + 1, QStringLiteral("unknown instruction ") + what);
        }
        // Index 0 is kept for a cell that names no style.
        int style = 0;
        if (cells.size() == 3) {
            const QString& name = cells.at(2);
            if (name == QLatin1String("title")) {
                style = title;
            } else if (name == QLatin1String("head")) {
                style = head;
            } else if (name == QLatin1String("amount")) {
                style = amount;
            } else {
                return fail(i + 1, QStringLiteral("unknown style ") + name);
            }
        }
        // Escapes are resolved only after the line was split, so a \t in the text becomes a tab
        // inside the cell and not a cell boundary.
        sheet->SetText(row, col, WorkbookSource::Unescape(cells.at(1)), style);
    }
    return WorkbookSource::Save(book, source, target, error);
}

bool BuildAll(const QString& sourceDir, const QString& outDir, QString* error) {
    return WorkbookSource::BuildAll(sourceDir, outDir, error, BuildWorkbook);
}

}  // namespace ShippedWorkbooks
