#include "core/db/DbTransaction.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"

namespace {

class DbTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_ = folder_.MakeDb(QStringLiteral("cwSys.mdb"), DbSchema::DbKind::System);
        ASSERT_TRUE(conn_.Open(sys_));
    }
    int Rows() {
        return GetSqlRecordCount(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from zyGL"));
    }
    bool Insert(const QString& mc) {
        return conn_.Exec(QStringLiteral("insert into zyGL (mc) values (?)"), {mc});
    }

    DbTest::DataFolder folder_;
    QString sys_;
    DbConnection conn_;
};

TEST_F(DbTransactionTest, CommitKeepsEveryStatement) {
    DbTransaction tx(conn_);
    ASSERT_TRUE(tx.IsActive());
    ASSERT_TRUE(Insert(QStringLiteral("a")) && Insert(QStringLiteral("b")));
    EXPECT_EQ(Rows(), 0);  // other connections do not see it yet
    ASSERT_TRUE(tx.Commit());
    EXPECT_FALSE(tx.IsActive());
    EXPECT_EQ(Rows(), 2);
}

TEST_F(DbTransactionTest, GuardRollsBackWhatWasNotCommitted) {
    {
        DbTransaction tx(conn_);
        ASSERT_TRUE(Insert(QStringLiteral("a")));
        EXPECT_FALSE(conn_.Exec(QStringLiteral("insert into nothing values (1)")));
        EXPECT_TRUE(conn_.InTransaction());  // a failed statement leaves the transaction open
    }
    EXPECT_FALSE(conn_.InTransaction());
    EXPECT_EQ(Rows(), 0);
    DbTransaction tx(conn_);
    ASSERT_TRUE(Insert(QStringLiteral("a")));
    tx.Rollback();
    EXPECT_FALSE(tx.Commit());
    EXPECT_EQ(Rows(), 0);
}

TEST_F(DbTransactionTest, BeginFailsWhenItCannotStart) {
    DbTransaction outer(conn_);
    ASSERT_TRUE(outer.IsActive());
    DbTransaction nested(conn_);
    EXPECT_FALSE(nested.IsActive());
    EXPECT_FALSE(nested.ErrorText().isEmpty());
    EXPECT_FALSE(nested.Commit());
    EXPECT_TRUE(conn_.InTransaction());  // the failed guard leaves the outer one alone
    DbConnection closed;
    DbTransaction none(closed);
    EXPECT_FALSE(none.IsActive());
}

TEST_F(DbTransactionTest, ClosingAConnectionRollsBackItsOpenTransaction) {
    DbTransaction tx(conn_);
    ASSERT_TRUE(Insert(QStringLiteral("a")));
    conn_.Close();
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(IsDbInUse(QStringLiteral("cwSys.mdb")));
}

}  // namespace

namespace {

// Another installation's data is read through a read-only connection: it reads, and nothing it
// runs can write the file.
TEST_F(DbTransactionTest, ReadOnlyConnectionReadsAndNeverWrites) {
    ASSERT_TRUE(Insert(QStringLiteral("a")));
    conn_.Close();
    DbConnection ro;
    ASSERT_TRUE(ro.OpenReadOnly(sys_)) << ro.ErrorText().toStdString();
    DbQuery q;
    ASSERT_TRUE(q.Open(ro, QStringLiteral("select mc from zyGL")));
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_FALSE(ro.Exec(QStringLiteral("insert into zyGL (mc) values ('b')")));
    DbTransaction tx(ro);
    EXPECT_FALSE(tx.IsActive() && ro.Exec(QStringLiteral("delete from zyGL")) && tx.Commit());
    ro.Close();
    EXPECT_EQ(Rows(), 1);
    DbConnection missing;
    EXPECT_FALSE(missing.OpenReadOnly(sys_ + QStringLiteral(".none")));
    EXPECT_FALSE(QFileInfo::exists(sys_ + QStringLiteral(".none")));
}

// Another program copy that commits one write after another, each holding the file for 40 ms with
// 2 ms free in between: a reader gets in at one of the free moments well within its wait.  (A
// reader that looked again only every 100 ms, as SQLite's own wait does, would hit a free moment
// about one time in twenty and see some of its reads fail after a two-second wait.)
TEST_F(DbTransactionTest, ReaderGetsInBetweenTheCommitsOfASteadyWriter) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(sys_).constData(), &writer, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::thread writing([&] {
        while (!stop) {
            if (sqlite3_exec(writer, "BEGIN EXCLUSIVE; INSERT INTO zyGL (mc) VALUES ('w')", nullptr,
                             nullptr, nullptr) == SQLITE_OK) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                if (sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    ++commits;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    while (commits == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Twenty reads, each begun at another moment of the writer's round.
    int failed = 0;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(17));
        DbConnection reader;
        if (!reader.OpenWaiting(sys_, 2000)) {
            ++failed;
            continue;
        }
        std::unique_ptr<DbQuery> q;
        if (!OpenQueryInConn(q, reader, QStringLiteral("select count(*) from zyGL"))) {
            ++failed;
        }
    }
    stop = true;
    writing.join();
    sqlite3_close(writer);
    EXPECT_EQ(failed, 0);
    EXPECT_GT(commits, 1);
}

}  // namespace
