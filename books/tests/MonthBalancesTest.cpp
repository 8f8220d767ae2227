// How the balance functions (balance_ym, balance_ymx: JDY_YM_Kmfz3 and JDY_YM_Kmfz4) read the
// month sums: each month by the sums' key, one leaf as the whole chart; the balance pop-up's item
// goes into the function; the balance table reads the rows in the functions' order without a
// sort; a failure to read is the statement's own.  The figures themselves are held against the
// lines in BalancePropertyTest and LedgerBeforeAfterTest.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/MonthBalances.h"

namespace {

using BookTest::Chart;
using BookTest::One;
using BookTest::Under;

class MonthBalancesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    QStringList Plan(const QString& sql, const QVariantList& values) {
        return set_.Rows(QStringLiteral("explain query plan ") + sql, values,
                         {QStringLiteral("detail")});
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(MonthBalancesTest, TheFunctionsReadTheMonthSumsByTheirKey) {
    const struct {
        const char* sql;
        const char* step;
    } cases[] = {
        {LedgerTables::kFirstSumsMonthSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth>? AND keyMonth<?)"},
        {LedgerTables::kNextSumsMonthSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth>? AND keyMonth<?)"},
        {LedgerTables::kMonthSumsSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth=? AND keyKjdm>? AND "
         "keyKjdm<?)"},
        {LedgerTables::kMonthSumsOfItemSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth=? AND keyKjdm>? AND "
         "keyKjdm<?)"},
        {LedgerTables::kBalanceOpeningRowsSql,
         "SEARCH yeGL USING INDEX yeGL_year_kjdm_fzdm1 (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kBalanceOpeningRowsOfItemSql,
         "SEARCH yeGL USING INDEX yeGL_year_kjdm_fzdm1 (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kBalanceChartSql, "SEARCH kjkmGL USING INDEX kjkmGL_dm (dm>? AND dm<?)"},
    };
    for (QVariantList values :
         {One(QStringLiteral("1001"), 2024), Under(QStringLiteral("1002"), 2024), Chart(2024)}) {
        values << 12 << 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sql) + " " + values.at(0).toString().toStdString());
            EXPECT_EQ(Plan(QString::fromLatin1(c.sql), values),
                      QStringList{QString::fromLatin1(c.step)});
        }
    }
}

TEST_F(MonthBalancesTest, TheBalancePopUpsItemGoesIntoTheFunction) {
    const QVariantList values{QStringLiteral("1122"), QStringLiteral("1122"), 2024, 6};
    for (const char* sql : {"select * from JDY_YM_kmfz5 where (fzdm1 = 1)",
                            "select * from JDY_YM_Kmfz5 where (fzdm1 = ?)"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(Plan(QString::fromLatin1(sql), values + QVariantList{1}),
                  QStringList{QStringLiteral("SCAN balance_ymx VIRTUAL TABLE INDEX 1:")});
    }
    // The balance table and the period end read every row in the order the function gives.
    for (const char* query : {"JDY_YM_Kmfz5", "JDY_YM_Kmfz6_1", "wb_ye"}) {
        SCOPED_TRACE(query);
        const QStringList plan = Plan(QStringLiteral("select * from ") + QLatin1String(query),
                                      {QStringLiteral("0"), QStringLiteral("z"), 2024, 6});
        ASSERT_FALSE(plan.isEmpty());
        for (const QString& step : plan) {
            EXPECT_FALSE(step.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY")))
                << step.toStdString();
        }
    }
}

TEST_F(MonthBalancesTest, AFailureToReadTheSumsFailsTheStatement) {
    set_.Exec(QStringLiteral("ALTER TABLE pzYjGL RENAME TO pzYjGL_gone"));
    std::unique_ptr<DbQuery> q;
    EXPECT_FALSE(OpenQuery(q, set_.Db(), QStringLiteral("select * from JDY_YM_Kmfz5"),
                           {QStringLiteral("0"), QStringLiteral("z"), 2024, 6}));
    EXPECT_TRUE(q->ErrorText().contains(QStringLiteral("pzYjGL"))) << q->ErrorText().toStdString();
}

}  // namespace
