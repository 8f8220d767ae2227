// The watch that gives a window its turns while a connection works: the ticks of running
// statements, and Poll for the work in memory between them.

#include "core/db/BusyTicks.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QProcess>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Waits.h"

namespace {

class BusyTicksTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = folder_.MakeDb(QStringLiteral("cwSys.mdb"), DbSchema::DbKind::System);
        ASSERT_TRUE(watched_.Open(file_));
        ASSERT_TRUE(other_.Open(file_));
    }

    // Another copy of the program holding the database (the helper's "hold" `how`) until a line
    // reaches it.
    void StartCopy(QProcess& copy, const char* how) {
        copy.start(QStringLiteral(TAVRIX_DB_PROCESS_HELPER),
                   {QStringLiteral("hold"), file_, QString::fromLatin1(how),
                    QString::number(TestSupport::kHangMs)});
        ASSERT_TRUE(copy.waitForStarted(TestSupport::kHangMs));
        QByteArray said;
        ASSERT_TRUE(TestSupport::WaitForOutput(copy, "H", &said)) << said.constData();
    }

    DbTest::DataFolder folder_;
    QString file_;
    DbConnection watched_;
    DbConnection other_;
};

// Poll ticks the watch of its own connection only, and nothing once the watch has gone.
TEST_F(BusyTicksTest, PollTicksTheWatchOfItsConnection) {
    int ticks = 0;
    {
        const BusyTicks watch(
            watched_, [&] { ++ticks; }, std::chrono::milliseconds(0));
        BusyTicks::Poll(watched_);
        EXPECT_EQ(ticks, 1);
        BusyTicks::Poll(other_);
        EXPECT_EQ(ticks, 1);
        BusyTicks::Poll(watched_);
        EXPECT_EQ(watch.Ticks(), 2);
    }
    BusyTicks::Poll(watched_);
    EXPECT_EQ(ticks, 2);
    // A statement of the connection after the watch has gone calls no tick either.
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQueryInConn(
        q, watched_,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "100000) SELECT count(*) AS c FROM n")));
    EXPECT_EQ(ticks, 2);
}

// The first tick is due after `first` when given (a window that had its last turn a while ago),
// every later one after `every`.
TEST_F(BusyTicksTest, TheFirstTickIsDueAfterItsOwnTime) {
    const struct {
        const char* name;
        std::optional<std::chrono::milliseconds> first;
        int ticks;  // after two polls, an hour apart from none
    } cases[] = {
        {"due at once", std::chrono::milliseconds(0), 1},
        {"due after an hour", std::chrono::hours(1), 0},
        {"due as every one", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ticks = 0;
        const BusyTicks watch(
            watched_, [&] { ++ticks; }, std::chrono::hours(1), c.first);
        BusyTicks::Poll(watched_);
        BusyTicks::Poll(watched_);
        EXPECT_EQ(ticks, c.ticks);
    }
}

// A tick that polls again (a window whose turn leads to more work in memory) is not entered
// twice.
TEST_F(BusyTicksTest, APollWithinATickDoesNotTickAgain) {
    int ticks = 0;
    const BusyTicks watch(
        watched_,
        [&] {
            ++ticks;
            BusyTicks::Poll(watched_);
        },
        std::chrono::milliseconds(0));
    BusyTicks::Poll(watched_);
    EXPECT_EQ(ticks, 1);
}

// A statement that waits for another copy's lock ticks as a running one does: here the first
// tick lets the other copy (a process holding a write transaction) end it, and the wait then takes
// the lock.
TEST_F(BusyTicksTest, AStatementWaitingForAnotherCopysLockTicks) {
    QProcess copy;
    ASSERT_NO_FATAL_FAILURE(StartCopy(copy, "tx"));
    int ticks = 0;
    {
        const BusyTicks watch(
            watched_,
            [&] {
                if (++ticks == 1) {
                    copy.write("go\n");
                    copy.waitForBytesWritten(TestSupport::kHangMs);
                }
            },
            std::chrono::milliseconds(0));
        DbTransaction mine(watched_);
        EXPECT_TRUE(mine.IsActive()) << qPrintable(mine.ErrorText());
    }
    EXPECT_GT(ticks, 0);
    copy.closeWriteChannel();
    EXPECT_TRUE(copy.state() == QProcess::NotRunning || copy.waitForFinished(TestSupport::kHangMs));
}

// A statement the watched connection runs on another thread (a commit handed to a thread while
// the window takes its turns) calls no tick there.
TEST_F(BusyTicksTest, AStatementOnAnotherThreadDoesNotTick) {
    int ticks = 0;
    const BusyTicks watch(
        watched_, [&] { ++ticks; }, std::chrono::milliseconds(0));
    const QString counting = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "SELECT count(*) AS c FROM n");
    std::thread thread([&] {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQueryInConn(q, watched_, counting));
    });
    thread.join();
    EXPECT_EQ(ticks, 0);
    // The same statement on the watch's own thread ticks.
    std::unique_ptr<DbQuery> q;
    EXPECT_TRUE(OpenQueryInConn(q, watched_, counting));
    EXPECT_GT(ticks, 0);
}

// A check's commit runs on a thread of its own while the window takes its turns; when it waits
// for another copy's read to end, its wait calls no tick there (the window's turn would run on two
// threads at once), on the watch's own thread it does.  The first tick on the watch's thread ends
// the other copy's read; on another thread the commit waits its short wait out and fails.
TEST_F(BusyTicksTest, ACommitWaitingForAnotherCopysReadTicksOnTheWatchsThreadOnly) {
    const struct {
        const char* name;
        bool onAnotherThread;
        bool committed;
    } cases[] = {
        {"on the watch's thread", false, true},
        {"on another thread", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess copy;
        ASSERT_NO_FATAL_FAILURE(StartCopy(copy, "read"));
        const std::thread::id watchers = std::this_thread::get_id();
        int ticksHere = 0;
        int ticksElsewhere = 0;
        bool committed = false;
        {
            const BusyTicks watch(
                watched_,
                [&] {
                    if (std::this_thread::get_id() != watchers) {
                        ++ticksElsewhere;
                    } else if (++ticksHere == 1) {
                        copy.write("go\n");
                        copy.waitForBytesWritten(TestSupport::kHangMs);
                    }
                },
                std::chrono::milliseconds(0));
            watched_.SetBusyWait(c.onAnotherThread ? 200 : DbDetail::kBusyTimeoutMs);
            DbTransaction mine(watched_);
            ASSERT_TRUE(mine.IsActive()) << qPrintable(mine.ErrorText());
            ASSERT_TRUE(watched_.Exec(QStringLiteral("insert into zyGL (mc) values ('x')")));
            if (c.onAnotherThread) {
                std::thread thread([&] { committed = mine.Commit(); });
                thread.join();
            } else {
                committed = mine.Commit();
            }
            watched_.SetBusyWait(DbDetail::kBusyTimeoutMs);
        }
        EXPECT_EQ(committed, c.committed);
        EXPECT_EQ(ticksElsewhere, 0);
        EXPECT_EQ(ticksHere > 0, !c.onAnotherThread);
        copy.closeWriteChannel();
        EXPECT_TRUE(copy.state() == QProcess::NotRunning ||
                    copy.waitForFinished(TestSupport::kHangMs));
    }
}

}  // namespace
