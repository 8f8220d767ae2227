#include "books/bookworkbooks/JdyWorkbook.h"

#include <vector>

#include "books/bookworkbooks/BookSheet.h"
#include "core/base/MessageService.h"
#include "core/text/Rounding.h"
#include "core/workbook/CellNumber.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace JdyWorkbook {

namespace {

using BookWorkbook::CellNumber;

constexpr int kFirstDataRow = 6;
constexpr int kLastItemColumn = 28;  // AB: the columns after the last one up to it are hidden
constexpr int kColC = 3;
constexpr int kColE = 5;
constexpr int kColF = 6;
constexpr int kColH = 8;

// Where a value comes from: a grid column, or the opening of month computed from the row.
constexpr int kOpeningAmount = -1;
constexpr int kOpeningQuantity = -2;

// A head over one column (formats 1 to 6) or a group of three (formats 7 to 9): its text, the
// grid sources of its quantity (groups only) and amount, and whether the totals row sums it.
struct Head {
    const char* text;
    int quantity;
    int amount;
    bool summed;
};

struct Format {
    int last;
    int title;
    bool grouped;
    std::vector<Head> heads;
};

const Format& FormatOf(int format) {
    static const std::vector<Format> formats = {
        // 格式一, 格式四
        {11,
         7,
         false,
         {{"年初余额", 0, 5, false},
          {"借方累计", 0, 8, true},
          {"贷方累计", 0, 9, true},
          {"月末余额", 0, 10, false}}},
        // 格式二, 格式五
        {11,
         7,
         false,
         {{"月初余额", 0, kOpeningAmount, false},
          {"借方月计", 0, 6, true},
          {"贷方月计", 0, 7, true},
          {"月末余额", 0, 10, false}}},
        // 格式三, 格式六
        {14,
         8,
         false,
         {{"年初余额", 0, 5, false},
          {"月初余额", 0, kOpeningAmount, false},
          {"借方月计", 0, 6, true},
          {"贷方月计", 0, 7, true},
          {"借方累计", 0, 8, true},
          {"贷方累计", 0, 9, true},
          {"月末余额", 0, 10, false}}},
        // 格式七
        {19,
         9,
         true,
         {{"年初余额", 11, 5, false},
          {"借方累计", 14, 8, true},
          {"贷方累计", 15, 9, true},
          {"月末余额", 16, 10, false}}},
        // 格式八
        {19,
         9,
         true,
         {{"月初余额", kOpeningQuantity, kOpeningAmount, false},
          {"借方月计", 12, 6, true},
          {"贷方月计", 13, 7, true},
          {"月末余额", 16, 10, false}}},
        // 格式九
        {28,
         12,
         true,
         {{"年初余额", 11, 5, false},
          {"月初余额", kOpeningQuantity, kOpeningAmount, false},
          {"借方月计", 12, 6, true},
          {"贷方月计", 13, 7, true},
          {"借方累计", 14, 8, true},
          {"贷方累计", 15, 9, true},
          {"月末余额", 16, 10, false}}},
    };
    // formats 4 to 6 write the cells of 1 to 3
    const int index = format >= 7 && format <= 9
                          ? format - 4
                          : (format >= 1 && format <= 6 ? (format - 1) % 3 : 2);
    return formats[static_cast<size_t>(index)];
}

int ValidFormat(int format) {
    return format >= 1 && format <= 9 ? format : 3;
}

QString NumberFormatOfDecimals(int decimals) {
    if (decimals == 3) {
        return Xlsx::kQuantityFormat;
    }
    if (decimals == 4) {
        return Xlsx::kPriceFormat;
    }
    return Xlsx::kAmountFormat;
}

// The month's opening of a row: from the month-end balance and the month's movements, by the
// row's side.  The grid holds amounts to 2 and quantities to 4 decimals, so the exact result has
// no more; rounding to them only takes away the binary noise of the subtraction.
double Opening(const QStringList& row, int debit, int credit, int end, int decimals) {
    const double d = CellNumber(row.value(debit));
    const double c = CellNumber(row.value(credit));
    const double e = CellNumber(row.value(end));
    const bool debitSide = row.value(4).trimmed() == QStringLiteral("借");
    return RoundTo(debitSide ? e - d + c : e + d - c, decimals);
}

}  // namespace

int LastColumn(int format) {
    return FormatOf(ValidFormat(format)).last;
}

int TitleColumn(int format) {
    return FormatOf(ValidFormat(format)).title;
}

QString FileName(const JdyWorkbookRequest& request) {
    return request.ztName + QStringLiteral("_借贷余一览表");
}

namespace {

// The cell styles of the sheet; the heads and the centred columns share one.
struct JdyStyles {
    int base = 0;
    int head = 0;
    int wrap = 0;
    int amount = 0;
    int quantity = 0;
    int price = 0;
    int title = 0;
};

JdyStyles AddJdyStyles(const JdySetResult& choice, Xlsx::NewWorkbook& book) {
    JdyStyles st;
    const Xlsx::CellStyle base = BookWorkbook::SheetFont(false);
    st.base = book.AddStyle(base);
    st.head = book.AddStyle(BookWorkbook::SheetFont(true));
    Xlsx::CellStyle wrapped = base;
    wrapped.wrap = true;
    st.wrap = book.AddStyle(wrapped);
    st.amount = book.AddStyle(BookWorkbook::SheetFigures());
    st.quantity =
        book.AddStyle(BookWorkbook::SheetFigures(NumberFormatOfDecimals(choice.qtyDecimals)));
    st.price =
        book.AddStyle(BookWorkbook::SheetFigures(NumberFormatOfDecimals(choice.priceDecimals)));
    st.title = book.AddStyle(BookWorkbook::SheetTitle(true));
    return st;
}

// Widths, heights, the table's styles and borders, B3 and the heads; `t` is the totals row.
void LayOutJdySheet(const Format& layout, const JdySetResult& choice, const QString& dwmc, int t,
                    const JdyStyles& st, Xlsx::NewSheet& sheet) {
    const int last = layout.last;
    // widths, heights
    const double widths[] = {1, 3, 20, 8, 20, 20, 2.5};
    for (int c = 1; c <= 7; ++c) {
        sheet.SetColumnWidth(c, widths[c - 1]);
    }
    for (int c = kColH; c <= last; ++c) {
        sheet.SetColumnWidth(c, 11.5);
    }
    for (int r = 1; r <= t; ++r) {
        sheet.SetRowHeight(r, 23.25);
    }
    sheet.SetRowHeight(1, 25);
    sheet.SetRowHeight(2, 23.25);
    if (!layout.grouped) {
        sheet.SetRowHeight(5, 0);  // the heads stand in row 4 alone
    }

    // every cell of the table carries the sheet's font; the heads are centred, and from row 6 on
    // 行号 and 方向 centred, the code, name and item columns wrapped
    const auto styleAt = [&](int r, int c) {
        if (c < 2 || r < 4) {
            return st.base;
        }
        if (r <= 5 || c == 2 || c == 7) {
            return st.head;
        }
        return c <= 6 ? st.wrap : st.base;
    };
    for (int r = 1; r <= t; ++r) {
        for (int c = 1; c <= last; ++c) {
            sheet.SetStyle(r, c, styleAt(r, c));
        }
    }
    sheet.SetBorders({4, 2, t, last}, Xlsx::kBorderAll);

    // B3 and the fixed heads
    sheet.SetText(3, 2, QStringLiteral("单位名称：") + dwmc, st.base);
    const char* fixedHeads[] = {"行号", "辅助科目", "科目代码", "科目名称", "辅助科目", "方向"};
    for (int c = 2; c <= 7; ++c) {
        sheet.SetText(4, c, QString::fromUtf8(fixedHeads[c - 2]), st.head);
        sheet.Merge({4, c, 5, c});
    }

    // the value heads; in formats 7 to 9 each group of three under a merged head
    const QString sub1 = choice.foreign ? QStringLiteral("外币") : QStringLiteral("数量");
    const QString sub2 = choice.foreign ? QStringLiteral("汇率") : QStringLiteral("单价");
    const int width = layout.grouped ? 3 : 1;
    for (size_t g = 0; g < layout.heads.size(); ++g) {
        const int col = kColH + static_cast<int>(g) * width;
        sheet.SetText(4, col, QString::fromUtf8(layout.heads[g].text), st.head);
        if (layout.grouped) {
            sheet.Merge({4, col, 4, col + 2});
            sheet.SetText(5, col, sub1, st.head);
            sheet.SetText(5, col + 1, sub2, st.head);
            sheet.SetText(5, col + 2, QStringLiteral("金额"), st.head);
        }
    }
}

// The grid's rows from row 6 and the totals row `t` under them.
void WriteJdyRows(const JdyWorkbookRequest& request, const Format& layout, int t,
                  const JdyStyles& st, Xlsx::NewSheet& sheet) {
    const JdySetResult& choice = request.format;
    const int last = layout.last;
    const int rowCount = static_cast<int>(request.rows.size());
    const int width = layout.grouped ? 3 : 1;
    // the rows
    std::vector<double> sums(static_cast<size_t>(last + 1), 0.0);
    const auto put = [&](int r, int c, double value, int style) {
        if (choice.zeroEmpty && value == 0) {
            sheet.SetStyle(r, c, style);
        } else {
            sheet.SetNumber(r, c, value, style);
        }
        sums[static_cast<size_t>(c)] += value;
    };
    const auto putText = [&](int r, int c, const QString& text, int style) {
        Xlsx::DecimalText parsed;
        if (Xlsx::ParseDecimalText(text, &parsed)) {
            put(r, c, parsed.value, style);
        } else {
            sheet.SetValue(r, c, text, style);  // an empty text keeps the cell empty
        }
    };
    for (int i = 0; i < rowCount; ++i) {
        const QStringList& row = request.rows[static_cast<size_t>(i)];
        const int r = kFirstDataRow + i;
        sheet.SetValue(r, 2, row.value(0), st.head);
        sheet.SetValue(r, 3, row.value(3), st.wrap);
        sheet.SetValue(r, 4, row.value(1), st.wrap);
        sheet.SetValue(r, 5, row.value(2), st.wrap);
        sheet.SetValue(r, 6, row.value(3), st.wrap);
        sheet.SetValue(r, 7, row.value(4), st.head);
        // writes a value cell and gives the number it holds (0 for an empty cell)
        const auto value = [&](int c, int source, bool quantity) {
            const int style = quantity ? st.quantity : st.amount;
            if (source == kOpeningAmount || source == kOpeningQuantity) {
                const double v = source == kOpeningAmount ? Opening(row, 6, 7, 10, 2)
                                                          : Opening(row, 12, 13, 16, 4);
                put(r, c, v, style);
                return v;
            }
            const QString text = row.value(source);
            putText(r, c, text, style);
            return CellNumber(text);
        };
        for (size_t g = 0; g < layout.heads.size(); ++g) {
            const Head& head = layout.heads[g];
            const int col = kColH + static_cast<int>(g) * width;
            if (!layout.grouped) {
                value(col, head.amount, false);
                continue;
            }
            const double quantity = value(col, head.quantity, true);
            const double amount = value(col + 2, head.amount, false);
            // the unit price (or rate): the amount over the quantity, 0 without a quantity
            const QString q = XlsColName(col) + QString::number(r);
            const QString a = XlsColName(col + 2) + QString::number(r);
            const double price = quantity != 0 ? amount / quantity : 0;
            if (choice.zeroEmpty && price == 0) {
                sheet.SetStyle(r, col + 1, st.price);
            } else {
                sheet.SetFormula(r, col + 1, QStringLiteral("=IF(%1<>0,%2 / %1,0)").arg(q, a),
                                 st.price, price);
            }
        }
    }

    // the totals: the movement columns only
    sheet.SetText(t, kColE, QStringLiteral("　　合　　计"), st.wrap);
    for (int c = kColH; c <= last; ++c) {
        const bool quantity = layout.grouped && (c - kColH) % 3 == 0;
        const bool price = layout.grouped && (c - kColH) % 3 == 1;
        sheet.SetStyle(t, c, quantity ? st.quantity : (price ? st.price : st.amount));
    }
    for (size_t g = 0; g < layout.heads.size(); ++g) {
        if (!layout.heads[g].summed) {
            continue;
        }
        const int col = kColH + static_cast<int>(g) * width + (layout.grouped ? 2 : 0);
        const QString letters = XlsColName(col);
        sheet.SetFormula(
            t, col, QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(kFirstDataRow).arg(t - 1),
            st.amount, RoundTo(sums[static_cast<size_t>(col)], 2));
    }
}

// The title, the period, the hidden columns and the page set-up.
void FinishJdySheet(const JdyWorkbookRequest& request, int f, const Format& layout,
                    const JdyStyles& st, Xlsx::NewSheet& sheet) {
    const JdySetResult& choice = request.format;
    const int last = layout.last;
    // the title and the period under it
    sheet.SetText(1, layout.title, choice.title, st.title);
    sheet.SetText(2, layout.title,
                  request.year + QStringLiteral("年") + request.month + QStringLiteral("月."),
                  st.base);

    // the item columns: C when ordered by item, F otherwise; none in formats 1 to 3
    if (f <= 3) {
        sheet.SetColumnWidth(kColC, 0);
        sheet.SetColumnWidth(kColF, 0);
    }
    sheet.SetColumnWidth(request.isFz && request.sortFz ? kColF : kColC, 0);
    for (int c = last + 1; c <= kLastItemColumn; ++c) {
        sheet.SetColumnWidth(c, 0);
    }

    Xlsx::PageSetup& page = sheet.Page();
    page.titleFirstRow = 1;
    page.titleLastRow = 5;
    page.centerHorizontally = true;
    page.landscape = true;
    page.scale = 100;
}

}  // namespace

void WriteJdyXls(const JdyWorkbookRequest& request, Xlsx::NewWorkbook& book) {
    const int f = ValidFormat(request.format.format);
    const Format& layout = FormatOf(f);
    const int t = static_cast<int>(request.rows.size()) + kFirstDataRow;  // n + 5, head included
    const JdyStyles st = AddJdyStyles(request.format, book);
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("Sheet1"));
    LayOutJdySheet(layout, request.format, request.dwmc, t, st, sheet);
    WriteJdyRows(request, layout, t, st, sheet);
    FinishJdySheet(request, f, layout, st, sheet);
}

QString ExportJdy(const JdyWorkbookRequest& request, BookWorkbook::Mode mode,
                  const BookWorkbook::Site& site) {
    if (request.ztName.isEmpty() || request.rows.size() < 2) {
        ShowInformation(BookWorkbook::kTooLittleMsg);
        return {};
    }
    return BookWorkbook::Run(
        mode, FileName(request),
        [&request](Xlsx::NewWorkbook& book) { WriteJdyXls(request, book); }, site);
}

}  // namespace JdyWorkbook
