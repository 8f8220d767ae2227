// The ledger rows of the saved queries (Zbzz13, ZbmxA13, Zbmf14, Zbmf15, gdzc_mx1) on the shared
// test account set: opening rows, voucher rows with the balance after each, month totals and
// cumulative totals, to the cent.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/ledgers/LedgerRows.h"
#include "books/tests/BookQueryTestHelpers.h"

namespace {

using BookTest::Chart;
using BookTest::One;
using BookTest::Under;

const QStringList kMx{QStringLiteral("flag"), QStringLiteral("month"), QStringLiteral("day"),
                      QStringLiteral("pzh"),  QStringLiteral("fjs"),   QStringLiteral("zy"),
                      QStringLiteral("jfje"), QStringLiteral("dfje"),  QStringLiteral("yeje")};

class LedgerQueriesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    // The ledger rows of a query as the windows read them: a month range, in ledger order.
    QStringList Ledger(const QString& query, const QVariantList& params, int month1, int month2,
                       const QStringList& columns = kMx) {
        QVariantList values = params;
        values << month1 << month2;
        return set_.Rows(LedgerRows::LedgerMonthRangeSql(query), values, columns);
    }
    QStringList Ledger(const QString& query, const QVariantList& params,
                       const QStringList& columns = kMx) {
        return Ledger(query, params, 1, 12, columns);
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(LedgerQueriesTest, DetailLedgerOfTheStartYear) {
    // Started in April: the opening row "上月结转" carries the balance; the April cumulative row
    // includes January to March; the two credit lines of voucher 3 with one summary are one row;
    // May has no voucher and no row.
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1001"), 2023)),
              (QStringList{
                  QStringLiteral("1|4|0|0|0|上月结转|0|0|6000"),
                  QStringLiteral("3|4|3|1|1|提取现金|1000|0|7000"),
                  QStringLiteral("8|4|0|0|0|月    计|1000|0|0"),
                  QStringLiteral("9|4|0|0|0|累    计|4000|2000|0"),
                  QStringLiteral("3|6|8|3|2|支付办公费|0|500|6500"),
                  QStringLiteral("3|6|9|4|3|报销|0|200|6300"),
                  QStringLiteral("8|6|0|0|0|月    计|0|700|0"),
                  QStringLiteral("9|6|0|0|0|累    计|4000|2700|0"),
              }));
    // The next year starts with "上年结转" in January.
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1001"), 2024)),
              (QStringList{
                  QStringLiteral("0|1|0|0|0|上年结转|0|0|6300"),
                  QStringLiteral("3|1|5|1|1|提取现金|2000|0|8300"),
                  QStringLiteral("8|1|0|0|0|月    计|2000|0|0"),
                  QStringLiteral("9|1|0|0|0|累    计|2000|0|0"),
              }));
}

TEST_F(LedgerQueriesTest, DetailLedgerRowsPerSummaryFollowTheSummaryOrder) {
    // Voucher 4 debits 6602002 with "差旅费" 120 and "办公用品" 80: two rows, ordered by the
    // summary (办 before 差 in pinyin), the balance following that order.
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("6602002"), 2023)),
              (QStringList{
                  QStringLiteral("3|6|8|3|2|支付办公费|500|0|500"),
                  QStringLiteral("3|6|9|4|3|办公用品|80|0|580"),
                  QStringLiteral("3|6|9|4|3|差旅费|120|0|700"),
                  QStringLiteral("8|6|0|0|0|月    计|700|0|0"),
                  QStringLiteral("9|6|0|0|0|累    计|700|0|0"),
              }));
}

TEST_F(LedgerQueriesTest, AMonthRangeChangesNoBalance) {
    // The opening row is in January and is not shown for March to May; the March balance still
    // holds it (10000) and nothing of January and February is lost.
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("6602001"), 2024), 3, 5),
              (QStringList{
                  QStringLiteral("3|3|31|1|0|计提折旧|5000|0|15000"),
                  QStringLiteral("8|3|0|0|0|月    计|5000|0|0"),
                  QStringLiteral("9|3|0|0|0|累    计|5000|0|0"),
              }));
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1403001"), 2024), 2, 2),
              (QStringList{
                  QStringLiteral("3|2|10|1|1|领用材料|0|14350|21850"),
                  QStringLiteral("8|2|0|0|0|月    计|0|14350|0"),
                  QStringLiteral("9|2|0|0|0|累    计|0|14350|0"),
              }));
}

TEST_F(LedgerQueriesTest, AnOpeningRowWithoutVouchersStillHasItsCumulativeRow) {
    // 1601 has no voucher in 2023: the April cumulative row carries the purchase of February
    // stored in the opening row, and there is no month total.
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1601"), 2023)),
              (QStringList{
                  QStringLiteral("1|4|0|0|0|上月结转|0|0|1200000"),
                  QStringLiteral("9|4|0|0|0|累    计|1000000|0|0"),
              }));
}

TEST_F(LedgerQueriesTest, CreditSideBalances) {
    // 2202 is credit-sided: credits raise its balance, and more debits than credits make it
    // negative.  1602 is credit-sided with a positive balance.
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("2202"), 2023), 1, 12,
                     {QStringLiteral("flag"), QStringLiteral("month"), QStringLiteral("zy"),
                      QStringLiteral("jfje"), QStringLiteral("dfje"), QStringLiteral("yeje")}),
              (QStringList{
                  QStringLiteral("1|4|上月结转|0|0|25000"),
                  QStringLiteral("3|4|购入钢材|0|9266|34266"),
                  QStringLiteral("8|4|月    计|0|9266|0"),
                  QStringLiteral("9|4|累    计|10000|14266|0"),
                  QStringLiteral("3|7|材料调价|0|100|34366"),
                  QStringLiteral("8|7|月    计|0|100|0"),
                  QStringLiteral("9|7|累    计|10000|14366|0"),
                  QStringLiteral("3|9|预付货款|40000|0|-5634"),
                  QStringLiteral("8|9|月    计|40000|0|0"),
                  QStringLiteral("9|9|累    计|50000|14366|0"),
              }));
    EXPECT_EQ(set_.Rows(QStringLiteral("select yeje from ZbmxA13 where flag = 3 "
                                       "order by month, pzh"),
                        One(QStringLiteral("1602"), 2023)),
              (QStringList{QStringLiteral("38000"), QStringLiteral("43000")}));
}

TEST_F(LedgerQueriesTest, CentsAddUpExactly) {
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1122"), 2023), 12, 12),
              (QStringList{
                  QStringLiteral("3|12|31|2|1|收到货款|0|15000|24300"),
                  QStringLiteral("3|12|31|3|1|销售商品|1234.56|0|25534.56"),
                  QStringLiteral("8|12|0|0|0|月    计|1234.56|15000|0"),
                  QStringLiteral("9|12|0|0|0|累    计|22534.56|32000|0"),
              }));
}

TEST_F(LedgerQueriesTest, GeneralLedgerRollsSubAccountsUpAndKeepsATransferOnOneRow) {
    // 1002 = 1002001 + 1002002001.  Voucher 2023-06 no. 5 moves 700 between them with one
    // summary: one row with equal debit and credit and an unchanged balance.
    EXPECT_EQ(Ledger(QStringLiteral("Zbzz13"), Under(QStringLiteral("1002"), 2023)),
              (QStringList{
                  QStringLiteral("1|4|0|0|0|上月结转|0|0|195000"),
                  QStringLiteral("3|4|3|1|1|提取现金|0|1000|194000"),
                  QStringLiteral("3|4|20|4|1|收到货款|5000|0|199000"),
                  QStringLiteral("8|4|0|0|0|月    计|5000|1000|0"),
                  QStringLiteral("9|4|0|0|0|累    计|62000|31000|0"),
                  QStringLiteral("3|6|8|2|1|美元收款|7100|0|206100"),
                  QStringLiteral("3|6|20|5|0|内部转账|700|700|206100"),
                  QStringLiteral("8|6|0|0|0|月    计|7800|700|0"),
                  QStringLiteral("9|6|0|0|0|累    计|69800|31700|0"),
                  QStringLiteral("3|9|1|1|1|预付货款|0|40000|166100"),
                  QStringLiteral("8|9|0|0|0|月    计|0|40000|0"),
                  QStringLiteral("9|9|0|0|0|累    计|69800|71700|0"),
                  QStringLiteral("3|12|31|2|1|收到货款|15000|0|181100"),
                  QStringLiteral("8|12|0|0|0|月    计|15000|0|0"),
                  QStringLiteral("9|12|0|0|0|累    计|84800|71700|0"),
              }));
    EXPECT_EQ(
        set_.Columns(QStringLiteral("select * from Zbzz13"), Under(QStringLiteral("1002"), 2023)),
        (QStringList{"kjdm", "flag", "kjfx", "year", "month", "day", "pzh", "fjs", "zy", "jfje",
                     "dfje", "yeje"}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select distinct kjdm from Zbzz13"),
                        Under(QStringLiteral("1002"), 2023)),
              QStringList{QStringLiteral("1002")});
}

TEST_F(LedgerQueriesTest, GeneralLedgerKeepsTheTwoSidesOfAFirstLevelAccountApart) {
    // Under 2221, 2221001001 is debit-sided and 2221001002 credit-sided: separate voucher,
    // month-total and cumulative rows per side; each balance is on its own side over every row
    // of 2221, and each cumulative row sums both sides.
    EXPECT_EQ(Ledger(QStringLiteral("Zbzz13"), Under(QStringLiteral("2221"), 2023), 1, 12,
                     {QStringLiteral("flag"), QStringLiteral("kjfx"), QStringLiteral("month"),
                      QStringLiteral("pzh"), QStringLiteral("zy"), QStringLiteral("jfje"),
                      QStringLiteral("dfje"), QStringLiteral("yeje")}),
              (QStringList{
                  QStringLiteral("3|1|4|2|销售商品|0|1300|1300"),
                  QStringLiteral("3|0|4|3|购入钢材|1066|0|-234"),
                  QStringLiteral("8|0|4|0|月    计|1066|0|0"),
                  QStringLiteral("8|1|4|0|月    计|0|1300|0"),
                  QStringLiteral("9|0|4|0|累    计|1066|1300|0"),
                  QStringLiteral("9|1|4|0|累    计|1066|1300|0"),
                  QStringLiteral("3|1|12|3|销售商品|0|142.03|376.03"),
                  QStringLiteral("8|1|12|0|月    计|0|142.03|0"),
                  QStringLiteral("9|1|12|0|累    计|1066|1442.03|0"),
              }));
}

TEST_F(LedgerQueriesTest, GeneralLedgerKeepsTheTwoSidesApartOnTheOpeningRowsToo) {
    // Opening rows under 2221 on both sides: one opening row per side, each with its own side's
    // balance over both (the two are peers in the running balance); the cumulative rows carry
    // each side's movements before April.
    set_.Exec(QStringLiteral(
        "insert into yeGL (year, month, kjdm, fzdm1, kjsx, ncJE, jfjeLJ, dfjeLJ, JE) values "
        "(2023, 4, '2221001001', 0, 0, 0, 100, 0, 300), "
        "(2023, 4, '2221001002', 0, 0, 0, 0, 200, 500)"));
    EXPECT_EQ(Ledger(QStringLiteral("Zbzz13"), Under(QStringLiteral("2221"), 2023), 1, 12,
                     {QStringLiteral("flag"), QStringLiteral("kjfx"), QStringLiteral("month"),
                      QStringLiteral("pzh"), QStringLiteral("zy"), QStringLiteral("jfje"),
                      QStringLiteral("dfje"), QStringLiteral("yeje")}),
              (QStringList{
                  QStringLiteral("1|0|4|0|上月结转|0|0|-200"),
                  QStringLiteral("1|1|4|0|上月结转|0|0|200"),
                  QStringLiteral("3|1|4|2|销售商品|0|1300|1500"),
                  QStringLiteral("3|0|4|3|购入钢材|1066|0|-434"),
                  QStringLiteral("8|0|4|0|月    计|1066|0|0"),
                  QStringLiteral("8|1|4|0|月    计|0|1300|0"),
                  QStringLiteral("9|0|4|0|累    计|1166|1500|0"),
                  QStringLiteral("9|1|4|0|累    计|1166|1500|0"),
                  QStringLiteral("3|1|12|3|销售商品|0|142.03|576.03"),
                  QStringLiteral("8|1|12|0|月    计|0|142.03|0"),
                  QStringLiteral("9|1|12|0|累    计|1166|1642.03|0"),
              }));
}

TEST_F(LedgerQueriesTest, NoRowsForAMonthWithoutVouchers) {
    for (const QString& query : {QStringLiteral("Zbzz13"), QStringLiteral("ZbmxA13"),
                                 QStringLiteral("Zbmf14"), QStringLiteral("Zbmf15")}) {
        SCOPED_TRACE(query.toStdString());
        for (int month : {5, 8, 10, 11}) {
            EXPECT_TRUE(Ledger(query, Chart(2023), month, month).isEmpty()) << month;
        }
        EXPECT_FALSE(Ledger(query, Chart(2023), 6, 6).isEmpty());
    }
}

TEST_F(LedgerQueriesTest, QuantityLedgerWithUnitPrices) {
    // 1403001 with item 5: unit prices are amount over quantity to 4 decimals, 0 where the
    // quantity is 0 (the price adjustment of July and every total's empty side).
    const QStringList columns{"flag", "month", "pzh",  "XhinPzh", "zy",   "jfsl", "jfdj",
                              "jfje", "dfsl",  "dfdj", "dfje",    "yesl", "yedj", "yeje"};
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from Zbmf14 where fzdm1 = 5 order by ") +
                            LedgerRows::OrderBy(QStringLiteral("Zbmf14")),
                        One(QStringLiteral("1403001"), 2023), columns),
              (QStringList{
                  QStringLiteral("1|4|0|0|上月结转|0|0|0|0|0|0|8|4000|32000"),
                  QStringLiteral("3|4|3|1|购入钢材|2|4100|8200|0|0|0|10|4020|40200"),
                  QStringLiteral("8|4|0|0|月    计|2|4100|8200|0|0|0|0|0|0"),
                  QStringLiteral("9|4|0|0|累    计|2|4100|8200|2|4000|8000|0|0|0"),
                  QStringLiteral("3|6|1|2|领用材料|0|0|0|1|4100|4100|9|4011.1111|36100"),
                  QStringLiteral("8|6|0|0|月    计|0|0|0|1|4100|4100|0|0|0"),
                  QStringLiteral("9|6|0|0|累    计|2|4100|8200|3|4033.3333|12100|0|0|0"),
                  QStringLiteral("3|7|1|1|材料调价|0|0|100|0|0|0|9|4022.2222|36200"),
                  QStringLiteral("8|7|0|0|月    计|0|0|100|0|0|0|0|0|0"),
                  QStringLiteral("9|7|0|0|累    计|2|4150|8300|3|4033.3333|12100|0|0|0"),
              }));
    // 2024: 3.5 tons leave; the balance price is 21850 / 5.5.
    EXPECT_EQ(set_.Rows(QStringLiteral("select yesl, yedj, yeje from Zbmf14 where flag = 3"),
                        One(QStringLiteral("1403001"), 2024)),
              QStringList{QStringLiteral("5.5|3972.7273|21850")});
}

TEST_F(LedgerQueriesTest, ForeignCurrencyLedgerCarriesTheForeignAmountAsQuantity) {
    EXPECT_EQ(set_.Rows(QStringLiteral("select flag, month, zy, jfsl, jfdj, jfje, dfsl, dfdj, "
                                       "dfje, yesl, yedj, yeje from Zbmf14 where fzdm1 = 4 "
                                       "and month = 6 order by ") +
                            LedgerRows::OrderBy(QStringLiteral("Zbmf14")),
                        One(QStringLiteral("1002002001"), 2023)),
              (QStringList{
                  QStringLiteral("3|6|美元收款|1000|7.1|7100|0|0|0|12000|6.8417|82100"),
                  QStringLiteral("3|6|内部转账|0|0|0|100|7|700|11900|6.8403|81400"),
                  QStringLiteral("8|6|月    计|1000|7.1|7100|100|7|700|0|0|0"),
                  QStringLiteral("9|6|累    计|2000|7.05|14100|100|7|700|0|0|0"),
              }));
}

TEST_F(LedgerQueriesTest, JournalRowsNameTheCounterParty) {
    const QStringList columns{"flag",  "month", "pzh",  "zy",   "fzdm2", "fzkmmc2",
                              "qtxx1", "qtxx2", "jfje", "dfje", "yeje"};
    EXPECT_EQ(
        Ledger(QStringLiteral("Zbmf15"), One(QStringLiteral("1002001"), 2023), 1, 12, columns),
        (QStringList{
            QStringLiteral("1|4|0|上月结转|0|NULL| | |0|0|120000"),
            QStringLiteral("3|4|1|提取现金|0|NULL|现金支票|XJ001|0|1000|119000"),
            QStringLiteral("3|4|4|收到货款|1|华东公司|转账支票|ZZ001|5000|0|124000"),
            QStringLiteral("8|4|0|月    计|0|NULL| | |5000|1000|0"),
            QStringLiteral("9|4|0|累    计|0|NULL| | |55000|31000|0"),
            QStringLiteral("3|6|5|内部转账|0|NULL|NULL|NULL|700|0|124700"),
            QStringLiteral("8|6|0|月    计|0|NULL| | |700|0|0"),
            QStringLiteral("9|6|0|累    计|0|NULL| | |55700|31000|0"),
            QStringLiteral("3|9|1|预付货款|3|北方钢铁厂|电汇|DH009|0|40000|84700"),
            QStringLiteral("8|9|0|月    计|0|NULL| | |0|40000|0"),
            QStringLiteral("9|9|0|累    计|0|NULL| | |55700|71000|0"),
            QStringLiteral("3|12|2|收到货款|2|华南公司|转账支票|ZZ017|15000|0|99700"),
            QStringLiteral("8|12|0|月    计|0|NULL| | |15000|0|0"),
            QStringLiteral("9|12|0|累    计|0|NULL| | |70700|71000|0"),
        }));
}

TEST_F(LedgerQueriesTest, FixedAssetRowsByAsset) {
    const QStringList rows = set_.Rows(
        QStringLiteral("select * from gdzc_mx1 order by ") +
            LedgerRows::OrderBy(QStringLiteral("gdzc_mx1")),
        {QStringLiteral("1001"), QStringLiteral("9999z"), QStringLiteral("2023")},
        {"fzdm1", "kjdm", "kjsx", "flag", "month", "zy", "jfsl", "jfje", "dfje", "yesl", "yeje"});
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("8|1601|14|1|4|上月结转|0|0|0|1|1000000"),
                        QStringLiteral("8|1602|13|3|4|计提折旧|0|0|4000|0|4000"),
                        QStringLiteral("8|1602|13|8|4|月    计|0|0|4000|0|0"),
                        QStringLiteral("8|1601|14|9|4|累    计|1|1000000|0|0|0"),
                        QStringLiteral("8|1602|13|9|4|累    计|0|0|4000|0|0"),
                        QStringLiteral("8|1602|13|3|12|计提折旧|0|0|4000|0|8000"),
                        QStringLiteral("8|1602|13|8|12|月    计|0|0|4000|0|0"),
                        QStringLiteral("8|1602|13|9|12|累    计|0|0|8000|0|0"),
                        QStringLiteral("9|1601|14|1|4|上月结转|0|0|0|1|200000"),
                        QStringLiteral("9|1602|13|1|4|上月结转|0|0|0|0|33000"),
                        QStringLiteral("9|1602|13|3|4|计提折旧|0|0|1000|0|34000"),
                        QStringLiteral("9|1602|13|8|4|月    计|0|0|1000|0|0"),
                        QStringLiteral("9|1601|14|9|4|累    计|0|0|0|0|0"),
                        QStringLiteral("9|1602|13|9|4|累    计|0|0|4000|0|0"),
                        QStringLiteral("9|1602|13|3|12|计提折旧|0|0|1000|0|35000"),
                        QStringLiteral("9|1602|13|8|12|月    计|0|0|1000|0|0"),
                        QStringLiteral("9|1602|13|9|12|累    计|0|0|5000|0|0"),
                    }));
}

TEST_F(LedgerQueriesTest, TheNextYearOpensWithThisYearsClosingBalances) {
    // The fixture's 2024 opening rows were written as the year-end carry-over writes them; the
    // 2023 ledgers must end on exactly those balances (per account and item).
    std::unique_ptr<DbQuery> opening;
    ASSERT_TRUE(OpenQuery(opening, set_.Db(),
                          QStringLiteral("select kjdm, fzdm1, JE, SL from yeGL where year = 2024 "
                                         "order by kjdm, fzdm1")));
    ASSERT_EQ(opening->RecordCount(), 18);
    for (; !opening->Eof(); opening->Next()) {
        const QString code = opening->AsString(QStringLiteral("kjdm"));
        SCOPED_TRACE(code.toStdString());
        const QStringList last = set_.Rows(
            QStringLiteral("select yesl, yeje from Zbmf14 where fzdm1 = ? and flag < 8 "
                           "order by month desc, flag desc, pzh desc, XhinPzh desc limit 1"),
            {code, code, QStringLiteral("2023"), opening->Value(QStringLiteral("fzdm1"))});
        ASSERT_EQ(last.size(), 1);
        EXPECT_EQ(last.front(), BookTest::CellText(opening->Value(QStringLiteral("SL"))) + u'|' +
                                    BookTest::CellText(opening->Value(QStringLiteral("JE"))));
    }
}

TEST_F(LedgerQueriesTest, AYearNotCarriedOverStartsAtZero) {
    set_.Exec(QStringLiteral("delete from yeGL where year = 2024"));
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1001"), 2024)),
              (QStringList{
                  QStringLiteral("3|1|5|1|1|提取现金|2000|0|2000"),
                  QStringLiteral("8|1|0|0|0|月    计|2000|0|0"),
                  QStringLiteral("9|1|0|0|0|累    计|2000|0|0"),
              }));
}

TEST_F(LedgerQueriesTest, AParentAccountsDetailLedgerListsEachLeaf) {
    // The multi-column ledger opens ZbmxA13 with (code, code + "z"): one chain per leaf.
    EXPECT_EQ(set_.Rows(QStringLiteral("select kjdm, count(*) as n, sum(flag = 3) as v "
                                       "from ZbmxA13 group by kjdm order by kjdm"),
                        Under(QStringLiteral("1002"), 2023)),
              (QStringList{QStringLiteral("1002001|14|5"), QStringLiteral("1002002001|6|2")}));
}

TEST_F(LedgerQueriesTest, AVoucherRowWithoutSummaryKeepsItsPlaceAndAmount) {
    // A line stored without summary (Null) stays in the ledger and in the balance, before the
    // other rows of its voucher number.
    set_.Exec(QStringLiteral(
        "insert into pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) values "
        "(2023, 4, 3, 1, 3, NULL, '1001', 10, 0)"));
    EXPECT_EQ(Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1001"), 2023), 4, 4),
              (QStringList{
                  QStringLiteral("1|4|0|0|0|上月结转|0|0|6000"),
                  QStringLiteral("3|4|3|1|0|NULL|10|0|6010"),
                  QStringLiteral("3|4|3|1|1|提取现金|1000|0|7010"),
                  QStringLiteral("8|4|0|0|0|月    计|1010|0|0"),
                  QStringLiteral("9|4|0|0|0|累    计|4010|2000|0"),
              }));
    EXPECT_EQ(set_.Rows(QStringLiteral("select yeje from Zbzz13 where flag = 3 and month = 4 "
                                       "order by pzh, zy"),
                        Under(QStringLiteral("1001"), 2023)),
              (QStringList{QStringLiteral("6010"), QStringLiteral("7010")}));
}

TEST_F(LedgerQueriesTest, ColumnsOfTheLedgerQueries) {
    const struct {
        const char* query;
        QStringList columns;
    } cases[] = {
        {"ZbmxA13",
         {"kjdm", "flag", "kjfx", "kjsx", "year", "month", "day", "pzh", "fjs", "zy", "jfje",
          "dfje", "yeje"}},
        {"Zbmf14", {"kjdm", "fzdm1",   "flag", "kjfx", "kjsx",  "year",  "month", "day",
                    "pzh",  "XhinPzh", "fjs",  "zy",   "fzdm2", "qtxx1", "qtxx2", "jfsl",
                    "jfdj", "jfje",    "dfsl", "dfdj", "dfje",  "yesl",  "yedj",  "yeje"}},
        {"Zbmf15", {"kjdm",    "fzdm1", "flag", "kjfx",  "kjsx",  "year",  "month",  "day",  "pzh",
                    "XhinPzh", "fjs",   "zy",   "fzdm2", "qtxx1", "qtxx2", "jfsl",   "jfdj", "jfje",
                    "dfsl",    "dfdj",  "dfje", "yesl",  "yedj",  "yeje",  "fzkmmc2"}},
        {"gdzc_mx1", {"kjdm", "fzdm1",   "flag", "kjfx", "kjsx",  "year",  "month", "day",
                      "pzh",  "XhinPzh", "fjs",  "zy",   "fzdm2", "qtxx1", "qtxx2", "jfsl",
                      "jfdj", "jfje",    "dfsl", "dfdj", "dfje",  "yesl",  "yedj",  "yeje"}},
        {"Zbzz16",
         {"kjdm", "flag", "kjfx", "年", "月", "日", "凭证号", "附件数", "摘要", "借方金额",
          "贷方金额", "余额"}},
        {"ZbmxA16",
         {"kjdm", "flag", "kjfx", "年", "月", "日", "凭证号", "附件数", "摘要", "借方金额",
          "贷方金额", "余额"}},
        {"Zbmf16", {"kjdm",     "fzdm1", "flag",           "kjfx",     "年",
                    "月",       "日",    "凭证号",         "号内序号", "附件数",
                    "摘要",     "fzdm2", "日记帐对方单位", "票据名称", "票据号码",
                    "jfsl",     "jfdj",  "借方金额",       "dfsl",     "dfdj",
                    "贷方金额", "yesl",  "yedj",           "余额"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(set_.Columns(QStringLiteral("select * from ") + QString::fromUtf8(c.query),
                               Chart(2023)),
                  c.columns);
    }
}

TEST_F(LedgerQueriesTest, RenamedViewsGiveTheSameRows) {
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from ZbmxA16 order by ") +
                      LedgerRows::OrderBy(QStringLiteral("ZbmxA16")),
                  One(QStringLiteral("1001"), 2023),
                  {"flag", "月", "日", "凭证号", "附件数", "摘要", "借方金额", "贷方金额", "余额"}),
        Ledger(QStringLiteral("ZbmxA13"), One(QStringLiteral("1001"), 2023)));
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select 日记帐对方单位, 票据名称, 余额 from Zbmf16 "
                                 "where flag = 3 order by ") +
                      LedgerRows::OrderBy(QStringLiteral("Zbmf16")),
                  One(QStringLiteral("1002001"), 2023)),
        (QStringList{QStringLiteral("NULL|现金支票|119000"),
                     QStringLiteral("华东公司|转账支票|124000"), QStringLiteral("NULL|NULL|124700"),
                     QStringLiteral("北方钢铁厂|电汇|84700"),
                     QStringLiteral("华南公司|转账支票|99700")}));
}

}  // namespace
