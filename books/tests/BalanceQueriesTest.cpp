// The month-end balances (JDY_YM_ chain, wb_ye, wb_ye_mc), the voucher totals (JD_), the
// voucher-number statistics (Pzh_) and the opening-row listings (YE_NC_) on the shared test
// account set with its additions for balances (fixture/balances_and_assets.sql), to the cent.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"

namespace {

using BookTest::Chart;
using BookTest::One;
using BookTest::Under;

QVariantList AtMonth(QVariantList range, int month) {
    range << QString::number(month);
    return range;
}

const QStringList kBalance{
    QStringLiteral("kjdm"),   QStringLiteral("fzdm1"),  QStringLiteral("month"),
    QStringLiteral("ncJE"),   QStringLiteral("JE"),     QStringLiteral("jfjeYJ"),
    QStringLiteral("dfjeYJ"), QStringLiteral("jfjeLJ"), QStringLiteral("dfjeLJ"),
    QStringLiteral("kjfx"),   QStringLiteral("jeYE")};

class BalanceQueriesTest : public ::testing::Test {
protected:
    BalanceQueriesTest() : set_({TestSupport::BalancesFixtureScript()}) {}
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    QStringList Balances(const QVariantList& range, int month,
                         const QStringList& columns = kBalance) {
        return set_.Rows(QStringLiteral("select * from JDY_YM_Kmfz5 order by kjdm, fzdm1"),
                         AtMonth(range, month), columns);
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(BalanceQueriesTest, MonthEndBalancesOfAnAccountSetStartedInApril) {
    // 1001: year opening 5000, January to March +3000 -2000 in the April opening row (balance
    // 6000 at the start of April), +1000 in April, -700 in June.
    const struct {
        int month;
        const char* row;
    } cases[] = {
        // January to March: the year opening alone; the opening row's movements are not yet due.
        {1, "1001|0|1|5000|6000|NULL|NULL|NULL|NULL|0|5000"},
        {3, "1001|0|3|5000|6000|NULL|NULL|NULL|NULL|0|5000"},
        // April: the opening row's movements and April's line.
        {4, "1001|0|4|5000|6000|1000|0|4000|2000|0|7000"},
        // May has no line: no month movement, the same year-to-date.
        {5, "1001|0|5|5000|6000|NULL|NULL|4000|2000|0|7000"},
        {6, "1001|0|6|5000|6000|0|700|4000|2700|0|6300"},
        {12, "1001|0|12|5000|6000|NULL|NULL|4000|2700|0|6300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(Balances(One(QStringLiteral("1001"), 2023), c.month),
                  QStringList{QString::fromUtf8(c.row)});
    }
}

TEST_F(BalanceQueriesTest, AnOpeningRowWithoutLinesHasARowEveryMonth) {
    // 1601 has opening rows for cards 8, 9 and 20 in April 2023 and no line that year.
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        const QString before = month < 4 ? QStringLiteral("NULL") : QStringLiteral("0");
        const QString debits = month < 4 ? QStringLiteral("NULL") : QStringLiteral("1000000");
        EXPECT_EQ(
            Balances(One(QStringLiteral("1601"), 2023), month,
                     {QStringLiteral("fzdm1"), QStringLiteral("jfjeYJ"), QStringLiteral("jfjeLJ"),
                      QStringLiteral("dfjeLJ"), QStringLiteral("jeYE")}),
            (QStringList{
                QStringLiteral("8|NULL|%1|%2|%3")
                    .arg(debits, before,
                         month < 4 ? QStringLiteral("0") : QStringLiteral("1000000")),
                QStringLiteral("9|NULL|%1|%1|200000").arg(before),
                QStringLiteral("20|NULL|%1|%1|10000").arg(before),
            }));
    }
}

TEST_F(BalanceQueriesTest, KeysComeFromOpeningRowsAndLinesUpToTheMonth) {
    // 2221001001 has no opening row and its first line in April: no row before April.
    EXPECT_EQ(Balances(One(QStringLiteral("2221001001"), 2023), 3), QStringList());
    EXPECT_EQ(Balances(One(QStringLiteral("2221001001"), 2023), 4),
              QStringList{QStringLiteral("2221001001|0|4|NULL|NULL|1066|0|1066|0|0|1066")});
}

TEST_F(BalanceQueriesTest, ARowWhoseAccountIsMissingCountsAsCreditSided) {
    // 1999 is not in the chart: an opening row of 500 with item 3 and a debit of 200 in March.
    EXPECT_EQ(Balances(One(QStringLiteral("1999"), 2025), 2),
              QStringList{QStringLiteral("1999|3|2|500|500|NULL|NULL|0|0|NULL|500")});
    EXPECT_EQ(Balances(One(QStringLiteral("1999"), 2025), 3),
              QStringList{QStringLiteral("1999|3|3|500|500|200|0|200|0|NULL|300")});
    // It stays in the totals of every level, under its own code and without a name.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JDY_YM_Kmzz2 where 科目代码 = '1999'"),
                        AtMonth(Chart(2025), 3)),
              QStringList{QStringLiteral("2025|1999|NULL|NULL|500|200|0|200|0|300")});
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JDY_YM_Kmmx2 where 科目代码 = '1999'"),
                        AtMonth(Chart(2025), 3)),
              QStringList{QStringLiteral("2025|1999|NULL|NULL|500|200|0|200|0|300")});
}

TEST_F(BalanceQueriesTest, QuantitiesAndForeignAmounts) {
    // 1403001 in tons: 10 at the start of the year, -2 before April, +2 in April, -1 in June.
    EXPECT_EQ(
        Balances(One(QStringLiteral("1403001"), 2023), 6,
                 {QStringLiteral("fzdm1"), QStringLiteral("ncSL"), QStringLiteral("SL"),
                  QStringLiteral("jfslYJ"), QStringLiteral("dfslYJ"), QStringLiteral("jfslLJ"),
                  QStringLiteral("dfslLJ"), QStringLiteral("slYE"), QStringLiteral("jeYE")}),
        QStringList{QStringLiteral("5|10|8|0|1|2|3|9|36100")});
    // The foreign balances at the end of 2023: only the dollar account; 1403001 (attribute 4)
    // and 1601 (14) hold quantities, and the other item accounts have no foreign balance.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from wb_ye"), AtMonth(Chart(2023), 12)),
              QStringList{QStringLiteral("2023|12|1002002001|4|0|0|1|11900|81400")});
    EXPECT_EQ(set_.Rows(QStringLiteral("select kjdm, fzdm1, slYE, wbMC from wb_ye_mc"),
                        AtMonth(Chart(2023), 12)),
              QStringList{QStringLiteral("1002002001|4|11900|USD")});
    // An item missing from the items (99, a foreign amount of 10) is a foreign balance, but has
    // no currency and is dropped from wb_ye_mc.
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select kjdm, fzdm1, slYE from wb_ye"), AtMonth(Chart(2025), 1)),
        QStringList{QStringLiteral("1122|99|10")});
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from wb_ye_mc"), AtMonth(Chart(2025), 1)),
              QStringList());
}

TEST_F(BalanceQueriesTest, LeafAndFirstLevelBalances) {
    // 1122 adds up its two customers.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JDY_YM_Kmmx1 where kjdm = '1122'"),
                        AtMonth(Chart(2023), 12)),
              QStringList{QStringLiteral(
                  "2023|1122|0|0|1|12|35000|1234.56|15000|22534.56|32000|25534.56|33000")});
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JDY_YM_Kmmx2"),
                        AtMonth(One(QStringLiteral("1122"), 2023), 12)),
              QStringList{QStringLiteral(
                  "2023|1122|应收账款|0|35000|1234.56|15000|22534.56|32000|25534.56")});
    // 2221 has a debit-side and a credit-side leaf: one first-level row per side; no opening
    // row and no December line on the debit side leave those columns Null.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JDY_YM_Kmzz1"),
                        AtMonth(Under(QStringLiteral("2221"), 2023), 12)),
              (QStringList{
                  QStringLiteral("2023|2221|应交税费|0|12|NULL|NULL|NULL|1066|0|1066|NULL"),
                  QStringLiteral("2023|2221|应交税费|1|12|NULL|0|142.03|0|1442.03|1442.03|NULL"),
              }));
    // The first-level balance table of the whole chart, in code order; 1002 adds up its bank
    // and foreign-currency leaves.
    const QStringList table =
        set_.Rows(QStringLiteral("select * from JDY_YM_Kmzz2"), AtMonth(Chart(2023), 12));
    ASSERT_GE(table.size(), 3);
    EXPECT_EQ(table.at(0), QStringLiteral("2023|1001|库存现金|0|5000|NULL|NULL|4000|2700|6300"));
    EXPECT_EQ(table.at(1),
              QStringLiteral("2023|1002|银行存款|0|168000|15000|0|84800|71700|181100"));
}

TEST_F(BalanceQueriesTest, NamesOfAccountsAndItems) {
    EXPECT_EQ(set_.Rows(QStringLiteral("select kjdm, fzdm1, kjkmmc, fzkmmc, fzkmdwmc, fzkmbh, "
                                       "fzkmsx, jeYE from JDY_YM_Kmfz6 order by fzkmmc, kjdm"),
                        AtMonth(One(QStringLiteral("1403001"), 2023), 12)),
              QStringList{QStringLiteral("1403001|5|原材料  钢材|螺纹钢|吨|3|0|36200")});
    EXPECT_EQ(set_.Rows(QStringLiteral("select 科目代码, 科目名称, 辅助代码, 辅助科目名称, 余额, "
                                       "数量或外币余额 from JDY_YM_Kmfz7"),
                        AtMonth(One(QStringLiteral("1002002001"), 2023), 12)),
              QStringList{QStringLiteral(
                  "1002002001|银行存款  外币存款  中国银行美元户|4|中行美元账户|81400|11900")});
}

TEST_F(BalanceQueriesTest, VoucherTotalsCompareWholeCents) {
    // January 2025: voucher 1 is 0.004 apart, voucher 2 adds 0.1 and 0.2 against 0.3, voucher 4
    // is one cent apart; the month is one cent apart too.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM_Pzh"), Chart(2025)),
              (QStringList{QStringLiteral("2025|1|1|100|100"), QStringLiteral("2025|1|2|0.3|0.3"),
                           QStringLiteral("2025|1|4|10|10.01"), QStringLiteral("2025|2|0|5|5"),
                           QStringLiteral("2025|2|1|10|10"), QStringLiteral("2025|3|1|200|200")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM_Pzh_Not"), Chart(2025)),
              QStringList{QStringLiteral("2025|1|4|10|10.01")});
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM"), Chart(2025)),
              (QStringList{QStringLiteral("2025|1|110.3|110.31"), QStringLiteral("2025|2|15|15"),
                           QStringLiteral("2025|3|200|200")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM_Not"), Chart(2025)),
              QStringList{QStringLiteral("2025|1|110.3|110.31")});
    // The books of 2023 balance in every month and voucher.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM_Not"), Chart(2023)), QStringList());
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM_Pzh_Not"), Chart(2023)), QStringList());
}

TEST_F(BalanceQueriesTest, VoucherTotalsPerAccountAndItem) {
    // A line whose account is missing from the chart stays in the first-level totals.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM_Kmzz where month = 3 order by kjdm"),
                        Chart(2025)),
              (QStringList{QStringLiteral("2025|3|1001|库存现金|0|200"),
                           QStringLiteral("2025|3|1999|NULL|200|0")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_Y_Kmzz"), Chart(2025)),
              (QStringList{QStringLiteral("2025|1001|库存现金|125.3|200"),
                           QStringLiteral("2025|1999|NULL|200|0"),
                           QStringLiteral("2025|6001|主营业务收入|0|125.31")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from JD_YM_Kmmx1 where month = 6 order by kjdm"),
                        Under(QStringLiteral("1002"), 2023)),
              (QStringList{QStringLiteral("2023|6|1002001|700|0|银行存款  工商银行"),
                           QStringLiteral("2023|6|1002002001|7100|700|"
                                          "银行存款  外币存款  中国银行美元户")}));
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from JD_YM_Kmfz1 where month = 6"),
                  One(QStringLiteral("1403001"), 2023)),
        QStringList{QStringLiteral("2023|6|1403001|5|0|0|1|4100|原材料  钢材|螺纹钢|吨|3|0")});
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from JD_Y_Kmfz1"), One(QStringLiteral("1403001"), 2023)),
        QStringList{QStringLiteral("2023|1403001|5|2|8300|1|4100|原材料  钢材|螺纹钢|吨|3|0")});
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from JD_Y_Kmmx1"), One(QStringLiteral("1001"), 2023)),
        QStringList{QStringLiteral("2023|1001|1000|700|库存现金")});
}

TEST_F(BalanceQueriesTest, VoucherNumberStatistics) {
    // January 2025 uses 1, 2 and 4; February 0 (two lines) and 1 (two vouchers); March 1.
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from Pzh_YMPzhSum where year = ? order by year, month"),
                  {2025}),
        (QStringList{QStringLiteral("2025|1|4|3"), QStringLiteral("2025|2|1|2"),
                     QStringLiteral("2025|3|1|1")}));
    EXPECT_EQ(set_.Rows(QStringLiteral(
                            "select * from Pzh_YMPzhALL where year = ? order by year, month, pzh"),
                        {2025}),
              (QStringList{QStringLiteral("2025|1|1"), QStringLiteral("2025|1|2"),
                           QStringLiteral("2025|1|4"), QStringLiteral("2025|2|0"),
                           QStringLiteral("2025|2|1"), QStringLiteral("2025|3|1")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from Pzh_YMPzhIllegal")),
              (QStringList{QStringLiteral("2025|2|0"), QStringLiteral("2025|2|0")}));
    // June 2023 has vouchers 1 to 5 without a gap.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from Pzh_YMPzhSum where year = ? and month = ?"),
                        {2023, 6}),
              QStringList{QStringLiteral("2023|6|5|5")});
}

TEST_F(BalanceQueriesTest, OpeningRowListings) {
    // The opening trial balance: the 2023 opening rows (April) and the 2024 ones (January, the
    // carry-over of 2023) balance.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from YE_NC_YM"), Chart(2023)),
              QStringList{QStringLiteral("2023|4|458000|458000|1080000|1080000|1476000|1476000")});
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from YE_NC_YM"), Chart(2024)),
        QStringList{QStringLiteral("2024|1|1475000.56|1475000.56|0|0|1475000.56|1475000.56")});
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from YE_NC_Kmmx1"), Under(QStringLiteral("1122"), 2023)),
        QStringList{QStringLiteral("2023|4|1122|应收账款|0|35000|10000|12000|33000")});
    // Per first-level account; an account missing from the chart keeps its own code.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from YE_NC_Kmzz1"), Chart(2025)),
              (QStringList{QStringLiteral("2025|1|1001|库存现金|0|1000|0|0|1000"),
                           QStringLiteral("2025|1|1122|应收账款|0|800|0|0|800"),
                           QStringLiteral("2025|1|1601|固定资产|0|12200|0|0|12200"),
                           QStringLiteral("2025|1|1602|累计折旧|1|4900|0|0|4900"),
                           QStringLiteral("2025|1|1999|NULL|NULL|500|0|0|500")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select kjdm, fzdm1, kjfx, kjkmmc, fzkmmc, fzkmdwmc, JE "
                                       "from YE_NC_Kmfz1"),
                        Under(QStringLiteral("1"), 2025)),
              (QStringList{QStringLiteral("1001|0|0|库存现金|NULL|NULL|1000"),
                           QStringLiteral("1122|99|0|应收账款|NULL|NULL|800"),
                           QStringLiteral("1601|24|0|固定资产|刨床|台|3000"),
                           QStringLiteral("1601|22|0|固定资产|铣床|台|5000"),
                           QStringLiteral("1601|25|0|固定资产|样机|台|1200"),
                           QStringLiteral("1601|23|0|固定资产|钻床|台|3000"),
                           QStringLiteral("1602|22|1|累计折旧|铣床|台|4900"),
                           QStringLiteral("1999|3|NULL|NULL|北方钢铁厂|NULL|500")}));
}

}  // namespace
