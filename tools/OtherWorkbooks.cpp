/*
 * Turns a tab-separated form description into an .xlsx file in one pass: each instruction is
 * applied at once to the sheet begun last, and the workbook is saved only after the last line has
 * gone through. Styles registers the named styles first, because a cell line needs their numbers.
 * The first bad line ends the build with false before Save is reached. BuildAll hands
 * BuildWorkbook to the shared code of WorkbookSource, which also reads the lines, splits the
 * fields and words the errors.
 */
#include "tools/OtherWorkbooks.h"

#include <map>

#include "core/workbook/CellRef.h"
#include "core/workbook/NewWorkbook.h"
#include "tools/WorkbookSource.h"

namespace OtherWorkbooks {

namespace {

// Both ends must parse, and the first may not lie below or to the right of the last: "A1:F3"
// passes, "F1:A1" and a lone "A1" do not. `range` may be partly filled on false, so use it only on
// true.
bool ParseRange(const QString& text, Xlsx::CellRange* range) {
    const QStringList ends = text.split(u':');
    return ends.size() == 2 && Xlsx::ParseCellRef(ends.at(0), &range->firstRow, &range->firstCol) &&
           Xlsx::ParseCellRef(ends.at(1), &range->lastRow, &range->lastCol) &&
           range->firstRow <= range->lastRow && range->firstCol <= range->lastCol;
}

// The styles of the source, registered with the workbook.
std::map<QString, int> Styles(Xlsx::NewWorkbook& book) {
    const auto style = [](Xlsx::HAlign align, double size = 0, bool bold = false) {
        Xlsx::CellStyle s;
        s.hAlign = align;
        s.vAlign = Xlsx::VAlign::Center;
        s.fontSize = size;
        s.bold = bold;
        return s;
    };
    // Wrapping is what sets "left" apart from "sign", which is left-aligned too.
    Xlsx::CellStyle left = style(Xlsx::HAlign::Left);
    left.wrap = true;
    Xlsx::CellStyle amount = style(Xlsx::HAlign::Right);
    amount.numberFormat = Xlsx::kAmountFormat;
    // The numbers come from this `book`, so the map is of use for no other workbook.
    return {
        {QStringLiteral("title"), book.AddStyle(style(Xlsx::HAlign::Center, 20, true))},
        {QStringLiteral("sub"), book.AddStyle(style(Xlsx::HAlign::Center, 12, true))},
        {QStringLiteral("center"), book.AddStyle(style(Xlsx::HAlign::Center))},
        {QStringLiteral("label"), book.AddStyle(style(Xlsx::HAlign::Center, 0, true))},
        {QStringLiteral("left"), book.AddStyle(left)},
        {QStringLiteral("right"), book.AddStyle(style(Xlsx::HAlign::Right))},
        {QStringLiteral("amount"), book.AddStyle(amount)},
        {QStringLiteral("sign"), book.AddStyle(style(Xlsx::HAlign::Left))},
    };
}

}  // namespace

bool BuildWorkbook(const QString& source, const QString& target, QString* error) {
    QStringList lines;
    if (!WorkbookSource::ReadLines(source, &lines, error)) {
        return false;
    }
    Xlsx::NewWorkbook book;
    const std::map<QString, int> styles = Styles(book);
    // For cell lines that name no style.
    const int plain = book.AddStyle([] {
        Xlsx::CellStyle s;
        s.vAlign = Xlsx::VAlign::Center;
        return s;
    }());
    // Null until the first instruction: a "sheet" line sets it, and so does any other instruction
    // that comes before one.
    Xlsx::NewSheet* sheet = nullptr;
    // Takes the line counted from 1, so callers pass i + 1.
    const auto fail = [&](int line, const QString& why) {
        return WorkbookSource::Fail(source, line, why, error);
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = WorkbookSource::Fields(lines.at(i));
        // Skipped lines still advance `i`, which keeps the line numbers in the messages true to
        // the source file.
        if (fields.isEmpty()) {
            continue;
        }
        const QString& what = fields.at(0);
        if (what == QLatin1String("sheet")) {
            if (fields.size() != 2 || !Xlsx::SheetNameProblem(fields.at(1)).isEmpty()) {
                return fail(i + 1, QStringLiteral("sheet needs a legal name"));
            }
            sheet = &book.AddSheet(fields.at(1));
            continue;
        }
        // A "sheet" line has already left the loop body above, so a file that begins by naming its
        // sheet gets no "Sheet1".
        if (sheet == nullptr) {
            sheet = &book.AddSheet(QStringLiteral("Sheet1"));
        }
        if (what == QLatin1String("page")) {
            bool ok = false;
            // With a wrong number of fields `ok` stays false, and the test below then stops before
            // it reads fields.at(1).
            const int paper = fields.size() == 3 ? fields.at(2).toInt(&ok) : 0;
            if (!ok || (fields.at(1) != QLatin1String("portrait") &&
                        fields.at(1) != QLatin1String("landscape"))) {
                return fail(i + 1, QStringLiteral("page needs portrait or landscape and a paper"));
            }
            sheet->Page().landscape = fields.at(1) == QLatin1String("landscape");
            sheet->Page().paperCode = paper;
            sheet->Page().centerHorizontally = true;
            // A form is printed to be filled in by hand: one page wide, never cut at its edge.
            sheet->Page().fitToWidth = 1;
            // 0 sets no limit on the pages downwards, so a long form runs on instead of shrinking.
            sheet->Page().fitToHeight = 0;
            continue;
        }
        if (what == QLatin1String("width") || what == QLatin1String("height")) {
            bool ok = false;
            const bool width = what == QLatin1String("width");
            // Stays 0 with a wrong number of fields, and toInt gives 0 for a row that is not a
            // number; the test below refuses both.
            int index = 0;
            if (fields.size() == 3) {
                index = width ? Xlsx::ColumnNumber(fields.at(1)) : fields.at(1).toInt();
            }
            const double size = fields.size() == 3 ? fields.at(2).toDouble(&ok) : 0;
            // `ok` speaks only of the size. A size of 0 is accepted.
            if (index <= 0 || !ok || size < 0) {
                return fail(i + 1, what + QStringLiteral(" needs a place and a number"));
            }
            if (width) {
                sheet->SetColumnWidth(index, size);
            } else {
                sheet->SetRowHeight(index, size);
            }
            continue;
        }
        if (what == QLatin1String("merge") || what == QLatin1String("box")) {
            Xlsx::CellRange range;
            if (fields.size() != 2 || !ParseRange(fields.at(1), &range)) {
                return fail(i + 1, what + QStringLiteral(" needs a range such as A1:F1"));
            }
            if (what == QLatin1String("merge")) {
                sheet->Merge(range);
            } else {
                sheet->SetBorders(range, Xlsx::kBorderAll);
            }
            continue;
        }
        // What is none of the words above must be a cell reference with a text and perhaps a
        // style; a misspelt word therefore ends here as unknown.
        int row = 0;
        int col = 0;
        if (!Xlsx::ParseCellRef(what, &row, &col) || fields.size() < 2 || fields.size() > 3) {
            return fail(i + 1, QStringLiteral("unknown instruction ") + what);
        }
        int style = plain;
        if (fields.size() == 3) {
            const auto found = styles.find(fields.at(2));
            if (found == styles.end()) {
                return fail(i + 1, QStringLiteral("unknown style ") + fields.at(2));
            }
            style = found->second;
        }
        // Unescaped before the tests, so they judge the text as the cell will hold it.
        const QString text = WorkbookSource::Unescape(fields.at(1));
        if (text.isEmpty()) {
            sheet->SetBlank(row, col, style);
        } else if (text.startsWith(u'=')) {
            sheet->SetFormula(row, col, text, style);
        } else {
            sheet->SetText(row, col, text, style);
        }
    }
    return WorkbookSource::Save(book, source, target, error);
}

bool BuildAll(const QString& sourceDir, const QString& outDir, QString* error) {
    return WorkbookSource::BuildAll(sourceDir, outDir, error, BuildWorkbook);
}

}  // namespace OtherWorkbooks
