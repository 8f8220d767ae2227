// The detail, general and item ledgers computed by ledger_mx, ledger_zz and ledger_mf (ZbmxA13,
// Zbzz13, Zbmf13) against the same ledgers computed by the plain SQL chains they follow (ZbmxA7
// UNION ALL ZbmxA12, Zbzz7 UNION ALL Zbzz12, Zbmf7 UNION ALL Zbmf12), on books made to hold what
// real books rarely do: codes missing from the chart, a code the chart holds twice (with one
// side and with two), an account without a side, first-level codes of two lengths where one
// begins the other, leaves of both sides under one first-level account, codes with letters (in
// either case), Null amounts, quantities, items and summaries, summaries and bill texts that
// differ only in letter case, many rows that tie on (month, number, summary) or (month, number,
// line), lines entered twice alike, opening rows of month 1 and of a later month, and lines of
// two years.  Every value and its type (whole number, real, text, Null) must agree; rows that tie
// on the whole ledger order may come in either order.

#include <sqlite3.h>

#include <algorithm>
#include <random>

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/ledgers/LedgerRows.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbConnection.h"
#include "core/db/LedgerTables.h"

namespace {

using BookTest::Chart;
using BookTest::One;
using BookTest::Under;

// A cell with its type: i (whole number), r (real, to 6 places), t (text, letters in lower case,
// as summaries equal but for case make one row whose text may be either), n (Null).
QString Cell(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return QStringLiteral("n");
    }
    switch (v.typeId()) {
        case QMetaType::Double:
            return QStringLiteral("r") + QString::number(v.toDouble() + 0.0, 'f', 6);
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QStringLiteral("i") + v.toString();
        default:
            return QStringLiteral("t") + v.toString().toLower();
    }
}

struct Ledger {
    QStringList keys;  // the ledger-order columns of each row, in the order given
    QStringList rows;  // every cell of each row, sorted
};

Ledger Read(const QString& db, const QString& sql, const QVariantList& params,
            const QStringList& keyColumns) {
    Ledger ledger;
    std::unique_ptr<DbQuery> q;
    const bool opened = OpenQuery(q, db, sql, params);
    EXPECT_TRUE(opened) << sql.toStdString() << "\n" << q->ErrorText().toStdString();
    if (!opened) {
        return ledger;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList cells;
        for (int c = 0; c < q->FieldCount(); ++c) {
            cells << Cell(q->Value(q->FieldName(c)));
        }
        QStringList key;
        for (const QString& column : keyColumns) {
            key << Cell(q->Value(column));
        }
        ledger.keys << key.join(u'|');
        ledger.rows << cells.join(u'|');
    }
    ledger.rows.sort();
    return ledger;
}

class LedgerFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        set_.Exec(QStringLiteral("DELETE FROM pzGL"));
        set_.Exec(QStringLiteral("DELETE FROM yeGL"));
        set_.Exec(QStringLiteral("DELETE FROM kjkmGL"));
        const struct {
            const char* dm;
            int jc;
            int fx;  // -1: Null
        } chart[] = {
            {"1001", 1, 0}, {"1002", 1, 0},   {"100201", 2, 0}, {"100202", 2, 0},
            {"1122", 1, 0}, {"1122", 1, 0},   {"1123", 1, 0},   {"1123", 1, 1},
            {"2202", 1, 1}, {"220201", 2, 1}, {"220202", 2, 0}, {"3001", 1, -1},
            {"66", 1, 0},   {"6602", 1, 0},   {"660201", 2, 0}, {"A01", 1, 1},
        };
        for (const auto& a : chart) {
            set_.Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, fx) VALUES (?, ?, ?, ?)"),
                      {QString::fromLatin1(a.dm), QString::fromLatin1(a.dm), a.jc,
                       a.fx < 0 ? QVariant() : QVariant(a.fx)});
        }
        // Codes of the lines: the chart's leaves, a code missing from the chart under 1002 and
        // one under no first-level account.
        const QStringList codes{
            QStringLiteral("1001"),   QStringLiteral("100201"), QStringLiteral("100202"),
            QStringLiteral("100299"), QStringLiteral("1122"),   QStringLiteral("1123"),
            QStringLiteral("220201"), QStringLiteral("220202"), QStringLiteral("3001"),
            QStringLiteral("660201"), QStringLiteral("9999"),   QStringLiteral("A01")};
        const QVariantList summaries{QStringLiteral("收款"),    QStringLiteral("提现"),
                                     QStringLiteral("Pay abc"), QStringLiteral("pay ABC"),
                                     QStringLiteral("付货款"),  QVariant(),
                                     QStringLiteral("")};
        const QVariantList items{0, 1, 2, QVariant()};
        const QVariantList bills{QStringLiteral("Check"), QStringLiteral("check"),
                                 QStringLiteral("支票"), QVariant()};
        std::mt19937 random(20241);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto amount = [&]() -> QVariant {
            if (pick(25) == 0) {
                return QVariant();
            }
            return static_cast<double>(pick(2000000)) / 100.0;
        };
        DbConnection conn;
        ASSERT_TRUE(conn.Open(set_.Db()));
        ASSERT_TRUE(conn.Exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < 3000; ++i) {
            const bool debit = pick(2) == 0;
            const QVariant je = amount();
            const QVariant sl = pick(3) == 0 ? amount() : QVariant(0.0);
            const QVariantList values{pick(10) == 0 ? 2023 : 2024,
                                      1 + pick(12),
                                      1 + pick(3),
                                      1 + pick(8),
                                      pick(4),  // XhinPzh: lines tie on (month, pzh, XhinPzh)
                                      pick(3),
                                      summaries.at(pick(static_cast<int>(summaries.size()))),
                                      codes.at(pick(static_cast<int>(codes.size()))),
                                      pick(4) == 0 ? 1 : 0,
                                      items.at(pick(static_cast<int>(items.size()))),
                                      items.at(pick(static_cast<int>(items.size()))),
                                      bills.at(pick(static_cast<int>(bills.size()))),
                                      debit ? sl : QVariant(0.0),
                                      debit ? je : QVariant(0.0),
                                      debit ? QVariant(0.0) : sl,
                                      debit ? QVariant(0.0) : je};
            // Some lines are entered twice alike.
            for (int copy = pick(40) == 0 ? 2 : 1; copy > 0; --copy) {
                ASSERT_TRUE(conn.Exec(
                    QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, "
                                   "kjdm, kjsx, fzdm1, fzdm2, qtxx1, jfSL, jfJE, dfSL, dfJE) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values))
                    << conn.ErrorText().toStdString();
            }
        }
        for (const QString& code : codes) {
            for (const int year : {2023, 2024}) {
                for (const QVariant& item : {QVariant(0), QVariant(pick(3))}) {
                    // Month 1, and for some codes a later start month with movements before it.
                    const int month = code.endsWith(u'2') ? 3 : 1;
                    const bool later = month != 1;
                    ASSERT_TRUE(conn.Exec(
                        QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, JE, SL, "
                                       "jfjeLJ, dfjeLJ, jfslLJ, dfslLJ) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {year, month, code, item, pick(4) == 0 ? 1 : 0, amount(), amount(),
                         later ? amount() : QVariant(0.0), later ? amount() : QVariant(0.0),
                         later ? amount() : QVariant(0.0), later ? amount() : QVariant(0.0)}))
                        << conn.ErrorText().toStdString();
                }
            }
        }
        // Lines whose code differs from the chart's A01 and from each other only in letter case
        // (each ledger takes them as one account).
        for (int i = 0; i < 60; ++i) {
            const bool debit = pick(2) == 0;
            const QVariant je = amount();
            ASSERT_TRUE(conn.Exec(
                QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                               "kjsx, fzdm1, fzdm2, qtxx1, jfSL, jfJE, dfSL, dfJE) "
                               "VALUES (2024, ?, 1, ?, ?, 0, ?, ?, 0, ?, 0, ' ', 0, ?, 0, ?)"),
                {1 + pick(12), 1 + pick(8), pick(4),
                 summaries.at(pick(static_cast<int>(summaries.size()))),
                 pick(2) == 0 ? QStringLiteral("a01") : QStringLiteral("A01"),
                 items.at(pick(static_cast<int>(items.size()))), debit ? je : QVariant(0.0),
                 debit ? QVariant(0.0) : je}))
                << conn.ErrorText().toStdString();
        }
        ASSERT_TRUE(conn.Exec(QStringLiteral("COMMIT")));
        conn.Close();
        DbDetail::DropIdle();

        chains_ = SysDataDir + QStringLiteral("chains.mdb");
        ASSERT_TRUE(QFile::copy(set_.Db(), chains_));
        DbConnection chains;
        ASSERT_TRUE(chains.Open(chains_));
        QString why;
        ASSERT_TRUE(chains.ExecScript(QString::fromUtf8(BookTest::kLedgerChainViews), &why))
            << why.toStdString();
        chains.Close();
        DbDetail::DropIdle();
    }

    BookTest::AccountSetFolder set_;
    QString chains_;
};

TEST_F(LedgerFunctionsTest, RowsAndTypesAreThoseOfTheSqlChains) {
    const QVariantList ranges[] = {
        Chart(2024),
        Chart(2023),
        Under(QStringLiteral("1002"), 2024),
        Under(QStringLiteral("66"), 2024),
        One(QStringLiteral("1122"), 2024),
        One(QStringLiteral("1123"), 2024),
        One(QStringLiteral("3001"), 2024),
        One(QStringLiteral("9999"), 2024),
        One(QStringLiteral("A01"), 2024),
        One(QStringLiteral("a01"), 2024),  // the code columns compare letters without case
        {QStringLiteral("1"), QStringLiteral("2z"), QStringLiteral("2024")},
        Chart(2025),  // no lines
    };
    const struct {
        const char* query;
        const char* order;  // after kjdm
    } queries[] = {{"ZbmxA13", "year month flag pzh zy kjsx"},
                   {"Zbzz13", "year month flag pzh zy kjfx"},
                   {"Zbmf13", "fzdm1 year month flag pzh XhinPzh"},
                   {"Zbmf15", "fzdm1 year month flag pzh XhinPzh"}};
    int compared = 0;
    for (const QVariantList& range : ranges) {
        for (const auto& query : queries) {
            const QString name = QString::fromLatin1(query.query);
            SCOPED_TRACE(name.toStdString() + " " + range.at(0).toString().toStdString() + " " +
                         range.at(1).toString().toStdString() + " " +
                         range.at(2).toString().toStdString());
            const QStringList key =
                QStringList{QStringLiteral("kjdm")} + QString::fromLatin1(query.order).split(u' ');
            const QString all = QStringLiteral("select * from ") + name;
            const Ledger mine = Read(set_.Db(), all, range, key);
            const Ledger chain = Read(chains_, all, range, key);
            EXPECT_EQ(mine.keys, chain.keys);
            EXPECT_EQ(mine.rows, chain.rows);
            compared += static_cast<int>(mine.rows.size());
            // As the windows read them: a month range in ledger order.
            QVariantList values = range;
            values << 3 << 5;
            const QString months = LedgerRows::LedgerMonthRangeSql(name);
            const Ledger mineMonths = Read(set_.Db(), months, values, key);
            EXPECT_EQ(mineMonths.keys, Read(chains_, months, values, key).keys);
            if (name.startsWith(QLatin1String("Zbmf"))) {
                // One item, as the item ledger and the journal ask for it.
                for (const QVariant& item : {QVariant(1), QVariant(0)}) {
                    QVariantList withItem = values;
                    withItem << item;
                    const QString oneItem = QStringLiteral("select * from ") + name +
                                            QStringLiteral(
                                                " where (month >= ?) and (month <= ?) "
                                                "and fzdm1 = ? order by ") +
                                            LedgerRows::OrderBy(name);
                    const Ledger mineItem = Read(set_.Db(), oneItem, withItem, key);
                    const Ledger chainItem = Read(chains_, oneItem, withItem, key);
                    EXPECT_EQ(mineItem.keys, chainItem.keys);
                    EXPECT_EQ(mineItem.rows, chainItem.rows);
                }
            }
        }
    }
    EXPECT_GT(compared, 8000);
}

TEST_F(LedgerFunctionsTest, TheWindowsReadTheRowsWithoutSortingThem) {
    // The readers' order is the functions' own: SQLite sorts nothing.
    for (const char* name : {"ZbmxA13", "Zbzz13", "ZbmxA16", "Zbzz16", "Zbmf14", "Zbmf15"}) {
        SCOPED_TRACE(name);
        const QStringList plan =
            set_.Rows(QStringLiteral("explain query plan ") +
                          LedgerRows::LedgerMonthRangeSql(QString::fromLatin1(name)),
                      {QStringLiteral("1001"), QStringLiteral("1001"), 2024, 1, 12},
                      {QStringLiteral("detail")});
        ASSERT_FALSE(plan.isEmpty());
        for (const QString& step : plan) {
            EXPECT_FALSE(step.contains(QStringLiteral("TEMP B-TREE"))) << step.toStdString();
        }
    }
    // The journal and the item ledger of one item: the item goes into the function, which reads
    // that item's lines alone.
    for (const char* name : {"Zbmf14", "Zbmf15"}) {
        SCOPED_TRACE(name);
        const QString sql = QStringLiteral("explain query plan select * from ") +
                            QString::fromLatin1(name) +
                            QStringLiteral(
                                " where (month >= ?) and (month <= ?) and fzdm1 = ? "
                                "order by ") +
                            LedgerRows::OrderBy(QString::fromLatin1(name));
        const QStringList plan =
            set_.Rows(sql, {QStringLiteral("1001"), QStringLiteral("1001"), 2024, 1, 12, 1},
                      {QStringLiteral("detail")});
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_EQ(plan.front(), QStringLiteral("SCAN ledger_mf VIRTUAL TABLE INDEX 1:"));
        for (const QString& step : plan) {
            EXPECT_FALSE(step.contains(QStringLiteral("TEMP B-TREE"))) << step.toStdString();
        }
    }
}

TEST_F(LedgerFunctionsTest, TheFunctionsReadTheLinesFromTheIndexInItsOrder) {
    const struct {
        const char* sql;
        const char* step;
    } cases[] = {
        {LedgerTables::kLinesSql,
         "SEARCH pzGL USING COVERING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kOpeningRowsSql,
         "SEARCH yeGL USING INDEX yeGL_year_kjdm_fzdm1 (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kChartSql, "SEARCH kjkmGL USING INDEX kjkmGL_dm (dm>? AND dm<?)"},
        {LedgerTables::kItemLinesSql,
         "SEARCH pzGL USING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kItemLinesOfItemSql,
         "SEARCH pzGL USING INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kItemOpeningRowsSql,
         "SEARCH yeGL USING INDEX yeGL_year_kjdm_fzdm1 (year=? AND kjdm>? AND kjdm<?)"},
        {LedgerTables::kItemOpeningRowsOfItemSql,
         "SEARCH yeGL USING INDEX yeGL_year_kjdm_fzdm1 (year=? AND kjdm>? AND kjdm<?)"},
    };
    // One leaf, a first-level account and the whole chart read the same way.
    for (QVariantList values :
         {One(QStringLiteral("1001"), 2024), Under(QStringLiteral("1002"), 2024), Chart(2024)}) {
        values << 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sql) + " " + values.at(0).toString().toStdString());
            const QStringList plan =
                set_.Rows(QStringLiteral("explain query plan ") + QString::fromLatin1(c.sql),
                          values, {QStringLiteral("detail")});
            EXPECT_EQ(plan, QStringList{QString::fromLatin1(c.step)});
        }
    }
}

TEST_F(LedgerFunctionsTest, OtherConditionsAreLeftToSqlite) {
    // Only the code range, the year and (item ledger) the item go into a function; SQLite checks
    // every other condition on the rows it gives.
    for (const char* function : {"ledger_mx", "ledger_zz", "ledger_mf"}) {
        SCOPED_TRACE(function);
        const QString from =
            QStringLiteral("select count(*) from %1('0', 'z', 2024)").arg(QLatin1String(function));
        EXPECT_EQ(set_.Rows(from + QStringLiteral(" where rowid = 3")), QStringList{"1"});
        EXPECT_EQ(set_.Rows(from + QStringLiteral(" where month = 3")),
                  set_.Rows(from + QStringLiteral(" where +month = 3")));
    }
}

TEST_F(LedgerFunctionsTest, FailuresAreTheStatementsOwn) {
    std::unique_ptr<DbQuery> q;
    // The code range and the year must be given.
    EXPECT_FALSE(OpenQuery(q, set_.Db(), QStringLiteral("select * from ledger_mx")));
    EXPECT_FALSE(OpenQuery(q, set_.Db(), QStringLiteral("select * from ledger_zz('1', '2')")));
    EXPECT_FALSE(OpenQuery(q, set_.Db(), QStringLiteral("select * from ledger_mf('1')")));
    // A set whose lines cannot be read gives SQLite's reason, not rows.
    set_.Exec(QStringLiteral("DROP TABLE pzGL"));
    DbDetail::DropIdle();
    for (const char* name : {"ZbmxA13", "Zbzz13", "Zbmf13"}) {
        EXPECT_FALSE(OpenQuery(q, set_.Db(), QStringLiteral("select * from ") + name, Chart(2024)));
        EXPECT_TRUE(q->ErrorText().contains(QStringLiteral("pzGL")))
            << q->ErrorText().toStdString();
    }
}

}  // namespace
