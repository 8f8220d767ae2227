// The cross table's sheet opened by a real spreadsheet program: LibreOffice converts it to CSV,
// where every figure is the grid's and the quantity and price columns of "金额式" are still
// there, hidden; in the PDF those columns show nothing, the pages are landscape and the title
// rows 1 to 5 come again on page 2 of a long table.  Skipped, with a notice, where soffice or
// the poppler tools are not installed.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>

#include "analysis/crosstab/CrossCore.h"
#include "books/toolkit/BookText.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

using namespace Cross;

// One workbook is judged three ways: the CSV for the figures, XlsxFile for the column widths,
// which a CSV does not carry, and the PDF for what a reader sees on paper. Any missing tool skips
// the whole test, so a pass means that all three were looked at.
TEST(CrossSpreadsheetTest, FiguresHiddenColumnsAndPages) {
    const QString soffice = TestSupport::FindSoffice();
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdfinfo.isEmpty() || pdftotext.isEmpty()) {
        GTEST_SKIP() << "NOTICE: soffice or poppler-utils is not installed; the cross table's "
                        "sheet was not opened in a spreadsheet program";
    }
    // 50 accounts against 3 customers, 金额式
    std::vector<Row> rows;
    // The customer loop is the outer one because the query orders rows by item name, then account
    // code. Each of the 150 pairs occurs once, so no figures are added up, and 50 accounts make
    // the table long enough for a second page.
    for (int item = 0; item < 3; ++item) {
        for (int a = 1; a <= 50; ++a) {
            Row r;
            r.kjkmmc = QStringLiteral("科目%1").arg(a, 2, 10, QLatin1Char('0'));
            r.fzkmmc = QStringLiteral("客户%1").arg(item);
            r.fzkmbh = 1;
            // No amount or quantity is 0, so no figure cell stays empty. Account 1 of 客户0 has
            // 1000.125 for 1.5, a price of 666.75; account 50 has the quantity 50.5, which the PDF
            // check looks for.
            r.amount[1] = a * 1000.125 + item;
            r.quantity[1] = a + 0.5;
            rows.push_back(r);
        }
    }
    View view;
    view.kind = 0;
    view.amountOnly = true;
    const Names names = LoadNames(rows, view.kind);
    SheetRequest request;
    // Cleared, headed, then filled, in the order CrossCoreTest uses. Three customers give 2 + 3 ×
    // 3 = 11 columns, and 50 accounts under three heading rows give 53 rows.
    ClearGrid(request.grid);
    SetHeads(request.grid, names, view);
    FillGrid(request.grid, rows, names, view);
    request.setName = QStringLiteral("测试账套");
    request.year = QStringLiteral("2024");
    request.month = QStringLiteral("3");
    // WriteSheet is not given the view, so the request has to carry the amount form itself.
    request.amountOnly = true;

    TestSupport::ScratchDir dir;
    Xlsx::NewWorkbook book;
    WriteSheet(request, book);
    const QString path = dir.Path(QStringLiteral("cross.xlsx"));
    QString error;
    ASSERT_TRUE(book.Save(path, &error)) << error.toStdString();
    const QString profile = dir.Path(QStringLiteral("profile"));
    const QString out = dir.MakeDir(QStringLiteral("out"));
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, profile, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), {path},
        out));
    ASSERT_TRUE(
        TestSupport::ConvertWithSoffice(soffice, profile, QStringLiteral("pdf"), {path}, out));
    const std::vector<QStringList> csv =
        TestSupport::ParseCsv(TestSupport::ReadFile(out + QStringLiteral("cross.csv")));
    // Rows and columns count from 1 here and from 0 in the grid. The grid starts three rows down
    // the sheet, so grid cell (column 2, row 3) is at(6, 3).
    const auto at = [&csv](int row, int col) { return TestSupport::CsvAt(csv, row, col); };
    EXPECT_EQ(at(1, 5), QStringLiteral("科目交叉查询表"));
    EXPECT_EQ(at(3, 2), QStringLiteral("账套名称：测试账套"));
    EXPECT_EQ(at(3, 5), QStringLiteral("2024年3月."));
    EXPECT_EQ(at(4, 3), QStringLiteral("客户0"));
    // A group's name stands in the sheet at the group's first column: 3 + 2 × 3 = 9 for the third
    // customer.
    EXPECT_EQ(at(4, 9), QStringLiteral("客户2"));
    EXPECT_EQ(at(5, 5), QStringLiteral("月末余额金额"));
    const GridData& g = request.grid;
    for (int r = 3; r < g.RowCount(); ++r) {
        EXPECT_EQ(at(r + 3, 2), g.Cell(1, r));
        for (int c = 2; c < g.ColCount(); ++c) {
            const QString cell = g.Cell(c, r);
            // The grid keeps plain text such as 1.5, while the CSV has the figure as the sheet
            // formats it, so the grid's text goes through FormatN before the two are compared.
            EXPECT_EQ(at(r + 3, c + 1), BookText::FormatN(cell.toDouble(), 0, 2).trimmed())
                << "row " << r << " col " << c;
        }
    }
    // the quantity and price columns are in the file, at width 0
    Xlsx::XlsxFile file;
    ASSERT_TRUE(file.Open(path, &error)) << error.toStdString();
    EXPECT_EQ(file.ColumnWidth(0, 3), 0);
    EXPECT_EQ(file.ColumnWidth(0, 4), 0);
    EXPECT_GT(file.ColumnWidth(0, 5), 0);

    const QString pdf = out + QStringLiteral("cross.pdf");
    const QString info = TestSupport::ProgramOutput(pdfinfo, {pdf});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    ASSERT_GE(pages.captured(1).toInt(), 2);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch());
    // The width comes first in pdfinfo's page size, so a greater first number means landscape.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QString text = TestSupport::ProgramOutput(pdftotext, {pdf, QStringLiteral("-")});
    // Only the quantity 50.5 could print this text: the amounts are whole thousands plus at most
    // 8.25, so none ends in 50.50.
    EXPECT_FALSE(text.contains(QStringLiteral("50.50")));  // a hidden quantity
    EXPECT_FALSE(text.contains(QStringLiteral("单价")));
    // Page 2 is extracted alone, because in the text of the whole PDF the titles of page 1 would
    // satisfy these checks.
    const QString page2 = TestSupport::ProgramOutput(
        pdftotext, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                    QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(page2.contains(QStringLiteral("科目交叉查询表")));
    EXPECT_TRUE(page2.contains(QStringLiteral("账套名称：测试账套")));
    EXPECT_TRUE(page2.contains(QStringLiteral("月末余额金额")));
}
