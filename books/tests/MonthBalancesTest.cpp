// How the balance functions (balance_ym, balance_ymx: JDY_YM_Kmfz3 and JDY_YM_Kmfz4) read the
// month sums: each month by the sums' key, one leaf as the whole chart; the balance pop-up's item
// goes into the function; the balance table reads the rows in the functions' order without a
// sort; a failure to read is the statement's own; the rows, made while they are read, are the
// same however the reads of several months interleave or stop.  The figures themselves are held
// against the lines in BalancePropertyTest and LedgerBeforeAfterTest.

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "bench/SkewedBooks.h"
#include "books/tests/BalanceWays.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbFunctions.h"
#include "core/db/DbRowReader.h"
#include "core/db/MonthBalances.h"
#include "core/db/MonthTotals.h"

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

    // The skewed books of the benchmarks, small, on a connection of its own (nullptr on a
    // failure, reported).
    sqlite3* FillSkewed() {
        for (const char* table : {"pzGL", "yeGL", "kjkmGL", "fzkmGL"}) {
            set_.Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        }
        DbDetail::DropIdle();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(set_.Db()).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open the set";
            sqlite3_close(db);
            return nullptr;
        }
        SkewedBooks::Options options;
        options.lines = 4000;
        options.year = 2024;
        SkewedBooks::Summary summary;
        std::string why;
        if (!SkewedBooks::Fill(db, options, &summary, &why)) {
            ADD_FAILURE() << why;
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    }

    // The skewed books on a connection of their own with the program's functions, closed when
    // the test ends (nullptr on a failure, reported).
    sqlite3* OpenSkewed() {
        skewed_ = FillSkewed();
        QString error;
        if (skewed_ != nullptr && !DbFunctions::Register(skewed_, &params_, &error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        return skewed_;
    }
    void TearDown() override { sqlite3_close(skewed_); }

    BookTest::AccountSetFolder set_;
    sqlite3* skewed_ = nullptr;
    DbFunctions::ParamValues params_;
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
        {LedgerTables::kMonthSumsBeforeSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth=? AND keyKjdm>? AND "
         "keyKjdm<?)"},
        {LedgerTables::kBalanceOpeningRowsBeforeSql,
         "SEARCH yeGL USING INDEX yeGL_year_kjdm_fzdm1 (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kBalanceChartBeforeSql,
         "SEARCH kjkmGL USING INDEX kjkmGL_dm (dm>? AND dm<?)"},
        // The totals of the year made a month at a time.
        {LedgerTables::kTotalsMonthSumsSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth=? AND keyKjdm>? AND "
         "keyKjdm<?)"},
        {LedgerTables::kTotalsMonthCountSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth=? AND keyKjdm>? AND "
         "keyKjdm<?)"},
        {LedgerTables::kTotalsFirstMonthSql, "SEARCH pzYjGL USING PRIMARY KEY (keyYear=?)"},
        {LedgerTables::kTotalsNextMonthSql,
         "SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND keyMonth>?)"},
    };
    for (QVariantList values :
         {One(QStringLiteral("1001"), 2024), Under(QStringLiteral("1002"), 2024), Chart(2024)}) {
        values << 12 << 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sql) + " " + values.at(0).toString().toStdString());
            EXPECT_EQ(Plan(QString::fromLatin1(c.sql), values),
                      QStringList{QString::fromLatin1(c.step)});
        }
        // Where a wide range is cut into parts: the codes of one month, by the key.
        EXPECT_EQ(Plan(QString::fromLatin1(LedgerTables::kBalancePartCutsSql), values),
                  (QStringList{QStringLiteral("SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND "
                                              "keyMonth=? AND keyKjdm>? AND keyKjdm<?)"),
                               QStringLiteral("SCALAR SUBQUERY 1"),
                               QStringLiteral("SEARCH pzYjGL USING PRIMARY KEY (keyYear=? AND "
                                              "keyMonth<?)")}));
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

// The rows are made a code at a time while SQLite reads them: cursors of several months open
// at once on one connection, read in turns, stopped early or run again, give each month's rows
// as a read of that month alone does.
TEST_F(MonthBalancesTest, RowsMadeWhileReadAreThoseOfAMonthReadAlone) {
    sqlite3* db = OpenSkewed();
    ASSERT_NE(db, nullptr);

    const char* const sql[] = {
        "SELECT * FROM balance_ymx('0', 'z', 2024, ?1)",
        "SELECT * FROM balance_ym('0', 'z', 2024, ?1)",
    };
    struct Cursor {
        sqlite3_stmt* stmt = nullptr;
        std::vector<std::string> rows;
        bool done = false;
        ~Cursor() { sqlite3_finalize(stmt); }
        // Steps once; false past the last row.
        bool Step() {
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW) {
                EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(sqlite3_db_handle(stmt));
                done = true;
                return false;
            }
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = sqlite3_column_text(stmt, c);
                row += (text ? reinterpret_cast<const char*>(text) : "~") + std::string("|");
            }
            rows.push_back(row);
            return true;
        }
    };
    auto open = [&](Cursor* cursor, const char* text, int month) {
        ASSERT_EQ(sqlite3_prepare_v2(db, text, -1, &cursor->stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_bind_int(cursor->stmt, 1, month);
    };
    std::map<std::string, std::vector<std::string>> inOnePiece;  // by statement and month
    for (const BookTest::BalanceWay& way : BookTest::BalanceWays(20))
        for (const char* text : sql) {
            SCOPED_TRACE(std::string(way.label) + " " + text);
            BookTest::BalanceWayGuard guard(way);
            const int months[] = {3, 6, 12};
            std::vector<std::string> alone[3];
            for (int m = 0; m < 3; ++m) {
                Cursor c;
                open(&c, text, months[m]);
                while (c.Step()) {
                }
                alone[m] = c.rows;
                ASSERT_GT(alone[m].size(), 100u);  // many codes, so many steps of making rows
                // Made in parts, the rows are those made in one piece.
                const std::string key = text + std::to_string(months[m]);
                if (inOnePiece.count(key) == 0) {
                    inOnePiece[key] = alone[m];
                } else {
                    EXPECT_EQ(alone[m], inOnePiece[key]) << "month " << months[m];
                }
            }
            // The three months read in turns, a row of each at a time.
            Cursor turns[3];
            for (int m = 0; m < 3; ++m) {
                open(&turns[m], text, months[m]);
            }
            for (bool any = true; any;) {
                any = false;
                for (Cursor& c : turns) {
                    any = (!c.done && c.Step()) || any;
                }
            }
            for (int m = 0; m < 3; ++m) {
                EXPECT_EQ(turns[m].rows, alone[m]) << "month " << months[m];
            }
            // Stopped after a few rows and run again from the start.
            Cursor again;
            open(&again, text, 12);
            for (int i = 0; i < 5; ++i) {
                ASSERT_TRUE(again.Step());
            }
            sqlite3_reset(again.stmt);
            again.rows.clear();
            while (again.Step()) {
            }
            EXPECT_EQ(again.rows, alone[2]);
        }
}

// The chart's columns of a row are the chart row's values as they are: whole numbers, a real, a
// text and a whole number beyond a double's exact range alike.
TEST_F(MonthBalancesTest, ChartColumnsAreTheChartsValuesAsTheyAre) {
    sqlite3_close(FillSkewed());
    set_.Exec(QStringLiteral(
        "UPDATE kjkmGL SET lb = CASE rowid % 4 WHEN 1 THEN 1.5 WHEN 2 THEN 'x' "
        "WHEN 3 THEN 9007199254740993 ELSE lb END, sx = CASE WHEN rowid % 5 = 0 THEN NULL "
        "ELSE sx END"));
    const QString same = QStringLiteral(
        "(b.kjlb IS k.lb AND typeof(b.kjlb) = typeof(k.lb) AND b.kjfx IS k.fx AND "
        "typeof(b.kjfx) = typeof(k.fx) AND b.kjsx IS k.sx AND typeof(b.kjsx) = typeof(k.sx) "
        "AND b.kjhb IS k.hb AND typeof(b.kjhb) = typeof(k.hb))");
    const QString from =
        QStringLiteral(" FROM balance_ymx('0', 'z', 2024, 12) b JOIN kjkmGL k ON k.dm = b.kjdm");
    EXPECT_EQ(set_.Rows(QStringLiteral("SELECT count(*) AS n") + from +
                            QStringLiteral(" WHERE NOT ") + same,
                        {}, {QStringLiteral("n")}),
              QStringList{QStringLiteral("0")});
    // Every kind of value is among the rows compared.
    EXPECT_EQ(
        set_.Rows(QStringLiteral("SELECT DISTINCT typeof(b.kjlb) AS t") + from +
                      QStringLiteral(" ORDER BY 1"),
                  {}, {QStringLiteral("t")}),
        (QStringList{QStringLiteral("integer"), QStringLiteral("real"), QStringLiteral("text")}));
    EXPECT_EQ(set_.Rows(QStringLiteral("SELECT count(*) AS n") + from +
                            QStringLiteral(" WHERE b.kjlb = 9007199254740993"),
                        {}, {QStringLiteral("n")}),
              set_.Rows(QStringLiteral("SELECT count(*) AS n") + from +
                            QStringLiteral(" WHERE k.rowid % 4 = 3"),
                        {}, {QStringLiteral("n")}));
}

// A part the helpers cannot make (their file cannot be opened, or has no sums) is made by the
// reading connection: the rows are those made in one piece.
TEST_F(MonthBalancesTest, PartsTheHelpersCannotMakeAreMadeByTheReader) {
    sqlite3_close(FillSkewed());
    const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"), 2024, 12};
    const QString sql = QStringLiteral("select * from JDY_YM_Kmfz5");
    const QStringList fields{QStringLiteral("kjdm"), QStringLiteral("fzdm1"),
                             QStringLiteral("jfjeLJ"), QStringLiteral("jeYE"),
                             QStringLiteral("kjfx")};
    const auto ways = BookTest::BalanceWays(5);
    QStringList whole;
    {
        BookTest::BalanceWayGuard guard(ways[0]);
        whole = set_.Rows(sql, chart, fields);
    }
    ASSERT_GT(whole.size(), 500);
    // A copy without the sums: a helper opens it and fails on its first part.
    const QString noSums = SysDataDir + QStringLiteral("nosums.mdb");
    ASSERT_TRUE(QFile::copy(set_.Db(), noSums));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(noSums).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE pzYjGL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    for (const QString& file : QStringList{SysDataDir + QStringLiteral("missing.mdb"), noSums}) {
        SCOPED_TRACE(file.toStdString());
        BookTest::BalanceWay way = ways[1];
        way.settings.helperFile = QFile::encodeName(file).toStdString();
        const int helped = LedgerTables::InPartsCount().byHelpers;
        const int byReader = LedgerTables::InPartsCount().byReader;
        LedgerTables::InPartsSettings() = way.settings;
        EXPECT_EQ(set_.Rows(sql, chart, fields), whole);
        LedgerTables::InPartsSettings() = {};
        EXPECT_EQ(LedgerTables::InPartsCount().byHelpers, helped);
        if (way.Helped()) {
            EXPECT_GT(LedgerTables::InPartsCount().byReader, byReader + 10);
        }
    }
    EXPECT_FALSE(QFile::exists(SysDataDir + QStringLiteral("missing.mdb")));
}

// A read asked to spare memory makes its balances alone (each helper's connection would cost
// about half a MiB); another read of the same balances takes the helpers.
TEST_F(MonthBalancesTest, AReadThatSparesMemoryMakesItsBalancesAlone) {
    sqlite3_close(FillSkewed());
    const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"), 2024, 12};
    const QString sql = QStringLiteral("select * from JDY_YM_Kmfz5");
    const BookTest::BalanceWay way = BookTest::BalanceWays(5)[1];
    auto read = [&](bool sparing) {
        QStringList rows;
        auto row = [&](const DbRow& r) {
            QString cells;
            for (int c = 0; c < r.ColumnCount(); ++c) {
                cells += r.Text(c) + u'|';
            }
            rows << cells;
        };
        QString why;
        const bool ok = sparing ? ReadRowsSparingCache(set_.Db(), 256, sql, chart, {}, row, &why)
                                : ReadRows(set_.Db(), sql, chart, {}, row, &why);
        EXPECT_TRUE(ok) << why.toStdString();
        return rows;
    };
    LedgerTables::InPartsSettings() = way.settings;
    const int helped = LedgerTables::InPartsCount().byHelpers;
    const QStringList spared = read(true);
    EXPECT_EQ(LedgerTables::InPartsCount().byHelpers, helped);
    EXPECT_GT(spared.size(), 500);
    EXPECT_EQ(read(false), spared);
    if (way.Helped()) {
        EXPECT_GT(LedgerTables::InPartsCount().byHelpers, helped);
    }
    LedgerTables::InPartsSettings() = {};
}

// A read of a file that keeps a write-ahead log makes its balances and totals alone: helpers
// beginning their reads after it would see what another copy committed meanwhile.  So also when
// another program switched the file to one while the reading connection sat idle on it (a
// connection tells the mode it saw at its last read until it reads again).
TEST_F(MonthBalancesTest, AReadOfAWriteAheadLogMakesItsRowsAlone) {
    sqlite3_close(FillSkewed());
    const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"), 2024, 12};
    const BookTest::BalanceWay way = BookTest::BalanceWays(5)[1];
    const std::string path = QFile::encodeName(set_.Db()).toStdString();
    for (const char* sql : {"select * from JDY_YM_Kmfz5", "select * from JD_YM_Kmzz"}) {
        SCOPED_TRACE(sql);
        auto read = [&] {
            QStringList rows;
            QString why;
            EXPECT_TRUE(ReadRows(
                set_.Db(), QString::fromLatin1(sql), chart, {},
                [&](const DbRow& r) {
                    QString cells;
                    for (int c = 0; c < r.ColumnCount(); ++c) {
                        cells += r.Text(c) + u'|';
                    }
                    rows << cells;
                },
                &why))
                << why.toStdString();
            return rows;
        };
        LedgerTables::InPartsSettings() = way.settings;
        int helped = LedgerTables::InPartsCount().byHelpers;
        const QStringList rows = read();  // the connection stays idle, in a rollback journal
        EXPECT_GT(rows.size(), 10);
        if (way.Helped()) {
            EXPECT_GT(LedgerTables::InPartsCount().byHelpers, helped) << "helpers in a journal";
        }
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        for (const char* when : {"switched while idle", "seen before"}) {
            SCOPED_TRACE(when);
            helped = LedgerTables::InPartsCount().byHelpers;
            EXPECT_EQ(read(), rows);
            EXPECT_EQ(LedgerTables::InPartsCount().byHelpers, helped);
        }
        LedgerTables::InPartsSettings() = {};
        DbDetail::DropIdle();
        EXPECT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
}

// A connection that has written lines it has not committed reads its balances alone: helpers on
// connections of their own would not see those lines.
TEST_F(MonthBalancesTest, UncommittedLinesCountInTheBalancesOfTheirConnection) {
    sqlite3* db = OpenSkewed();
    ASSERT_NE(db, nullptr);
    BookTest::BalanceWay way = BookTest::BalanceWays(30)[1];
    auto balance = [&]() {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT jfjeLJ FROM balance_ymx('0', 'z', 2024, 12) "
                                     "WHERE kjdm = '1001'",
                                     -1, &s, nullptr),
                  SQLITE_OK);
        double debit = -1;
        while (sqlite3_step(s) == SQLITE_ROW) {
            debit = sqlite3_column_double(s, 0);
        }
        sqlite3_finalize(s);
        return debit;
    };
    double before = 0;
    {
        BookTest::BalanceWayGuard guard(way);  // helpers made parts
        before = balance();
    }
    ASSERT_GT(before, 0);
    LedgerTables::InPartsSettings() = way.settings;
    const int helped = LedgerTables::InPartsCount().byHelpers;
    ASSERT_EQ(
        sqlite3_exec(db,
                     "BEGIN; INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, "
                     "fzdm1, jfSL, jfJE, dfSL, dfJE) VALUES (2024, 12, 31, 9999, 1, '未提交', "
                     "'1001', 0, 0, 1234.5, 0, 0)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_DOUBLE_EQ(balance(), before + 1234.5);
    EXPECT_EQ(LedgerTables::InPartsCount().byHelpers, helped);
    ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_DOUBLE_EQ(balance(), before);
    if (way.Helped()) {
        EXPECT_GT(LedgerTables::InPartsCount().byHelpers, helped);
    }
    LedgerTables::InPartsSettings() = {};
}

}  // namespace
