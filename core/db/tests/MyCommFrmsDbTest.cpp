// RenumberPzh, its two steps and GetMaxKjdmLen on small account-set databases.

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/db/SqliteCallback.h"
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

// While it lives, runs `sql` through a connection of its own once, when a statement of `conn`
// whose text begins with `statement` has ended (its read lock let go), as another program copy
// would write at that moment.
class WriteWhenAStatementEnds {
public:
    WriteWhenAStatementEnds(DbConnection& conn, const char* statement, QString sql)
        : db_(conn.State()->db),
          statement_(statement),
          sql_(std::move(sql)),
          file_(conn.FileName()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_PROFILE, DbDetail::Caught<Ended>, this);
    }
    ~WriteWhenAStatementEnds() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    WriteWhenAStatementEnds(const WriteWhenAStatementEnds&) = delete;
    WriteWhenAStatementEnds& operator=(const WriteWhenAStatementEnds&) = delete;
    bool Written() const { return written_; }

private:
    static int Ended(unsigned, void* self, void* stmt, void*) noexcept {
        auto* me = static_cast<WriteWhenAStatementEnds*>(self);
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (me->written_ || text == nullptr ||
            std::strncmp(text, me->statement_, std::strlen(me->statement_)) != 0) {
            return 0;
        }
        sqlite3* other = nullptr;
        me->written_ = sqlite3_open_v2(QFile::encodeName(me->file_).constData(), &other,
                                       SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                       sqlite3_exec(other, me->sql_.toUtf8().constData(), nullptr, nullptr,
                                    nullptr) == SQLITE_OK;
        sqlite3_close(other);
        return 0;
    }
    sqlite3* db_;
    const char* statement_;
    QString sql_;
    QString file_;
    bool written_ = false;
};

// The month's vouchers by number: for each number, the days and the line IDs that carry it (two
// days under one number are two vouchers sharing it).
std::map<int, std::pair<std::set<int>, std::set<qint64>>> VouchersByNumber(const QString& db) {
    std::unique_ptr<DbQuery> q;
    EXPECT_TRUE(OpenQuery(
        q, db, QStringLiteral("select ID, day, pzh from pzGL where year = 2024 and month = 3")));
    std::map<int, std::pair<std::set<int>, std::set<qint64>>> vouchers;
    for (q->First(); !q->Eof(); q->Next()) {
        auto& voucher = vouchers[q->AsInt(QStringLiteral("pzh"))];
        voucher.first.insert(q->AsInt(QStringLiteral("day")));
        voucher.second.insert(q->AsInt64(QStringLiteral("ID")));
    }
    return vouchers;
}

// Planned with no transaction open, written inside one: as planned, or, when another connection
// wrote in between (also while the plan read the month), as the month is then.
TEST(RenumberPzh, TheTwoStepsRenumberTheMonthAsItIsWhenWritten) {
    const struct {
        const char* label;
        const char* between;  // what another connection writes
        const char* when;     // after the plan's statement that begins so; between the two steps
                              // when null
        bool renumbered;
        std::map<qint64, int> numbers;
    } cases[] = {
        {"nothing", nullptr, nullptr, true, {{1, 1}, {2, 2}, {3, 3}}},
        {"a voucher saved into the month",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (10, 2024, 3, 9, 9)",
         nullptr,
         true,
         {{1, 1}, {2, 2}, {3, 3}, {10, 4}}},
        {"a voucher saved as the plan's read of the lines ends",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (10, 2024, 3, 9, 9)",
         "select ID, day, pzh from pzGL",
         true,
         {{1, 1}, {2, 2}, {3, 3}, {10, 4}}},
        {"a voucher saved as the plan's read of the data version ends",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (10, 2024, 3, 9, 9)",
         "PRAGMA data_version",
         true,
         {{1, 1}, {2, 2}, {3, 3}, {10, 4}}},
        {"a voucher deleted", "DELETE FROM pzGL WHERE ID = 2", nullptr, true, {{1, 1}, {3, 2}}},
        {"the gaps closed",
         "UPDATE pzGL SET pzh = ID WHERE month = 3",
         nullptr,
         false,
         {{1, 1}, {2, 2}, {3, 3}}},
        {"a voucher saved into another month",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (10, 2024, 5, 9, 9)",
         nullptr,
         true,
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
        {
            std::optional<WriteWhenAStatementEnds> during;
            if (c.when != nullptr) {
                during.emplace(conn, c.when, QString::fromLatin1(c.between));
            }
            ASSERT_TRUE(PlanPzhRenumbering(conn, 2024, 3, &plan, &error)) << error.toStdString();
            EXPECT_TRUE(!during || during->Written());
        }
        if (c.between != nullptr && c.when == nullptr) {
            ASSERT_TRUE(ExecSql(db, QString::fromLatin1(c.between), {}, &error))
                << error.toStdString();
        }
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        EXPECT_TRUE(WritePzhRenumbering(conn, plan, std::chrono::hours(1), &error))
            << error.toStdString();
        EXPECT_TRUE(plan.Finished());
        EXPECT_EQ(plan.Renumbered(), c.renumbered);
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
    ASSERT_TRUE(PlanPzhRenumbering(conn, 2024, 3, &plan, &error)) << error.toStdString();
    EXPECT_FALSE(WritePzhRenumbering(conn, plan, std::chrono::hours(1), &error));
    DbTransaction tx(conn);
    ASSERT_TRUE(tx.IsActive());
    EXPECT_FALSE(PlanPzhRenumbering(conn, 2024, 3, &plan, &error));
}

// Written a voucher a piece, each piece its own transaction, with another connection writing after
// the first: after every piece each voucher keeps its lines together and a number no other voucher
// carries, and the month ends numbered 1, 2, 3, ... in the order of the numbers as they were
// under the write lock.  A piece that did not commit is planned again.
TEST(RenumberPzh, AMonthWrittenInPiecesKeepsEveryVoucherApartAfterEachPiece) {
    // Four vouchers numbered 2, 4, 5 and 8.
    const QString fourVouchers =
        Lines({{1, 5, 2}, {2, 5, 2}, {3, 6, 4}, {4, 7, 5}, {5, 7, 5}, {6, 8, 8}});
    const struct {
        const char* label;
        const char* between;  // after the first piece committed; nothing when null
        bool rolledBack;      // the first piece's transaction rolled back, not committed
        std::map<qint64, int> numbers;
        QString month = QString();  // the four vouchers when empty
    } cases[] = {
        {"nothing", nullptr, false, {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}}},
        {"a voucher saved after the last number",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (20, 2024, 3, 9, 9)",
         false,
         {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {20, 5}}},
        {"a voucher saved into the gap the first piece left",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (20, 2024, 3, 9, 3)",
         false,
         {{1, 1}, {2, 1}, {20, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 5}}},
        {"a voucher deleted",
         "DELETE FROM pzGL WHERE ID IN (4, 5)",
         false,
         {{1, 1}, {2, 1}, {3, 2}, {6, 3}}},
        {"a voucher saved under a number taken on another day",
         "INSERT INTO pzGL (ID, year, month, day, pzh) VALUES (20, 2024, 3, 3, 4)",
         false,
         {{1, 1}, {2, 1}, {20, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 5}}},
        {"the month renumbered whole",
         "UPDATE pzGL SET pzh = 10 - pzh WHERE year = 2024 AND month = 3",
         false,
         {{6, 1}, {4, 2}, {5, 2}, {3, 3}, {1, 4}, {2, 4}}},
        {"the first piece rolled back",
         nullptr,
         true,
         {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}}},
        // Two vouchers numbered 1 on days 5 and 6: the second and the one numbered 2 after it
        // rise, and are written in one piece.
        {"numbers that rise",
         nullptr,
         false,
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
         Lines({{1, 5, 1}, {2, 6, 1}, {3, 7, 2}, {4, 8, 4}, {5, 9, 9}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DbTest::DataFolder folder;
        const QString db = folder.MakeDb(QStringLiteral("cw1.mdb"), DbSchema::DbKind::AccountSet,
                                         c.month.isEmpty() ? fourVouchers : c.month);
        DbConnection conn;
        ASSERT_TRUE(conn.Open(db));
        PzhRenumbering plan;
        QString error;
        ASSERT_TRUE(PlanPzhRenumbering(conn, 2024, 3, &plan, &error)) << error.toStdString();
        int pieces = 0;
        while (!plan.Finished()) {
            ASSERT_LT(pieces, 10);
            {
                DbTransaction tx(conn);
                ASSERT_TRUE(tx.IsActive());
                ASSERT_TRUE(WritePzhRenumbering(conn, plan, std::chrono::milliseconds(0), &error))
                    << error.toStdString();
                if (pieces == 0 && c.rolledBack) {
                    tx.Rollback();
                } else {
                    ASSERT_TRUE(tx.Commit());
                    plan.Committed();
                }
            }
            ++pieces;
            for (const auto& [number, voucher] : VouchersByNumber(db)) {
                EXPECT_EQ(voucher.first.size(), 1U) << "two vouchers numbered " << number;
            }
            if (pieces == 1 && c.between != nullptr) {
                ASSERT_TRUE(ExecSql(db, QString::fromLatin1(c.between), {}, &error))
                    << error.toStdString();
            }
        }
        EXPECT_GE(pieces, 2);
        EXPECT_TRUE(plan.Renumbered());
        EXPECT_EQ(Numbers(db, 2024, 3), c.numbers);
        EXPECT_EQ(Numbers(db, 2024, 4), (std::map<qint64, int>{{99, 7}}));
    }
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
