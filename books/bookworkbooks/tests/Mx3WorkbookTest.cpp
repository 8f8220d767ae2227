// The multi-column ledger's workbook read back from its file: the columns L = 2N + 11, the grid
// in place, the analysis groups, the side not analysed at width 0 with its figures kept, the
// account line, the file name and a ledger wider than 94 sub-accounts.

#include "books/bookworkbooks/Mx3Workbook.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/bookworkbooks/tests/BookWorkbookFixtures.h"
#include "core/workbook/MyToXls.h"

namespace {

using namespace BookWorkbookTest;
using TestSupport::ScratchDir;

// A data row of a ledger of `n` sub-accounts whose analysis cells hold `debit + k` and
// `credit + k`.
QStringList LedgerRow(int no, const QString& summary, int n, const QString& debit,
                      const QString& credit) {
    // Ten fixed cells, then n debit and n credit analysis cells, 10 + 2n in all. As grid column 0
    // goes to sheet column 2, the last cell lands in column 2n + 11.
    QStringList row{
        QString::number(no), "2024", "3", "5", "记-12", "2", summary, debit, credit, "1500.5"};
    // Adding k makes each analysis cell different, so a shifted column shows: debit "10" with n =
    // 3 gives 10, 11, 12. An empty side still adds n empty cells, which keeps the credit block in
    // its place.
    for (int k = 0; k < n; ++k) {
        row << (debit.isEmpty() ? QString() : QString::number(debit.toDouble() + k));
    }
    for (int k = 0; k < n; ++k) {
        row << (credit.isEmpty() ? QString() : QString::number(credit.toDouble() + k));
    }
    return row;
}

class Mx3WorkbookTest : public ::testing::Test {
protected:
    // Each call writes to a new file name, as the test of the analysed sides builds three
    // workbooks in one loop.
    std::unique_ptr<Xlsx::XlsxFile> Write(const Mx3WorkbookRequest& request) {
        return WriteAndOpen(
            dir_, QStringLiteral("mx3_%1.xlsx").arg(++count_),
            [&request](Xlsx::NewWorkbook& book) { Mx3Workbook::WriteMx3Xls(request, book); });
    }
    ScratchDir dir_;
    int count_ = 0;
};

// With one sub-account L is 13: the debit analysis is column 12 alone and the credit analysis
// column 13 alone. It is the edge case where a group head has nothing to merge with.
TEST_F(Mx3WorkbookTest, OneSubAccountPutsEachGroupInOneColumn) {
    const auto f = Write(Mx3Request(
        1, {LedgerRow(1, "提现", 1, "100", ""), LedgerRow(2, "月    计", 1, "100", "20.5")}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CellText(0, 4, 12), QStringLiteral("借方分析"));  // L4
    EXPECT_EQ(f->CellText(0, 4, 13), QStringLiteral("贷方分析"));  // M4
    EXPECT_EQ(f->CellText(0, 5, 12), QStringLiteral("明细1"));     // "_j" taken away
    EXPECT_EQ(f->CellText(0, 5, 13), QStringLiteral("明细1"));     // "_D" too
    for (const Xlsx::CellRange& m : f->Merges(0)) {
        EXPECT_FALSE(m.firstRow == 4 && m.firstCol >= 12) << m.firstCol;  // single cells
    }
    EXPECT_EQ(f->UsedRange(0).lastCol, 13);  // L = 2N + 11
    // Two data rows fill sheet rows 6 and 7, which makes G 3, one more than their number. The
    // sheet ends with the last data row, with no totals row below it.
    EXPECT_EQ(f->UsedRange(0).lastRow, 7);   // E = G + 4
    // heads B4:K4 merged with row 5
    const char* heads[] = {"行号",   "年",   "月",   "日",   "凭证号",
                           "附件数", "摘要", "借方", "贷方", "余额"};
    const std::vector<Xlsx::CellRange> merges = f->Merges(0);
    // The ten fixed heads span rows 4 and 5, since they have no sub-heads; heads[0] belongs to
    // column 2.
    for (int c = 2; c <= 11; ++c) {
        EXPECT_EQ(f->CellText(0, 4, c), QString::fromUtf8(heads[c - 2]));
        EXPECT_NE(std::find(merges.begin(), merges.end(), Xlsx::CellRange{4, c, 5, c}),
                  merges.end())
            << c;
    }
    // grid column c in sheet column c + 2, data row r in sheet row r + 5
    EXPECT_EQ(f->CellText(0, 6, 2), QStringLiteral("1"));
    EXPECT_EQ(f->CellText(0, 6, 6), QStringLiteral("记-12"));
    EXPECT_EQ(f->CellText(0, 6, 8), QStringLiteral("提现"));
    EXPECT_EQ(f->CellText(0, 6, 9), QStringLiteral("100"));
    EXPECT_TRUE(f->CellIsNumber(0, 6, 9));
    // The second row's credit analysis, grid column 11 in sheet column 13: 20.5 + 0.
    EXPECT_EQ(f->CellText(0, 7, 13), QStringLiteral("20.5"));
    EXPECT_EQ(f->CellStyleAt(0, 6, 8).hAlign, Xlsx::HAlign::Left);
    EXPECT_TRUE(f->CellStyleAt(0, 6, 8).wrap);
    // The summary column is left-aligned for ordinary entries but centred for the 月    计 row, so
    // the alignment depends on the text of the row.
    EXPECT_EQ(f->CellStyleAt(0, 7, 8).hAlign, Xlsx::HAlign::Center);  // 月    计
    EXPECT_EQ(f->CellStyleAt(0, 6, 11).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(f->CellStyleAt(0, 6, 11).hAlign, Xlsx::HAlign::Right);
    EXPECT_EQ(f->CellStyleAt(0, 7, 13).borders, Xlsx::kBorderAll);
    // the title, the company and the account
    EXPECT_EQ(f->CellText(0, 1, 11), QStringLiteral("多栏明细账"));
    EXPECT_EQ(f->CellStyleAt(0, 1, 11).fontSize, 16);
    EXPECT_TRUE(f->CellStyleAt(0, 1, 11).bold);
    EXPECT_EQ(f->CellText(0, 3, 2), QStringLiteral("单位名称：华东机械有限公司"));
    EXPECT_EQ(f->CellText(0, 3, 9), QStringLiteral("会计科目：  1002 银行存款"));
    EXPECT_EQ(f->CellStyleAt(0, 3, 9).hAlign, Xlsx::HAlign::Left);
    // widths, heights, page
    const double widths[] = {1,    3,     3.5,   2.75,  2.75,  4.5,  4.5,
                             22.5, 11.25, 11.25, 11.25, 11.25, 11.25};
    for (int c = 1; c <= 13; ++c) {
        EXPECT_NEAR(f->ColumnWidth(0, c), widths[c - 1], 0.9) << c;
    }
    EXPECT_EQ(f->RowHeight(0, 1), 25);
    EXPECT_EQ(f->RowHeight(0, 2), 8);
    // 20.15 has no exact binary form, so it is compared with a tolerance, unlike the whole heights
    // 25 and 8.
    EXPECT_NEAR(f->RowHeight(0, 7), 20.15, 0.001);
    const Xlsx::PageSetup page = f->PageSetupOf(0);
    EXPECT_TRUE(page.landscape);
    EXPECT_EQ(page.titleFirstRow, 1);
    EXPECT_EQ(page.titleLastRow, 5);
    EXPECT_EQ(page.scale, 100);
}

TEST_F(Mx3WorkbookTest, TheSideNotAnalysedKeepsItsFiguresAtWidthZero) {
    // Direction 0 shows the debit analysis, 1 the credit analysis and 2 both.
    const struct {
        int direction;
        bool debitShown;
        bool creditShown;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const auto& c : cases) {
        const auto f = Write(Mx3Request(
            3, {LedgerRow(1, "a", 3, "10", "70"), LedgerRow(2, "b", 3, "20", "80")}, c.direction));
        ASSERT_TRUE(f);
        // With three sub-accounts the debit block is columns 12 to 14 and the credit block 15 to
        // 17. The figures are read in each direction, also from the block at width 0, so hiding
        // must not drop or move them.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(f->ColumnWidth(0, 12 + k), c.debitShown ? 11.25 : 0, 0.9) << c.direction;
            EXPECT_NEAR(f->ColumnWidth(0, 15 + k), c.creditShown ? 11.25 : 0, 0.9) << c.direction;
            EXPECT_EQ(f->CellText(0, 7, 12 + k), QString::number(20 + k));
            EXPECT_EQ(f->CellText(0, 7, 15 + k), QString::number(80 + k));
        }
        // The head of a hidden group stays merged over its three columns, and the credit head
        // keeps its text.
        const std::vector<Xlsx::CellRange> merges = f->Merges(0);
        EXPECT_NE(std::find(merges.begin(), merges.end(), Xlsx::CellRange{4, 12, 4, 14}),
                  merges.end());
        EXPECT_NE(std::find(merges.begin(), merges.end(), Xlsx::CellRange{4, 15, 4, 17}),
                  merges.end());
        EXPECT_EQ(f->CellText(0, 4, 15), QStringLiteral("贷方分析"));
    }
}

// A hundred sub-accounts give 2 x 100 + 11 = 211 columns. The test reads the far end of the sheet,
// so a writer that stopped at 94 sub-accounts, column 199, would fail.
TEST_F(Mx3WorkbookTest, MoreThan94SubAccountsAreWrittenWhole) {
    const int n = 100;
    const auto f = Write(
        Mx3Request(n, {LedgerRow(1, "a", n, "1", "5001"), LedgerRow(2, "b", n, "2", "5002")}));
    ASSERT_TRUE(f);
    const int last = 2 * n + 11;
    // 211 = 8 x 26 + 3, hence H followed by C.
    EXPECT_EQ(XlsColName(last), QStringLiteral("HC"));
    EXPECT_EQ(f->UsedRange(0).lastCol, last);
    EXPECT_EQ(f->CellText(0, 4, n + 12), QStringLiteral("贷方分析"));
    EXPECT_EQ(f->CellText(0, 5, last), QStringLiteral("明细100"));
    // The last credit cell of the second row: 5002 + 99.
    EXPECT_EQ(f->CellText(0, 7, last), QStringLiteral("5101"));
    const std::vector<Xlsx::CellRange> merges = f->Merges(0);
    EXPECT_NE(std::find(merges.begin(), merges.end(), Xlsx::CellRange{4, n + 12, 4, last}),
              merges.end());
}

TEST_F(Mx3WorkbookTest, FileNameAndAccountLine) {
    Mx3WorkbookRequest request = Mx3Request(1, {});
    request.kmEntry = QStringLiteral("1002 银行存款");
    EXPECT_EQ(Mx3Workbook::FileName(request), QStringLiteral("华东公司_多栏明细账_1002银行存款"));
    // Blanks are taken out of both the company name and the account entry, inside as well as at
    // the ends, and the full-width blank U+3000 counts as one. The result must equal the name
    // built from the tidy request.
    request.ztName = QStringLiteral("华东 公司\u3000");
    request.kmEntry = QStringLiteral("  1002          银行存款");
    EXPECT_EQ(Mx3Workbook::FileName(request), QStringLiteral("华东公司_多栏明细账_1002银行存款"));
    // FileName leaves the extension off; ExportFileName adds it.
    EXPECT_EQ(ExportFileName(Mx3Workbook::FileName(request)),
              QStringLiteral("华东公司_多栏明细账_1002银行存款.xlsx"));
    // Each ten blanks in a row shrink to one and the rest stay: 9 is untouched, 10 gives 1, 19
    // gives 1 + 9 = 10, and 25 gives 2 + 5 = 7.
    const struct {
        int blanks;
        int left;
    } runs[] = {{9, 9}, {10, 1}, {19, 10}, {20, 2}, {25, 7}};
    for (const auto& run : runs) {
        EXPECT_EQ(
            Mx3Workbook::AccountLine(QStringLiteral("1002") + QString(run.blanks, u' ') +
                                     QStringLiteral("银行存款")),
            QStringLiteral("会计科目：1002") + QString(run.left, u' ') + QStringLiteral("银行存款"))
            << run.blanks;
    }
}

}  // namespace
