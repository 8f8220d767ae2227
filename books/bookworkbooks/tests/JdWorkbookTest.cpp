// The account summary's workbook read back from its file: heads in row 4, data from row 5, the
// totals in row k + 5, the period line, and the title and hidden columns at each level.

#include "books/bookworkbooks/JdWorkbook.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/bookworkbooks/tests/BookWorkbookFixtures.h"

namespace {

using namespace BookWorkbookTest;
using TestSupport::ScratchDir;

// Builds ten grid cells that land in sheet columns 2 to 11, so a cell's list index plus 2 is its
// column: the code at index 3 is read from column 5, the debit at 6 from column 8. The account
// name is derived from the code, and the "2" near the end feeds column 10.
QStringList SummaryRow(int no, const QString& code, const QString& debit, const QString& credit,
                       const QString& item = QString()) {
    return {QString::number(no), "2024", "3", code, "科目" + code, item, debit, credit, "2", ""};
}

class JdWorkbookTest : public ::testing::Test {
protected:
    // Raises count_ on each call so that a test writing several workbooks in a loop gives each its
    // own file name. The result can be null, so callers assert on it before reading.
    std::unique_ptr<Xlsx::XlsxFile> Write(const JdWorkbookRequest& request) {
        return WriteAndOpen(
            dir_, QStringLiteral("jd%1.xlsx").arg(++count_),
            [&request](Xlsx::NewWorkbook& book) { JdWorkbook::WriteJdXls(request, book); });
    }
    ScratchDir dir_;
    int count_ = 0;
};

// Two sizes show that the totals row moves with the data: k = 2 puts it in row 7, k = 7 in row 12.
// An odd and an even k also exercise both ends of the alternating credits.
TEST_F(JdWorkbookTest, KRowsPutTheTotalsInRowKPlusFive) {
    for (const int k : {2, 7}) {
        std::vector<QStringList> rows;
        for (int i = 1; i <= k; ++i) {
            // Codes are padded to two digits, giving 1001, 1002 and so on. Debits are 1.25, 2.25
            // and up; credits are 10 on even rows and empty on odd ones, so the credit sum also
            // has to pass over empty cells.
            rows.push_back(SummaryRow(i, QStringLiteral("10%1").arg(i, 2, 10, QChar(u'0')),
                                      QStringLiteral("%1.25").arg(i), i % 2 ? "" : "10"));
        }
        const auto f = Write(JdRequest(JdSummary::Level::Item, true, rows));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->CellText(0, 4, 2), QStringLiteral("行号"));
        EXPECT_EQ(f->CellText(0, 4, 10), QStringLiteral("☆ 借方合计"));
        EXPECT_EQ(f->CellText(0, 5, 5), QStringLiteral("1001"));
        // Data starts in row 5, so the last of k rows is row k + 4, which is also where the sums
        // must stop.
        EXPECT_EQ(f->CellText(0, k + 4, 8), QStringLiteral("%1.25").arg(k));
        const int t = k + 5;
        EXPECT_EQ(f->CellText(0, t, 6), QStringLiteral("　　合　　计"));
        EXPECT_EQ(f->CellFormula(0, t, 8).toLower(), QStringLiteral("sum(h5:h%1)").arg(k + 4));
        EXPECT_EQ(f->CellFormula(0, t, 11).toLower(), QStringLiteral("sum(k5:k%1)").arg(k + 4));
        // The debits add up to 1 + ... + k plus k quarters: 3.5 for k = 2 and 29.75 for k = 7.
        EXPECT_EQ(f->CellText(0, t, 8), QString::number(k * (k + 1) / 2 + 0.25 * k));
        // Integer division counts the even rows, the ones with a credit: k = 7 gives 3 of them and
        // a total of 30.
        EXPECT_EQ(f->CellText(0, t, 9), QString::number(10 * (k / 2)));
        EXPECT_EQ(f->CellText(0, t, 10), QString::number(2 * k));
        EXPECT_EQ(f->UsedRange(0).lastRow, t);
        EXPECT_EQ(f->CellStyleAt(0, t, 11).borders, Xlsx::kBorderAll);
        EXPECT_EQ(f->CellStyleAt(0, 5, 9).numberFormat, QStringLiteral("#,##0.00"));
        EXPECT_EQ(f->CellStyleAt(0, 5, 3).hAlign, Xlsx::HAlign::Center);
        EXPECT_TRUE(f->CellStyleAt(0, 5, 6).wrap);
    }
}

TEST_F(JdWorkbookTest, TitleAndColumnsAtEachLevel) {
    // Column 7 shows at the item level alone, and columns 10 and 11 need the item level and
    // quantities together: the first case asks for quantities at the first level and still gets
    // them hidden. The title moves to column 7 just in the widest layout.
    const struct {
        JdSummary::Level level;
        bool quantities;
        int titleCol;
        bool gShown;
        bool jkShown;
    } cases[] = {
        {JdSummary::Level::FirstLevel, true, 6, false, false},
        {JdSummary::Level::Leaf, false, 6, false, false},
        {JdSummary::Level::Item, false, 6, true, false},
        {JdSummary::Level::Item, true, 7, true, true},
    };
    for (const auto& c : cases) {
        const auto f =
            Write(JdRequest(c.level, c.quantities,
                            {SummaryRow(1, "1001", "5", ""), SummaryRow(2, "1002", "", "5")}));
        ASSERT_TRUE(f);
        // The column the title would take in the other layout; it must not hold the title as well.
        const int other = c.titleCol == 6 ? 7 : 6;
        EXPECT_EQ(f->CellText(0, 1, c.titleCol), QStringLiteral("科目汇总表")) << c.titleCol;
        EXPECT_NE(f->CellText(0, 1, other), QStringLiteral("科目汇总表"));
        const Xlsx::CellStyle title = f->CellStyleAt(0, 1, c.titleCol);
        EXPECT_EQ(title.fontSize, 16);
        EXPECT_TRUE(title.bold);
        EXPECT_EQ(title.hAlign, c.titleCol == 6 ? Xlsx::HAlign::Center : Xlsx::HAlign::Left);
        // The 0.9 tolerance accepts a width read back slightly off, yet still tells a hidden
        // column at 0 from one at 11.5 or 20.
        EXPECT_NEAR(f->ColumnWidth(0, 7), c.gShown ? 20 : 0, 0.9);
        EXPECT_NEAR(f->ColumnWidth(0, 10), c.jkShown ? 11.5 : 0, 0.9);
        EXPECT_NEAR(f->ColumnWidth(0, 11), c.jkShown ? 11.5 : 0, 0.9);
        EXPECT_NEAR(f->ColumnWidth(0, 6), 22, 0.9);
    }
}

TEST_F(JdWorkbookTest, PeriodLineCompanyAndPage) {
    const auto f =
        Write(JdRequest(JdSummary::Level::Leaf, false,
                        {SummaryRow(1, "1001", "5", ""), SummaryRow(2, "1002", "", "5")}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CellText(0, 2, 6), QStringLiteral("2024年1月－－12月；凭证数：35；附件数：60"));
    EXPECT_EQ(f->CellStyleAt(0, 2, 6).hAlign, Xlsx::HAlign::Center);
    EXPECT_EQ(f->CellText(0, 3, 2), QStringLiteral("单位名称：华东机械有限公司"));
    EXPECT_EQ(f->CellStyleAt(0, 3, 2).fontName, QStringLiteral("宋体"));
    EXPECT_TRUE(f->RowHeight(0, 3) == 15 || f->RowHeight(0, 3) == -1);  // 15 is the default
    EXPECT_EQ(f->RowHeight(0, 1), 25);
    // Row 6 is the second data row, since data starts in row 5.
    EXPECT_EQ(f->RowHeight(0, 6), 23.25);
    const Xlsx::PageSetup page = f->PageSetupOf(0);
    EXPECT_EQ(page.titleFirstRow, 1);
    // The repeated print titles run through row 4, so the column heads appear on each printed page
    // along with the title lines.
    EXPECT_EQ(page.titleLastRow, 4);
    EXPECT_TRUE(page.centerHorizontally);
    EXPECT_FALSE(page.landscape);
    EXPECT_EQ(page.scale, 100);
    // The name uses the short company name, not the full one of the company line, carries no
    // extension, and needs no rows.
    EXPECT_EQ(JdWorkbook::FileName(JdRequest(JdSummary::Level::Leaf, false, {})),
              QStringLiteral("华东公司_科目汇总表"));
}

}  // namespace
