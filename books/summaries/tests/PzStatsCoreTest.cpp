// The voucher statistics' rules on the shared test account set with its additions for balances
// (January 2025 numbered 1, 2 and 4 with a voucher 0.004 and one a cent apart; February two lines
// numbered 0 and number 1 used twice; March one voucher).

#include "books/summaries/PzStatsCore.h"
#include "books/summaries/SummarySet.h"

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "tests/support/QtPrinters.h"

namespace {

using PzStats::Statistic;

// Checks the voucher statistics cell by cell against a small account set. Rows opens one statistic
// for a range of months in a year, lets PzStats turn the result into a flat list of cells and
// folds that list into one text line per grid row, which the tests compare with written-out lines.
// Captions, headings, widths and drawn amounts are checked without a query. gtest builds a new
// fixture object, and with it a new set_, for each test.
class PzStatsCoreTest : public ::testing::Test {
protected:
    PzStatsCoreTest() : set_({TestSupport::BalancesFixtureScript()}) {}
    // ASSERT_TRUE needs a void function, so the check stands here and not in the constructor; when
    // it fails, gtest skips the test body.
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    // Columns 1 to 5 of the statistic's grid rows, as "a|b|…" lines; the row numbers are checked
    // to count from 1.
    QStringList Rows(Statistic statistic, int year, int month1, int month2) {
        std::unique_ptr<DbQuery> q;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is
        // recorded as a non-fatal failure together with the query's error text.
        EXPECT_TRUE(PzStats::OpenStatistic(q, set_.Db(), statistic, year, month1, month2))
            << (q ? q->ErrorText().toStdString() : std::string());
        const std::vector<QString> cells = PzStats::GridRows(*q, statistic);
        QStringList rows;
        // The cells lie row after row, kColCount to a row. With six columns, r = 6 is the start of
        // the second row and 6 / 6 + 1 gives its number, 2.
        for (size_t r = 0; r + PzStats::kColCount <= cells.size(); r += PzStats::kColCount) {
            EXPECT_EQ(cells[r], QString::number(r / PzStats::kColCount + 1));
            QStringList row;
            // Starts at 1 because the row number was checked above. Empty cells are kept, so a
            // statistic that leaves its last column blank gives a line ending in a bar, such as
            // "2025|1|4|3|".
            for (size_t c = 1; c < static_cast<size_t>(PzStats::kColCount); ++c) {
                row << cells[r + c];
            }
            rows << row.join(u'|');
        }
        return rows;
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(PzStatsCoreTest, EachStatisticHasItsColumns) {
    struct Case {
        Statistic statistic;
        const char* caption;
        const char* query;
        const char* heads;
        std::vector<int> widths;
    };
    // The headings are joined with commas, so a trailing comma stands for an empty last heading
    // and two for two empty ones. In these cases the width -1 stands exactly at the columns whose
    // heading is empty.
    const Case cases[] = {
        {Statistic::MonthCounts,
         "各月凭证总张数",
         "Pzh_YMPzhSum",
         "行号,年,月,最大凭证号,凭证总张数,",
         {28, 60, 40, 80, 80, -1}},
        {Statistic::Numbers,
         "各月凭证号序列",
         "pzGL",
         "行号,年,月,凭证号,分录行数,",
         {28, 60, 40, 80, 80, -1}},
        {Statistic::IllegalNumbers,
         "各月非法凭证号",
         "Pzh_YMPzhIllegal",
         "行号,年,月,凭证号,,",
         {28, 60, 40, 80, -1, -1}},
        {Statistic::MonthTotals,
         "各月借贷方总计",
         "JD_YM",
         "行号,年,月,借方总计,贷方总计,",
         {28, 60, 40, 120, 120, -1}},
        {Statistic::UnbalancedMonths,
         "各月借贷方总计(只显示借贷不平衡者)",
         "JD_YM_Not",
         "行号,年,月,借方总计,贷方总计,",
         {28, 60, 40, 120, 120, -1}},
        {Statistic::VoucherTotals,
         "各月每张凭证借贷方总计",
         "JD_YM_Pzh",
         "行号,年,月,凭证号,借方总计,贷方总计",
         {28, 60, 40, 50, 120, 120}},
        {Statistic::UnbalancedVouchers,
         "各月每张凭证借贷方总计(只显示借贷不平衡者)",
         "JD_YM_Pzh_Not",
         "行号,年,月,凭证号,借方总计,贷方总计",
         {28, 60, 40, 50, 120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(PzStats::Caption(c.statistic), QString::fromUtf8(c.caption));
        EXPECT_EQ(PzStats::QueryName(c.statistic), QString::fromLatin1(c.query));
        EXPECT_EQ(PzStats::Heads(c.statistic).join(u','), QString::fromUtf8(c.heads));
        EXPECT_EQ(PzStats::Widths(c.statistic), c.widths);
    }
}

TEST_F(PzStatsCoreTest, StatisticsOfTheFixture) {
    struct Case {
        Statistic statistic;
        int year, month1, month2;
        QStringList rows;
    };
    // The January totals can be followed through the vouchers: 100 + 0.3 + 10 = 110.3 on the debit
    // side and 100 + 0.3 + 10.01 = 110.31 on the credit side. The cent comes from voucher 4, which
    // is therefore the one row of UnbalancedVouchers.
    const Case cases[] = {
        // Numbers 1, 2 and 4: the highest is 4, three vouchers; number 0 and number 1 in
        // February are two numbers.
        {Statistic::MonthCounts, 2025, 1, 3, {"2025|1|4|3|", "2025|2|1|2|", "2025|3|1|1|"}},
        {Statistic::MonthCounts, 2025, 2, 2, {"2025|2|1|2|"}},
        // Each number with its lines.
        {Statistic::Numbers, 2025, 1, 1, {"2025|1|1|2|", "2025|1|2|3|", "2025|1|4|2|"}},
        {Statistic::Numbers, 2025, 2, 2, {"2025|2|0|2|", "2025|2|1|4|"}},
        // Number 0 once per line.
        {Statistic::IllegalNumbers, 2025, 1, 12, {"2025|2|0||", "2025|2|0||"}},
        {Statistic::IllegalNumbers, 2023, 1, 12, {}},
        // January is a cent apart; voucher 1 is 0.004 apart and counts as balanced.
        {Statistic::MonthTotals,
         2025,
         1,
         3,
         {"2025|1|110.3|110.31|", "2025|2|15|15|", "2025|3|200|200|"}},
        {Statistic::UnbalancedMonths, 2025, 1, 3, {"2025|1|110.3|110.31|"}},
        {Statistic::VoucherTotals,
         2025,
         1,
         1,
         {"2025|1|1|100|100", "2025|1|2|0.3|0.3", "2025|1|4|10|10.01"}},
        {Statistic::UnbalancedVouchers, 2025, 1, 3, {"2025|1|4|10|10.01"}},
        {Statistic::UnbalancedVouchers, 2025, 2, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3-%4")
                         .arg(PzStats::Caption(c.statistic))
                         .arg(c.year)
                         .arg(c.month1)
                         .arg(c.month2)
                         .toStdString());
        EXPECT_EQ(Rows(c.statistic, c.year, c.month1, c.month2), c.rows);
    }
}

TEST_F(PzStatsCoreTest, AMonthLessThanHalfACentApartIsBalanced) {
    // March 2026: 50.004 against 50; April: one cent apart.
    set_.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, jfJE, dfJE) "
        "VALUES (2026, 3, 1, 1, 1, 0, 'x', '1001', 0, 0, 50.004, 0), "
        "(2026, 3, 1, 1, 2, 0, 'x', '6001', 0, 0, 0, 50), "
        "(2026, 4, 1, 1, 1, 0, 'x', '1001', 0, 0, 50.01, 0), "
        "(2026, 4, 1, 1, 2, 0, 'x', '6001', 0, 0, 0, 50)"));
    // The totals are shown rounded to cents, so 50.004 appears as 50 while 50.01 keeps its cent.
    // Both months are listed here, balanced or not.
    EXPECT_EQ(Rows(Statistic::MonthTotals, 2026, 1, 12),
              (QStringList{"2026|3|50|50|", "2026|4|50.01|50|"}));
    EXPECT_EQ(Rows(Statistic::UnbalancedMonths, 2026, 1, 12), QStringList{"2026|4|50.01|50|"});
    EXPECT_EQ(Rows(Statistic::UnbalancedVouchers, 2026, 1, 12), QStringList{"2026|4|1|50.01|50"});
}

TEST_F(PzStatsCoreTest, MonthsWithoutVouchersAppearUnderNoStatistic) {
    // 2023 has vouchers in April, June, July, September and December only.
    for (Statistic statistic : PzStats::kStatistics) {
        SCOPED_TRACE(PzStats::Caption(statistic).toStdString());
        for (const QString& row : Rows(statistic, 2023, 1, 12)) {
            // Rows has cut off the row number, so field 0 is the year and field 1 the month.
            const int month = row.section(u'|', 1, 1).toInt();
            EXPECT_TRUE(month == 4 || month == 6 || month == 7 || month == 9 || month == 12)
                << row.toStdString();
        }
    }
    EXPECT_EQ(
        Rows(Statistic::MonthCounts, 2023, 1, 12),
        (QStringList{"2023|4|5|5|", "2023|6|5|5|", "2023|7|1|1|", "2023|9|1|1|", "2023|12|3|3|"}));
}

TEST_F(PzStatsCoreTest, AmountsAreDrawnOnlyUnderTheTotals) {
    struct Case {
        Statistic statistic;
        int col, row;
        const char* text;
        const char* shown;
    };
    // Row 0 is the heading and column 0 the row number. Amounts stand in columns 3 and 4 of the
    // month statistics but 4 and 5 of the voucher ones, where column 3 is the voucher number. An
    // amount gets thousands separators and two decimals and is padded on the left to 12
    // characters: "110.3" becomes six blanks and "110.30". An empty cell stays empty.
    const Case cases[] = {
        {Statistic::MonthTotals, 3, 1, "110.3", "      110.30"},
        {Statistic::UnbalancedMonths, 4, 2, "1234567", "1,234,567.00"},
        {Statistic::MonthTotals, 2, 1, "1", "1"},                // the month stays a month
        {Statistic::MonthTotals, 3, 0, "借方总计", "借方总计"},  // heads as they are
        {Statistic::VoucherTotals, 3, 1, "4", "4"},              // the voucher number
        {Statistic::VoucherTotals, 4, 1, "0.3", "        0.30"},
        {Statistic::UnbalancedVouchers, 5, 1, "10.01", "       10.01"},
        {Statistic::VoucherTotals, 5, 1, "", ""},
        {Statistic::MonthCounts, 3, 1, "4", "4"},
        {Statistic::Numbers, 4, 1, "3", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PzStats::DrawnText(c.statistic, c.col, c.row, QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(PzStats::ExportName(QStringLiteral("测试账套")),
              QStringLiteral("测试账套_凭证相关信息.xls"));
}

TEST_F(PzStatsCoreTest, RowsStandInTheOrderOfTheirGroupsWhateverOrderTheyCameIn) {
    struct Case {
        const char* sql;
        QStringList rows;
    };
    // Compared as text, "10" would come before "9"; the first case fails if the keys are not
    // compared as numbers.
    const Case cases[] = {
        // Numbers by value (10 after 9), years before months.
        {"select 2026 as year, 1 as month, 10 as pzh union all select 2026, 1, 9 "
         "union all select 2025, 12, 1",
         {"2025|12|1", "2026|1|9", "2026|1|10"}},
        // Rows already in order stay as they are.
        {"select * from JD_YM_Pzh where month = 1", {"2025|1|1", "2025|1|2", "2025|1|4"}},
        {"select * from JD_YM_Pzh where month = 1 order by pzh desc",
         {"2025|1|1", "2025|1|2", "2025|1|4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, set_.Db(), QString::fromLatin1(c.sql), BookTest::Chart(2025)));
        // The names go from the most to the least significant key: month decides within a year,
        // and pzh within a month.
        SummarySet::KeepNumericOrder(
            *q, {QStringLiteral("year"), QStringLiteral("month"), QStringLiteral("pzh")});
        QStringList rows;
        for (q->First(); !q->Eof(); q->Next()) {
            rows << QStringList{q->AsString(QStringLiteral("year")),
                                q->AsString(QStringLiteral("month")),
                                q->AsString(QStringLiteral("pzh"))}
                        .join(u'|');
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(PzStatsCoreTest, AStatisticThatCannotOpenGivesNoRows) {
    std::unique_ptr<DbQuery> q;
    EXPECT_FALSE(PzStats::OpenStatistic(q, SysDataDir + QStringLiteral("cw404.mdb"),
                                        Statistic::VoucherTotals, 2025, 1, 12));
    // A failed open must still leave a query object behind, because GridRows takes a reference and
    // has to answer with an empty list. The fatal check keeps a null pointer from being
    // dereferenced below.
    ASSERT_TRUE(q);
    EXPECT_TRUE(PzStats::GridRows(*q, Statistic::VoucherTotals).empty());
}

}  // namespace
