// ledger_mx and ledger_mf, which make the detail ledger and the ledger by account and item while
// SQLite reads them (account by account, and month by month for a code or a code and one item),
// against the two as they were computed before, the whole year of the range in memory
// (DetailLedgerBefore.h): the same rows in the same order, each value of the same type and, for
// a real, the same to the last bit.  The books are the skewed books of the benchmarks
// (bench/SkewedBooks.h) with lines and opening rows of odd shape added: Null amounts, quantities,
// summaries, days, months, items and voucher numbers, voucher numbers 0 and below, a summary that
// reads like an opening row's, summaries, notes and codes spelt in two letter cases, a line
// entered twice with two summaries, a code the chart holds twice with two sides, a code missing
// from the chart, opening rows in months without lines and of codes without lines, a month and a
// voucher number that are not whole numbers, and a month that is a text; and a code whose months
// hold many more lines than a piece of a month read voucher by voucher, with vouchers over both
// its spellings, numbers below 0 before the opening rows, numbers held as texts, a second month
// value that counts as the month and a Null month, and lines alike but for their summary whose
// summaries an earlier piece of the month read in the other order.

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
#include "books/tests/DetailLedgerBefore.h"
#include "books/tests/ExactRowsFixture.h"
#include "core/db/DbFunctions.h"
#include "core/db/GeneralLedger.h"
#include "core/db/LedgerTables.h"

namespace {

using namespace ExactRows;

class DetailLedgerBeforeAfterTest : public SkewedLedgerFixture {
protected:
    bool RegisterBefore(sqlite3* db, QString* why) override {
        return DetailLedgerBefore::Register(db, why);
    }

    void AddOddLines() override {
        Exec("BEGIN");
        Exec(
            "INSERT INTO kjkmGL (dm, mc, jc, fx, sx) VALUES "
            "('B2', 'B2', 1, 0, 1), ('B201', 'B201', 2, 0, 1), ('B201', 'B201', 2, 1, 1), "
            "('b202', 'b202', 2, 1, 1), ('B203', 'B203', 2, 0, 1)");
        // The busiest leaf and the item leaf, each with some of their vouchers.
        std::vector<std::string> codes = {books_.itemLeaf, books_.leafNear2000};
        const std::vector<std::string> busiest = Column(
            "SELECT kjdm FROM pzGL WHERE year = 2024 GROUP BY kjdm ORDER BY count(*) DESC "
            "LIMIT 1");
        ASSERT_EQ(busiest.size(), 1u);
        codes.push_back(busiest.front());
        codes.push_back(books_.itemLeaf + "999");  // missing from the chart
        for (const char* code : {"B201", "b201", "B202", "b202"}) {
            codes.push_back(code);
        }
        const char* const summaries[] = {"'Pay abc'", "'pay ABC'",  "NULL",
                                         "''",        "'上月结转'", "'收款'"};
        const char* const notes[] = {"'No 7'", "'no 7'", "NULL", "'甲'"};
        const char* const items[] = {"0", "NULL", "7", "8"};
        std::mt19937 random(592);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        auto amount = [&]() -> std::string {
            if (pick(8) == 0) {
                return "NULL";
            }
            return std::to_string(pick(500000) / 100) + "." + std::to_string(10 + pick(90));
        };
        auto line = [&](const std::string& month, const std::string& pzh, const std::string& xh,
                        const std::string& code, const std::string& zy, const std::string& day,
                        const std::string& fjs, const std::string& item) {
            const bool debit = pick(2) == 0;
            const std::string sl = pick(3) == 0 ? "NULL" : std::to_string(pick(900)) + ".125";
            Exec(
                "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
                "fzdm2, qtxx1, qtxx2, jfSL, jfJE, dfSL, dfJE) VALUES (2024, " +
                month + ", " + day + ", " + pzh + ", " + xh + ", " + fjs + ", " + zy + ", '" +
                code + "', 1, " + item + ", " + std::to_string(pick(3)) + ", " +
                notes[pick(std::size(notes))] + ", " + notes[pick(std::size(notes))] + ", " +
                (debit ? sl : "0") + ", " + (debit ? amount() : "0") + ", " + (debit ? "0" : sl) +
                ", " + (debit ? "0" : amount()) + ")");
        };
        // Several lines of one code in one voucher, one summary in two cases; some entered
        // twice under one line number.
        const std::vector<std::string> vouchers =
            Column("SELECT DISTINCT month || ',' || pzh FROM pzGL WHERE year = 2024 AND kjdm = '" +
                   busiest.front() + "' ORDER BY random() LIMIT 60");
        for (const std::string& voucher : vouchers) {
            const std::string month = voucher.substr(0, voucher.find(','));
            const std::string pzh = voucher.substr(voucher.find(',') + 1);
            const size_t count = 2 + pick(5);
            for (size_t i = 0; i < count; ++i) {
                line(month, pzh, std::to_string(1 + pick(3)), codes[pick(codes.size())],
                     summaries[pick(2)], "1", "0", items[pick(std::size(items))]);
            }
        }
        // Odd vouchers: Null or non-whole numbers, days, months and items; numbers 0 and below.
        const char* const months[] = {"1", "2", "3", "7", "12", "NULL", "4.5"};
        const char* const numbers[] = {"NULL", "0", "-3", "9001", "9002", "2.5"};
        for (int i = 0; i < 500; ++i) {
            line(months[pick(std::size(months))], numbers[pick(std::size(numbers))],
                 std::to_string(pick(3)), codes[pick(codes.size())],
                 summaries[pick(std::size(summaries))],
                 pick(5) == 0 ? "NULL" : std::to_string(1 + pick(28)),
                 pick(5) == 0 ? "NULL" : std::to_string(pick(3)), items[pick(std::size(items))]);
        }
        // A month that is a text (read as 0, after every number in the index), on a code with
        // other lines.
        line("'x'", "9003", "1", "B202", "'收款'", "3", "0", "7");
        line("'x'", "9003", "2", "b202", "'收款'", "3", "0", "0");
        // Opening rows: in January and in later months without lines, of codes with and without
        // lines, with Null amounts and quantities.
        Exec(
            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, JE, SL, jfjeLJ, dfjeLJ, jfslLJ, "
            "dfslLJ) VALUES "
            "(2024, 1, 'B201', 7, 1, 100.25, 3, 0, 0, 0, 0), "
            "(2024, 3, 'b202', 0, 1, 40.5, NULL, 12.5, 3.25, 1.5, 0.25), "
            "(2024, 6, 'B203', 8, 1, 9.95, 2.5, 1.1, 2.2, 0.5, NULL), "
            "(2024, 1, 'B203', 8, 1, 1.05, 1, 0, 0, 0, 0), "
            "(2024, 1, '" +
            books_.itemLeaf + "999', 7, 1, 7.75, NULL, 0, 0, 0, 0), (2024, 5, '" + books_.itemLeaf +
            "', 0, 1, NULL, 1.5, 1.5, NULL, NULL, 2)");
        AddBusyMonths(line);
        AddManySummaries();
        Exec("COMMIT");
    }

    // A code (spelt B205 and b205) whose lines hold more summaries than the ledger keeps the
    // texts of from batch to batch, so that it forgets them more than once while it reads the
    // code: every month many vouchers, each summary once in two letter cases and in a second
    // month again, with an opening row.
    void AddManySummaries() {
        Exec("INSERT INTO kjkmGL (dm, mc, jc, fx, sx) VALUES ('B205', 'B205', 2, 1, 1)");
        Exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5999) "
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
            "qtxx1, qtxx2, jfSL, jfJE, dfSL, dfJE) "
            "SELECT 2024, 1 + i % 12, 1 + i % 28, 1 + i / 12 % 200, 1 + i % 3, i % 2, "
            "iif(i % 5 = 0, NULL, iif(i % 2 = 0, 'Note ', 'note ') || (i / 2 % 2500)), "
            "iif(i % 3 = 0, 'B205', 'b205'), 1, i % 4, 0, NULL, NULL, 0, "
            "iif(i % 2 = 0, i * 0.25, 0), 0, iif(i % 2 = 0, 0, i % 700 + 0.125) FROM n");
        Exec(
            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, JE, SL, jfjeLJ, dfjeLJ, jfslLJ, "
            "dfslLJ) VALUES (2024, 1, 'b205', 0, 1, 75.5, 1, 0, 0, 0, 0)");
    }

    // A code (spelt B204 and b204) with months of many more lines than a piece of a month read
    // voucher by voucher, its vouchers spread over both spellings: in February many lines
    // numbered below 0 or Null before the voucher 0, whose summaries rank around that of the
    // opening rows there; in March only whole numbers; in April two numbers held as texts (read
    // by their leading digits, after every number in the index); May with a second month value
    // (5.5) that counts as May; and a Null month with a number held as a text.
    template <typename Line>
    void AddBusyMonths(Line& line) {
        Exec("INSERT INTO kjkmGL (dm, mc, jc, fx, sx) VALUES ('B204', 'B204', 2, 0, 1)");
        const char* const spellings[] = {"B204", "b204"};
        const char* const summaries[] = {"'Pay abc'", "'pay ABC'", "'上月结转'", "'收款'"};
        int n = 0;
        auto vouchers = [&](const std::string& month, int from, int to, int lines) {
            for (int pzh = from; pzh <= to; ++pzh) {
                for (int i = 0; i < lines; ++i, ++n) {
                    line(month, std::to_string(pzh), std::to_string(1 + i), spellings[n % 2],
                         summaries[n % 4], std::to_string(1 + pzh % 28), "0",
                         n % 3 == 0 ? "7" : "0");
                }
            }
        };
        for (int i = 0; i < 90; ++i, ++n) {
            line("2", i % 10 == 0 ? "NULL" : std::to_string(-1 - i % 9), "1", spellings[n % 2],
                 summaries[n % 4], "2", "0", "0");
        }
        vouchers("2", 0, 0, 6);
        vouchers("2", 1, 40, 3);
        vouchers("3", 1, 60, 3);
        vouchers("4", 1, 40, 3);
        line("4", "'7a'", "1", "B204", "'收款'", "9", "0", "0");
        line("4", "'7a'", "2", "b204", "'Pay abc'", "9", "0", "7");
        line("4", "'12b'", "1", "b204", "'收款'", "9", "1", "0");
        vouchers("5", 1, 40, 3);
        vouchers("5.5", 1, 5, 2);
        vouchers("NULL", 1, 40, 3);
        line("NULL", "'3x'", "1", "B204", "'收款'", "4", "0", "0");
        // Lines alike but for their summary or a note, in March, whose texts February read first
        // on one line in the other order than March does: a summary before the notes, the first
        // note before the second.
        Exec(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
            "qtxx1, qtxx2, jfSL, jfJE, dfSL, dfJE) VALUES "
            "(2024, 2, 3, 41, 1, 0, 'Zz summ', 'B204', 1, 7, 0, 'aa note', 'cc bill', 1, 2.5, 0, "
            "0), "
            "(2024, 2, 3, 42, 1, 0, 'mm', 'b204', 1, 7, 0, 'qq note', 'bb bill', 0, 0, 1, 3.5), "
            "(2024, 3, 3, 61, 1, 0, 'aa note', 'B204', 1, 7, 0, NULL, NULL, 1, 1.25, 0, 0), "
            "(2024, 3, 3, 61, 1, 0, 'zz summ', 'b204', 1, 7, 0, NULL, NULL, 1, 1.75, 0, 0), "
            "(2024, 3, 3, 62, 1, 0, 'mm', 'B204', 1, 7, 0, 'bb bill', 'x', 0, 0, 2, 4.25), "
            "(2024, 3, 3, 62, 1, 0, 'mm', 'B204', 1, 7, 0, 'QQ note', 'x', 0, 0, 2, 4.75), "
            "(2024, 3, 3, 62, 1, 0, 'mm', 'B204', 1, 7, 0, 'cc bill', 'x', 0, 0, 2, 5.25)");
        // The same within one month of the item 0 read in pieces: two lines alike but for their
        // summary in a later piece (voucher 55), whose summaries the month's first piece read in
        // the other order (vouchers 5 and 6) than the index gives them in voucher 55.
        Exec(
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
            "qtxx1, qtxx2, jfSL, jfJE, dfSL, dfJE) VALUES "
            "(2024, 3, 5, 5, 9, 0, 'zz first', 'B204', 1, 0, 0, NULL, NULL, 0, 1.5, 0, 0), "
            "(2024, 3, 6, 6, 9, 0, 'aa second', 'b204', 1, 0, 0, NULL, NULL, 0, 2.5, 0, 0), "
            "(2024, 3, 4, 55, 9, 0, 'aa second', 'B204', 1, 0, 0, 'n', NULL, 0, 3.5, 0, 0), "
            "(2024, 3, 4, 55, 9, 0, 'zz first', 'b204', 1, 0, 0, 'n', NULL, 0, 4.5, 0, 0)");
        Exec(
            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, JE, SL, jfjeLJ, dfjeLJ, jfslLJ, "
            "dfslLJ) VALUES (2024, 2, 'b204', 0, 1, 55.5, 1, 2.25, 1.75, 0, 0), "
            "(2024, 2, 'B204', 7, 1, 12.5, 2, 0.5, 0.25, 1, 0)");
    }

    // Every code with lines or opening rows of the year, letter case aside.
    std::vector<std::string> Codes() {
        return Column(
            "SELECT DISTINCT lower(kjdm) FROM pzGL WHERE year = 2024 UNION "
            "SELECT DISTINCT lower(kjdm) FROM yeGL WHERE year = 2024");
    }

    void ExpectSameRows(const std::string& after, const std::string& before,
                        const std::vector<Arg>& args, size_t* compared) {
        const std::vector<std::string> a = RowsOf(db_, after, args);
        const std::vector<std::string> b = RowsOf(db_, before, args);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i], b[i]) << "row " << i;
        }
        *compared += a.size();
    }
};

TEST_F(DetailLedgerBeforeAfterTest, EveryRangeGivesTheRowsOfTheWholeYearComputedAtOnce) {
    // Every code alone (as the workbook export asks), letter case aside, the whole chart, each
    // first-level account, a range of several, a year before and a year without lines.
    std::vector<QVariantList> ranges;
    for (const std::string& code : Codes()) {
        ranges.push_back(BookTest::One(QString::fromStdString(code), 2024));
    }
    for (const std::string& dm : Column("SELECT DISTINCT dm FROM kjkmGL WHERE jc = 1")) {
        ranges.push_back(BookTest::Under(QString::fromStdString(dm), 2024));
    }
    ranges.push_back(BookTest::Chart(2024));
    ranges.push_back({QStringLiteral("1"), QStringLiteral("2z"), QStringLiteral("2024")});
    ranges.push_back(BookTest::Chart(2023));
    ranges.push_back(BookTest::Chart(2025));
    size_t compared = 0;
    for (const QVariantList& range : ranges) {
        SCOPED_TRACE(range.at(0).toString().toStdString() + " " +
                     range.at(1).toString().toStdString() + " " +
                     range.at(2).toString().toStdString());
        ExpectSameRows("SELECT * FROM ledger_mx(?1, ?2, ?3)",
                       "SELECT * FROM ledger_mx_before(?1, ?2, ?3)", Range(range), &compared);
        ExpectSameRows("SELECT * FROM ledger_mf(?1, ?2, ?3)",
                       "SELECT * FROM ledger_mf_before(?1, ?2, ?3)", Range(range), &compared);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(compared, 40000u);  // the books were not empty
}

TEST_F(DetailLedgerBeforeAfterTest, EveryCodeAndItemGivesTheRowsOfThatItemComputedAtOnce) {
    // As the journal and the item sheets ask: one code, one item (fzdm1 = x) of its lines or
    // opening rows, the item 0 of lines without one among them.
    const std::vector<std::string> pairs = Column(
        "SELECT DISTINCT lower(kjdm) || ',' || fzdm1 FROM pzGL WHERE year = 2024 AND "
        "fzdm1 IS NOT NULL UNION SELECT DISTINCT lower(kjdm) || ',' || fzdm1 FROM yeGL "
        "WHERE year = 2024");
    ASSERT_GT(pairs.size(), 100u);
    size_t compared = 0;
    for (const std::string& pair : pairs) {
        SCOPED_TRACE(pair);
        const std::string code = pair.substr(0, pair.find(','));
        const long long item = std::stoll(pair.substr(pair.find(',') + 1));
        const std::vector<Arg> args = {Text(code), Text(code), Text("2024"), Whole(item)};
        ExpectSameRows("SELECT * FROM ledger_mf(?1, ?2, ?3) WHERE fzdm1 = ?4",
                       "SELECT * FROM ledger_mf_before(?1, ?2, ?3) WHERE fzdm1 = ?4", args,
                       &compared);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(compared, 20000u);
}

TEST_F(DetailLedgerBeforeAfterTest, ReadersThatStopEarlyOrTakeTurnsGetTheSameRows) {
    const std::string code = Column(
                                 "SELECT kjdm FROM pzGL WHERE year = 2024 GROUP BY kjdm "
                                 "ORDER BY count(*) DESC LIMIT 1")
                                 .front();
    // The code and item with the most lines (the item 0 of a busy code, as a journal reads it).
    const std::vector<std::string> pair = Column(
        "SELECT kjdm || ',' || fzdm1 FROM pzGL WHERE year = 2024 GROUP BY lower(kjdm), fzdm1 "
        "ORDER BY count(*) DESC LIMIT 1");
    ASSERT_EQ(pair.size(), 1u);
    const std::string itemCode = pair.front().substr(0, pair.front().find(','));
    const long long item = std::stoll(pair.front().substr(pair.front().find(',') + 1));
    const struct {
        const char* label;
        std::string sql;
        std::vector<Arg> args;
    } cases[] = {
        {"detail, one code",
         "SELECT * FROM ledger_mx(?1, ?2, ?3)",
         {Text(code), Text(code), Text("2024")}},
        {"detail, the chart",
         "SELECT * FROM ledger_mx(?1, ?2, ?3)",
         {Text(""), Text("z"), Text("2024")}},
        {"by item, one item",
         "SELECT * FROM ledger_mf(?1, ?2, ?3) WHERE fzdm1 = ?4",
         {Text(itemCode), Text(itemCode), Text("2024"), Whole(item)}},
        {"by item, every item",
         "SELECT * FROM ledger_mf(?1, ?2, ?3)",
         {Text(""), Text("z"), Text("2024")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::string> all = RowsOf(db_, c.sql, c.args);
        ASSERT_GT(all.size(), 100u);
        EXPECT_EQ(RowsOf(db_, c.sql + " LIMIT 50", c.args),
                  std::vector<std::string>(all.begin(), all.begin() + 50));
        // Two statements over the same ledger stepped in turn.
        sqlite3_stmt* a = nullptr;
        sqlite3_stmt* b = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, c.sql.c_str(), -1, &a, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(db_, c.sql.c_str(), -1, &b, nullptr), SQLITE_OK);
        Bind(a, c.args);
        Bind(b, c.args);
        size_t rows = 0;
        while (true) {
            const int ra = sqlite3_step(a);
            const int rb = sqlite3_step(b);
            ASSERT_EQ(ra, rb);
            if (ra != SQLITE_ROW) {
                EXPECT_EQ(ra, SQLITE_DONE);
                break;
            }
            ASSERT_LT(rows, all.size());
            ASSERT_EQ(RowText(a), all[rows]) << "row " << rows;
            ASSERT_EQ(RowText(b), all[rows]) << "row " << rows;
            ++rows;
        }
        sqlite3_finalize(a);
        sqlite3_finalize(b);
        EXPECT_EQ(rows, all.size());
    }
}

TEST_F(DetailLedgerBeforeAfterTest, TheLinesAreReadFromTheIndexInItsOrderWithoutASort) {
    const struct {
        const char* sql;
        const char* step;
    } cases[] = {
        {LedgerTables::kLinesSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kItemLinesSql,
         "SEARCH pzGL USING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kItemLinesOfItemSql,
         "SEARCH pzGL USING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kLeafTextMonthSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm=? AND month>?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        std::vector<std::string> steps;
        for (const std::string& row : RowsOf(db_, std::string("EXPLAIN QUERY PLAN ") + c.sql,
                                             {Text("1"), Text("2"), Text("2024"), Whole(1)})) {
            // id|parent|notused|detail|
            std::string detail = row;
            for (int i = 0; i < 3; ++i) {
                detail = detail.substr(detail.find('|') + 1);
            }
            steps.push_back(detail.substr(1, detail.size() - 2));
        }
        EXPECT_EQ(steps, std::vector<std::string>{c.step});
    }
}

}  // namespace
