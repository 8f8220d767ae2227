// The stock table's sheet opened by a real spreadsheet program: LibreOffice converts it to CSV,
// where every figure is the grid's and the balance column keeps "√" and "×", and to PDF, where
// the pages are landscape and the title rows 1 to 5 come again on page 2 of a long table.
// Skipped, with a notice, where soffice or the poppler tools are not installed.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>

#include "analysis/inventory/JxcCore.h"
#include "books/toolkit/BookText.h"
#include "core/workbook/NewWorkbook.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

using namespace Jxc;

namespace {

BalanceRow Stock(qint64 item, double q, double j, double closing) {
    BalanceRow r;
    r.kjdm = QStringLiteral("1405");
    r.fzdm1 = item;
    r.hasItem = true;
    r.v[kNcSL] = q;
    r.v[kNcJE] = j;
    r.v[kJfslLJ] = item;
    r.v[kJfjeLJ] = item * 10.5;
    r.v[kSlYE] = q + item;
    r.v[kJeYE] = closing;
    return r;
}

}  // namespace

TEST(JxcSpreadsheetTest, FiguresBalanceMarksAndPages) {
    const QString soffice = TestSupport::FindSoffice();
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // All three programs are looked up before anything is built, because the CSV half needs
    // soffice and the PDF half needs both poppler tools.
    if (soffice.isEmpty() || pdfinfo.isEmpty() || pdftotext.isEmpty()) {
        GTEST_SKIP() << "NOTICE: soffice or poppler-utils is not installed; the stock table's "
                        "sheet was not opened in a spreadsheet program";
    }
    BuildRequest q;
    q.stockCode = QStringLiteral("1405");
    q.revenueCode = QStringLiteral("6051");
    // Sixty items make the table long enough for the second page that the end of the test reads.
    for (int i = 1; i <= 60; ++i) {
        q.items.push_back(
            {i, QStringLiteral("商品%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("件")});
        // Item 7 opens at 701.75 and moves 73.5, which gives 775.25, but is passed 775.75 as its
        // closing. Item 8 opens at 802 and moves 84, and closes at exactly 886.
        const double opening = i * 100.25;
        // every seventh item's closing misses by 0.5: "×"
        const double closing = opening + i * 10.5 + (i % 7 == 0 ? 0.5 : 0);
        q.current.push_back(Stock(i, i, opening, closing));
        if (i % 3 == 0) {
            // Items 3, 6, ..., 60 also get a row under the revenue account. It carries the same
            // item number as the stock row, the only value here that ties the two together.
            BalanceRow sale;
            sale.kjdm = q.revenueCode;
            sale.fzdm1 = i;
            sale.hasItem = true;
            sale.v[kDfslLJ] = 1;
            sale.v[kDfjeLJ] = 150.5;
            q.current.push_back(sale);
        }
    }
    // The grid kept in the request is both written to the sheet and used below as the expected
    // content, so the CSV is compared with the very table it came from.
    SheetRequest request{BuildTable(q), QStringLiteral("华夏机械有限公司"), QStringLiteral("2024"),
                         QStringLiteral("3")};
    TestSupport::ScratchDir dir;
    Xlsx::NewWorkbook book;
    WriteSheet(request, book);
    const QString path = dir.Path(QStringLiteral("jxc.xlsx"));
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
        TestSupport::ParseCsv(TestSupport::ReadFile(out + QStringLiteral("jxc.csv")));
    const auto at = [&csv](int row, int col) { return TestSupport::CsvAt(csv, row, col); };

    EXPECT_EQ(at(1, 5), QStringLiteral("库存表、进销存表"));
    EXPECT_EQ(at(3, 2), QStringLiteral("单位名称：华夏机械有限公司"));
    EXPECT_EQ(at(3, 5), QStringLiteral("2024年3月."));
    EXPECT_EQ(at(4, 2), QStringLiteral("实物名称"));
    EXPECT_EQ(at(4, 4), QStringLiteral("年初库存"));
    EXPECT_EQ(at(4, 13), QStringLiteral("本年累计销售"));
    EXPECT_EQ(at(5, 5), QStringLiteral("单价"));
    const GridData& g = request.grid;
    int crosses = 0;
    // Grid rows 0 to 2 are headings. Sheet positions count from 1 and lie three rows further down
    // and one column further right, so grid row 3, column 1 is found at row 6, column 2.
    for (int r = 3; r < g.RowCount(); ++r) {
        for (int c = 1; c <= 21; ++c) {
            const QString cell = g.Cell(c, r);
            const QString expected = c >= 3 && c <= 20 && !cell.isEmpty()
                                         ? BookText::FormatN(cell.toDouble(), 0, 2).trimmed()
                                         : cell;
            EXPECT_EQ(at(r + 3, c + 1), expected) << "row " << r << " col " << c;
        }
        crosses += g.Cell(21, r) == QStringLiteral("×") ? 1 : 0;
    }
    // The eight misses all have the same sign, so they add up to 4 in the total row instead of
    // cancelling out.
    EXPECT_EQ(crosses, 8 + 1);  // items 7, 14, ..., 56 and 合计
    // The last grid row is RowCount() - 1, and the offset of three makes it RowCount() + 2 in the
    // sheet.
    EXPECT_EQ(at(g.RowCount() + 2, 2), QStringLiteral("合计"));

    const QString pdf = out + QStringLiteral("jxc.pdf");
    const QString info = TestSupport::ProgramOutput(pdfinfo, {pdf});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    // A hard stop, since the text of page 2 is extracted below.
    ASSERT_GE(pages.captured(1).toInt(), 2);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch());
    // Width comes before height in this line of pdfinfo, so a larger first number means landscape.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    // The range 2 to 2 keeps page 1 out of the output, where the titles would be found in any
    // case.
    const QString page2 = TestSupport::ProgramOutput(
        pdftotext, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                    QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(page2.contains(QStringLiteral("库存表、进销存表")));
    EXPECT_TRUE(page2.contains(QStringLiteral("单位名称：华夏机械有限公司")));
    EXPECT_TRUE(page2.contains(QStringLiteral("年初库存")));
}
