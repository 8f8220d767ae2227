// The cross table's rules: the names of a kind, the grid of either orientation, the amount form,
// the fill (rows of one pair of names added up), the switch of one group, the description of a
// cell, and the rows read from the shared test set.

#include "analysis/crosstab/CrossCore.h"

#include <gtest/gtest.h>

#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

using namespace Cross;

namespace {

// A row with the month-end balance (content 1) and the month's debits (content 2).
Row RowOf(const char* account, const char* item, int kind, double amount, double quantity,
          double debit = 0) {
    Row r;
    r.kjkmmc = QString::fromUtf8(account);
    r.fzkmmc = QString::fromUtf8(item);
    r.fzkmbh = kind;
    r.amount[1] = amount;
    r.quantity[1] = quantity;
    r.amount[2] = debit;
    return r;
}

// Rows ordered as the query orders them (item name, then account code).
std::vector<Row> Rows() {
    return {RowOf("应收账款", "华东公司", 1, 1000, 0),  RowOf("应付账款", "华东公司", 2, -50, 0),
            RowOf("原材料", "螺纹钢", 3, 3000, 7, 900), RowOf("库存商品", "螺纹钢", 3, 10, 3),
            RowOf("库存商品", "螺纹钢", 4, 20, 0),      RowOf("原材料", "角钢", 3, 0, 0, 35),
            RowOf("原材料", "一号项目", 5, 12, 0)};
}

QStringList DataCells(const GridData& g, int row) {
    QStringList cells;
    for (int c = 2; c < g.ColCount(); ++c) {
        cells << g.Cell(c, row);
    }
    return cells;
}

GridData Built(const std::vector<Row>& rows, const View& view, Names* names = nullptr) {
    const Names n = LoadNames(rows, view.kind);
    GridData g;
    ClearGrid(g);
    SetHeads(g, n, view);
    FillGrid(g, rows, n, view);
    if (names) {
        *names = n;
    }
    return g;
}

}  // namespace

TEST(CrossCoreTest, LoadStatesAndNames) {
    EXPECT_EQ(LoadNames({}, 1).state, 1);
    EXPECT_EQ(LoadNames(Rows(), 3).state, 2);  // no department
    const Names goods = LoadNames(Rows(), 1);
    EXPECT_EQ(goods.state, 4);
    EXPECT_EQ(goods.accounts, (QStringList{"原材料", "库存商品"}));
    EXPECT_EQ(goods.items, (QStringList{"螺纹钢", "角钢"}));
    // an account name in another letter case is listed once, at its first appearance
    const Names cased = LoadNames(
        {RowOf("Steel", "a", 6, 1, 0), RowOf("STEEL", "b", 6, 1, 0), RowOf("Iron", "b", 6, 1, 0)},
        3);
    EXPECT_EQ(cased.accounts, (QStringList{"Steel", "Iron"}));
    EXPECT_EQ(cased.items, (QStringList{"a", "b"}));
}

TEST(CrossCoreTest, ItemsAsColumnsAddRowsOfOnePair) {
    View view;  // 实物, 月末余额, 数量金额式, items as columns
    const GridData g = Built(Rows(), view);
    ASSERT_EQ(g.ColCount(), 8);
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Cell(3, 1), QStringLiteral("螺纹钢"));
    EXPECT_EQ(g.Cell(6, 1), QStringLiteral("角钢"));
    EXPECT_EQ(g.Cell(1, 3), QStringLiteral("原材料"));
    EXPECT_EQ(g.Cell(4, 2), QStringLiteral("月末余额金额"));
    EXPECT_EQ(g.Cell(7, 0), QStringLiteral("7"));
    EXPECT_EQ(g.Cell(0, 4), QStringLiteral("4"));
    // 3000 / 7 = 428.571... rounded to 2 decimals
    EXPECT_EQ(DataCells(g, 3).join(u'|'), QStringLiteral("7|428.57|3000|||"));
    // two rows of 库存商品 × 螺纹钢 (kinds 3 and 4) added up: 30 for 3
    EXPECT_EQ(DataCells(g, 4).join(u'|'), QStringLiteral("3|10|30|||"));
    EXPECT_EQ(g.colWidths[0], 35);
    EXPECT_EQ(g.colWidths[1], 180);
    EXPECT_EQ(g.colWidths[7], 120);
}

TEST(CrossCoreTest, AccountsAsColumnsAndAnotherKind) {
    View view;
    view.accountsAsCols = true;
    const GridData g = Built(Rows(), view);
    ASSERT_EQ(g.ColCount(), 8);
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Cell(3, 1), QStringLiteral("原材料"));
    EXPECT_EQ(g.Cell(1, 3), QStringLiteral("螺纹钢"));
    EXPECT_EQ(DataCells(g, 3).join(u'|'), QStringLiteral("7|428.57|3000|3|10|30"));
    view.kind = 0;  // 户头: two accounts of one customer, kinds 1 and 2
    view.accountsAsCols = false;
    const GridData h = Built(Rows(), view);
    EXPECT_EQ(h.Cell(3, 1), QStringLiteral("华东公司"));
    EXPECT_EQ(h.Cell(1, 4), QStringLiteral("应付账款"));
    EXPECT_EQ(DataCells(h, 4).join(u'|'), QStringLiteral("||-50"));
}

TEST(CrossCoreTest, AmountFormShowsTheAmountColumnWithTheGroupName) {
    View view;
    view.amountOnly = true;
    GridData g = Built(Rows(), view);
    EXPECT_EQ(g.colWidths[2], -1);
    EXPECT_EQ(g.colWidths[3], -1);
    EXPECT_EQ(g.colWidths[4], 120);
    EXPECT_EQ(g.Cell(4, 1), QStringLiteral("螺纹钢"));
    EXPECT_EQ(g.Cell(7, 1), QStringLiteral("角钢"));
    ShowQuantityCols(g, false);
    EXPECT_EQ(g.colWidths[2], 120);
    EXPECT_EQ(g.Cell(4, 1), QString());
    EXPECT_EQ(GroupName(g, 2), QStringLiteral("螺纹钢"));
}

TEST(CrossCoreTest, SwitchedGroupAndBackToTheContent) {
    View view;
    Names names;
    GridData g = Built(Rows(), view, &names);
    // the group of 角钢 switched to 借方月计 from its quantity column
    SwitchGroup(g, Rows(), names, view, 5, 2);
    EXPECT_EQ(g.Cell(7, 2), QStringLiteral("借方月计金额"));
    EXPECT_EQ(g.Cell(4, 2), QStringLiteral("月末余额金额"));
    EXPECT_EQ(DataCells(g, 3).join(u'|'), QStringLiteral("7|428.57|3000|||35"));
    EXPECT_EQ(DataCells(g, 4).join(u'|'), QStringLiteral("3|10|30|||"));
    EXPECT_EQ(Describe(g, view, 7, 3), QStringLiteral("原材料－－角钢－－借方月计金额－－35"));
    // the content again: every group
    SetContentCaptions(g, 1);
    FillGrid(g, Rows(), names, view);
    EXPECT_EQ(DataCells(g, 3).join(u'|'), QStringLiteral("7|428.57|3000|||"));
    EXPECT_EQ(g.Cell(7, 2), QStringLiteral("月末余额金额"));

    // accounts as columns: the zeros are written
    view.accountsAsCols = true;
    g = Built(Rows(), view, &names);
    SwitchGroup(g, Rows(), names, view, 3, 2);  // the price column of 原材料
    EXPECT_EQ(DataCells(g, 3).join(u'|'), QStringLiteral("0|0|900|3|10|30"));
    EXPECT_EQ(DataCells(g, 4).join(u'|'), QStringLiteral("0|0|35|||"));
    EXPECT_EQ(DrawnText(2, 3, QStringLiteral("0")), QStringLiteral("0.00"));
}

TEST(CrossCoreTest, EmptyStatesKeepAnEmptyGrid) {
    View view;
    GridData g = Built(Rows(), view);
    Names none = LoadNames(Rows(), 3);
    SetHeads(g, none, view);
    EXPECT_EQ(g.RowCount(), 4);
    for (int r = 1; r < 4; ++r) {
        EXPECT_EQ(DataCells(g, r).join(QString()), QString()) << r;
    }
    EXPECT_EQ(FileName(QStringLiteral("测试账套"), QStringLiteral("2024"), QStringLiteral("3")),
              QStringLiteral("测试账套_2024年3月_科目交叉查询表.xls"));
}

TEST(CrossCoreTest, ReadFromTheTestSet) {
    TestSupport::ScratchDir dir;
    const QString db = dir.Path(QStringLiteral("cw.mdb"));
    QString error;
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db, &error)) << error.toStdString();
    std::vector<Row> rows;
    ASSERT_TRUE(ReadRows(db, 2023, 12, &rows, &error)) << error.toStdString();
    const Names customers = LoadNames(rows, 0);
    ASSERT_EQ(customers.state, 4);
    EXPECT_TRUE(customers.items.contains(QStringLiteral("华东公司")));
    EXPECT_TRUE(customers.accounts.contains(QStringLiteral("应收账款")));
    const Names departments = LoadNames(rows, 3);
    EXPECT_EQ(departments.items, QStringList{QStringLiteral("财务部")});
    EXPECT_EQ(LoadNames(rows, 4).state, 2);
    std::vector<Row> none;
    ASSERT_TRUE(ReadRows(db, 2020, 1, &none, &error));
    EXPECT_EQ(LoadNames(none, 1).state, 1);
    EXPECT_FALSE(ReadRows(dir.Path(QStringLiteral("none/missing.mdb")), 2023, 12, &none, &error));
}

TEST(CrossCoreTest, FiguresAsPlainTextWithTwoDecimals) {
    struct Case {
        double amount;
        double quantity;
        const char* cells;
    };
    const Case cases[] = {
        {1234.5, 3, "3|411.5|1234.5"},
        {-0.25, 0, "||-0.25"},
        {0.125, 1, "1|0.12|0.12"},
        {100, 0.004, "0|25000|100"},
        {98765432109.99, 1, "1|98765432109.99|98765432109.99"},
        {2.675, 1, "1|2.68|2.68"},
        {-1e14, 1, "1|-100000000000000|-100000000000000"},
    };
    for (const Case& c : cases) {
        Row r = RowOf("科目", "项目", 5, c.amount, c.quantity);
        const std::vector<Row> rows{r};
        View view;
        view.kind = 2;
        const GridData g = Built(rows, view);
        EXPECT_EQ(DataCells(g, 3).join(u'|'), QString::fromUtf8(c.cells)) << c.amount;
    }
}
