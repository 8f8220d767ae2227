#include "books/bookworkbooks/Mx3Workbook.h"

#include <algorithm>

#include "books/bookworkbooks/BookSheet.h"
#include "core/base/MessageService.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace Mx3Workbook {

namespace {

constexpr int kFirstDataRow = 6;
constexpr int kFixedColumns = 10;  // 行号 … 余额 of the grid
constexpr int kColH = 8;
constexpr int kColI = 9;
constexpr int kColK = 11;

}  // namespace

QString FileName(const Mx3WorkbookRequest& request) {
    QString name = request.ztName + u'_' + request.title + u'_' + request.kmEntry;
    name.removeIf([](QChar c) { return c.isSpace(); });
    return name;
}

QString AccountLine(const QString& kmEntry) {
    QString entry = kmEntry;
    entry.replace(QString(10, u' '), QStringLiteral(" "));
    return QStringLiteral("会计科目：") + entry;
}

void WriteMx3Xls(const Mx3WorkbookRequest& request, Xlsx::NewWorkbook& book) {
    const int n = std::max(request.colCount, 0);
    const int last = 2 * n + kColK;
    const int dataRows = request.rows ? request.rows->RowCount() : 0;
    const int e = dataRows + kFirstDataRow - 1;  // G + 4 with G the grid's rows, head included

    const Xlsx::CellStyle base = BookWorkbook::SheetFont(true);
    const int baseStyle = book.AddStyle(base);
    Xlsx::CellStyle look = base;
    look.hAlign = Xlsx::HAlign::Left;
    const int leftStyle = book.AddStyle(look);
    look.wrap = true;
    const int summaryStyle = book.AddStyle(look);
    look.hAlign = Xlsx::HAlign::Center;
    const int summaryTotalStyle = book.AddStyle(look);
    const int groupHeadStyle = summaryTotalStyle;  // centred and wrapped
    const int amountStyle = book.AddStyle(BookWorkbook::SheetFigures());
    const int titleStyle = book.AddStyle(BookWorkbook::SheetTitle(true));

    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));

    const double widths[] = {1, 3, 3.5, 2.75, 2.75, 4.5, 4.5, 22.5};
    for (int c = 1; c <= kColH; ++c) {
        sheet.SetColumnWidth(c, widths[c - 1]);
    }
    for (int c = kColI; c <= last; ++c) {
        sheet.SetColumnWidth(c, 11.25);
    }
    for (int r = 1; r <= e; ++r) {
        sheet.SetRowHeight(r, 20.15);
    }
    sheet.SetRowHeight(1, 25);
    sheet.SetRowHeight(2, 8);
    for (int r = 1; r <= e; ++r) {
        for (int c = 2; c <= last; ++c) {
            sheet.SetStyle(r, c, baseStyle);
        }
    }
    sheet.SetBorders({4, 2, e, last}, Xlsx::kBorderAll);

    // the heading
    const char* heads[] = {"行号",   "年",   "月",   "日",   "凭证号",
                           "附件数", "摘要", "借方", "贷方", "余额"};
    for (int c = 2; c <= kColK; ++c) {
        sheet.SetText(4, c, QString::fromUtf8(heads[c - 2]), baseStyle);
        sheet.Merge({4, c, 5, c});
    }
    if (n > 0) {
        sheet.SetText(4, kColK + 1, QStringLiteral("借方分析"), baseStyle);
        sheet.Merge({4, kColK + 1, 4, n + kColK});
        sheet.SetText(4, n + kColK + 1, QStringLiteral("贷方分析"), baseStyle);
        sheet.Merge({4, n + kColK + 1, 4, last});
    }
    for (int c = kColK + 1; c <= last; ++c) {
        QString head = request.heads.value(c - 2);
        head.remove(QStringLiteral("_j"), Qt::CaseInsensitive);
        head.remove(QStringLiteral("_d"), Qt::CaseInsensitive);
        sheet.SetText(5, c, head, groupHeadStyle);
    }

    // the rows, every grid column
    const int columns = kFixedColumns + 2 * n;
    for (int i = 0; i < dataRows; ++i) {
        const int r = kFirstDataRow + i;
        for (int c = 0; c < columns; ++c) {
            const QString text = request.rows->Cell(i, c);
            const int col = c + 2;
            int style = baseStyle;
            if (col == kColH) {
                const bool total =
                    text == QStringLiteral("月    计") || text == QStringLiteral("累    计");
                style = total ? summaryTotalStyle : summaryStyle;
            } else if (col >= kColI) {
                style = amountStyle;
            }
            sheet.SetValue(r, col, text, style);
        }
    }

    sheet.SetText(1, kColK, QStringLiteral("多栏明细账"), titleStyle);
    sheet.SetText(3, 2, QStringLiteral("单位名称：") + request.dwmc, leftStyle);
    sheet.SetText(3, kColI, AccountLine(request.kmEntry), leftStyle);

    // the side not analysed keeps its figures at width 0
    if (request.direction == 1) {
        for (int c = kColK + 1; c <= n + kColK; ++c) {
            sheet.SetColumnWidth(c, 0);
        }
    } else if (request.direction == 0) {
        for (int c = n + kColK + 1; c <= last; ++c) {
            sheet.SetColumnWidth(c, 0);
        }
    }

    Xlsx::PageSetup& page = sheet.Page();
    page.titleFirstRow = 1;
    page.titleLastRow = 5;
    page.landscape = true;
    page.scale = 100;
}

QString ExportMx3(const Mx3WorkbookRequest& request, BookWorkbook::Mode mode,
                  const BookWorkbook::Site& site) {
    if (request.ztName.isEmpty()) {
        ShowInformation(QStringLiteral("请先选择一个账套！"));
        return {};
    }
    if (request.kmEntry.trimmed().isEmpty()) {
        ShowInformation(QStringLiteral("请点击选择[不是勾选]一个科目！"));
        return {};
    }
    if (!request.rows || request.rows->RowCount() < 2) {
        ShowInformation(
            QStringLiteral("没有内容！注意操作顺序：\n\n1)输入年、起止月份后；\n"
                           "2)还须再点击选择[不是勾选]一个科目"));
        return {};
    }
    return BookWorkbook::Run(
        mode, FileName(request),
        [&request](Xlsx::NewWorkbook& book) { WriteMx3Xls(request, book); }, site);
}

}  // namespace Mx3Workbook
