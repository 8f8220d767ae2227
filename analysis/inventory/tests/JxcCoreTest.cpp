// The stock table's rules: the checks before a run, the code range, the table built from balance
// rows (groups, gross profit, totals from the shown cells, the balance test) and the table read
// from the shared test set's quantity account.

#include "analysis/inventory/JxcCore.h"

#include <gtest/gtest.h>

#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

using namespace Jxc;

namespace {

const QString kStock = QStringLiteral("1405");
const QString kRevenue = QStringLiteral("6051");

// A balance row of an account and item with the figures given by field.
BalanceRow RowOf(const QString& code, qint64 item,
                 std::initializer_list<std::pair<Field, double>> v) {
    BalanceRow r;
    r.kjdm = code;
    r.fzdm1 = item;
    r.hasItem = true;
    for (const auto& [f, value] : v) {
        r.v[static_cast<size_t>(f)] = value;
    }
    return r;
}

// A year table of the given items and rows.
GridData Yearly(std::vector<BalanceRow> rows, const QString& revenue = kRevenue,
                std::vector<Item> items = {
                    {1, "甲商品", "件"}, {2, "乙商品", "箱"}, {3, "丙商品", "个"}}) {
    BuildRequest q;
    q.yearVersion = true;
    q.stockCode = kStock;
    q.revenueCode = revenue;
    q.items = std::move(items);
    q.current = std::move(rows);
    return BuildTable(q);
}

// The cells of a row from column `first` to `last`.
QStringList Cells(const GridData& g, int row, int first, int last) {
    QStringList cells;
    for (int c = first; c <= last; ++c) {
        cells << g.Cell(c, row);
    }
    return cells;
}

}  // namespace

TEST(JxcCoreTest, ChecksInOrder) {
    struct Case {
        const char* label;
        int year, month;
        QString stock;
        int stockSx;
        QString revenue;
        int revenueSx;
        Verdict verdict;
        int keptRevenueSx;
    };
    const Case cases[] = {
        {"before the start month", 2023, 3, kStock, 4, kRevenue, 4, Verdict::BeforeStart, 4},
        {"the start month", 2023, 4, kStock, 4, kRevenue, 4, Verdict::Ok, 4},
        {"after the bookkeeping month", 2031, 12, kStock, 4, {}, 0, Verdict::Ok, 0},
        {"no stock account", 2024, 1, {}, 0, kRevenue, 4, Verdict::NoStock, 4},
        {"stock of another attribute", 2024, 1, kStock, 3, {}, 0, Verdict::StockNotQuantity, 0},
        {"revenue of another attribute", 2024, 1, kStock, 4, kRevenue, 1,
         Verdict::RevenueNotQuantity, 0},
        {"no revenue account", 2024, 1, kStock, 4, {}, 7, Verdict::Ok, 0},
    };
    for (const Case& c : cases) {
        Input in{2023, 4, c.year, c.month, c.stock, c.stockSx, c.revenue, c.revenueSx};
        EXPECT_EQ(CheckInput(in), c.verdict) << c.label;
        if (c.verdict == Verdict::Ok || c.verdict == Verdict::RevenueNotQuantity) {
            EXPECT_EQ(in.revenueSx, c.keptRevenueSx) << c.label;
        }
    }
    EXPECT_EQ(VerdictMessage(Verdict::RevenueNotQuantity),
              QStringLiteral("记录商品销售收入的科目 属性不是[实物加数量]！\r\n仍能生成库存表，"
                             "\r\n但生成的表里面没有商品销售数据。"));
}

TEST(JxcCoreTest, CodeRangeIsOrderedAndEmptyCodesAreZero) {
    EXPECT_EQ(CodeRange(QStringLiteral(" 6051 "), QStringLiteral("1405")),
              std::make_pair(QStringLiteral("1405"), QStringLiteral("6051")));
    EXPECT_EQ(CodeRange(QStringLiteral("1405"), QString()),
              std::make_pair(QStringLiteral("0"), QStringLiteral("1405")));
}

TEST(JxcCoreTest, HeadingsOfBothVersions) {
    const GridData year = HeadGrid(true);
    const GridData month = HeadGrid(false);
    EXPECT_EQ(year.ColCount(), 23);
    EXPECT_EQ(year.RowCount(), 4);
    EXPECT_EQ(year.Cell(22, 0), QStringLiteral("22"));
    EXPECT_EQ(
        Cells(year, 1, 4, 19).join(u'|'),
        QStringLiteral("年初库存|||本年累计进货|||本年累计出库、结转|||本年累计销售|||本年毛利|"
                       "||月末库存"));
    EXPECT_EQ(month.Cell(4, 1), QStringLiteral("月初库存"));
    EXPECT_EQ(month.Cell(10, 1), QStringLiteral("本月出库、结转"));
    EXPECT_EQ(Cells(year, 2, 3, 5).join(u'|'), QStringLiteral("数量|单价|金额"));
    EXPECT_EQ(year.Cell(21, 2), QStringLiteral("是否平衡"));
    EXPECT_EQ(ColumnWidths(false)[12], -1);
    EXPECT_EQ(ColumnWidths(true)[17], 120);
    EXPECT_EQ(ColumnWidths(true)[22], -1);
}

TEST(JxcCoreTest, StockTableWithoutRevenueLeavesSalesEmpty) {
    const GridData g = Yearly({RowOf(kStock, 1,
                                     {{kNcSL, 10},
                                      {kNcJE, 1000},
                                      {kJfslLJ, 5},
                                      {kJfjeLJ, 600},
                                      {kDfslLJ, 3},
                                      {kDfjeLJ, 320},
                                      {kSlYE, 12},
                                      {kJeYE, 1280}}),
                               RowOf(kRevenue, 1, {{kDfslLJ, 3}, {kDfjeLJ, 450}})},
                              QString());
    ASSERT_EQ(g.RowCount(), 5);  // three heading rows, 甲商品, 合计
    EXPECT_EQ(Cells(g, 3, 0, 11).join(u'|'),
              QStringLiteral("3|甲商品|件|10|100|1000|5|120|600|3|106.6667|320"));
    EXPECT_EQ(Cells(g, 3, 12, 17).join(QString()), QString());
    EXPECT_EQ(Cells(g, 3, 18, 22).join(u'|'), QStringLiteral("12|106.6667|1280|√|1"));
    EXPECT_EQ(g.Cell(1, 4), QStringLiteral("合计"));
    EXPECT_EQ(Cells(g, 4, 12, 17).join(u'|'), QStringLiteral("0|0|0|0|0|0"));
    EXPECT_EQ(g.Cell(21, 4), QStringLiteral("√"));
}

TEST(JxcCoreTest, SalesAndGrossProfit) {
    const GridData g =
        Yearly({RowOf(kStock, 1, {{kDfslLJ, 3}, {kDfjeLJ, 320}, {kSlYE, -3}, {kJeYE, -320}}),
                RowOf(kRevenue, 1, {{kDfslLJ, 3}, {kDfjeLJ, 450}}),
                // 乙商品 moves on the revenue account only: a row, its issue price 0
                RowOf(kRevenue, 2, {{kDfslLJ, 2}, {kDfjeLJ, 50}})});
    ASSERT_EQ(g.RowCount(), 6);
    // 甲: Ps 150, Pc 106.6667 → 43.3333 a unit, 130 in all (3 × 43.3333 = 129.9999)
    EXPECT_EQ(Cells(g, 3, 12, 17).join(u'|'), QStringLiteral("3|150|450|3|43.3333|130"));
    EXPECT_EQ(g.Cell(1, 4), QStringLiteral("乙商品"));
    EXPECT_EQ(Cells(g, 4, 3, 11).join(QString()), QString());
    EXPECT_EQ(Cells(g, 4, 12, 17).join(u'|'), QStringLiteral("2|25|50|2|25|50"));
    EXPECT_EQ(g.Cell(21, 4), QStringLiteral("√"));
    // the totals: sums of the cells, prices from the sums
    EXPECT_EQ(Cells(g, 5, 12, 17).join(u'|'), QStringLiteral("5|100|500|5|36|180"));
}

TEST(JxcCoreTest, ZeroQuantityWithAnAmountShowsTheAmountOnly) {
    const GridData g =
        Yearly({RowOf(kStock, 3, {{kJfslLJ, 0}, {kJfjeLJ, 88.5}, {kSlYE, 0}, {kJeYE, 88.5}})});
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(Cells(g, 3, 6, 8).join(u'|'), QStringLiteral("||88.5"));
    EXPECT_EQ(Cells(g, 4, 6, 8).join(u'|'), QStringLiteral("0|0|88.5"));
}

TEST(JxcCoreTest, TotalsAddTheShownCells) {
    // Each purchase amount 0.005 shows as 0 (ties to even at 2 decimals): the total is 0, not
    // 0.01; quantities 1.004 show as 1 and add to 2.
    const GridData g = Yearly({RowOf(kStock, 1, {{kJfslLJ, 1.004}, {kJfjeLJ, 10.005}}),
                               RowOf(kStock, 2, {{kJfslLJ, 1.004}, {kJfjeLJ, 10.005}})});
    ASSERT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cell(6, 3), QStringLiteral("1"));
    EXPECT_EQ(g.Cell(8, 3), QStringLiteral("10"));
    EXPECT_EQ(Cells(g, 5, 6, 8).join(u'|'), QStringLiteral("2|10|20"));
}

TEST(JxcCoreTest, BalanceTestWithinATenth) {
    struct Case {
        const char* label;
        double closing;
        const char* mark;
    };
    // opening 100 + purchases 50 - issues 30 = 120
    const Case cases[] = {{"equal", 120, "√"},
                          {"0.1 more", 120.1, "√"},
                          {"0.1 less", 119.9, "√"},
                          {"0.11 more", 120.11, "×"},
                          {"0.11 less", 119.89, "×"}};
    for (const Case& c : cases) {
        const GridData g = Yearly(
            {RowOf(kStock, 1, {{kNcJE, 100}, {kJfjeLJ, 50}, {kDfjeLJ, 30}, {kJeYE, c.closing}})});
        EXPECT_EQ(g.Cell(21, 3), QString::fromUtf8(c.mark)) << c.label;
        EXPECT_EQ(g.Cell(21, 4), QString::fromUtf8(c.mark)) << c.label << " (合计)";
    }
}

TEST(JxcCoreTest, MonthVersionOpening) {
    BuildRequest q;
    q.yearVersion = false;
    q.stockCode = kStock;
    q.items = {{1, "甲商品", "件"}};
    q.current = {RowOf(
        kStock, 1, {{kSL, 8}, {kJE, 800}, {kJfslYJ, 1}, {kJfjeYJ, 100}, {kSlYE, 9}, {kJeYE, 900}})};
    q.previous = {RowOf(kStock, 1, {{kSlYE, 7}, {kJeYE, 777}})};
    q.startMonth = true;
    EXPECT_EQ(Cells(BuildTable(q), 3, 3, 8).join(u'|'), QStringLiteral("8|100|800|1|100|100"));
    q.startMonth = false;
    EXPECT_EQ(Cells(BuildTable(q), 3, 3, 5).join(u'|'), QStringLiteral("7|111|777"));
    q.previous.clear();  // before the start month: no opening
    EXPECT_EQ(Cells(BuildTable(q), 3, 3, 5).join(u'|'), QStringLiteral("||"));
}

TEST(JxcCoreTest, ItemsWithoutRowsAreLeftOut) {
    const GridData g = Yearly({RowOf(kStock, 2, {{kJfslLJ, 1}, {kJfjeLJ, 2}}),
                               RowOf(QStringLiteral("1001"), 1, {{kJfjeLJ, 5}})});
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Cell(1, 3), QStringLiteral("乙商品"));
    EXPECT_EQ(g.Cell(22, 3), QStringLiteral("2"));
    EXPECT_EQ(FileName(QStringLiteral("测试账套"), QStringLiteral("2024"), QStringLiteral("3")),
              QStringLiteral("测试账套_2024年3月_库存、进销存表.xls"));
    EXPECT_EQ(DrawnText(8, 3, QStringLiteral("1234567.5")), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(DrawnText(21, 3, QStringLiteral("√")), QStringLiteral("√"));
}

// The shared test set's quantity account 1403001 (item 5 螺纹钢, kind 3) read through the saved
// query: the start month's opening from SL/JE, January 2024 from the December closing.
TEST(JxcCoreTest, ReadFromTheTestSet) {
    TestSupport::ScratchDir dir;
    const QString db = dir.Path(QStringLiteral("cw.mdb"));
    QString error;
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db, &error)) << error.toStdString();
    std::vector<Account> accounts;
    ASSERT_TRUE(ReadAccounts(db, &accounts, &error)) << error.toStdString();
    EXPECT_EQ(AccountEntries(accounts, kAssetLb),
              QStringList{QStringLiteral("1403001             钢材")});
    EXPECT_EQ(AttributeText(accounts, QStringLiteral("1403001")),
              QStringLiteral("科目属性：实物加数量"));
    EXPECT_EQ(AttributeText(accounts, QString()), QStringLiteral("科目属性：(无)"));
    BuildRequest q;
    ASSERT_TRUE(ReadItems(db, &q.items, &error)) << error.toStdString();
    ASSERT_EQ(q.items.size(), 1u);
    q.yearVersion = false;
    q.stockCode = QStringLiteral("1403001");
    const auto [first, last] = CodeRange(q.stockCode, QString());
    ASSERT_TRUE(ReadBalances(db, first, last, 2023, 4, q.stockCode, {}, &q.current, &error))
        << error.toStdString();
    q.startMonth = true;
    GridData g = BuildTable(q);
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(Cells(g, 3, 1, 5).join(u'|'), QStringLiteral("螺纹钢|吨|8|4000|32000"));
    EXPECT_EQ(g.Cell(21, 3), QStringLiteral("√"));

    q.startMonth = false;
    ASSERT_TRUE(ReadBalances(db, first, last, 2024, 1, q.stockCode, {}, &q.current, &error));
    ASSERT_TRUE(ReadBalances(db, first, last, 2023, 12, q.stockCode, {}, &q.previous, &error));
    ASSERT_FALSE(q.previous.empty());
    g = BuildTable(q);
    ASSERT_EQ(g.RowCount(), 5);
    const BalanceRow& december = q.previous.front();
    EXPECT_EQ(g.Cell(5, 3).toDouble(), december.v[kJeYE]);
    EXPECT_EQ(g.Cell(3, 3).toDouble(), december.v[kSlYE]);
    EXPECT_EQ(g.Cell(21, 3), QStringLiteral("√"));

    // a database that is missing: the reason, no rows
    std::vector<BalanceRow> none;
    EXPECT_FALSE(ReadBalances(dir.Path(QStringLiteral("none/missing.mdb")), first, last, 2024, 1,
                              q.stockCode, {}, &none, &error));
    EXPECT_FALSE(error.isEmpty());
}
