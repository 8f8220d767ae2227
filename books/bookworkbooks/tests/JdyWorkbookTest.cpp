// The balance table's workbook as written, read back from its file: the nine formats' columns,
// heads, sources and sums, the opening of month, the unit-price formulas, the zero option, the
// decimals, the hidden columns and the page setup.

#include "books/bookworkbooks/JdyWorkbook.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/bookworkbooks/tests/BookWorkbookFixtures.h"
#include "core/workbook/MyToXls.h"

namespace {

using namespace BookWorkbookTest;
using TestSupport::ScratchDir;

class JdyWorkbookTest : public ::testing::Test {
protected:
    // Numbers the file by call, so a test can write one request twice, as the decimals test does,
    // and still read the first workbook while the second is open.
    std::unique_ptr<Xlsx::XlsxFile> Write(const JdyWorkbookRequest& request) {
        return WriteAndOpen(
            dir_, QStringLiteral("jdy%1.xlsx").arg(++count_),
            [&request](Xlsx::NewWorkbook& book) { JdyWorkbook::WriteJdyXls(request, book); });
    }
    // Turns column letters into a number by searching XlsColName from 1 to 60, so "H" gives 8 and
    // "AB" gives 28. Letters must be upper case as XlsColName returns them; no match gives 0,
    // which is no column, as they count from 1.
    static int Col(const char* letters) {
        for (int c = 1; c <= 60; ++c) {
            if (XlsColName(c) == QLatin1String(letters)) {
                return c;
            }
        }
        return 0;
    }
    // Takes the column letters before the row, the reverse of CellText, so that a check reads like
    // a cell address. It looks at the first sheet.
    static QString Text(const Xlsx::XlsxFile& f, const char* col, int row) {
        return f.CellText(0, row, Col(col));
    }
    // Lower-cases the formula, so expected strings must be written in lower case. A cell without a
    // formula gives an empty string, which the tests use to show that a column is not summed.
    static QString Formula(const Xlsx::XlsxFile& f, const char* col, int row) {
        return f.CellFormula(0, row, Col(col)).toLower();
    }

    ScratchDir dir_;
    int count_ = 0;
};

// Two data rows with quantities: a debit row and a credit row.
QList<QStringList> TwoRows() {
    // The six amounts are, in order, the year's opening, the month's debit and credit, the
    // cumulative debit and credit, and the month-end balance; the quantities follow the same
    // order. In the first row each amount is 100 times its quantity, so each unit price there is
    // 100. The second row has no quantities, which takes the zero branch of the price formula.
    return {
        JdyRow(1, "1403", "原材料", "甲材料", "借", {"1000", "600", "400", "2600", "1400", "1200"},
               {"10", "6", "4", "26", "14", "12"}),
        JdyRow(2, "2202", "应付账款", "乙公司", "贷", {"500", "100", "300", "700", "900", "700"},
               {"", "", "", "", "", ""})};
}

// Format 7 has four groups of three columns, H to S: quantity, unit price and amount for the
// year's opening, the cumulative debit, the cumulative credit and the month-end balance. The two
// data rows take rows 6 and 7.
TEST_F(JdyWorkbookTest, Format7UnitPricesAndSumsOverTheMovementColumns) {
    JdyWorkbookRequest request = JdyRequest(7, TwoRows());
    const auto f = Write(request);
    ASSERT_TRUE(f);
    // the unit price of every group of every row, with its result
    EXPECT_EQ(Formula(*f, "I", 6), QStringLiteral("if(h6<>0,j6 / h6,0)"));
    // 1000 / 10, the year's opening amount over its quantity. The result is readable from the file
    // next to the formula.
    EXPECT_EQ(Text(*f, "I", 6), QStringLiteral("100"));
    EXPECT_EQ(Formula(*f, "L", 6), QStringLiteral("if(k6<>0,m6 / k6,0)"));
    EXPECT_EQ(Text(*f, "L", 6), QStringLiteral("100"));  // 2600 / 26
    // no quantity: 0, left for the program to show (a result of 0 is not stored)
    EXPECT_EQ(Formula(*f, "R", 7), QStringLiteral("if(q7<>0,s7 / q7,0)"));
    // heads, sources
    EXPECT_EQ(Text(*f, "H", 4), QStringLiteral("年初余额"));
    EXPECT_EQ(Text(*f, "K", 4), QStringLiteral("借方累计"));
    EXPECT_EQ(Text(*f, "N", 4), QStringLiteral("贷方累计"));
    EXPECT_EQ(Text(*f, "Q", 4), QStringLiteral("月末余额"));
    EXPECT_EQ(Text(*f, "H", 5) + Text(*f, "I", 5) + Text(*f, "J", 5),
              QStringLiteral("数量单价金额"));
    EXPECT_EQ(Text(*f, "H", 6), QStringLiteral("10"));
    EXPECT_EQ(Text(*f, "J", 6), QStringLiteral("1000"));
    EXPECT_EQ(Text(*f, "M", 6), QStringLiteral("2600"));
    // Row 7 is the credit row: its cumulative credit of 900 and, in S, its month-end balance of
    // 700.
    EXPECT_EQ(Text(*f, "P", 7), QStringLiteral("900"));
    EXPECT_EQ(Text(*f, "S", 7), QStringLiteral("700"));
    EXPECT_TRUE(f->CellIsNumber(0, 6, Col("J")));
    // totals row t = n + 5 = 8: sums in M and P only
    EXPECT_EQ(Text(*f, "E", 8), QStringLiteral("　　合　　计"));
    // Here n is 3, one more than the two data rows. M and P are the amounts of the cumulative
    // debit and credit: 2600 + 700 = 3300 and 1400 + 900 = 2300.
    EXPECT_EQ(Formula(*f, "M", 8), QStringLiteral("sum(m6:m7)"));
    EXPECT_EQ(Text(*f, "M", 8), QStringLiteral("3300"));
    EXPECT_EQ(Formula(*f, "P", 8), QStringLiteral("sum(p6:p7)"));
    EXPECT_EQ(Text(*f, "P", 8), QStringLiteral("2300"));
    // Balances, quantities and unit prices must stay blank in the totals row, with neither a
    // formula nor a text.
    for (const char* col : {"H", "I", "J", "K", "L", "N", "O", "Q", "R", "S"}) {
        EXPECT_TRUE(Formula(*f, col, 8).isEmpty()) << col;
        EXPECT_TRUE(Text(*f, col, 8).isEmpty()) << col;
    }
    // the merged group heads; title and period in I
    const std::vector<Xlsx::CellRange> merges = f->Merges(0);
    // Ranges read first row, first column, last row, last column. The first two are the group
    // heads H4:J4 and Q4:S4, merged across; the last two are B4:B5 and G4:G5, merged down because
    // those columns have no sub-heads.
    for (const Xlsx::CellRange& m : {Xlsx::CellRange{4, 8, 4, 10}, Xlsx::CellRange{4, 17, 4, 19},
                                     Xlsx::CellRange{4, 2, 5, 2}, Xlsx::CellRange{4, 7, 5, 7}}) {
        // The range is searched for in the whole list, so the order in which merges are stored
        // does not matter.
        EXPECT_NE(std::find(merges.begin(), merges.end(), m), merges.end())
            << m.firstRow << ',' << m.firstCol;
    }
    EXPECT_EQ(Text(*f, "I", 1), QStringLiteral("借贷余一览表"));
    EXPECT_EQ(Text(*f, "I", 2), QStringLiteral("2024年12月."));
    EXPECT_EQ(Text(*f, "B", 3), QStringLiteral("单位名称：华东机械有限公司"));
    EXPECT_GT(f->RowHeight(0, 5), 0);  // the sub-heads show
    // Format 7 ends at S, so T to AB, which the widest format uses, are at width 0; the two ends
    // of that stretch are checked.
    EXPECT_NEAR(f->ColumnWidth(0, Col("T")), 0, 0.9);
    EXPECT_NEAR(f->ColumnWidth(0, Col("AB")), 0, 0.9);
}

TEST_F(JdyWorkbookTest, SumsRunFromRowSixToTheRowAboveTheTotals) {
    QList<QStringList> rows;
    for (int i = 1; i <= 15; ++i) {
        rows << JdyRow(i, QStringLiteral("10%1").arg(i, 2, 10, QChar(u'0')), "科目", "", "借",
                       {"1", "2.5", "1", "100.25", "0.15", "1"});
    }
    const auto f = Write(JdyRequest(1, rows));  // n = 16, t = 21
    ASSERT_TRUE(f);
    EXPECT_EQ(Formula(*f, "I", 21), QStringLiteral("sum(i6:i20)"));
    // 15 x 100.25 = 1503.75, and in J 15 x 0.15 = 2.25; the texts must come back without a
    // trailing binary remainder.
    EXPECT_EQ(Text(*f, "I", 21), QStringLiteral("1503.75"));
    EXPECT_EQ(Formula(*f, "J", 21), QStringLiteral("sum(j6:j20)"));
    EXPECT_EQ(Text(*f, "J", 21), QStringLiteral("2.25"));
    // The first and last codes sit exactly on the two ends of the summed range.
    EXPECT_EQ(Text(*f, "D", 6), QStringLiteral("1001"));
    EXPECT_EQ(Text(*f, "D", 20), QStringLiteral("1015"));
}

// Format 1 gives each of its four groups a single column, H to K, so there are no sub-heads and
// row 5 gets height 0. The row still exists: data starts in row 6 as in the other formats.
TEST_F(JdyWorkbookTest, Format1AtTheFirstLevelHidesBothItemColumnsAndRowFive) {
    JdyWorkbookRequest request = JdyRequest(1, TwoRows());
    request.isFz = false;
    const auto f = Write(request);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->ColumnWidth(0, Col("C")), 0, 0.9);
    EXPECT_NEAR(f->ColumnWidth(0, Col("F")), 0, 0.9);
    EXPECT_EQ(f->RowHeight(0, 5), 0);
    EXPECT_EQ(f->RowHeight(0, 4), 23.25);
    EXPECT_EQ(f->RowHeight(0, 1), 25);
    EXPECT_EQ(Text(*f, "G", 1), QStringLiteral("借贷余一览表"));
    const Xlsx::CellStyle title = f->CellStyleAt(0, 1, Col("G"));
    EXPECT_EQ(title.fontSize, 16);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.hAlign, Xlsx::HAlign::Center);
    EXPECT_EQ(Text(*f, "G", 2), QStringLiteral("2024年12月."));
    // 年初余额 grid 5, 借方累计 8, 贷方累计 9, 月末余额 10; sums in I and J only
    EXPECT_EQ(Text(*f, "H", 4), QStringLiteral("年初余额"));
    EXPECT_EQ(Text(*f, "H", 6), QStringLiteral("1000"));
    EXPECT_EQ(Text(*f, "I", 6), QStringLiteral("2600"));
    EXPECT_EQ(Text(*f, "J", 6), QStringLiteral("1400"));
    EXPECT_EQ(Text(*f, "K", 6), QStringLiteral("1200"));
    EXPECT_EQ(Formula(*f, "I", 8), QStringLiteral("sum(i6:i7)"));
    EXPECT_EQ(Formula(*f, "J", 8), QStringLiteral("sum(j6:j7)"));
    EXPECT_TRUE(Formula(*f, "H", 8).isEmpty());
    EXPECT_TRUE(Formula(*f, "K", 8).isEmpty());
    // Samples the first, a middle and the last of the unused columns L to AB.
    for (const char* col : {"L", "S", "AB"}) {
        EXPECT_NEAR(f->ColumnWidth(0, Col(col)), 0, 0.9) << col;
    }
    EXPECT_NEAR(f->ColumnWidth(0, Col("K")), 11.5, 0.9);
    // the look and the page
    const Xlsx::CellStyle amount = f->CellStyleAt(0, 6, Col("I"));
    EXPECT_EQ(amount.numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(amount.hAlign, Xlsx::HAlign::Right);
    EXPECT_EQ(amount.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(amount.fontSize, 9);
    EXPECT_EQ(amount.borders, Xlsx::kBorderAll);
    EXPECT_EQ(f->CellStyleAt(0, 8, Col("E")).borders, Xlsx::kBorderAll);
    // The totals row must carry the same alignment and wrapping as a data row, so both are checked
    // cell by cell.
    for (const int r : {6, 8}) {  // a data row and the totals row
        EXPECT_EQ(f->CellStyleAt(0, r, Col("B")).hAlign, Xlsx::HAlign::Center) << r;
        EXPECT_EQ(f->CellStyleAt(0, r, Col("G")).hAlign, Xlsx::HAlign::Center) << r;
        EXPECT_TRUE(f->CellStyleAt(0, r, Col("D")).wrap) << r;
        EXPECT_EQ(f->CellStyleAt(0, r, Col("H")).hAlign, Xlsx::HAlign::Right) << r;
    }
    EXPECT_EQ(f->CellStyleAt(0, 3, Col("B")).hAlign, Xlsx::HAlign::Left);
    const Xlsx::PageSetup page = f->PageSetupOf(0);
    EXPECT_TRUE(page.landscape);
    EXPECT_TRUE(page.centerHorizontally);
    EXPECT_EQ(page.titleFirstRow, 1);
    // The repeated print titles include row 5 even though this format gives it height 0.
    EXPECT_EQ(page.titleLastRow, 5);
    EXPECT_EQ(page.scale, 100);
}

// The item text is written to both C and F whatever the order; sorting decides just which of the
// two columns has a width. Sorted by item, C is 20 wide and F is 0; otherwise the reverse. The
// texts are therefore checked in both columns in both passes.
TEST_F(JdyWorkbookTest, Format4ShowsTheItemBeforeTheCodeOnlyWhenSortedByItem) {
    for (const bool sorted : {true, false}) {
        JdyWorkbookRequest request = JdyRequest(4, TwoRows());
        request.sortFz = sorted;
        const auto f = Write(request);
        ASSERT_TRUE(f);
        EXPECT_NEAR(f->ColumnWidth(0, Col("C")), sorted ? 20 : 0, 0.9) << sorted;
        EXPECT_NEAR(f->ColumnWidth(0, Col("F")), sorted ? 0 : 20, 0.9) << sorted;
        EXPECT_EQ(Text(*f, "C", 6), QStringLiteral("甲材料"));
        EXPECT_EQ(Text(*f, "F", 6), QStringLiteral("甲材料"));
        EXPECT_EQ(Text(*f, "D", 6), QStringLiteral("1403"));
        EXPECT_EQ(Text(*f, "E", 7), QStringLiteral("应付账款"));
        EXPECT_EQ(Text(*f, "G", 7), QStringLiteral("贷"));
        EXPECT_EQ(Text(*f, "C", 4), QStringLiteral("辅助科目"));
        EXPECT_EQ(f->RowHeight(0, 5), 0);
    }
    // formats 1 to 3 at the item level show no item column
    JdyWorkbookRequest request = JdyRequest(2, TwoRows());
    // Both item options are switched on, yet format 2 must still keep C and F at width 0: the
    // format overrules them.
    request.isFz = true;
    request.sortFz = true;
    const auto f = Write(request);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->ColumnWidth(0, Col("C")), 0, 0.9);
    EXPECT_NEAR(f->ColumnWidth(0, Col("F")), 0, 0.9);
}

// Seven groups of three columns follow column G: 7 + 7 x 3 = 28, which is AB. With the foreign
// option the sub-heads read 外币, 汇率 and 金额 in place of the quantity, unit price and amount that
// format 7 shows.
TEST_F(JdyWorkbookTest, Format9FillsTwentyEightColumns) {
    JdyWorkbookRequest request = JdyRequest(9, TwoRows());
    request.format.foreign = true;
    const auto f = Write(request);
    ASSERT_TRUE(f);
    EXPECT_EQ(Text(*f, "L", 1), QStringLiteral("借贷余一览表"));
    EXPECT_NEAR(f->ColumnWidth(0, Col("AB")), 11.5, 0.9);
    const char* heads[] = {"年初余额", "月初余额", "借方月计", "贷方月计",
                           "借方累计", "贷方累计", "月末余额"};
    const char* groups[] = {"H", "K", "N", "Q", "T", "W", "Z"};
    const char* prices[] = {"I", "L", "O", "R", "U", "X", "AA"};
    const char* amounts[] = {"J", "M", "P", "S", "V", "Y", "AB"};
    for (int g = 0; g < 7; ++g) {
        EXPECT_EQ(Text(*f, groups[g], 4), QString::fromUtf8(heads[g]));
        EXPECT_EQ(Text(*f, groups[g], 5), QStringLiteral("外币"));
        EXPECT_EQ(Text(*f, prices[g], 5), QStringLiteral("汇率"));
        EXPECT_EQ(Text(*f, amounts[g], 5), QStringLiteral("金额"));
        for (int r = 6; r <= 7; ++r) {
            // For g = 0 and row 6, q is "h6" and a is "j6", so the expected formula is if(h6<>0,j6
            // / h6,0). Row 7, without quantities, must hold the formula too.
            const QString q = QString::fromLatin1(groups[g]).toLower() + QString::number(r);
            const QString a = QString::fromLatin1(amounts[g]).toLower() + QString::number(r);
            EXPECT_EQ(Formula(*f, prices[g], r), QStringLiteral("if(%1<>0,%2 / %1,0)").arg(q, a))
                << prices[g] << r;
        }
        // Groups 2 to 5 are the movements of the month and of the year to date, and have their
        // amounts summed. Groups 0, 1 and 6 are balances and must have no formula, which the empty
        // QString below stands for.
        const bool summed = g >= 2 && g <= 5;
        EXPECT_EQ(Formula(*f, amounts[g], 8),
                  summed ? QStringLiteral("sum(%1:%2)")
                               .arg(QString::fromLatin1(amounts[g]).toLower() + u'6',
                                    QString::fromLatin1(amounts[g]).toLower() + u'7')
                         : QString())
            << amounts[g];
        // the totals row holds no unit price and no balance sum
        EXPECT_TRUE(Formula(*f, prices[g], 8).isEmpty()) << prices[g];
        EXPECT_TRUE(Formula(*f, groups[g], 8).isEmpty()) << groups[g];
    }
    // sources: 月初 from the month-end and the month (debit row: 1200 - 600 + 400 = 1000;
    // quantities 12 - 6 + 4 = 10), 借方月计 grid 6 and 12, 贷方累计 grid 9 and 15
    EXPECT_EQ(Text(*f, "K", 6), QStringLiteral("10"));
    EXPECT_EQ(Text(*f, "M", 6), QStringLiteral("1000"));
    EXPECT_EQ(Text(*f, "N", 6), QStringLiteral("6"));
    EXPECT_EQ(Text(*f, "P", 6), QStringLiteral("600"));
    EXPECT_EQ(Text(*f, "W", 6), QStringLiteral("14"));
    EXPECT_EQ(Text(*f, "Y", 6), QStringLiteral("1400"));
    // The month's credits of the two rows, 400 + 300.
    EXPECT_EQ(Text(*f, "S", 8), QStringLiteral("700"));
    for (const char* col : {"AC", "AD"}) {
        // Columns past AB read back as -1, unlike the unused columns inside the range in the
        // narrower formats, which read back as 0.
        EXPECT_EQ(f->ColumnWidth(0, Col(col)), -1) << col;  // nothing beyond AB
    }
}

// The month's opening is worked back from the month-end balance. A debit row takes off the month's
// debit and adds the credit; a credit row does the opposite. Using the wrong side for the second
// row would give 800 - 100 + 400 = 1100 in place of 500.
TEST_F(JdyWorkbookTest, OpeningOfMonthByTheRowsSide) {
    const QList<QStringList> rows = {
        JdyRow(1, "1001", "库存现金", "", "借", {"", "300", "100", "", "", "500"}),
        JdyRow(2, "2001", "短期借款", "", "贷", {"", "100", "400", "", "", "800"}),
        JdyRow(3, "1122", "应收账款", "", "借", {"", "", "", "", "", ""}),
        JdyRow(4, "1002", "银行存款", "", "借", {"", "0.1", "0.2", "", "", "1234.56"}),
    };
    const auto f = Write(JdyRequest(2, rows));
    ASSERT_TRUE(f);
    EXPECT_EQ(Text(*f, "H", 4), QStringLiteral("月初余额"));
    EXPECT_EQ(Text(*f, "H", 6), QStringLiteral("300"));      // 500 - 300 + 100
    EXPECT_EQ(Text(*f, "H", 7), QStringLiteral("500"));      // 800 + 100 - 400
    EXPECT_EQ(Text(*f, "H", 8), QStringLiteral("0"));        // empty cells count 0
    EXPECT_EQ(Text(*f, "H", 9), QStringLiteral("1234.66"));  // no binary remainder
    EXPECT_TRUE(f->CellIsNumber(0, 8, Col("H")));
    EXPECT_EQ(Text(*f, "I", 6), QStringLiteral("300"));
    EXPECT_EQ(Text(*f, "J", 7), QStringLiteral("400"));
    EXPECT_EQ(Text(*f, "I", 8), QString());  // an empty grid cell stays empty
}

// The first row makes zeros of three kinds: an opening that cancels out, a unit price without a
// quantity, and a "0" already in the grid. The second row has figures in its month-end group,
// which must survive the option.
TEST_F(JdyWorkbookTest, ZeroOptionEmptiesEveryZeroValueButNotTheTotals) {
    const QList<QStringList> rows = {
        JdyRow(1, "1403", "原材料", "甲", "借", {"0", "300", "300", "", "", "0"},
               {"", "3", "3", "", "", ""}),
        JdyRow(2, "1403", "原材料", "乙", "借", {"", "", "", "", "", "50"},
               {"", "", "", "", "", "5"}),
    };
    // The same rows are written with the option on and off, so each expectation is seen in both
    // states and the zeros cannot be missing for another reason.
    for (const bool zeroEmpty : {true, false}) {
        JdyWorkbookRequest request = JdyRequest(8, rows);
        request.format.zeroEmpty = zeroEmpty;
        const auto f = Write(request);
        ASSERT_TRUE(f);
        // row 6: opening 0 - 300 + 300 = 0, quantity 0; its unit price has no quantity
        const QString zero = zeroEmpty ? QString() : QStringLiteral("0");
        EXPECT_EQ(Text(*f, "H", 6), zero) << zeroEmpty;
        EXPECT_EQ(Text(*f, "J", 6), zero) << zeroEmpty;
        // With the option on the formula itself goes, not just its result; with it off the formula
        // stays in the cell.
        EXPECT_EQ(Formula(*f, "I", 6).isEmpty(), zeroEmpty);  // a unit price of 0
        EXPECT_EQ(Text(*f, "S", 6), zero) << zeroEmpty;       // the grid's own "0"
        EXPECT_EQ(Text(*f, "R", 7), QStringLiteral("10"));    // 50 / 5 stays
        EXPECT_EQ(Text(*f, "M", 6), QStringLiteral("300"));
        // the totals row keeps its sums, a zero one too
        EXPECT_EQ(Formula(*f, "M", 8), QStringLiteral("sum(m6:m7)"));
        EXPECT_EQ(Formula(*f, "P", 8), QStringLiteral("sum(p6:p7)"));
        EXPECT_EQ(Text(*f, "P", 8), QStringLiteral("300"));
        // an emptied cell keeps its borders and format
        EXPECT_EQ(f->CellStyleAt(0, 6, Col("H")).borders, Xlsx::kBorderAll);
    }
}

// Quantities, unit prices and amounts take their decimals separately. Giving 4 to one and 3 to the
// other makes a mix-up of the two options show, while the amounts must keep two decimals in the
// data row and in the totals row.
TEST_F(JdyWorkbookTest, QuantityAndPriceDecimalsInFormat8) {
    JdyWorkbookRequest request = JdyRequest(8, TwoRows());
    request.format.qtyDecimals = 4;
    request.format.priceDecimals = 3;
    const auto f = Write(request);
    ASSERT_TRUE(f);
    for (const char* col : {"H", "K", "N", "Q"}) {
        EXPECT_EQ(f->CellStyleAt(0, 6, Col(col)).numberFormat, QStringLiteral("#,##0.0000")) << col;
    }
    for (const char* col : {"I", "L", "O", "R"}) {
        EXPECT_EQ(f->CellStyleAt(0, 6, Col(col)).numberFormat, QStringLiteral("#,##0.000")) << col;
    }
    for (const char* col : {"J", "M", "P", "S"}) {
        EXPECT_EQ(f->CellStyleAt(0, 6, Col(col)).numberFormat, QStringLiteral("#,##0.00")) << col;
        EXPECT_EQ(f->CellStyleAt(0, 8, Col(col)).numberFormat, QStringLiteral("#,##0.00")) << col;
    }
    // Both options drop to 2 on the same request, so the format must follow the new values; the
    // second workbook goes to its own file.
    request.format.qtyDecimals = 2;
    request.format.priceDecimals = 2;
    const auto g = Write(request);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->CellStyleAt(0, 6, Col("H")).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(g->CellStyleAt(0, 6, Col("I")).numberFormat, QStringLiteral("#,##0.00"));
}

TEST_F(JdyWorkbookTest, LastAndTitleColumnsOfEachFormat) {
    // Value columns start at 8, so the last column is 7 plus their number: four give 11, seven
    // give 14, four groups of three give 19 and seven groups of three give 28. The arrays are
    // indexed by format less 1.
    const int last[] = {11, 11, 14, 11, 11, 14, 19, 19, 28};
    const int title[] = {7, 7, 8, 7, 7, 8, 9, 9, 12};
    for (int f = 1; f <= 9; ++f) {
        EXPECT_EQ(JdyWorkbook::LastColumn(f), last[f - 1]) << f;
        EXPECT_EQ(JdyWorkbook::TitleColumn(f), title[f - 1]) << f;
    }
    // The name joins the short company name and the table's title, without the period or an
    // extension, and an empty row list is enough.
    EXPECT_EQ(JdyWorkbook::FileName(JdyRequest(1, {})), QStringLiteral("华东公司_借贷余一览表"));
}

}  // namespace
