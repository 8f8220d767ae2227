// The column-dimension layout of the universal summary on results as the summary statement
// gives them.

#include "analysis/summary/TotalPivot.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

using namespace ScTotal;

// The order must match the seven texts that Result appends to each row: count, debit quantity,
// amount and price, then credit quantity, amount and price.
const QStringList kFigures{"记录条数", "借方数量", "借方金额",    "借方平均单价",
                           "贷方数量", "贷方金额", "贷方平均单价"};

// A result of the items `items` (column names) with rows of item texts and the four figures
// jfSL, jfJE, dfSL, dfJE.
TotalResult Result(const QStringList& items,
                   std::vector<std::pair<QStringList, std::array<double, 4>>> rows) {
    std::vector<QStringList> texts;
    for (auto& [keys, f] : rows) {
        // The count is a fixed "1" and both average prices a fixed "0", so a price a test expects,
        // such as 15 or 12.5, cannot be copied from the input. QString::number keeps six
        // significant digits by default; use small figures, since 1234567 would become
        // "1.23457e+06".
        QStringList row = keys;
        row << "1" << QString::number(f[0]) << QString::number(f[1]) << "0" << QString::number(f[2])
            << QString::number(f[3]) << "0";
        texts.push_back(row);
    }
    return TotalResult::FromTexts(items + kFigures, texts);
}

TEST(TotalPivot, ValuesArePaddedAndSortedAsText) {
    const TotalResult days =
        Result({"辅助科目", "日"},
               {{{"甲", "10"}, {}}, {{"甲", "2"}, {}}, {{"乙", "1"}, {}}, {{"乙", "10"}, {}}});
    // Padding to two characters makes text order agree with number order; unpadded, "10" would
    // sort before "2". The day 10 of both items appears once.
    EXPECT_EQ(ValueList(days, kDay, "日"), QStringList({" 1", " 2", "10"}));
    EXPECT_EQ(ValueHeading(kDay, " 1"), " 1日");
    // Null and empty names are one value.
    const TotalResult items =
        Result({"日", "辅助科目"}, {{{"1", ""}, {}}, {{"1", "华东公司"}, {}}, {{"2", "  "}, {}}});
    // By code point "（" (U+FF08) would come after "华" (U+534E), so this also pins the GBK order of
    // the values.
    EXPECT_EQ(ValueList(items, kFzkm, "辅助科目"), QStringList({"（空）", "华东公司"}));
    // Voucher numbers keep every digit: 5 and 1005 stay two values.
    const TotalResult vouchers =
        Result({"月", "凭证号"}, {{{"1", "5"}, {}}, {{"1", "1005"}, {}}, {{"2", "12"}, {}}});
    // Voucher numbers are padded to four characters, against two for days.
    EXPECT_EQ(ValueList(vouchers, kPzh, "凭证号"), QStringList({"   5", "  12", "1005"}));
    // A default-constructed result has no column of that name and gives an empty list.
    EXPECT_TRUE(ValueList(TotalResult{}, kDay, "日").isEmpty());
}

TEST(TotalPivot, ItemsByDay) {
    const TotalResult r = Result({"辅助科目", "日"}, {
                                                         {{"", "1"}, {0, 10, 0, 0}},
                                                         {{"乙公司", "2"}, {2, 30, 0, 0}},
                                                         {{"乙公司", "10"}, {0, 0, 4, 50}},
                                                         {{"甲公司", "1"}, {0, 7, 0, 0}},
                                                     });
    TickOrder order;
    order.Set(kFzkm, true);
    order.Set(kDay, true);
    // The item ticked last, the day, spreads across the columns. Column 0 holds the row number and
    // column 1 the remaining item, so data begins at 2.
    const int F = FirstDataCol(order, true);
    ASSERT_EQ(F, 2);
    const QStringList values = ValueList(r, kDay, "日");
    const GridData g = PivotGrid(r, kDay, "日", F, values);
    // Six figures for each of the three days and for the closing total group; the groups start at
    // columns 2, 8, 14 and 20.
    ASSERT_EQ(g.ColCount(), 2 + 6 * 4);
    // Three heading rows, three keys and the total row.
    ASSERT_EQ(g.RowCount(), 3 + 3 + 1);
    EXPECT_EQ(g.rows[1][1], "辅助科目");
    // The grid keeps the padded heading; PivotCellText drops the padding for display.
    EXPECT_EQ(PivotCellText(2, 1, F, g.rows[1][2]), "1日");
    EXPECT_EQ(g.rows[1][8].trimmed(), "2日");
    EXPECT_EQ(g.rows[1][14], "10日");
    EXPECT_EQ(g.rows[1][20], "合计");
    EXPECT_EQ(g.rows[2].mid(2, 6), QStringList({"借方数量", "借方单价", "借方金额", "贷方数量",
                                                "贷方单价", "贷方金额"}));
    EXPECT_EQ(g.rows[0][5], "5");
    // Keys: the line without item, then the items; the first data row is numbered 3.
    EXPECT_EQ(g.rows[3][0], "3");
    EXPECT_EQ(g.rows[3][1], "");
    // Both input rows of 乙公司, days 2 and 10, share this one line.
    EXPECT_EQ(g.rows[4][1], "乙公司");
    EXPECT_EQ(g.rows[5][1], "甲公司");
    // 乙公司 on day 2: quantity 2, price 15, amount 30; day 10 the credit side with price 12.5.
    EXPECT_EQ(g.rows[4].mid(8, 6), QStringList({"2", "15", "30", "", "", ""}));
    EXPECT_EQ(g.rows[4].mid(14, 6), QStringList({"", "", "", "4", "12.5", "50"}));
    // A row with an amount and no quantity shows no price.
    EXPECT_EQ(g.rows[3].mid(2, 6), QStringList({"", "", "10", "", "", ""}));
    // Row totals write their zeros; the total row sums every group.
    EXPECT_EQ(g.rows[3].mid(20, 6), QStringList({"0", "", "10", "0", "", "0"}));
    EXPECT_EQ(g.rows[6][1], "合计");
    // The price is worked out from the sums, not added up: 10 + 30 + 7 = 47 over quantity 2 gives
    // 23.5, so amounts without a quantity count too.
    EXPECT_EQ(g.rows[6].mid(20, 6), QStringList({"2", "23.5", "47", "4", "12.5", "50"}));
    // Day 1 sums 10 + 7. The total row writes zeros here, where an item row leaves the cell blank,
    // but a price without quantity stays blank.
    EXPECT_EQ(g.rows[6].mid(2, 6), QStringList({"0", "", "17", "0", "", "0"}));
    // Column 22 is the debit amount of the total group, shown with thousands separators and two
    // decimals.
    EXPECT_EQ(PivotCellText(22, 6, F, "1234.5"), "1,234.50");
    EXPECT_EQ(PivotCellText(1, 6, F, "合计"), "合计");
    // The colour alternates by group, so the first and third match.
    EXPECT_EQ(PivotHeadingColor(2, F), 0x90EE90u);
    EXPECT_EQ(PivotHeadingColor(8, F), 0x87CEFAu);
    EXPECT_EQ(PivotHeadingColor(14, F), 0x90EE90u);
}

TEST(TotalPivot, NullAndEmptyNamesShareTheEmptyValue) {
    const TotalResult r = Result(
        {"日", "辅助科目"},
        {{{"1", ""}, {0, 5, 0, 0}}, {{"1", " "}, {0, 6, 0, 0}}, {{"2", "华东公司"}, {0, 1, 0, 0}}});
    const QStringList values = ValueList(r, kFzkm, "辅助科目");
    const GridData g = PivotGrid(r, kFzkm, "辅助科目", 2, values);
    // The group of "（空）" (the first, in GBK order) holds 5 + 6 on day 1.
    EXPECT_EQ(g.rows[1][2], "（空）");
    // Column 4 is the first data column 2 plus offset 2, the debit amount.
    EXPECT_EQ(g.rows[3][4], "11");
    EXPECT_EQ(g.rows[1][8], "华东公司");
}

TEST(TotalPivot, AccountAsTheLastItemOrAsAKey) {
    TickOrder last;
    last.Set(kMonth, true);
    last.Set(kKjkm, true);
    // As the last item the account moves into the headings, so neither its code nor its name takes
    // a key column.
    EXPECT_EQ(FirstDataCol(last, true), last.Count());
    const TotalResult r = Result(
        {"月", "kjdm", "会计科目"},
        {{{"1", "1001", "库存现金"}, {0, 1, 0, 0}}, {{"1", "1122", "应收账款"}, {0, 2, 0, 0}}});
    const GridData g = PivotGrid(r, kKjkm, "会计科目", 2, ValueList(r, kKjkm, "会计科目"));
    EXPECT_EQ(g.rows[1][1], "月");
    EXPECT_EQ(g.ColCount(), 2 + 6 * 3);
    EXPECT_EQ(g.RowCount(), 3 + 1 + 1);

    TickOrder key;
    key.Set(kKjkm, true);
    key.Set(kMonth, true);
    // As a key the account takes two columns, code and name, after the row number: 1 + 2 = 3.
    EXPECT_EQ(FirstDataCol(key, true), 3);
    const TotalResult k = Result(
        {"kjdm", "会计科目", "月"},
        {{{"1001", "库存现金", "1"}, {0, 1, 0, 0}}, {{"1001", "库存现金", "2"}, {0, 2, 0, 0}}});
    const GridData h = PivotGrid(k, kMonth, "月", 3, ValueList(k, kMonth, "月"));
    EXPECT_EQ(h.rows[1].mid(1, 2), QStringList({"科目代码", "会计科目"}));
    EXPECT_EQ(h.RowCount(), 3 + 1 + 1);  // one key row
    EXPECT_EQ(h.rows[1][3].trimmed(), "1月");
}

TEST(TotalPivot, IntervalGroupsInPartOrderAndLongVoucherNumbers) {
    // The rows arrive as parts 1, 3, 2, so input order alone would fail the check.
    const TotalResult r = Result({"月", "借方金额区间"}, {{{"1", "1) 小于 5000"}, {}},
                                                          {{"1", "3) 大于 50000"}, {}},
                                                          {{"2", "2) 5000 至 50000"}, {}}});
    EXPECT_EQ(ValueList(r, kInterval, "借方金额区间"),
              QStringList({"1) 小于 5000", "2) 5000 至 50000", "3) 大于 50000"}));
    const TotalResult v =
        Result({"月", "凭证号"}, {{{"1", "5"}, {0, 1, 0, 0}}, {{"1", "1005"}, {0, 2, 0, 0}}});
    const QStringList values = ValueList(v, kPzh, "凭证号");
    const GridData g = PivotGrid(v, kPzh, "凭证号", 2, values);
    EXPECT_EQ(g.rows[1][2].trimmed(), "5号");
    EXPECT_EQ(g.rows[1][8], "1005号");
    // Separate amounts in columns 4 and 10 show that 5 and 1005 were not merged.
    EXPECT_EQ(g.rows[3][4], "1");
    EXPECT_EQ(g.rows[3][10], "2");
}

}  // namespace
