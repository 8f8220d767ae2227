// Whether a database is open elsewhere, told by the marks every connection of the layer holds:
// connections of another program copy (real processes, DbProcessHelper) that are idle or inside a
// transaction, connections this copy still holds, and a program outside the layer holding a lock;
// sole use keeps every opener out until it ends; the marks leave nothing behind; a connection that
// attaches a second database marks it and commits both in one transaction; a connection that waits
// for another's lock is seen waiting through the mark until it has the lock.

#include "core/db/DbOpenMark.h"

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/Waits.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_DB_PROCESS_HELPER);

// A second program copy that has the database open (DbProcessHelper "hold").
class OtherCopy {
public:
    OtherCopy(const QString& db, const char* how) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(kHelper, {QStringLiteral("hold"), db, QString::fromLatin1(how),
                                 QString::number(TestSupport::kHangMs)});
    }
    ~OtherCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(TestSupport::kHangMs);
        }
    }
    // True once the copy said it has the database open (within `ms`).
    bool WaitUntilHolding(int ms = TestSupport::kHangMs) {
        QElapsedTimer clock;
        clock.start();
        while (!said_.contains('\n') && clock.elapsed() < ms &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            said_ += process_.readAllStandardOutput();
        }
        return said_.startsWith("H\n");
    }
    QByteArray Said() const { return said_; }
    // Lets the copy end by itself (a line on its input) and waits for it.
    bool Finish() {
        process_.write("\n");
        process_.closeWriteChannel();
        return process_.waitForFinished(TestSupport::kHangMs) && process_.exitCode() == 0;
    }
    void KillHard() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(TestSupport::kHangMs);
    }

private:
    QProcess process_;
    QByteArray said_;
};

class DbOpenMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ =
            folder_.MakeDb(QStringLiteral("cw7.mdb"), std::nullopt,
                           QStringLiteral("create table t (v integer); insert into t values (1)"));
        DbDetail::DropIdle();
    }
    QStringList MarkFolderEntries() const {
        return QDir(SysDataDir + QStringLiteral(".inuse"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    DbTest::DataFolder folder_;
    QString db_;
};

TEST_F(DbOpenMarkTest, AnotherCopyThatHasTheFileOpenIsSeenIdleOrWriting) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const struct {
        const char* how;
        bool killed;  // the copy is killed instead of ending by itself
    } cases[] = {{"idle", false}, {"tx", false}, {"idle", true}, {"tx", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.killed ? " killed" : " ending"));
        {
            OtherCopy other(db_, c.how);
            ASSERT_TRUE(other.WaitUntilHolding()) << other.Said().toStdString();
            std::unique_ptr<DbSoleUse> hold;
            EXPECT_TRUE(IsDbOpenElsewhere(QStringLiteral("cw7.mdb"), &hold));
            EXPECT_EQ(hold, nullptr);
            if (c.killed) {
                other.KillHard();
            } else {
                ASSERT_TRUE(other.Finish());
            }
        }
        std::unique_ptr<DbSoleUse> hold;
        EXPECT_FALSE(IsDbOpenElsewhere(QStringLiteral("cw7.mdb"), &hold));
        ASSERT_NE(hold, nullptr);
        EXPECT_EQ(hold->FileName(), db_);
    }
}

TEST_F(DbOpenMarkTest, ThisCopysHeldConnectionsCountItsIdleOnesDoNot) {
    {
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, db_, QStringLiteral("select * from t")));
    }
    // The read left an idle connection for reuse: it is closed, not counted.
    EXPECT_FALSE(IsDbOpenElsewhere(db_));
    DbConnection held;
    ASSERT_TRUE(held.Open(db_));
    EXPECT_TRUE(IsDbOpenElsewhere(db_));
    held.Close();
    EXPECT_FALSE(IsDbOpenElsewhere(db_));
}

TEST_F(DbOpenMarkTest, AProgramOutsideTheLayerIsSeenByItsLock) {
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db_).constData(), &outside), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::unique_ptr<DbSoleUse> hold;
    EXPECT_TRUE(IsDbOpenElsewhere(db_, &hold));
    EXPECT_EQ(hold, nullptr);
    sqlite3_exec(outside, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outside);
    EXPECT_FALSE(IsDbOpenElsewhere(db_));
}

TEST_F(DbOpenMarkTest, SoleUseKeepsEveryOpenerOutUntilItEnds) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    std::unique_ptr<DbSoleUse> hold;
    ASSERT_FALSE(IsDbOpenElsewhere(db_, &hold));
    ASSERT_NE(hold, nullptr);

    // An opener of this copy waits for the holder, then gives up with the layer's words for a
    // database in use.
    DbConnection waiting;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waiting.OpenWaiting(db_, 300));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(DbFailureCauseOf(waiting.ErrorText()), DbFailureCause::Locked)
        << waiting.ErrorText().toStdString();
    // Another copy cannot open it either, not even to read: it waits.  The holder removes the
    // file; the copy then finds it gone (never an empty new one).
    OtherCopy other(db_, "idle");
    EXPECT_FALSE(other.WaitUntilHolding(700));
    EXPECT_TRUE(other.Said().isEmpty()) << other.Said().toStdString();
    ASSERT_TRUE(QFile::remove(db_));
    hold.reset();
    EXPECT_FALSE(other.WaitUntilHolding());
    EXPECT_TRUE(other.Said().startsWith("X ")) << other.Said().toStdString();
    EXPECT_TRUE(QString::fromUtf8(other.Said()).contains(QStringLiteral("不存在")))
        << other.Said().toStdString();
    EXPECT_FALSE(QFileInfo::exists(db_));
}

TEST_F(DbOpenMarkTest, MarksLeaveNothingBehindOnceTheLastConnectionCloses) {
    {
        DbConnection a;
        DbConnection b;
        ASSERT_TRUE(a.Open(db_));
        ASSERT_TRUE(b.OpenWaiting(db_, 100));
        EXPECT_EQ(MarkFolderEntries(), QStringList{QStringLiteral("cw7.mdb")});
        EXPECT_EQ(DbDetail::OpenMarkPath(db_), SysDataDir + QStringLiteral(".inuse/cw7.mdb"));
        b.Close();
        EXPECT_EQ(MarkFolderEntries(), QStringList{QStringLiteral("cw7.mdb")});  // a still has it
    }
    DbDetail::DropIdle();
    EXPECT_TRUE(MarkFolderEntries().isEmpty());
    {
        std::unique_ptr<DbSoleUse> hold;
        ASSERT_FALSE(IsDbOpenElsewhere(db_, &hold));
    }
    EXPECT_TRUE(MarkFolderEntries().isEmpty());
    // Only the empty folder of the marks is left beside the database; file listings never see it.
    EXPECT_EQ(QDir(SysDataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral(".inuse"), QStringLiteral("cw7.mdb")}));
    EXPECT_EQ(QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("cw7.mdb")});
}

TEST_F(DbOpenMarkTest, MarksOfKilledCopiesAreRemovedAndHeldOnesKept) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const QString other = folder_.MakeDb(QStringLiteral("cw8.mdb"), std::nullopt,
                                         QStringLiteral("create table t (v integer)"));
    {
        OtherCopy killed(db_, "idle");
        ASSERT_TRUE(killed.WaitUntilHolding()) << killed.Said().toStdString();
        killed.KillHard();
    }
    // The killed copy's lock went with it; its mark file stayed.
    EXPECT_EQ(MarkFolderEntries(), QStringList{QStringLiteral("cw7.mdb")});
    DbConnection held;
    ASSERT_TRUE(held.Open(other));
    EXPECT_EQ(MarkFolderEntries(),
              (QStringList{QStringLiteral("cw7.mdb"), QStringLiteral("cw8.mdb")}));

    RemoveStaleOpenMarks(SysDataDir);
    EXPECT_EQ(MarkFolderEntries(), QStringList{QStringLiteral("cw8.mdb")});
    EXPECT_TRUE(IsDbOpenElsewhere(other));
    EXPECT_FALSE(IsDbOpenElsewhere(db_));
    held.Close();
    DbDetail::DropIdle();
    RemoveStaleOpenMarks(SysDataDir);
    EXPECT_TRUE(MarkFolderEntries().isEmpty());
}

// While a connection of another program copy or of this one waits for the write lock another
// holds, the other connections of the database see it waiting, the holder too; once it has the
// lock (its transaction still open) nobody sees it waiting any more.  Nobody waiting is never
// seen as waiting.
TEST_F(DbOpenMarkTest, AConnectionWaitingForTheLockIsSeenUntilItHasIt) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    for (const bool otherCopy : {true, false}) {
        SCOPED_TRACE(otherCopy ? "a connection of another copy" : "a connection of this copy");
        DbConnection holder;
        DbConnection looker;
        ASSERT_TRUE(holder.Open(db_));
        ASSERT_TRUE(looker.Open(db_));
        EXPECT_EQ(looker.AnotherWaits(), false);
        ASSERT_TRUE(holder.Exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_EQ(looker.AnotherWaits(), false);
        EXPECT_EQ(holder.AnotherWaits(), false);

        std::unique_ptr<OtherCopy> other;
        std::atomic<bool> had{false};
        TestSupport::Gate done;
        std::thread waiter;
        if (otherCopy) {
            other = std::make_unique<OtherCopy>(db_, "tx");  // waits for the lock to begin
        } else {
            waiter = std::thread([this, &had, &done] {
                DbConnection conn;
                if (conn.Open(db_)) {
                    DbTransaction tx(conn);
                    had = tx.IsActive();
                    done.Wait();
                }
            });
        }
        // (Its flag is down only while it looks at the lock again.)
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return looker.AnotherWaits() == true; }));
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return holder.AnotherWaits() == true; }));
        EXPECT_TRUE(holder.Exec(QStringLiteral("ROLLBACK")));
        if (otherCopy) {
            EXPECT_TRUE(other->WaitUntilHolding()) << other->Said().toStdString();
        } else {
            EXPECT_TRUE(TestSupport::WaitUntil([&had] { return had.load(); }));
        }
        // It has the lock and holds it.
        EXPECT_EQ(looker.AnotherWaits(), false);
        EXPECT_EQ(holder.AnotherWaits(), false);
        if (otherCopy) {
            EXPECT_TRUE(other->Finish());
        } else {
            done.Open();
            waiter.join();
        }
    }
}

TEST_F(DbOpenMarkTest, WhereNoMarkCanBeMadeConnectionsStillOpenAndOnlyTheLockTells) {
    // A file where the marks' folder would be: no mark can be made beside the database.
    DbDetail::DropIdle();
    ASSERT_TRUE(QDir(SysDataDir + QStringLiteral(".inuse")).removeRecursively());
    QFile blocker(SysDataDir + QStringLiteral(".inuse"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DbConnection conn;
    EXPECT_TRUE(conn.Open(db_)) << conn.ErrorText().toStdString();
    std::unique_ptr<DbSoleUse> hold;
    QString why;
    EXPECT_FALSE(IsDbOpenElsewhere(db_, &hold, &why));  // idle: no lock to see
    EXPECT_EQ(hold, nullptr);
    EXPECT_FALSE(why.isEmpty());
    ASSERT_TRUE(conn.Exec(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_TRUE(IsDbOpenElsewhere(db_));
    ASSERT_TRUE(conn.Exec(QStringLiteral("ROLLBACK")));
    // Nor can a connection that waits for a lock be seen.
    EXPECT_EQ(conn.AnotherWaits(), std::nullopt);
    conn.Close();
    EXPECT_TRUE(QFileInfo(SysDataDir + QStringLiteral(".inuse")).isFile());
}

TEST_F(DbOpenMarkTest, AnAttachedDatabaseIsMarkedAndCommittedWithTheMainOne) {
    const QString sys = folder_.MakeDb(QStringLiteral("cwSys.mdb"), std::nullopt,
                                       QStringLiteral("create table s (v integer)"));
    DbConnection conn;
    ASSERT_TRUE(conn.Open(sys));
    // Names that are not plain names, and files that are not databases, are refused; ATTACH
    // never makes a missing file.
    for (const QString& schema : {QStringLiteral("main"), QStringLiteral("x y"),
                                  QStringLiteral("x;drop table s"), QString()}) {
        EXPECT_FALSE(conn.Attach(db_, schema)) << schema.toStdString();
    }
    EXPECT_FALSE(conn.Attach(SysDataDir + QStringLiteral("missing.mdb"), QStringLiteral("zt")));
    EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("missing.mdb")));

    ASSERT_TRUE(conn.Attach(db_, QStringLiteral("zt"))) << conn.ErrorText().toStdString();
    EXPECT_TRUE(IsDbOpenElsewhere(db_));
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        ASSERT_TRUE(conn.Exec(QStringLiteral("insert into s values (2)")));
        ASSERT_TRUE(conn.Exec(QStringLiteral("update zt.t set v = 2")));
        // Another connection waits for both files.
        DbConnection other;
        ASSERT_TRUE(other.OpenWaiting(db_, 50));
        EXPECT_FALSE(other.Exec(QStringLiteral("update t set v = 3")));
    }
    EXPECT_EQ(GetSqlRecordCount(sys, QStringLiteral("select * from s")), 0);
    EXPECT_EQ(GetSqlRecordCount(db_, QStringLiteral("select * from t where v = 1")), 1);
    {
        DbTransaction tx(conn);
        ASSERT_TRUE(conn.Exec(QStringLiteral("insert into s values (2)")));
        ASSERT_TRUE(conn.Exec(QStringLiteral("update zt.t set v = 2")));
        ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(GetSqlRecordCount(sys, QStringLiteral("select * from s")), 1);
    EXPECT_EQ(GetSqlRecordCount(db_, QStringLiteral("select * from t where v = 2")), 1);
    conn.Close();
    DbDetail::DropIdle();
    EXPECT_FALSE(IsDbOpenElsewhere(db_));
}

}  // namespace
