// The next year's opening rows (NC6) and the fixed-asset values and depreciation (gdzc_pcb,
// gdzc_zjb1, gdzc_zjb2) on the shared test account set with its additions for balances
// (fixture/balances_and_assets.sql).

#include <QSet>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"

namespace {

const QStringList kOpening{QStringLiteral("year"),  QStringLiteral("month"), QStringLiteral("kjdm"),
                           QStringLiteral("fzdm1"), QStringLiteral("SL"),    QStringLiteral("JE"),
                           QStringLiteral("ncSL"),  QStringLiteral("ncJE"),  QStringLiteral("kjsx"),
                           QStringLiteral("fzsx")};

QVariantList At(int year, int month) {
    return {QString::number(year), QString::number(month), QStringLiteral("0")};
}

class NextYearAndAssetsTest : public ::testing::Test {
protected:
    NextYearAndAssetsTest() : set_({TestSupport::BalancesFixtureScript()}) {}
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    BookTest::AccountSetFolder set_;
};

TEST_F(NextYearAndAssetsTest, TheCarryOverOf2023GivesThe2024OpeningRows) {
    // The set's 2024 opening rows are the 2023 closing balances: opening-only keys (1601, 1602 of
    // card 9, 4001), lines-only keys (2221001001, 5001001, 6602002, 1602 of card 8), the April
    // start (1001: 6000 at the start of April + 1000 - 700), a credit-side account ending
    // negative (2202 of 3), and a balance of 0 (1122 of 2).
    const QStringList carried = set_.Rows(QStringLiteral("select * from NC6 order by kjdm, fzdm1"),
                                          {QStringLiteral("2023")}, kOpening);
    const QStringList stored = set_.Rows(
        QStringLiteral("select * from yeGL where year = 2024 order by kjdm, fzdm1"), {}, kOpening);
    EXPECT_EQ(carried, stored);
    EXPECT_EQ(carried.size(), 20);
    EXPECT_TRUE(carried.contains(QStringLiteral("2024|1|1001|0|0|6300|0|6300|0|0")));
    EXPECT_TRUE(carried.contains(QStringLiteral("2024|1|2202|3|0|-5634|0|-5634|1|0")));
    EXPECT_TRUE(carried.contains(QStringLiteral("2024|1|2221001001|0|0|1066|0|1066|0|0")));
    EXPECT_TRUE(
        carried.contains(QStringLiteral("2024|1|1002002001|4|11900|81400|11900|81400|1|1")));
}

TEST_F(NextYearAndAssetsTest, MissingAccountsAndItems) {
    // 1999 is missing from the chart: credit-sided, its debit of 200 lowers it, no attribute.
    // 99 is missing from the items: attribute 0.
    const QStringList carried =
        set_.Rows(QStringLiteral("select * from NC6 where kjdm in ('1999', '1122') order by kjdm"),
                  {QStringLiteral("2025")}, kOpening);
    EXPECT_EQ(carried, (QStringList{QStringLiteral("2026|1|1122|99|10|800|10|800|1|0"),
                                    QStringLiteral("2026|1|1999|3|0|300|0|300|NULL|0")}));
}

TEST_F(NextYearAndAssetsTest, TheInventoryOfCards) {
    // January 2024: the cards with a cost or a depreciation, by name; card 21 has neither.
    const QStringList columns{QStringLiteral("id"),      QStringLiteral("mc"),
                              QStringLiteral("gdzcSL"),  QStringLiteral("gdzcJE"),
                              QStringLiteral("ljzjJE"),  QStringLiteral("gdzcDJ"),
                              QStringLiteral("netValue")};
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from gdzc_pcb"), At(2024, 1), columns),
              (QStringList{QStringLiteral("8|办公楼|1|1000000|8000|1000000|992000"),
                           QStringLiteral("9|货车|1|200000|35000|200000|165000"),
                           QStringLiteral("20|旧设备|2|10000|0|5000|10000")}));
    // March counts March's depreciation voucher.
    EXPECT_EQ(
        set_.Rows(QStringLiteral("select * from gdzc_pcb where id = 8"), At(2024, 3), columns),
        QStringList{QStringLiteral("8|办公楼|1|1000000|12000|1000000|988000")});
    // 2025: card 24 has a cost but no quantity, so no unit cost.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from gdzc_pcb"), At(2025, 4), columns),
              (QStringList{QStringLiteral("24|刨床|0|3000|0|0|3000"),
                           QStringLiteral("22|铣床|1|5000|4900|5000|100"),
                           QStringLiteral("25|样机|1|1200|0|1200|1200"),
                           QStringLiteral("23|钻床|1|3000|0|3000|3000")}));
}

TEST_F(NextYearAndAssetsTest, ACardIsDepreciatedInTheMonthsOfItsDefinition) {
    // Card 20 runs from 2023-11 to 2024-02: the first year from its first month, the last year
    // up to its last month.  Card 8 runs from 2023-05 to 2043-04 (2024 lies between).
    QSet<QString> months20;
    QSet<QString> months8;
    for (int year = 2023; year <= 2024; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QStringList ids =
                set_.Rows(QStringLiteral("select id from gdzc_zjb1"), At(year, month));
            const QString ym = QStringLiteral("%1-%2").arg(year).arg(month);
            if (ids.contains(QStringLiteral("20"))) {
                months20.insert(ym);
            }
            if (ids.contains(QStringLiteral("8"))) {
                months8.insert(ym);
            }
        }
    }
    EXPECT_EQ(months20, (QSet<QString>{QStringLiteral("2023-11"), QStringLiteral("2023-12"),
                                       QStringLiteral("2024-1"), QStringLiteral("2024-2")}));
    EXPECT_EQ(months8.size(), 8 + 12);  // May to December 2023 (cost from April), all of 2024
    // Card 25 runs from 2025-03 to 2025-05 within one year.
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        const QStringList ids =
            set_.Rows(QStringLiteral("select id from gdzc_zjb1 where id = 25"), At(2025, month));
        EXPECT_EQ(ids.size(), month >= 3 && month <= 5 ? 1 : 0);
    }
}

TEST_F(NextYearAndAssetsTest, AnIncompleteDefinitionIsNotDepreciated) {
    // Card 22 is depreciated in April 2025; any one of its six definition fields zero or empty
    // (or its expense account "0") takes it out.
    const QStringList depreciated{QStringLiteral("22"), QStringLiteral("25")};
    ASSERT_EQ(set_.Rows(QStringLiteral("select id from gdzc_zjb1"), At(2025, 4)), depreciated);
    const struct {
        const char* field;
        QVariant value;
    } cases[] = {
        {"f_per_per", 0},
        {"f_per_per", QVariant()},
        {"f_kjdm", QStringLiteral("0")},
        {"f_kjdm", QStringLiteral("")},
        {"f_kjdm", QVariant()},
        {"f_y1", 0},
        {"f_y1", QVariant()},
        {"f_m1", 0},
        {"f_m1", QVariant()},
        {"f_y2", 0},
        {"f_y2", QVariant()},
        {"f_m2", 0},
        {"f_m2", QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        set_.Exec(
            QStringLiteral("UPDATE fzkmGL SET f_per_per = 300, f_kjdm = '6602001', "
                           "f_y1 = 2020, f_m1 = 1, f_y2 = 2030, f_m2 = 12 WHERE ID = 22"));
        set_.Exec(
            QStringLiteral("UPDATE fzkmGL SET %1 = ? WHERE ID = 22").arg(QLatin1String(c.field)),
            {c.value});
        EXPECT_EQ(set_.Rows(QStringLiteral("select id from gdzc_zjb1"), At(2025, 4)),
                  QStringList{QStringLiteral("25")});
    }
}

TEST_F(NextYearAndAssetsTest, TheMonthsCharge) {
    const QStringList columns{QStringLiteral("id"), QStringLiteral("zj1m"),
                              QStringLiteral("netValue")};
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from gdzc_zjb1"), At(2024, 1), columns),
              (QStringList{QStringLiteral("8|4000|992000"), QStringLiteral("9|1000|165000"),
                           QStringLiteral("20|200|10000")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from gdzc_zjb2"), At(2024, 1)),
              QStringList{QStringLiteral("6602001|0|5200")});
    // April 2025: card 22 would take 300 but has 100 left; 23 lacks its last month and 24 has
    // the expense account "0", so neither is depreciated.
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from gdzc_zjb1"), At(2025, 4), columns),
              (QStringList{QStringLiteral("22|300|100"), QStringLiteral("25|50|1200")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from gdzc_zjb2"), At(2025, 4)),
              QStringList{QStringLiteral("6602001|0|150")});
    // A card whose net value is used up is no longer listed.
    set_.Exec(
        QStringLiteral("UPDATE yeGL SET JE = 5000, ncJE = 5000 WHERE year = 2025 AND "
                       "kjdm = '1602' AND fzdm1 = 22"));
    EXPECT_EQ(set_.Rows(QStringLiteral("select * from gdzc_zjb2"), At(2025, 4)),
              QStringList{QStringLiteral("6602001|0|50")});
}

}  // namespace
