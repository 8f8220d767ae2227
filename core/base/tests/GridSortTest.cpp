#include "core/base/GridSort.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A grid with one header row; column 0 is a fixed serial-number column, column 1 the key.
GridData Grid(const QStringList& keys) {
    GridData grid;
    grid.fixedRows = 1;
    grid.fixedCols = 1;
    grid.colWidths = {30, 100};
    grid.rows.push_back({QStringLiteral("序号"), QStringLiteral("键")});
    for (int i = 0; i < keys.size(); ++i) {
        grid.rows.push_back({QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), keys.at(i)});
    }
    return grid;
}

QStringList Column(const GridData& grid, int col) {
    QStringList out;
    for (int r = grid.fixedRows; r < grid.RowCount(); ++r) {
        out << grid.Cell(col, r);
    }
    return out;
}

TEST(GridSort, OrdersByKind) {
    const struct {
        const char* label;
        QStringList keys;
        int kind;
        QStringList sorted;
    } cases[] = {
        {"text",
         {"12", "100", "abc", "ABD", "001", "010", "002"},
         kSortText,
         {"001", "002", "010", "100", "12", "abc", "ABD"}},
        {"text, Chinese by pronunciation",
         {U("现金"), U("银行存款"), U("应收账款"), U("库存商品")},
         kSortText,
         {U("库存商品"), U("现金"), U("银行存款"), U("应收账款")}},
        {"integer",
         {"100", "12", "abc", "", "1,000", "-3", " 7"},
         kSortInteger,
         {"-3", "abc", "", "1,000", " 7", "12", "100"}},
        {"integer beyond 32 bits counts 0",
         {"5", "9999999999", "-1"},
         kSortInteger,
         {"-1", "9999999999", "5"}},
        {"decimal",
         {"10", "2.5", "x", "-0.5", "1e1", "9.99"},
         kSortDecimal,
         {"-0.5", "x", "2.5", "9.99", "10", "1e1"}},
        {"other kinds keep the order", {"b", "a", "c"}, 7, {"b", "a", "c"}},
    };
    for (const auto& c : cases) {
        GridData grid = Grid(c.keys);
        SortGridRows(grid, 1, c.kind);
        EXPECT_EQ(Column(grid, 1), c.sorted) << c.label;
        EXPECT_EQ(grid.rows.front(), (QStringList{"序号", "键"})) << c.label;
    }
}

TEST(GridSort, EqualKeysKeepTheirOrderAndCellsMoveWithTheirRows) {
    GridData grid = Grid({"b", "A", "a", "B", "a"});
    const std::vector<int> order = SortGridRows(grid, 1, kSortText);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 5, 1, 4}));
    EXPECT_EQ(Column(grid, 0), (QStringList{"002", "003", "005", "001", "004"}));
    EXPECT_EQ(Column(grid, 1), (QStringList{"A", "a", "a", "b", "B"}));

    // Sorting the serial numbers as text brings back the first order.
    SortGridRows(grid, 0, kSortText);
    EXPECT_EQ(Column(grid, 1), (QStringList{"b", "A", "a", "B", "a"}));
}

TEST(GridSort, SmallGrids) {
    GridData one = Grid({"x"});
    EXPECT_EQ(SortGridRows(one, 1, kSortText), std::vector<int>{1});
    EXPECT_EQ(Column(one, 1), QStringList{"x"});

    GridData none = Grid({});
    EXPECT_TRUE(SortGridRows(none, 1, kSortText).empty());
    EXPECT_EQ(none.RowCount(), 1);

    GridData twoHeaders = Grid({"b", "a"});
    twoHeaders.fixedRows = 2;  // the row "001 b" is now a header
    SortGridRows(twoHeaders, 1, kSortText);
    EXPECT_EQ(twoHeaders.Cell(1, 1), QStringLiteral("b"));
    EXPECT_EQ(Column(twoHeaders, 1), QStringList{"a"});

    // A column beyond the grid gives every row an empty key.
    GridData wide = Grid({"b", "a"});
    SortGridRows(wide, 9, kSortText);
    EXPECT_EQ(Column(wide, 1), (QStringList{"b", "a"}));
}

}  // namespace
