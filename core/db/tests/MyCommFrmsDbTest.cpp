// RenumberPzh, its two steps and GetMaxKjdmLen on small account-set databases.

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

namespace {

// The numbers of the month's lines by line ID.
std::map<qint64, int> Numbers(const QString& db, int year, int month) {
    std::unique_ptr<DbQuery> q;
    EXPECT_TRUE(OpenQuery(q, db,
                          QStringLiteral("select ID, pzh from pzGL where year = ? and month = ?"),
                          {year, month}));
    std::map<qint64, int> numbers;
    for (q->First(); !q->Eof(); q->Next()) {
        numbers[q->AsInt64(QStringLiteral("ID"))] = q->AsInt(QStringLiteral("pzh"));
    }
    return numbers;
}

// Lines as (ID, day, pzh) of March 2024, and one line of April that must never change.
QString Lines(std::initializer_list<std::tuple<int, int, int>> lines) {
    QString script;
    for (const auto& [id, day, pzh] : lines) {
        script +=
            QStringLiteral(
                "INSERT INTO pzGL (ID, year, month, day, pzh, zy) VALUES (%1, 2024, 3, %2, %3, "
                "'x');")
                .arg(id)
                .arg(day)
                .arg(pzh);
    }
    return script + QStringLiteral(
                        "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (99, 2024, 4, 1, 7);");
}

class RenumberPzhTest : public ::testing::Test {
protected:
    QString Make(const QString& script) {
        return folder_.MakeDb(QStringLiteral("cw1.mdb"), DbSchema::DbKind::AccountSet, script);
    }
    DbTest::DataFolder folder_;
};

TEST(RenumberPzh, NumbersTheMonthsVouchers) {
    const struct {
        const char* label;
        QString script;
        bool byDay;
        RenumberResult result;
        std::map<qint64, int> numbers;
    } cases[] = {
        {"no gap",
         Lines({{1, 5, 1}, {2, 5, 1}, {3, 6, 2}, {4, 7, 3}}),
         false,
         RenumberResult::Unchanged,
         {{1, 1}, {2, 1}, {3, 2}, {4, 3}}},
        {"a gap",
         Lines({{1, 5, 1}, {2, 6, 2}, {3, 7, 4}, {4, 7, 4}}),
         false,
         RenumberResult::Renumbered,
         {{1, 1}, {2, 2}, {3, 3}, {4, 3}}},
        {"starting at 2",
         Lines({{1, 5, 2}, {2, 6, 3}}),
         false,
         RenumberResult::Renumbered,
         {{1, 1}, {2, 2}}},
        {"an empty month", Lines({}), false, RenumberResult::Unchanged, {}},
        {"by day",
         Lines({{1, 20, 1}, {2, 5, 2}, {3, 5, 2}}),
         true,
         RenumberResult::Renumbered,
         {{1, 2}, {2, 1}, {3, 1}}},
        {"by day, an empty month", Lines({}), true, RenumberResult::Renumbered, {}},
        {"by day, nothing to change",
         Lines({{1, 5, 1}}),
         true,
         RenumberResult::Renumbered,
         {{1, 1}}},
        {"by day, two vouchers numbered 2 on adjacent days",
         Lines({{1, 3, 1}, {2, 4, 2}, {3, 5, 2}}),
         true,
         RenumberResult::Renumbered,
         {{1, 1}, {2, 2}, {3, 3}}},
    };
    for (const auto& c : cases) {
        DbTest::DataFolder folder;
        const QString db =
            folder.MakeDb(QStringLiteral("cw1.mdb"), DbSchema::DbKind::AccountSet, c.script);
        QString error;
        EXPECT_EQ(RenumberPzh(QStringLiteral("cw1.mdb"), 2024, 3, c.byDay, &error), c.result)
            << c.label;
        EXPECT_TRUE(error.isEmpty()) << c.label << error.toStdString();
        EXPECT_EQ(Numbers(db, 2024, 3), c.numbers) << c.label;
        EXPECT_EQ(Numbers(db, 2024, 4), (std::map<qint64, int>{{99, 7}})) << c.label;
    }
}

TEST_F(RenumberPzhTest, AFailureMidwayLeavesTheMonthUnchanged) {
    // The third line's new number cannot be written: the first two must come back.
    const QString db = Make(Lines({{1, 5, 2}, {2, 6, 3}, {3, 7, 5}, {4, 8, 6}}) +
                            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF pzh ON pzGL "
                                           "WHEN NEW.ID = 3 BEGIN SELECT RAISE(ABORT, 'refused'); "
                                           "END;"));
    QString error;
    EXPECT_EQ(RenumberPzh(QStringLiteral("cw1.mdb"), 2024, 3, false, &error),
              RenumberResult::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
    EXPECT_EQ(Numbers(db, 2024, 3), (std::map<qint64, int>{{1, 2}, {2, 3}, {3, 5}, {4, 6}}));
}

// Planned with no transaction open, written inside one: as planned, or, when another connection
// wrote in between, as the month is then.
TEST(RenumberPzh, TheTwoStepsRenumberTheMonthAsItIsWhenWritten) {
    const struct {
        const char* label;
        const char* between;  // what another connection writes between the two steps
        RenumberResult result;
        std::map<qint64, int> numbers;
    } cases[] = {
        {"nothing", nullptr, RenumberResult::Renumbered, {{1, 1}, {2, 2}, {3, 3}}},
        {"a voucher saved into the month",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (10, 2024, 3, 9, 9)",
         RenumberResult::Renumbered,
         {{1, 1}, {2, 2}, {3, 3}, {10, 4}}},
        {"a voucher deleted",
         "DELETE FROM pzGL WHERE ID = 2",
         RenumberResult::Renumbered,
         {{1, 1}, {3, 2}}},
        {"the gaps closed",
         "UPDATE pzGL SET pzh = ID WHERE month = 3",
         RenumberResult::Unchanged,
         {{1, 1}, {2, 2}, {3, 3}}},
        {"a voucher saved into another month",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (10, 2024, 5, 9, 9)",
         RenumberResult::Renumbered,
         {{1, 1}, {2, 2}, {3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DbTest::DataFolder folder;
        const QString db = folder.MakeDb(QStringLiteral("cw1.mdb"), DbSchema::DbKind::AccountSet,
                                         Lines({{1, 5, 2}, {2, 6, 3}, {3, 7, 5}}));
        DbConnection conn;
        ASSERT_TRUE(conn.Open(db));
        PzhRenumbering plan;
        QString error;
        ASSERT_TRUE(PlanPzhRenumbering(conn, 2024, 3, false, &plan, &error)) << error.toStdString();
        EXPECT_EQ(plan.changes.size(), 3U);
        if (c.between != nullptr) {
            ASSERT_TRUE(ExecSql(db, QString::fromLatin1(c.between), {}, &error))
                << error.toStdString();
        }
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        EXPECT_EQ(WritePzhRenumbering(conn, plan, &error), c.result) << error.toStdString();
        ASSERT_TRUE(tx.Commit());
        EXPECT_EQ(Numbers(db, 2024, 3), c.numbers);
        EXPECT_EQ(Numbers(db, 2024, 4), (std::map<qint64, int>{{99, 7}}));
    }
    // The plan is read with no transaction open, and written inside one.
    DbTest::DataFolder folder;
    const QString db =
        folder.MakeDb(QStringLiteral("cw1.mdb"), DbSchema::DbKind::AccountSet, Lines({{1, 5, 2}}));
    DbConnection conn;
    ASSERT_TRUE(conn.Open(db));
    PzhRenumbering plan;
    QString error;
    ASSERT_TRUE(PlanPzhRenumbering(conn, 2024, 3, false, &plan, &error)) << error.toStdString();
    EXPECT_EQ(WritePzhRenumbering(conn, plan, &error), RenumberResult::Failed);
    DbTransaction tx(conn);
    ASSERT_TRUE(tx.IsActive());
    EXPECT_FALSE(PlanPzhRenumbering(conn, 2024, 3, false, &plan, &error));
}

TEST_F(RenumberPzhTest, AMissingDatabaseFails) {
    QString error;
    EXPECT_EQ(RenumberPzh(QStringLiteral("cw7.mdb"), 2024, 3, true, &error),
              RenumberResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(folder_.Path(QStringLiteral("cw7.mdb"))));
}

TEST_F(RenumberPzhTest, LongestAccountCode) {
    Make(QString());
    EXPECT_EQ(GetMaxKjdmLen(QStringLiteral("cw1.mdb"), 1), 1);  // an empty chart
    ASSERT_TRUE(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("INSERT INTO kjkmGL (dm, mc) VALUES ('1001', 'a'), "
                                       "('1002001', 'b'), ('2241', 'c')")));
    EXPECT_EQ(GetMaxKjdmLen(QStringLiteral("cw1.mdb"), 1), 7);
    QString error;
    EXPECT_EQ(GetMaxKjdmLen(QStringLiteral("cw8.mdb"), 1, &error), 1);
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
