// ledger_zz, which makes the general ledger month by month while SQLite reads it, against the
// general ledger as it was computed before, the whole year of the range in memory
// (GeneralLedgerBefore.h): the same rows in the same order, each value of the same type and, for
// a real, the same to the last bit.  The books are the skewed books of the benchmarks
// (bench/SkewedBooks.h) with lines of odd shape added: Null amounts, summaries, days, months and
// voucher numbers, voucher numbers 0 and below (before the opening rows in the running balance),
// a summary that reads like an opening row's, summaries and codes spelt in two letter cases,
// several leaves of one first-level account within one voucher with the same summary, a leaf the
// chart holds twice with two sides, a code missing from the chart and one under no first-level
// account, a first-level account the chart holds twice, first-level codes where one begins the
// other, a month and a voucher number that are not whole numbers, voucher numbers that are
// texts, and a month that is a text; and a first-level account whose leaves are read voucher by
// voucher in every way the function has (AddReadAheadLines).

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "bench/SkewedBooks.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "books/tests/ExactRowsFixture.h"
#include "books/tests/GeneralLedgerBefore.h"
#include "core/db/DbFunctions.h"
#include "core/db/GeneralLedger.h"

namespace {

using namespace ExactRows;

class GeneralLedgerBeforeAfterTest : public SkewedLedgerFixture {
protected:
    bool RegisterBefore(sqlite3* db, QString* why) override {
        return GeneralLedgerBefore::Register(db, why);
    }

    void AddOddLines() override {
        Exec("BEGIN");
        Exec(
            "INSERT INTO kjkmGL (dm, mc, jc, fx) VALUES "
            "('B2', 'B2', 1, 0), ('B201', 'B201', 2, 0), ('B201', 'B201', 2, 1), "
            "('b202', 'b202', 2, 1), ('66', '66', 1, 0), ('1122', '应收账款', 1, 0)");
        // Leaves of the busiest first-level account and of 6602 (under 66 too), with vouchers
        // already on them.
        const std::string first = books_.busiestFirst;
        std::vector<std::string> leaves =
            Column("SELECT DISTINCT kjdm FROM pzGL WHERE kjdm LIKE '" + first + "%' ORDER BY kjdm");
        const std::vector<std::string> leaves66 =
            Column("SELECT DISTINCT kjdm FROM pzGL WHERE kjdm LIKE '6602%' ORDER BY kjdm");
        ASSERT_GE(leaves.size(), 2u);
        ASSERT_GE(leaves66.size(), 1u);
        leaves.push_back(first + "999");  // missing from the chart
        for (const char* code : {"B201", "b201", "B202", "b202", "9999"}) {
            leaves.push_back(code);
        }
        leaves.push_back(leaves66.front());
        const std::vector<std::string> vouchers = Column(
            "SELECT DISTINCT month || ',' || pzh FROM pzGL WHERE year = 2024 AND kjdm LIKE '" +
            first + "%' ORDER BY random() LIMIT 60");
        const char* const summaries[] = {"'Pay abc'", "'pay ABC'",  "NULL",
                                         "''",        "'上月结转'", "'收款'"};
        std::mt19937 random(591);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        auto amount = [&]() -> std::string {
            if (pick(8) == 0) {
                return "NULL";
            }
            return std::to_string(pick(500000) / 100) + "." + std::to_string(10 + pick(90));
        };
        auto line = [&](const std::string& month, const std::string& pzh, const std::string& code,
                        const std::string& zy, const std::string& day, const std::string& fjs) {
            const bool debit = pick(2) == 0;
            Exec(
                "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
                "jfJE, dfJE) VALUES (2024, " +
                month + ", " + day + ", " + pzh + ", 1, " + fjs + ", " + zy + ", '" + code +
                "', 0, 0, " + (debit ? amount() : "0") + ", " + (debit ? "0" : amount()) + ")");
        };
        // Several leaves of one first-level account in one voucher, one summary in two cases.
        for (const std::string& voucher : vouchers) {
            const std::string month = voucher.substr(0, voucher.find(','));
            const std::string pzh = voucher.substr(voucher.find(',') + 1);
            const size_t count = 2 + pick(5);
            for (size_t i = 0; i < count; ++i) {
                line(month, pzh, leaves[pick(leaves.size())], summaries[pick(2)], "1", "0");
            }
        }
        // Odd vouchers: Null or non-whole numbers, days, months; numbers 0 and below.
        const char* const months[] = {"1", "2", "3", "7", "12", "NULL", "4.5"};
        const char* const numbers[] = {"NULL", "0", "-3", "9001", "9002", "2.5"};
        for (int i = 0; i < 400; ++i) {
            line(months[pick(std::size(months))], numbers[pick(std::size(numbers))],
                 leaves[pick(leaves.size())], summaries[pick(std::size(summaries))],
                 pick(5) == 0 ? "NULL" : std::to_string(1 + pick(28)),
                 pick(5) == 0 ? "NULL" : std::to_string(pick(3)));
        }
        // Voucher numbers that are texts (read by their leading digits, after every number in
        // the index) among a month's whole-number vouchers, on a busy leaf and on two leaves of
        // one voucher.
        line("6", "'7a'", leaves[0], "'收款'", "2", "0");
        line("6", "'7a'", leaves[1], "'收款'", "2", "0");
        line("8", "'12b'", leaves[1], "'Pay abc'", "5", "1");
        // A month that is a text (read as 0, after every number in the index).
        line("'x'", "9003", "B202", "'收款'", "3", "0");
        line("'x'", "9003", "b201", "'收款'", "3", "0");
        AddReadAheadLines(line, pick);
        Exec(
            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, JE, jfjeLJ, dfjeLJ) VALUES "
            "(2024, 1, 'B201', 0, 0, 100.25, 0, 0), (2024, 3, 'b202', 0, 0, 40.5, 12.5, 3.25), "
            "(2024, 1, 'C3101', 0, 0, 5.5, 0, 0), (2024, 3, 'C3001', 0, 0, 12.25, 1.5, 0), "
            "(2024, 1, '" +
            first + "999', 0, 0, 7.75, 0, 0), (2024, 5, '" + leaves66.front() +
            "', 0, 0, NULL, 1.5, NULL), (2024, 1, '9999', 0, 0, 1, 0, 0)");
        Exec("COMMIT");
    }

    // The first-level account C3, its leaves read voucher by voucher in every way: in month 3
    // forty leaves each with more lines than are read ahead (more than the statements kept),
    // some lines of one voucher and one summary on several leaves; leaves of one to three lines
    // a month over the year with months left out, whose next months are read ahead with the
    // month before (as far as they go); a leaf whose next month has too many lines for that;
    // codes told apart only by letter case (one leaf) or by width (two); Null, 0 and negative
    // voucher numbers; and months that must be read at once: a month value 7.5 beside 7 and a
    // voucher number that is a text, on a leaf of few lines and, in month 8, on a leaf with more
    // lines than are read ahead.
    template <typename Line, typename Pick>
    void AddReadAheadLines(Line& line, Pick& pick) {
        auto code = [](int n) {
            char text[16];
            std::snprintf(text, sizeof text, "C3%03d", n);
            return std::string(text);
        };
        // The chart holds C3, some of its leaves (on either side), not the others.
        std::string chart =
            "('C3', 'C3', 1, 1), ('C3a01', 'C3a01', 2, 1), ('C3ａ01', 'C3ａ01', 2, 0)";
        for (int leaf : {1, 2, 3, 7, 101, 102, 201}) {
            chart += ", ('" + code(leaf) + "', 'x', 2, " + std::to_string(leaf % 2) + ")";
        }
        Exec("INSERT INTO kjkmGL (dm, mc, jc, fx) VALUES " + chart);
        const char* const summaries[] = {"'Pay abc'", "'pay ABC'", "'收款'", "'付款'", "NULL"};
        // Busy leaves in month 3 (and in month 8 for C3005), a line or two in months 5 and 6.
        for (int leaf = 1; leaf <= 40; ++leaf) {
            const std::string c = code(leaf);
            const int lines = 150 + static_cast<int>(pick(50));
            for (int i = 0; i < lines; ++i) {
                line("3", std::to_string(1 + pick(150)), c, summaries[pick(4)],
                     std::to_string(1 + pick(28)), std::to_string(pick(2)));
            }
            line("5", std::to_string(1 + pick(20)), c, summaries[pick(5)], "9", "0");
            if (leaf % 3 == 0) {
                line("6", std::to_string(1 + pick(20)), c, summaries[pick(5)], "9", "0");
            }
        }
        for (int i = 0; i < 90; ++i) {
            line("8", std::to_string(1 + pick(60)), "C3005", summaries[pick(4)], "2", "0");
        }
        line("8", "'33x'", "C3005", "'收款'", "2", "0");
        // Leaves of few lines a month: months 1 to 12, some left out.
        for (int leaf = 101; leaf <= 130; ++leaf) {
            const std::string c = code(leaf);
            for (int month = 1; month <= 12; ++month) {
                if ((month + leaf) % 4 == 0) {
                    continue;  // a month without lines
                }
                const size_t lines = 1 + pick(3);
                for (size_t i = 0; i < lines; ++i) {
                    const char* const numbers[] = {"NULL", "0", "-2", "40", "41", "7"};
                    const std::string pzh = pick(6) == 0 ? numbers[pick(std::size(numbers))]
                                                         : std::to_string(1 + pick(150));
                    line(std::to_string(month), pzh, c, summaries[pick(5)],
                         std::to_string(1 + pick(28)), "0");
                }
            }
        }
        // (Months 7 and 9 with more lines than one piece of a month read voucher by voucher.)
        for (int i = 0; i < 150; ++i) {
            line("7", std::to_string(1 + pick(150)), "C3006", summaries[pick(4)], "2", "0");
            line("9", std::to_string(1 + pick(150)), "C3007", summaries[pick(4)], "2", "0");
        }
        for (int leaf = 102; leaf <= 130; leaf += 4) {
            line("7.5", "12", code(leaf), "'收款'", "4", "0");
            line("9", "'8a'", code(leaf + 1), "'收款'", "4", "0");
        }
        // The month after too many lines to be read ahead with the month before.
        for (int i = 0; i < 2; ++i) {
            line("1", std::to_string(10 + i), "C3201", "'收款'", "3", "0");
            line("3", std::to_string(10 + i), "C3201", "'收款'", "3", "0");
        }
        for (int i = 0; i < 25; ++i) {
            line("2", std::to_string(1 + pick(40)), "C3201", summaries[pick(4)], "3", "0");
        }
        // One leaf in two letter cases within its vouchers, and a code wider than it.
        for (int i = 0; i < 60; ++i) {
            const std::string month = std::to_string(3 + pick(2));
            const std::string pzh = std::to_string(1 + pick(30));
            line(month, pzh, pick(2) == 0 ? "C3a01" : "C3A01", summaries[pick(2)], "5", "0");
            line(month, pzh, "C3ａ01", summaries[pick(2)], "5", "0");
        }
    }
};

TEST_F(GeneralLedgerBeforeAfterTest, EveryRangeGivesTheRowsOfTheWholeYearComputedAtOnce) {
    // Every first-level account, letter case aside, the whole chart, a range of several, one
    // leaf, a year before and a year without lines.
    std::vector<QVariantList> ranges;
    for (const std::string& dm : Column("SELECT DISTINCT dm FROM kjkmGL WHERE jc = 1")) {
        ranges.push_back(BookTest::Under(QString::fromStdString(dm), 2024));
    }
    ranges.push_back(BookTest::Under(QStringLiteral("b2"), 2024));
    ranges.push_back(BookTest::Chart(2024));
    ranges.push_back({QStringLiteral("1"), QStringLiteral("2z"), QStringLiteral("2024")});
    ranges.push_back(BookTest::One(QStringLiteral("b201"), 2024));
    ranges.push_back(BookTest::Chart(2023));
    ranges.push_back(BookTest::Chart(2025));
    size_t compared = 0;
    for (const QVariantList& range : ranges) {
        SCOPED_TRACE(range.at(0).toString().toStdString() + " " +
                     range.at(1).toString().toStdString() + " " +
                     range.at(2).toString().toStdString());
        const std::vector<std::string> after =
            RowsOf(db_, "SELECT * FROM ledger_zz(?1, ?2, ?3)", range);
        const std::vector<std::string> before =
            RowsOf(db_, "SELECT * FROM ledger_zz_before(?1, ?2, ?3)", range);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_EQ(after[i], before[i]) << "row " << i;
        }
        compared += after.size();
    }
    EXPECT_GT(compared, 20000u);  // the books were not empty
}

TEST_F(GeneralLedgerBeforeAfterTest, ReadersThatStopEarlyOrTakeTurnsGetTheSameRows) {
    const QVariantList range = BookTest::Under(QString::fromStdString(books_.busiestFirst), 2024);
    const std::string sql = "SELECT * FROM ledger_zz(?1, ?2, ?3)";
    const std::vector<std::string> all = RowsOf(db_, sql, range);
    ASSERT_GT(all.size(), 100u);
    EXPECT_EQ(RowsOf(db_, sql + " LIMIT 50", range),
              std::vector<std::string>(all.begin(), all.begin() + 50));
    // Two statements over the same ledger stepped in turn, each row by its running balance.
    sqlite3_stmt* a = nullptr;
    sqlite3_stmt* b = nullptr;
    const std::string balances = "SELECT quote(yeje) FROM ledger_zz(?1, ?2, ?3)";
    ASSERT_EQ(sqlite3_prepare_v2(db_, balances.c_str(), -1, &a, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db_, balances.c_str(), -1, &b, nullptr), SQLITE_OK);
    for (sqlite3_stmt* st : {a, b}) {
        Bind(st, Range(range));
    }
    size_t rows = 0;
    while (true) {
        const int ra = sqlite3_step(a);
        const int rb = sqlite3_step(b);
        ASSERT_EQ(ra, rb);
        if (ra != SQLITE_ROW) {
            EXPECT_EQ(ra, SQLITE_DONE);
            break;
        }
        ASSERT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(a, 0)),
                     reinterpret_cast<const char*>(sqlite3_column_text(b, 0)));
        ++rows;
    }
    sqlite3_finalize(a);
    sqlite3_finalize(b);
    EXPECT_EQ(rows, all.size());
}

TEST_F(GeneralLedgerBeforeAfterTest, ALineThatCannotBeReadFailsOnlyAReaderThatGetsToItsMonth) {
    // Leaves of D4 in months 1 and 2, then leaves of a line in month 1 whose next months are read
    // ahead with it, one of them with a line of month 12 whose day is out of range.
    Exec("INSERT INTO kjkmGL (dm, mc, jc, fx) VALUES ('D4', 'D4', 1, 0)");
    std::string lines;
    for (int leaf = 1; leaf <= 12; ++leaf) {
        const std::string code = "'D4" + std::to_string(100 + leaf) + "'";
        for (const char* month : {"1", "2"}) {
            if (leaf <= 10 || month[0] == '1') {
                lines += std::string(lines.empty() ? "" : ", ") + "(2024, " + month + ", 3, " +
                         std::to_string(leaf) + ", 'x', " + code + ", 1.5, 0)";
            }
        }
    }
    lines += ", (2024, 12, 99999999999, 1, 'x', 'D4111', 2.5, 0)";
    Exec("INSERT INTO pzGL (year, month, day, pzh, zy, kjdm, jfJE, dfJE) VALUES " + lines);
    const std::vector<Arg> range = {Text("D4"), Text("D4z"), Text("2024")};
    // The rows of month 1, read and stopped at.
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT month FROM ledger_zz(?1, ?2, ?3) LIMIT 12", -1, &st,
                                 nullptr),
              SQLITE_OK);
    Bind(st, range);
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
        ++rows;
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
    EXPECT_EQ(rows, 12);
    sqlite3_finalize(st);
    // Reading on to month 12 fails.
    ASSERT_EQ(
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM ledger_zz(?1, ?2, ?3)", -1, &st, nullptr),
        SQLITE_OK);
    Bind(st, range);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ERROR);
    EXPECT_NE(std::string(sqlite3_errmsg(db_)).find("out of range"), std::string::npos)
        << sqlite3_errmsg(db_);
    sqlite3_finalize(st);
}

TEST_F(GeneralLedgerBeforeAfterTest, LeavesAndTheirMonthsAreFoundBySearchesOfTheIndex) {
    const struct {
        const char* sql;
        const char* step;
    } cases[] = {
        {LedgerTables::kFirstLeafSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kNextLeafSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kLeafLinesSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm=?)"},
        {LedgerTables::kLeafLinesFromSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm=? AND month>?)"},
        {LedgerTables::kLeafTextMonthSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm=? AND month>?)"},
        {LedgerTables::kLeafOutOfOrderSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm=? AND "
         "(month,pzh)>(?,?) AND month<?)"},
        {LedgerTables::kLeafVouchersSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm=? AND "
         "(month,pzh)>(?,?))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, (std::string("EXPLAIN QUERY PLAN ") + c.sql).c_str(), -1,
                                     &st, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
        std::vector<std::string> steps;
        while (sqlite3_step(st) == SQLITE_ROW) {
            steps.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        }
        sqlite3_finalize(st);
        EXPECT_EQ(steps, std::vector<std::string>{c.step});
    }
}

}  // namespace
