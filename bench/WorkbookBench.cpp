// Writing a large workbook: 200 sheets x 1,000 rows x 12 formatted cells (two texts, ten
// amounts with thin borders and "#,##0.00"), once through the workbook layer (NewWorkbook) and
// once as a bare libxlsxwriter loop writing the same cells with the same formats.  Prints the
// cells per second of the run.
//
//   workbook_bench layer|bare <output.xlsx>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QString>

#include "core/workbook/NewWorkbook.h"

namespace {

// Both loops and the printed cell count use these sizes, so one change keeps the two runs
// comparable: 200 x 1,000 x 12 is 2,400,000 cells. Columns 1 and 2 hold texts, so the amounts
// start at column 3.
constexpr int kSheets = 200;
constexpr int kRows = 1000;
constexpr int kCols = 12;

// Repeatable amounts from 0.00 to 99,999.99, the same in both runs. The remainder is taken on
// integers, then divided into cents: sheet 0, row 1, column 3 gives 4,003,856, so 40,038.56. The
// largest sum at these sizes, about 122 million, fits an int; far larger sizes could overflow it.
double Amount(int sheet, int row, int col) {
    return (sheet * 7919 + row * 104729 + col * 1299709) % 10000000 / 100.0;
}

bool RunLayer(const char* path) {
    Xlsx::NewWorkbook book;
    Xlsx::CellStyle text;
    text.borders = Xlsx::kBorderAll;
    text.fontName = QStringLiteral("宋体");
    const int textStyle = book.AddStyle(text);
    // Copied after the borders and font are set, so both styles share them.
    Xlsx::CellStyle amount = text;
    amount.numberFormat = Xlsx::kAmountFormat;
    amount.hAlign = Xlsx::HAlign::Right;
    const int amountStyle = book.AddStyle(amount);
    for (int s = 0; s < kSheets; ++s) {
        Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("科目%1").arg(s + 1));
        for (int r = 1; r <= kRows; ++r) {
            // A text, not a date number. The remainders keep the month in 1 to 12 and the day in 1
            // to 28: row 12 gives 2024-1-13.
            sheet.SetText(r, 1, QStringLiteral("2024-%1-%2").arg(r % 12 + 1).arg(r % 28 + 1),
                          textStyle);
            sheet.SetText(r, 2, QStringLiteral("摘要第%1行").arg(r), textStyle);
            for (int c = 3; c <= kCols; ++c) {
                sheet.SetNumber(r, c, Amount(s, r, c), amountStyle);
            }
        }
    }
    QString error;
    if (!book.Save(QString::fromLocal8Bit(path), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool RunBare(const char* path) {
    lxw_workbook_options options{};
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (!book) {
        return false;
    }
    // The workbook owns its formats and sheets; workbook_close frees them.
    lxw_format* text = workbook_add_format(book);
    format_set_border(text, LXW_BORDER_THIN);
    format_set_font_name(text, "宋体");
    lxw_format* amount = workbook_add_format(book);
    format_set_border(amount, LXW_BORDER_THIN);
    format_set_font_name(amount, "宋体");
    format_set_num_format(amount, "#,##0.00");
    format_set_align(amount, LXW_ALIGN_RIGHT);
    char buffer[64];
    for (int s = 0; s < kSheets; ++s) {
        std::snprintf(buffer, sizeof buffer, "科目%d", s + 1);
        lxw_worksheet* sheet = workbook_add_worksheet(book, buffer);
        for (int r = 1; r <= kRows; ++r) {
            std::snprintf(buffer, sizeof buffer, "2024-%d-%d", r % 12 + 1, r % 28 + 1);
            // libxlsxwriter counts rows and columns from 0, the layer's loop from 1. Amount still
            // gets the 1-based numbers, so both files hold equal values.
            worksheet_write_string(sheet, r - 1, 0, buffer, text);
            std::snprintf(buffer, sizeof buffer, "摘要第%d行", r);
            worksheet_write_string(sheet, r - 1, 1, buffer, text);
            for (int c = 3; c <= kCols; ++c) {
                worksheet_write_number(sheet, r - 1, c - 1, Amount(s, r, c), amount);
            }
        }
    }
    // The file is assembled and written here, so this belongs to the measured time. The book is
    // freed even on an error and must not be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "layer") != 0 && std::strcmp(argv[1], "bare") != 0)) {
        std::fprintf(stderr, "usage: workbook_bench layer|bare <output.xlsx>\n");
        return 2;
    }
    // The time covers building the cells, saving and freeing the workbook.
    const auto start = std::chrono::steady_clock::now();
    const bool ok = std::strcmp(argv[1], "layer") == 0 ? RunLayer(argv[2]) : RunBare(argv[2]);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cells = static_cast<double>(kSheets) * kRows * kCols;
    std::printf("%s: %.0f cells in %.2f s, %.0f cells/s\n", argv[1], cells, seconds,
                cells / seconds);
    return ok ? 0 : 1;
}
