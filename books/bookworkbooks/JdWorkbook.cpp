#include "books/bookworkbooks/JdWorkbook.h"

#include "books/bookworkbooks/BookSheet.h"
#include "core/base/MessageService.h"
#include "core/text/Rounding.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace JdWorkbook {

namespace {

constexpr int kHeadRow = 4;
constexpr int kLast = 11;  // K
constexpr int kColF = 6;
constexpr int kColG = 7;
constexpr int kColH = 8;

}  // namespace

QString FileName(const JdWorkbookRequest& request) {
    return request.ztEntry + QStringLiteral("_科目汇总表");
}

QString PeriodLine(const JdWorkbookRequest& request) {
    return request.year + QStringLiteral("年") + request.month1 + QStringLiteral("月－－") +
           request.month2 + QStringLiteral("月；凭证数：") + request.pzCount +
           QStringLiteral("；附件数：") + request.fjsCount;
}

void WriteJdXls(const JdWorkbookRequest& request, Xlsx::NewWorkbook& book) {
    const GridData& grid = request.grid;
    const int n = grid.RowCount();
    const int totals = n + kHeadRow;  // L
    const bool itemLevel = request.level == JdSummary::Level::Item;
    const bool quantities = itemLevel && request.showQuantities;

    const Xlsx::CellStyle base = BookWorkbook::SheetFont(false);
    const int baseStyle = book.AddStyle(base);
    Xlsx::CellStyle look = BookWorkbook::SheetFont(true);
    const int centredStyle = book.AddStyle(look);
    look = base;
    look.wrap = true;
    const int wrapStyle = book.AddStyle(look);
    const int amountStyle = book.AddStyle(BookWorkbook::SheetFigures());
    const int titleLeftStyle = book.AddStyle(BookWorkbook::SheetTitle(false));
    const int titleCentredStyle = book.AddStyle(BookWorkbook::SheetTitle(true));

    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));

    const double widths[] = {1, 3, 3.5, 2.75, 8, 22, 20, 11.5, 11.5, 11.5, 11.5};
    for (int c = 1; c <= kLast; ++c) {
        sheet.SetColumnWidth(c, widths[c - 1]);
    }
    for (int r = 1; r <= totals; ++r) {
        sheet.SetRowHeight(r, 23.25);
    }
    sheet.SetRowHeight(1, 25);
    sheet.SetRowHeight(2, 23.25);
    sheet.SetRowHeight(3, 15);

    // the look of each cell of the table, by its place
    const auto styleAt = [&](int r, int c) {
        if (r == kHeadRow) {
            return centredStyle;
        }
        if (r > kHeadRow && c >= kColH) {
            return amountStyle;
        }
        if (r > kHeadRow && c <= 4) {
            return centredStyle;
        }
        if (r > kHeadRow && (c == kColF || c == kColG)) {
            return wrapStyle;
        }
        return baseStyle;
    };
    for (int r = 1; r <= totals; ++r) {
        for (int c = 2; c <= kLast; ++c) {
            sheet.SetStyle(r, c, styleAt(r, c));
        }
    }
    sheet.SetBorders({kHeadRow, 2, totals, kLast}, Xlsx::kBorderAll);

    sheet.SetText(3, 2, QStringLiteral("单位名称：") + request.dwmc, baseStyle);
    sheet.SetText(2, kColF, PeriodLine(request), centredStyle);

    // the grid: heads, then the rows
    double sums[4] = {0, 0, 0, 0};
    for (int r = 0; r < n; ++r) {
        const int row = r + kHeadRow;
        for (int c = 0; c < kLast - 1; ++c) {
            const QString text = grid.Cell(c, r);
            sheet.SetValue(row, c + 2, text, styleAt(row, c + 2));
            if (r > 0 && c + 2 >= kColH) {
                sums[c + 2 - kColH] += BookWorkbook::CellNumber(text);
            }
        }
    }
    sheet.SetText(totals, kColF, QStringLiteral("　　合　　计"), wrapStyle);
    for (int c = kColH; c <= kLast; ++c) {
        const QString letters = XlsColName(c);
        sheet.SetFormula(
            totals, c,
            QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(kHeadRow + 1).arg(totals - 1),
            amountStyle, RoundTo(sums[c - kColH], 2));
    }

    if (quantities) {
        sheet.SetText(1, kColG, QStringLiteral("科目汇总表"), titleLeftStyle);
    } else {
        sheet.SetText(1, kColF, QStringLiteral("科目汇总表"), titleCentredStyle);
    }
    if (!itemLevel) {
        sheet.SetColumnWidth(kColG, 0);
    }
    if (!quantities) {
        sheet.SetColumnWidth(10, 0);
        sheet.SetColumnWidth(11, 0);
    }

    Xlsx::PageSetup& page = sheet.Page();
    page.titleFirstRow = 1;
    page.titleLastRow = kHeadRow;
    page.centerHorizontally = true;
    page.scale = 100;
}

QString ExportJd(const JdWorkbookRequest& request, const BookWorkbook::Site& site) {
    if (!request.setChosen || request.grid.RowCount() <= 2) {
        ShowInformation(BookWorkbook::kTooLittleMsg);
        return {};
    }
    BookWorkbook::Site jdSite = site;
    jdSite.offerLastFolder = true;
    if (request.showLoading) {
        jdSite.showLoading = request.showLoading;
    }
    return BookWorkbook::Run(
        request.mode == JdWorkbookMode::Preview ? BookWorkbook::Mode::Preview
                                                : BookWorkbook::Mode::Export,
        FileName(request), [&request](Xlsx::NewWorkbook& book) { WriteJdXls(request, book); },
        jdSite);
}

}  // namespace JdWorkbook
