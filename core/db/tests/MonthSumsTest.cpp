// The month sums of the voucher lines (pzYjGL) follow every kind of write to pzGL through its
// triggers, stay exact however often lines are rewritten, are built afresh by RebuildMonthSums
// (also inside a transaction the caller holds) and are kept by a bulk deletion of lines, which
// leaves every other trigger of pzGL at work.

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MonthSums.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/MonthSumsCheck.h"

namespace {

class MonthSumsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = folder_.MakeDb(QStringLiteral("cw1.mdb"), DbSchema::DbKind::AccountSet);
    }

    void Exec(const QString& sql, const QVariantList& params = {}) {
        QString error;
        ASSERT_TRUE(ExecSql(db_, sql, params, &error)) << sql.toStdString() << "\n"
                                                       << error.toStdString();
    }
    int Differing() {
        DbConnection conn;
        EXPECT_TRUE(conn.Open(db_));
        int differing = -1;
        QString error;
        EXPECT_TRUE(CountMonthSumsDifferingFromLines(conn, &differing, &error))
            << error.toStdString();
        return differing;
    }
    int Count(const QString& sql) { return GetSqlRecordCount(db_, sql); }

    DbTest::DataFolder folder_;
    QString db_;
};

const char kInsert[] =
    "INSERT INTO pzGL (year, month, pzh, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE) VALUES ";

TEST_F(MonthSumsTest, EveryWriteToTheLinesKeepsTheSums) {
    const struct {
        const char* what;
        const char* sql;
    } steps[] = {
        {"lines of two accounts, one with items",
         "INSERT INTO pzGL (year, month, pzh, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE) VALUES "
         "(2024, 1, 1, '1001', 0, 0, 100.25, 0, 0), (2024, 1, 1, '1122', 7, 2.5, 0, 0, 100.25), "
         "(2024, 2, 2, '1001', 0, 0, 0.1, 0, 0), (2024, 2, 2, '1001', 0, 0, 0.2, 0, 0.3)"},
        {"Null amounts, a Null item, month, code and year",
         "INSERT INTO pzGL (year, month, pzh, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE) VALUES "
         "(2024, 1, 3, '1122', NULL, NULL, 5, NULL, NULL), (2024, NULL, 3, '1001', 0, 1, 1, 1, 1), "
         "(2024, 3, 3, NULL, 0, 0, 9, 0, 0), (NULL, 3, 3, '1001', 0, 0, 4, 0, 0), "
         "(2024, 1, 3, '1122', 7, NULL, NULL, NULL, NULL)"},
        {"a code in the other letter case",
         "INSERT INTO pzGL (year, month, pzh, kjdm, fzdm1, jfSL, jfJE, dfSL, dfJE) VALUES "
         "(2024, 1, 4, '1002a', 0, 0, 10, 0, 0), (2024, 1, 4, '1002A', 0, 0, 20, 0, 0)"},
        {"an amount changed", "UPDATE pzGL SET jfJE = 100.26 WHERE pzh = 1 AND kjdm = '1001'"},
        {"amounts made Null and back", "UPDATE pzGL SET dfJE = NULL WHERE pzh = 2"},
        {"amounts back", "UPDATE pzGL SET dfJE = 0.05 WHERE dfJE IS NULL AND pzh = 2"},
        {"a line moved to another month", "UPDATE pzGL SET month = 5 WHERE pzh = 1"},
        {"a code spelt in the other case only",
         "UPDATE pzGL SET kjdm = '1002A' WHERE kjdm = '1002a'"},
        {"an item changed and made Null", "UPDATE pzGL SET fzdm1 = NULL WHERE fzdm1 = 7"},
        {"a year changed", "UPDATE pzGL SET year = 2023 WHERE year IS NULL"},
        {"lines rewritten as they were", "UPDATE pzGL SET jfJE = jfJE, kjdm = kjdm, pzh = pzh"},
        {"numbers changed only", "UPDATE pzGL SET pzh = pzh + 10"},
        {"a line replaced by its number",
         "INSERT OR REPLACE INTO pzGL (ID, year, month, pzh, kjdm, fzdm1, jfJE) "
         "SELECT ID, 2024, 6, 99, '6602', 0, 1.5 FROM pzGL WHERE kjdm = '1001' LIMIT 1"},
        {"a line replaced by an update of its number",
         "UPDATE OR REPLACE pzGL SET ID = (SELECT min(ID) FROM pzGL) "
         "WHERE ID = (SELECT max(ID) FROM pzGL)"},
        {"one line deleted", "DELETE FROM pzGL WHERE ID = (SELECT min(ID) FROM pzGL)"},
        {"every line of a key deleted", "DELETE FROM pzGL WHERE kjdm = '1002A'"},
        {"every line deleted", "DELETE FROM pzGL"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Exec(QString::fromUtf8(step.sql));
        EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
        EXPECT_EQ(Differing(), 0);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzYjGL")), 0);
}

TEST_F(MonthSumsTest, CodesInTwoLetterCasesAreOneKeyButEachSpellingIsKept) {
    Exec(QString::fromLatin1(kInsert) +
         "(2024, 1, 1, '1002a', 0, 0, 10, 0, 0), "
         "(2024, 1, 2, '1002A', 0, 0, 20, 0, 0)");
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzYjGL")), 2);
    // Every line spelt anew: the old spelling's sum goes, and no reader shows a spelling no line
    // has any more.
    Exec(QStringLiteral("UPDATE pzGL SET kjdm = '1002B'"));
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzYjGL WHERE kjdm = '1002B' COLLATE BINARY "
                                   "AND lines = 2 AND jfJE4 = 300000")),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzYjGL")), 1);
}

TEST_F(MonthSumsTest, SumsStayExactHoweverOftenALineIsRewritten) {
    Exec(QString::fromLatin1(kInsert) +
         "(2024, 1, 1, '1001', 0, 0.1, 0.1, 0, 0), "
         "(2024, 1, 1, '1001', 0, 0.2, 0.2, 0, 0)");
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    DbTransaction tx(conn);
    ASSERT_TRUE(tx.IsActive());
    for (int i = 0; i < 3000; ++i) {
        const double v = (i % 97) * 0.01 + 1234567.89;
        ASSERT_TRUE(conn.Exec(QStringLiteral("UPDATE pzGL SET jfJE = ?, jfSL = ? WHERE ID = 1"),
                              {v, v / 3.0}));
    }
    ASSERT_TRUE(
        conn.Exec(QStringLiteral("UPDATE pzGL SET jfJE = 0.3, jfSL = 0.3333 WHERE ID = 1")));
    ASSERT_TRUE(tx.Commit());
    conn.Close();
    // 0.3 + 0.2 and 0.3333 + 0.2 in whole ten-thousandths: not a bit off.
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzYjGL WHERE jfJE4 = 5000 AND jfSL4 = 5333")), 1);
}

// Each sum that differs from its lines counts once, whether the count is taken in one pass or,
// beside a figure beyond what whole ten-thousandths hold exactly, by the statement.
TEST_F(MonthSumsTest, RebuildMendsSumsThatDifferFromTheLines) {
    for (const char* absurd : {"", ", (2024, 4, 1, '1001', 0, 0, 1e300, 0, 0)"}) {
        SCOPED_TRACE(absurd);
        Exec(QStringLiteral("DELETE FROM pzGL"));
        Exec(QString::fromLatin1(kInsert) +
             "(2024, 1, 1, '1001', 0, 0, 1.5, 0, 0), "
             "(2024, 2, 1, '1122', NULL, NULL, 2.5, 0, NULL)" +
             QString::fromLatin1(absurd));
        DbConnection conn;
        ASSERT_TRUE(conn.Open(db_));
        QString error;
        ASSERT_TRUE(RebuildMonthSums(conn, &error)) << error.toStdString();
        conn.Close();
        ASSERT_EQ(Differing(), 0);
        // Sums damaged three ways: a figure, a sum missing, a sum without lines.
        Exec(
            QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 1 WHERE kjdm = '1001' AND "
                           "month = 1"));
        Exec(QStringLiteral("DELETE FROM pzYjGL WHERE kjdm = '1122'"));
        Exec(QStringLiteral(
            "INSERT INTO pzYjGL (keyYear, keyMonth, keyKjdm, keyFzdm1, year, month, kjdm, fzdm1, "
            "lines) VALUES (2024, 3, '9999', 0, 2024, 3, '9999', 0, 1)"));
        EXPECT_EQ(Differing(), 3);  // each damaged sum once
        ASSERT_TRUE(conn.Open(db_));
        ASSERT_TRUE(RebuildMonthSums(conn, &error)) << error.toStdString();
        conn.Close();
        EXPECT_EQ(Differing(), 0);
        if (*absurd == '\0') {
            EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
        }
    }
}

TEST_F(MonthSumsTest, RebuildRunsInsideTheCallersTransaction) {
    // Lines written while the triggers were missing (a set made before the sums existed).
    Exec(QStringLiteral("DROP TRIGGER pzGL_yj_insert"));
    Exec(QString::fromLatin1(kInsert) + "(2024, 1, 1, '1001', 0, 0, 1.5, 0, 0)");
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        ASSERT_TRUE(
            conn.Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc) VALUES ('1001', '现金')")));
        QString error;
        ASSERT_TRUE(RebuildMonthSums(conn, &error)) << error.toStdString();
        // The caller changes its mind: nothing of it stays.
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzYjGL")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM kjkmGL")), 0);
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        ASSERT_TRUE(
            conn.Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc) VALUES ('1001', '现金')")));
        QString error;
        ASSERT_TRUE(RebuildMonthSums(conn, &error)) << error.toStdString();
        ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
    // A rebuild that fails inside the transaction undoes itself alone.
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        ASSERT_TRUE(
            conn.Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc) VALUES ('1002', '银行')")));
        ASSERT_TRUE(conn.Exec(QStringLiteral("ALTER TABLE pzYjGL RENAME TO pzYjGL_gone")));
        QString error;
        EXPECT_FALSE(RebuildMonthSums(conn, &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(conn.Exec(QStringLiteral("ALTER TABLE pzYjGL_gone RENAME TO pzYjGL")));
        ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM kjkmGL")), 2);
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
}

TEST_F(MonthSumsTest, ABulkDeletionKeepsTheSumsAndEveryOtherTrigger) {
    for (int pzh = 1; pzh <= 6; ++pzh) {
        Exec(QString::fromLatin1(kInsert) +
                 "(2024, 5, ?, '1001', 0, 0, 1.25, 0, 0), "
                 "(2024, 5, ?, '1122', NULL, NULL, NULL, 0, 1.25)",
             {pzh, pzh});
    }
    const QString where =
        QStringLiteral("(year = ?) AND (month = ?) AND (pzh >= ?) AND (pzh <= ?)");
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    int deleted = -1;
    QString error;
    // Outside a transaction it refuses.
    EXPECT_FALSE(DeleteLinesKeepingMonthSums(conn, where, {2024, 5, 1, 2}, &deleted, &error));
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzGL")), 12);
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        ASSERT_TRUE(DeleteLinesKeepingMonthSums(conn, where, {2024, 5, 1, 2}, &deleted, &error))
            << error.toStdString();
        EXPECT_EQ(deleted, 4);
        ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
    // The month sums' delete trigger is there again.
    Exec(QStringLiteral("DELETE FROM pzGL WHERE pzh = 3"));
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
    // Another trigger of pzGL refusing a line midway refuses the deletion; with the caller's
    // rollback nothing of it stays.
    Exec(
        QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON pzGL WHEN old.pzh = 5 "
                       "BEGIN SELECT RAISE(ABORT, 'locked row'); END"));
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        EXPECT_FALSE(DeleteLinesKeepingMonthSums(conn, where, {2024, 5, 4, 6}, &deleted, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("locked row"))) << error.toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM pzGL")), 6);
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM sqlite_master WHERE name = 'pzGL_yj_delete'")),
              1);
}

TEST_F(MonthSumsTest, ABulkDeletionCountsOddValuesAsTheTriggersDo) {
    // Values a line should not hold but may: a text, a blob, halves of the last place, many
    // places, the largest figure the sums hold exactly.  The sums a bulk deletion takes away
    // must be those the triggers added.
    const char* const odd[] = {"'12abc'", "x'3132'",     "-0.00005",      "0.00005",
                               "NULL",    "-1.23456789", "-2.5e-5",       "123456.78905",
                               "0.3",     "-0.3",        "450359962737.0"};
    int pzh = 0;
    for (const char* value : odd) {
        ++pzh;
        for (int keep = 0; keep < 2; ++keep) {
            Exec(
                QStringLiteral("INSERT INTO pzGL (year, month, pzh, kjdm, fzdm1, jfSL, jfJE, dfSL, "
                               "dfJE) VALUES (2024, 5, ?, '1001', 0, %1, %1, %1, 0.01)")
                    .arg(QLatin1String(value)),
                {pzh + 100 * keep});
        }
    }
    ASSERT_EQ(Differing(), 0);
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    DbTransaction tx(conn);
    ASSERT_TRUE(tx.IsActive());
    int deleted = 0;
    QString error;
    ASSERT_TRUE(
        DeleteLinesKeepingMonthSums(conn, QStringLiteral("pzh < ?"), {100}, &deleted, &error))
        << error.toStdString();
    EXPECT_EQ(deleted, static_cast<int>(std::size(odd)));
    ASSERT_TRUE(tx.Commit());
    conn.Close();
    EXPECT_EQ(Differing(), 0);
}

TEST_F(MonthSumsTest, AnAbsurdFigureStopsNoBalanceAndNoRebuild) {
    // Beyond what whole ten-thousandths hold in 64 bits a line's figure is cut there; the sums
    // are then no longer exact, but nothing that reads or rebuilds them fails.  (On the blank
    // account set as shipped, with its saved queries.)
    db_ = folder_.Path(QStringLiteral("cw2.mdb"));
    ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwWrk.mdb")), db_));
    QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
    Exec(QString::fromLatin1(kInsert) +
         "(2024, 5, 1, '1001', 0, 0, 1e300, 0, 0), "
         "(2024, 5, 2, '1001', 0, 0, 1e300, 0, -1e300), "
         "(2024, 5, 3, '1001', 0, 0, 1.5, 0, 0)");
    Exec(QStringLiteral("DELETE FROM pzGL WHERE pzh = 2"));
    const QVariantList atMonth{QStringLiteral("0"), QStringLiteral("z"), 2024, 5};
    const struct {
        const char* sql;
        QVariantList values;
    } reads[] = {{"select * from JDY_YM_Kmfz5", atMonth},
                 {"select * from JD_YM_Kmfz0", atMonth},
                 {"select * from JD_YM_Kmzz", atMonth},
                 {"select * from NC6", {2024}}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.sql);
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, db_, QString::fromLatin1(r.sql), r.values))
            << q->ErrorText().toStdString();
    }
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    QString error;
    EXPECT_TRUE(RebuildMonthSums(conn, &error)) << error.toStdString();
    int differing = -1;
    EXPECT_TRUE(CountMonthSumsDifferingFromLines(conn, &differing, &error)) << error.toStdString();
    EXPECT_EQ(differing, 0);
}

TEST_F(MonthSumsTest, AWriteToTheLinesIsPreparedOncePerConnection) {
    // Preparing a write to pzGL codes its triggers, which costs far more than running it: the
    // statement stays prepared, and preparing other statements meanwhile does not undo that.
    const QString insert = QString::fromLatin1(kInsert) + "(2024, 1, ?, '1001', 0, 0, 1, 0, 0)";
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    ASSERT_TRUE(conn.Exec(insert, {1}));
    auto kept = [&]() -> sqlite3_stmt* {
        for (const DbDetail::CachedStatement& c : conn.State()->statements) {
            if (c.sql == insert) {
                return c.stmt;
            }
        }
        return nullptr;
    };
    sqlite3_stmt* stmt = kept();
    ASSERT_NE(stmt, nullptr);
    for (int pzh = 2; pzh <= 5; ++pzh) {
        ASSERT_TRUE(conn.Exec(QStringLiteral("UPDATE pzGL SET zy = ? WHERE pzh = ?"),
                              {QStringLiteral("摘要%1").arg(pzh), pzh - 1}));
        DbQuery q;
        ASSERT_TRUE(
            q.Open(conn, QStringLiteral("SELECT count(*) AS n FROM pzGL WHERE pzh < %1").arg(pzh)));
        ASSERT_TRUE(conn.Exec(insert, {pzh}));
    }
    EXPECT_EQ(kept(), stmt);
    EXPECT_EQ(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0), 0);
    conn.Close();
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
}

TEST_F(MonthSumsTest, AStatementKeptPreparedRunsTheTriggersMadeAfterIt) {
    // The layer keeps the statements that write lines prepared on their connection; one prepared
    // before the month sums' triggers existed (a set upgraded by another program copy meanwhile)
    // must run them all the same.
    Exec(QStringLiteral("DROP TRIGGER pzGL_yj_insert"));
    const QString insert = QString::fromLatin1(kInsert) + "(2024, 1, ?, '1001', 0, 0, 1, 0, 0)";
    DbConnection writer;
    ASSERT_TRUE(writer.Open(db_));
    ASSERT_TRUE(writer.Exec(insert, {1}));
    {
        DbConnection upgrader;
        ASSERT_TRUE(upgrader.OpenOrCreate(db_));
        QString error;
        ASSERT_TRUE(RebuildMonthSums(upgrader, &error)) << error.toStdString();
        for (const DbSchema::Trigger& t : DbSchema::AllTriggers()) {
            if (t.name == QLatin1String("pzGL_yj_insert")) {
                ASSERT_TRUE(upgrader.Exec(t.sql, {}, &error)) << error.toStdString();
            }
        }
    }
    ASSERT_TRUE(writer.Exec(insert, {2}));
    writer.Close();
    EXPECT_EQ(TestSupport::MonthSumsDifferences(db_), QStringList());
}

// The count the data check and the upgrade go by, as one statement states it: the sums of the
// lines grouped by their key, each side compared with the other by EXCEPT, a stored sum that
// differs from the lines of its year, code, item and month counted once (the count as it was
// before it was taken in one pass over each side).
int DifferingBySql(const QString& db) {
    const QStringList keys{QStringLiteral("year"), QStringLiteral("kjdm"), QStringLiteral("fzdm1"),
                           QStringLiteral("month")};
    QStringList lines;
    for (const QString& k : keys) {
        lines << DbSchema::MonthSumKeySql(k) +
                     (k == QLatin1String("kjdm") ? QStringLiteral(" COLLATE BINARY") : QString());
    }
    lines << QStringLiteral("year") << QStringLiteral("kjdm COLLATE BINARY AS kjdm")
          << QStringLiteral("fzdm1") << QStringLiteral("month") << QStringLiteral("count(*)");
    const QStringList summed{QStringLiteral("jfSL"), QStringLiteral("jfJE"), QStringLiteral("dfSL"),
                             QStringLiteral("dfJE")};
    for (const QString& c : summed) {
        lines << QStringLiteral("total(%1)").arg(DbSchema::TenThousandthsSql(c));
    }
    for (const QString& c : summed) {
        lines << QStringLiteral("count(%1)").arg(c);
    }
    const QString sql =
        QStringLiteral(
            "WITH s AS (SELECT keyYear, keyKjdm COLLATE BINARY, keyFzdm1, keyMonth, year, kjdm COLLATE "
            "BINARY AS kjdm, fzdm1, month, lines, jfSL4, jfJE4, dfSL4, dfJE4, jfSLn, jfJEn, dfSLn, "
            "dfJEn FROM pzYjGL), l AS (SELECT %1 FROM pzGL GROUP BY year, kjdm COLLATE BINARY, "
            "fzdm1, month) SELECT count(*) FROM (SELECT * FROM s EXCEPT SELECT * FROM l) UNION ALL "
            "SELECT count(*) FROM (SELECT year, kjdm, fzdm1, month FROM (SELECT * FROM l EXCEPT "
            "SELECT * FROM s) EXCEPT SELECT year, kjdm, fzdm1, month FROM s)")
            .arg(lines.join(QStringLiteral(", ")));
    std::unique_ptr<DbQuery> q;
    EXPECT_TRUE(OpenQuery(q, db, sql)) << q->ErrorText().toStdString();
    return q->RecordCount() == 2 ? q->ValueAt(1, 0).toInt() + q->ValueAt(2, 0).toInt() : -1;
}

// Lines of odd shape (Null keys, a code in two letter cases, items that are a text or a real,
// odd figures).
const char kOddLines[] =
    "(2024, 1, 1, '1001', 0, 0, 1.5, 0, 0), "
    "(2024, 1, 2, '1001', 0, 2, 2.25, 0, NULL), "
    "(2024, 2, 1, '1122', NULL, NULL, 2.5, 0, NULL), "
    "(2024, NULL, 1, '1122', 3, 0, 7, 0, 0), "
    "(NULL, 3, 1, '1122', 3, 0, 7, 0, 0), "
    "(2024, 3, 1, NULL, 3, 0, 9, 0, 0), "
    "(2024, 3, 2, '1122x', 0, 0.3333, 1.01, 0, 0), "
    "(2024, 3, 2, '1122X', 0, 0.6667, 2.02, 0, 0), "
    "(2024, 3, 3, '1403', 'abc', 1, 0, 0, -0.00005), "
    "(2024, 3, 3, '1403', 2.5, 1, '12abc', 0, x'3132'), "
    "(2024, 4, 5, 'ab01', 0, 0, 3, 0, 0), "
    "(2023, 12, 4, '1001', 0, 0, 0, 0, 4.04)";

// Sums damaged one way each, and whether SQL then finds a difference.
struct SumsDamage {
    const char* damage;
    bool differs;
};
const SumsDamage kDamages[] = {
    {"UPDATE pzYjGL SET jfJE4 = jfJE4 + 1 WHERE kjdm = '1001' AND month = 1", true},
    {"UPDATE pzYjGL SET jfSLn = jfSLn + 1 WHERE kjdm = '1122' AND month = 2", true},
    {"UPDATE pzYjGL SET lines = lines + 1 WHERE fzdm1 = 'abc'", true},
    {"UPDATE pzYjGL SET keyFzdm1 = 1000 WHERE kjdm = '1001' AND month = 1", true},
    {"UPDATE pzYjGL SET fzdm1 = 77 WHERE kjdm = '1001' AND month = 1", true},
    {"UPDATE pzYjGL SET month = 4 WHERE month IS NULL", true},
    {"UPDATE pzYjGL SET kjdm = 'AB01', keyKjdm = 'AB01' WHERE kjdm = 'ab01'", true},
    {"UPDATE pzYjGL SET jfJE4 = jfJE4 + 0.5 WHERE kjdm IS NULL", true},
    {"UPDATE pzYjGL SET dfJE4 = NULL WHERE fzdm1 = 2.5", true},
    {"UPDATE pzYjGL SET year = NULL WHERE year = 2023", true},
    {"DELETE FROM pzYjGL WHERE fzdm1 IS NULL", true},
    {"INSERT INTO pzYjGL (keyYear, keyMonth, keyKjdm, keyFzdm1, year, month, kjdm, fzdm1, "
     "lines) VALUES (2024, 3, '9999', 0, 2024, 3, '9999', 0, 1)",
     true},
    {"UPDATE pzGL SET jfJE = jfJE + 1 WHERE pzh = 4", true},
    // Alike to SQL: a whole figure held as a real, a sum of Nulls held as 0.
    {"UPDATE pzYjGL SET jfJE4 = CAST(jfJE4 AS REAL) WHERE kjdm = '1001'", false},
    {"UPDATE pzYjGL SET dfSL4 = 0.0 WHERE year = 2023", false},
};

// Damages the copy `db` of `pristine` straight in the file, past the triggers the layer would run
// on a write to pzGL.
void Damage(const QString& pristine, const QString& db, const char* damage) {
    DbDetail::DropIdle();
    QFile::remove(db);
    ASSERT_TRUE(QFile::copy(pristine, db));
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "DROP TRIGGER IF EXISTS pzGL_yj_update", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, damage, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

TEST_F(MonthSumsTest, TheCountInOnePassIsTheCountOfTheStatement) {
    Exec(QString::fromLatin1(kInsert) + QString::fromLatin1(kOddLines));
    ASSERT_EQ(Differing(), 0);
    ASSERT_EQ(DifferingBySql(db_), 0);
    const QString pristine = folder_.Path(QStringLiteral("pristine.mdb"));
    ASSERT_TRUE(QFile::copy(db_, pristine));
    for (const SumsDamage& c : kDamages) {
        SCOPED_TRACE(c.damage);
        Damage(pristine, db_, c.damage);
        const int bySql = DifferingBySql(db_);
        EXPECT_EQ(bySql > 0, c.differs) << bySql;
        EXPECT_EQ(Differing(), bySql);
    }
}

// Month by month (each month's sums and lines at one moment, the lock let go between them): the
// counts of the months add up to the count of the whole set, every month of the sums and of the
// lines is one of the months, and building afresh the months that differ, each in a transaction of
// its own, leaves no difference; also beyond what whole ten-thousandths hold exactly.
TEST_F(MonthSumsTest, MonthByMonthTheCountsAddUpAndTheMonthsThatDifferAreMended) {
    // Besides, a year held as a text and a month between two.
    Exec(QString::fromLatin1(kInsert) + QString::fromLatin1(kOddLines) +
         ", ('2024x', 7, 1, '1001', 0, 0, 1, 0, 0), (2024, 7.5, 1, '1001', 0, 0, 1, 0, 0)");
    const QString pristine = folder_.Path(QStringLiteral("pristine.mdb"));
    ASSERT_TRUE(QFile::copy(db_, pristine));
    std::vector<SumsDamage> damages(std::begin(kDamages), std::end(kDamages));
    damages.push_back({"UPDATE pzGL SET jfJE = 1e300 WHERE pzh = 5", true});
    for (const SumsDamage& c : damages) {
        SCOPED_TRACE(c.damage);
        Damage(pristine, db_, c.damage);
        const int whole = Differing();
        DbConnection conn;
        ASSERT_TRUE(conn.Open(db_));
        QString error;
        std::vector<MonthSumsMonth> months;
        ASSERT_TRUE(MonthSumsMonths(conn, &months, &error)) << error.toStdString();
        // Each once: 2023.12, 2024.1 to 4, a Null year, a Null month, a year held as a text and
        // a month between two.
        EXPECT_EQ(months.size(), 9U);
        int sum = 0;
        for (const MonthSumsMonth& month : months) {
            int differing = -1;
            ASSERT_TRUE(CountMonthSumsDifferingInMonth(conn, month, &differing, &error))
                << error.toStdString();
            sum += differing;
            if (differing > 0) {
                DbTransaction tx(conn);
                ASSERT_TRUE(tx.IsActive());
                ASSERT_TRUE(RebuildMonthSumsOfMonth(conn, month, &error)) << error.toStdString();
                ASSERT_TRUE(tx.Commit());
            }
        }
        EXPECT_EQ(sum, whole);
        EXPECT_EQ(sum > 0, c.differs);
        conn.Close();
        EXPECT_EQ(Differing(), 0);
        EXPECT_EQ(DifferingBySql(db_), 0);
    }
    // Outside a transaction the month is not built.
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    QString error;
    EXPECT_FALSE(RebuildMonthSumsOfMonth(conn, {2024, 1}, &error));
}

}  // namespace

// The count over many keys gives a watched connection's window its turns between statements
// too (while it goes through the sums of the lines in memory), and counts as without them.
TEST_F(MonthSumsTest, TheCountOverManyKeysTicksBetweenStatements) {
    Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO pzGL (year, month, pzh, kjdm, fzdm1, jfJE, dfJE) SELECT 2024, 1, 1, "
        "'1001', i, 1, 0 FROM n"));
    Exec(QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 1 WHERE keyFzdm1 <= 3"));
    const int unwatched = Differing();
    ASSERT_GT(unwatched, 0);
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db_));
    int between = 0;  // ticks while no statement of the connection runs
    const BusyTicks watch(
        conn,
        [&] {
            bool running = false;
            for (sqlite3_stmt* st = sqlite3_next_stmt(conn.State()->db, nullptr); st != nullptr;
                 st = sqlite3_next_stmt(conn.State()->db, st)) {
                running = running || sqlite3_stmt_busy(st) != 0;
            }
            between += running ? 0 : 1;
        },
        std::chrono::milliseconds(0));
    int differing = -1;
    QString error;
    ASSERT_TRUE(CountMonthSumsDifferingFromLines(conn, &differing, &error)) << error.toStdString();
    EXPECT_EQ(differing, unwatched);
    EXPECT_GE(between, 1);
}
