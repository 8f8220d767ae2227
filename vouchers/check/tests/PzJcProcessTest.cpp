// The data check against other processes (PzJcProcessHelper.cpp): a run killed inside a check's
// transaction leaves the set as it was before that check (as the last block of repairs committed
// left it, where a check writes its repairs in blocks), a copy saving vouchers while the check
// runs loses none of them and keeps each check's repairs whole, and a copy's save at any of the
// window's turns during a check, between the pieces of its reads, or before its writes gets
// through without waiting out its busy timeout; a save that waits for the lock while a block of
// repairs is written gets in before the next block, and so does a plain SQLite writer's (a program
// that is no copy of this one, waiting SQLite's own way), before the first block of a write too
// once the check has held the lock a second.

#include <signal.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "tests/support/MonthSumsCheck.h"
#include "tests/support/Waits.h"
#include "vouchers/check/IncomeExpenseChecks.h"
#include "vouchers/check/tests/PzJcFixture.h"

using namespace PzJcTest;

namespace {

const QString kHelper = QStringLiteral(PZJC_PROCESS_HELPER);

struct HelperRun {
    QStringList out;
    bool crashed = false;
};

HelperRun RunHelper(const QStringList& args) {
    QProcess child;
    child.start(kHelper, args);
    HelperRun run;
    if (!child.waitForStarted(TestSupport::kHangMs)) {
        ADD_FAILURE() << "the helper did not start";
        return run;
    }
    if (!child.waitForFinished(TestSupport::kHangMs)) {
        child.kill();
        child.waitForFinished(TestSupport::kHangMs);
        ADD_FAILURE() << "the helper did not end in time";
    }
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.out = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// The state of process `pid` as /proc/<pid>/stat gives it ("T" stopped, "Z" ended); empty when
// it is gone.
QByteArray ProcessState(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');  // the state follows the program's name
    return name < 0 ? QByteArray() : line.mid(name + 2, 1);
}

// Whether process `pid` holds a lock of some file (/proc/locks, where SQLite's locks are seen);
// false, failing the test, when that cannot be read.
bool HoldsALock(pid_t pid) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "/proc/locks cannot be read";
        return false;
    }
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 1073741826 1073742335", a waiter's with "->"
        QList<QByteArray> fields = line.simplified().split(' ');
        fields.removeAll(QByteArrayLiteral("->"));
        if (fields.value(4) == QByteArray::number(pid)) {
            return true;
        }
    }
    return false;
}

// Stops `writer` (SIGSTOP) between two of its looks at the set's lock, so that it looks again only
// once it is let go on (SIGCONT): stopped holding no lock, in none of its looks.  A stop that
// caught it inside a look is undone and made again.  False when it could not be stopped so.
bool StopBetweenLooks(const QProcess& writer) {
    const auto pid = static_cast<pid_t>(writer.processId());
    bool ended = false;
    const bool stopped = TestSupport::WaitUntil([&] {
        ::kill(pid, SIGSTOP);
        QByteArray state;
        TestSupport::WaitUntil([&] {
            state = ProcessState(pid);
            return state == "T" || state == "Z" || state.isEmpty();
        });
        ended = state != "T";
        if (ended || !HoldsALock(pid)) {
            return true;
        }
        ::kill(pid, SIGCONT);
        return false;
    });
    return stopped && !ended;
}

class PzJcProcessTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        ASSERT_TRUE(QFileInfo::exists(kHelper)) << qPrintable(kHelper);
    }
    // One repair for each of the chart, item and balance checks.
    void PlantRepairs() {
        Exec(QStringLiteral("UPDATE kjkmGL SET py = '' WHERE dm = '1122'"));
        Exec(QStringLiteral("UPDATE fzkmGL SET bh = 2 WHERE ID = 1"));
        Exec(
            QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) "
                           "VALUES (2024, 1, '1999', 0, 0, 0, 12.5, 12.5)"));
    }
    QStringList Repairs() {
        return Column(QStringLiteral("SELECT py FROM kjkmGL WHERE dm = '1122'")) +
               Column(QStringLiteral("SELECT bh FROM fzkmGL WHERE ID = 1")) +
               Column(QStringLiteral("SELECT count(*) FROM yeGL WHERE kjdm = '1999'"));
    }
    // The vouchers of 2024, each as its lines' IDs (the lines that share a month, a number and a
    // day are one voucher), in order: the same list after a run means no voucher was lost,
    // doubled, split or merged with another.
    QStringList Vouchers() {
        return Column(QStringLiteral(
            "SELECT group_concat(ID) FROM (SELECT ID, month, pzh, day FROM pzGL WHERE year = 2024 "
            "ORDER BY ID) GROUP BY month, pzh, day ORDER BY 1"));
    }
    // The numbers of 2024 that two vouchers of one month carry (on different days).
    QStringList SharedNumbers() {
        return Column(
            QStringLiteral("SELECT month || '#' || pzh FROM pzGL WHERE year = 2024 GROUP BY "
                           "month, pzh HAVING count(DISTINCT day) > 1"));
    }
    // The numbers missing below March's highest, and how many vouchers March holds.
    QStringList MarchGaps() {
        QStringList gaps;
        int expected = 1;
        const QStringList numbers = Column(QStringLiteral(
            "SELECT DISTINCT pzh FROM pzGL WHERE year = 2024 AND month = 3 ORDER BY pzh"));
        for (const QString& number : numbers) {
            for (; expected < number.toInt(); ++expected) {
                gaps << QString::number(expected);
            }
            expected = number.toInt() + 1;
        }
        return gaps << QStringLiteral("%1 vouchers").arg(numbers.size());
    }
};

}  // namespace

TEST_F(PzJcProcessTest, AKillInsideACheckLeavesTheSetAsBeforeThatCheck) {
    struct Case {
        const char* check;
        QStringList repairs;  // py of 1122, kind of item 1, balances of 1999
    };
    const std::vector<Case> cases{
        {"CheckKjkm", {QString(), QStringLiteral("2"), QStringLiteral("1")}},
        {"CheckFzkm", {QStringLiteral("yszk"), QStringLiteral("2"), QStringLiteral("1")}},
        {"CheckYe", {QStringLiteral("yszk"), QStringLiteral("1"), QStringLiteral("1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        RemakeSet();
        PlantRepairs();
        DbDetail::DropIdle();
        const HelperRun killed =
            RunHelper({QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"),
                       QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("3"),
                       QStringLiteral("--kill"), QString::fromLatin1(c.check)});
        EXPECT_TRUE(killed.crashed);
        EXPECT_EQ(killed.out, QStringList{QStringLiteral("S")});
        EXPECT_EQ(Repairs(), c.repairs);
    }
    // A run to its end afterwards makes every repair.
    const HelperRun whole =
        RunHelper({QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"),
                   QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("3")});
    EXPECT_EQ(whole.out, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(Repairs(),
              (QStringList{QStringLiteral("yszk"), QStringLiteral("1"), QStringLiteral("0")}));
}

TEST_F(PzJcProcessTest, AKillInsideTheDefinitionOrVoucherCheckLeavesItsWritesOld) {
    // A definition without lines (deleted by CheckPzAutoDefs) and a voucher whose lines are
    // numbered 0 (numbered again by CheckPzGL).
    const auto plant = [this] {
        Exec(QStringLiteral("INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0) VALUES (3, 3, '0', '空')"));
        Exec(QStringLiteral("UPDATE pzGL SET XhinPzh = 0 WHERE year = 2024 AND month = 3"));
    };
    const auto state = [this] {
        return Column(QStringLiteral("SELECT count(*) FROM pzautoMcGL2 WHERE bh = 3")) +
               Column(QStringLiteral("SELECT group_concat(XhinPzh) FROM (SELECT XhinPzh FROM "
                                     "pzGL WHERE year = 2024 AND month = 3 ORDER BY ID)"));
    };
    struct Case {
        const char* check;
        QStringList state;  // the definition left, the line numbers of the voucher
    };
    for (const Case& c : {Case{"CheckPzAutoDefs", {QStringLiteral("1"), QStringLiteral("0,0,0")}},
                          Case{"CheckPzGL", {QStringLiteral("0"), QStringLiteral("0,0,0")}}}) {
        SCOPED_TRACE(c.check);
        RemakeSet();
        plant();
        DbDetail::DropIdle();
        const HelperRun killed =
            RunHelper({QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"),
                       QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("3"),
                       QStringLiteral("--kill"), QString::fromLatin1(c.check)});
        EXPECT_TRUE(killed.crashed);
        EXPECT_EQ(killed.out, QStringList{QStringLiteral("S")});
        EXPECT_EQ(state(), c.state);
    }
    const HelperRun whole =
        RunHelper({QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"),
                   QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("3")});
    EXPECT_EQ(whole.out, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(state(), (QStringList{QStringLiteral("0"), QStringLiteral("1,2,3")}));
}

// Each month is renumbered whole or not at all: a copy killed inside a month's statement or just
// before the block that holds a month commits leaves that month's numbers as they were, the months
// committed before it renumbered.
TEST_F(PzJcProcessTest, AKillInsideAMonthsGapClosingLeavesThatMonthsNumbersOld) {
    const QString numbers = QStringLiteral(
        "SELECT month || ':' || group_concat(pzh) FROM (SELECT DISTINCT month, pzh FROM pzGL "
        "WHERE year = 2024 AND month <= 2 ORDER BY month, pzh) GROUP BY month ORDER BY month");
    struct Case {
        const char* name;
        QStringList kill;  // the helper's arguments that kill it
        bool trigger;      // a trigger of the set kills it at February's first new number
    };
    for (const Case& c : {Case{"inside February's statement", {QStringLiteral("--kill-sql")}, true},
                          Case{"before February's block commits",
                               {QStringLiteral("--kill"), QStringLiteral("ClosePzhGaps:2"),
                                QStringLiteral("--one-repair-a-block")},
                               false}}) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        // January numbered 2, February 3: both have a gap.
        Exec(QStringLiteral("UPDATE pzGL SET pzh = 2 WHERE year = 2024 AND month = 1"));
        Exec(QStringLiteral("UPDATE pzGL SET pzh = 3 WHERE year = 2024 AND month = 2"));
        if (c.trigger) {
            Exec(QStringLiteral(
                "CREATE TRIGGER kill_in_february AFTER UPDATE OF pzh ON pzGL WHEN new.year = "
                "2024 AND new.month = 2 BEGIN SELECT pzjc_kill(); END"));
        }
        DbDetail::DropIdle();
        const HelperRun killed =
            RunHelper(QStringList{QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"),
                                  QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("3"),
                                  QStringLiteral("--gaps")} +
                      c.kill);
        EXPECT_TRUE(killed.crashed);
        EXPECT_EQ(killed.out, QStringList{QStringLiteral("S")});
        EXPECT_EQ(Column(numbers), (QStringList{QStringLiteral("1:1"), QStringLiteral("2:3")}));
        EXPECT_EQ(
            Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE year = 2024 AND month = 2")),
            QStringList{QStringLiteral("2")});
        if (c.trigger) {
            Exec(QStringLiteral("DROP TRIGGER kill_in_february"));
        }
        const HelperRun whole = RunHelper(
            {QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"), QStringLiteral("2024"),
             QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("--gaps")});
        EXPECT_EQ(whole.out, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(Column(numbers), (QStringList{QStringLiteral("1:1"), QStringLiteral("2:1")}));
    }
}

// A busy month's gap closing written in blocks (two thousand vouchers after a gap, a voucher a
// block): a kill inside or between its blocks, at a point the test chooses or from outside at any
// moment, leaves every voucher once with a number of its own, the month's first vouchers
// renumbered and the gap moved later; the next check closes it.
TEST_F(PzJcProcessTest, AKillAmongTheBlocksOfAMonthsGapClosingLeavesEveryVoucherOnce) {
    struct Case {
        const char* name;
        QStringList kill;  // the helper's arguments that kill it; killed from outside when empty
        const char* gap;   // March's missing number left; any one or none when null
        bool trigger;      // a trigger kills it as voucher 101 is numbered 100
    };
    for (const Case& c :
         {Case{"before March's first block commits",
               {QStringLiteral("--kill"), QStringLiteral("ClosePzhGaps:1")},
               "2",
               false},
          Case{"before March's fiftieth block commits",
               {QStringLiteral("--kill"), QStringLiteral("ClosePzhGaps:50")},
               "51",
               false},
          Case{"inside a block's statement", {QStringLiteral("--kill-sql")}, "100", true},
          Case{"from outside", {}, nullptr, false}}) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        CopiesOfMarchsFirst(2000);
        if (c.trigger) {
            Exec(QStringLiteral(
                "CREATE TRIGGER kill_at_100 AFTER UPDATE OF pzh ON pzGL WHEN new.year = 2024 AND "
                "new.month = 3 AND new.pzh = 100 BEGIN SELECT pzjc_kill(); END"));
        }
        const QStringList vouchers = Vouchers();
        DbDetail::DropIdle();
        const QStringList run{QStringLiteral("run"),     SysDataDir,
                              QStringLiteral("cw1.mdb"), QStringLiteral("2024"),
                              QStringLiteral("1"),       QStringLiteral("3"),
                              QStringLiteral("--gaps")};
        const QStringList fine{QStringLiteral("--one-repair-a-block")};
        if (!c.kill.isEmpty()) {
            const HelperRun killed = RunHelper(run + fine + c.kill);
            EXPECT_TRUE(killed.crashed);
            EXPECT_EQ(killed.out, QStringList{QStringLiteral("S")});
        } else {
            // Killed once the gap closing's twentieth write transaction is about to begin:
            // somewhere in the two thousand blocks that follow.
            QProcess child;
            child.start(kHelper, run + fine + QStringList{QStringLiteral("--say-writes")});
            ASSERT_TRUE(child.waitForStarted(TestSupport::kHangMs));
            QByteArray said;
            EXPECT_TRUE(TestSupport::WaitUntil([&] {
                child.waitForReadyRead(10);
                said += child.readAllStandardOutput();
                return said.count("W ClosePzhGaps") >= 20 || child.state() == QProcess::NotRunning;
            }));
            child.kill();
            ASSERT_TRUE(child.waitForFinished(TestSupport::kHangMs));
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << said.constData();
        }
        // Every voucher once, none sharing a number; at most the one gap, further on.
        EXPECT_EQ(Vouchers(), vouchers);
        EXPECT_EQ(SharedNumbers(), QStringList());
        const QStringList gaps = MarchGaps();
        EXPECT_EQ(gaps.last(), QStringLiteral("2001 vouchers"));
        if (c.gap != nullptr) {
            EXPECT_EQ(gaps, (QStringList{QString::fromLatin1(c.gap), gaps.last()}));
        } else {
            EXPECT_EQ(gaps.size(), 2) << qPrintable(gaps.join(u' '));
        }
        if (c.trigger) {
            Exec(QStringLiteral("DROP TRIGGER kill_at_100"));
        }
        const HelperRun whole = RunHelper(run);
        EXPECT_EQ(whole.out, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(Vouchers(), vouchers);
        EXPECT_EQ(MarchGaps(), QStringList{QStringLiteral("2001 vouchers")});
    }
}

// Another program copy saves vouchers into March as voucher entry numbers them (one more than the
// month's highest) while the data check closes March's gaps again and again, a voucher a block:
// each saved voucher is kept once with its two lines under one number, no voucher is lost,
// doubled or merged, no number is shared, and the last check numbers March 1, 2, 3, ...
TEST_F(PzJcProcessTest, VouchersSavedIntoAMonthWhileItsGapsCloseAreAllKept) {
    CopiesOfMarchsFirst(200);
    const QStringList vouchers = Vouchers();
    DbDetail::DropIdle();
    QProcess writer;
    writer.start(kHelper, {QStringLiteral("append"), Db(), QStringLiteral("3000")});
    ASSERT_TRUE(writer.waitForStarted(TestSupport::kHangMs));
    pieceTime = std::chrono::milliseconds(0);
    int runs = 0;
    while (runs == 0 || writer.state() == QProcess::Running) {
        // A gap at 2 again: every voucher of March after the first moves a number on.
        Exec(QStringLiteral(
            "UPDATE pzGL SET pzh = pzh + 1 WHERE year = 2024 AND month = 3 AND pzh >= 2"));
        const RunOutput out = RunYear(2024, 1, 3, false, true);
        ASSERT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
        ++runs;
        EXPECT_EQ(SharedNumbers(), QStringList());
        writer.waitForFinished(10);
    }
    ASSERT_TRUE(writer.state() == QProcess::NotRunning ||
                writer.waitForFinished(TestSupport::kHangMs));
    const QStringList out =
        QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const qsizetype saved = std::count_if(out.cbegin(), out.cend(), [](const QString& line) {
        return line.startsWith(QStringLiteral("D "));
    });
    ASSERT_GT(saved, 0);
    const RunOutput last = RunYear(2024, 1, 3, false, true);
    ASSERT_EQ(last.result.outcome, PzJcRunOutcome::Finished) << qPrintable(last.result.message);
    EXPECT_EQ(MarchGaps(), QStringList{QStringLiteral("%1 vouchers").arg(201 + saved)});
    EXPECT_EQ(SharedNumbers(), QStringList());
    // The vouchers there were before, and each saved one alone, once.
    EXPECT_EQ(Column(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID, month, pzh, day "
                                    "FROM pzGL WHERE year = 2024 AND zy NOT LIKE '追加%' ORDER "
                                    "BY ID) GROUP BY month, pzh, day ORDER BY 1")),
              vouchers);
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM pzGL WHERE year = 2024 "
                                    "AND month = 3 GROUP BY pzh, day HAVING max(zy LIKE '追加%') "
                                    "AND NOT (count(*) = 2 AND count(DISTINCT zy) = 1))")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Column(QStringLiteral("SELECT count(DISTINCT zy) || ' ' || count(*) FROM pzGL "
                                    "WHERE zy LIKE '追加%'")),
              QStringList{QStringLiteral("%1 %2").arg(saved).arg(saved * 2)});
    EXPECT_GT(runs, 0);
}

TEST_F(PzJcProcessTest, VouchersSavedDuringARunAreAllKept) {
    QProcess writer;
    writer.start(kHelper, {QStringLiteral("write"), Db(), QStringLiteral("3000")});
    ASSERT_TRUE(writer.waitForStarted(TestSupport::kHangMs));
    // The data check runs again and again while the other copy saves.
    int runs = 0;
    QElapsedTimer timer;
    timer.start();
    while (writer.state() == QProcess::Running && timer.elapsed() < 20000) {
        PlantRepairs();
        const RunOutput out = RunYear();
        ASSERT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
        ++runs;
        EXPECT_EQ(Repairs(),
                  (QStringList{QStringLiteral("yszk"), QStringLiteral("1"), QStringLiteral("0")}));
        writer.waitForFinished(10);
    }
    ASSERT_TRUE(writer.state() == QProcess::NotRunning ||
                writer.waitForFinished(TestSupport::kHangMs));
    EXPECT_GT(runs, 0);
    const QStringList out =
        QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList saved;
    for (const QString& line : out) {
        if (line.startsWith(QStringLiteral("D "))) {
            saved << line.mid(2);
        }
    }
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(Column(QStringLiteral("SELECT pzh FROM pzGL WHERE zy = '写入' AND XhinPzh = 1 "
                                    "ORDER BY pzh")),
              saved);
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE zy = '写入'")),
              QStringList{QString::number(saved.size() * 2)});
}

// A kill between the blocks of repairs of a check leaves the set as the blocks committed before
// it left it: the voucher check moves a voucher of month 13, numbers a voucher's lines again and
// clears a stray quantity, each in a block of its own; the month sums are built afresh a month at
// a time (here a repair a block).
TEST_F(PzJcProcessTest, AKillAmongTheBlocksOfACheckLeavesTheBlocksCommittedBeforeIt) {
    const auto plant = [this] {
        Exec(QStringLiteral(
            "UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND pzh = 1"));
        Exec(QStringLiteral("UPDATE pzGL SET XhinPzh = 0 WHERE year = 2024 AND month = 2"));
        Exec(
            QStringLiteral("UPDATE pzGL SET jfSL = 3, jfDJ = 5 WHERE year = 2024 AND month = 1 "
                           "AND kjdm = '1001'"));
        Exec(
            QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 10000 WHERE keyYear = 2024 AND "
                           "keyMonth IN (1, 2) AND keyKjdm IN ('1001', '5001001')"));
    };
    // Month 13 left, the numbers of February's voucher, the stray quantity, the month sums of
    // January and February that differ from their lines.
    const auto state = [this] {
        return Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE month = 13")) +
               Column(QStringLiteral("SELECT group_concat(XhinPzh) FROM (SELECT XhinPzh FROM "
                                     "pzGL WHERE year = 2024 AND month = 2 ORDER BY ID)")) +
               Column(QStringLiteral("SELECT jfSL FROM pzGL WHERE year = 2024 AND month = 1 AND "
                                     "kjdm = '1001'")) +
               QStringList{QString::number(TestSupport::MonthSumsDifferences(Db()).size())};
    };
    struct Case {
        const char* kill;
        QStringList state;
    };
    const QString one = QStringLiteral("3");  // its three lines
    const QString none = QStringLiteral("0");
    const QString old = QStringLiteral("0,0");
    const QString renumbered = QStringLiteral("1,2");
    const QString stray = QStringLiteral("3");
    const QString cleared = QStringLiteral("0");
    for (const Case& c :
         {Case{"CheckMonthSums", {one, old, stray, QStringLiteral("2")}},
          Case{"CheckMonthSums:2", {one, old, stray, QStringLiteral("1")}},
          Case{"CheckPzGL", {one, old, stray, none}}, Case{"CheckPzGL:2", {none, old, stray, none}},
          Case{"CheckPzGL:3", {none, renumbered, stray, none}}}) {
        SCOPED_TRACE(c.kill);
        RemakeSet();
        plant();
        DbDetail::DropIdle();
        const HelperRun killed = RunHelper(
            {QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"), QStringLiteral("2024"),
             QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("--kill"),
             QString::fromLatin1(c.kill), QStringLiteral("--one-repair-a-block")});
        EXPECT_TRUE(killed.crashed);
        EXPECT_EQ(killed.out, QStringList{QStringLiteral("S")});
        EXPECT_EQ(state(), c.state);
    }
    const HelperRun whole =
        RunHelper({QStringLiteral("run"), SysDataDir, QStringLiteral("cw1.mdb"),
                   QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("3")});
    EXPECT_EQ(whole.out, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(state(), (QStringList{none, renumbered, cleared, none}));
}

// Another program copy saves a voucher at each of the window's turns during a run (between the
// pieces of the checks' reads, here a voucher a piece, and between the months of the month sums)
// and just before each write transaction of a check: every save gets through, none waits out its
// busy timeout as it did while a check's one transaction held the set.
TEST_F(PzJcProcessTest, AnotherCopysSaveGetsThroughAtEveryTurnOfTheRun) {
    // Two hundred copies of voucher 2024.3 #1 after a gap, a month sum to build afresh, a voucher
    // of month 13 to move, a voucher's lines to number again, and gaps in January and February
    // (the run closes the gaps too).
    CopiesOfMarchsFirst(200);
    Exec(
        QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 10000 WHERE keyYear = 2024 AND "
                       "keyMonth = 1 AND keyKjdm = '1001'"));
    Exec(QStringLiteral("UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND pzh = 1"));
    Exec(QStringLiteral("UPDATE pzGL SET XhinPzh = 0 WHERE year = 2024 AND month = 2"));
    Exec(QStringLiteral("UPDATE pzGL SET pzh = 2 WHERE year = 2024 AND month = 1"));
    Exec(QStringLiteral("UPDATE pzGL SET pzh = 3 WHERE year = 2024 AND month = 2"));
    DbDetail::DropIdle();
    QProcess copy;
    copy.start(kHelper, {QStringLiteral("serve"), Db()});
    ASSERT_TRUE(copy.waitForStarted(TestSupport::kHangMs));
    QStringList answers;
    // One save, its answer awaited (a save that waits out its busy timeout still answers well
    // within the deadline); none once one has failed.
    const auto save = [&] {
        if (!answers.isEmpty() && !answers.last().startsWith(u'D')) {
            return;
        }
        copy.write("save\n");
        QElapsedTimer waited;
        waited.start();
        while (!copy.canReadLine() && waited.elapsed() < TestSupport::kHangMs &&
               copy.state() == QProcess::Running) {
            copy.waitForReadyRead(100);
        }
        answers << (copy.canReadLine() ? QString::fromUtf8(copy.readLine()).trimmed()
                                       : QStringLiteral("no answer"));
    };
    // The blocks of the gap closing, the saves stopping after its first 40 (a save at every turn
    // of March's blocks, which are a voucher each, would give it one more voucher to number at
    // each, as long as the saves go on).
    int gapBlocks = 0;
    yield = [&] {
        if (gapBlocks <= 40) {
            save();
        }
    };
    beforeWrite = [&](const QString& check) {
        gapBlocks += check == QLatin1String("ClosePzhGaps") ? 1 : 0;
        yield();
    };
    pieceTime = std::chrono::milliseconds(0);
    const RunOutput out = RunYear(2024, 1, 3, true, true);
    yield = nullptr;
    beforeWrite = nullptr;
    copy.closeWriteChannel();
    ASSERT_TRUE(copy.waitForFinished(TestSupport::kHangMs));
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
    QStringList failed;
    for (const QString& answer : answers) {
        if (!answer.startsWith(QStringLiteral("D "))) {
            failed << answer;
        }
    }
    EXPECT_EQ(failed, QStringList());
    // A save between each two of the vouchers read (and more).
    EXPECT_GT(answers.size(), 200);
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE zy = '写入'")),
              QStringList{QString::number(answers.size() * 2)});
    // The repairs made all the same.
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE month = 13")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(TestSupport::MonthSumsDifferences(Db()), QStringList());
    // January and February a block each, March a voucher a block, with saves into March
    // between its blocks (after the gap closing had read it): each month numbered 1, 2, 3, ... as
    // it was under the write lock, the vouchers saved meanwhile among them.
    EXPECT_GT(gapBlocks, 200);
    EXPECT_EQ(
        Column(QStringLiteral(
            "SELECT month || ':' || min(pzh) || ':' || (count(*) = max(pzh)) FROM (SELECT "
            "DISTINCT month, pzh FROM pzGL WHERE year = 2024 AND month <= 3) GROUP BY "
            "month ORDER BY month")),
        (QStringList{QStringLiteral("1:1:1"), QStringLiteral("2:1:1"), QStringLiteral("3:1:1")}));
    EXPECT_GT(Column(QStringLiteral("SELECT max(pzh) FROM pzGL WHERE year = 2024 AND month = 3"))
                  .value(0)
                  .toInt(),
              answers.size() + 200);
    EXPECT_TRUE(std::any_of(out.lines.cbegin(), out.lines.cend(), [](const QString& line) {
        return line == QStringLiteral("　☆3月份的凭证号已经重排。");
    }));
}

// Another program copy's save that waits for the lock while a block of the gap closing is being
// written (asked for at the end of each of March's first twenty blocks, a voucher a block, and seen
// waiting) gets in before the next block: each block finds every save asked for before it
// committed.  The saves go into March (numbers from 1001), which the blocks after them number
// with the rest, each voucher once.
TEST_F(PzJcProcessTest, AnotherCopysSaveWaitingDuringABlockGetsInBeforeTheNextBlock) {
    CopiesOfMarchsFirst(60);
    DbDetail::DropIdle();
    QProcess copy;
    copy.start(kHelper, {QStringLiteral("serve"), Db()});
    ASSERT_TRUE(copy.waitForStarted(TestSupport::kHangMs));
    DbConnection looker;
    ASSERT_TRUE(looker.Open(Db()));
    int asked = 0;
    int blocks = 0;
    QStringList behind;  // "asked:saved" at a block that found a save missing
    beforeCommit = [&](const QString& check) {
        if (check != QLatin1String("ClosePzhGaps")) {
            return;
        }
        ++blocks;
        const int saved = Column(QStringLiteral("SELECT count(*) / 2 FROM pzGL WHERE zy = '写入'"))
                              .value(0)
                              .toInt();
        if (saved != asked) {
            behind << QStringLiteral("%1:%2").arg(asked).arg(saved);
        }
        if (asked < 20) {
            copy.write("save\n");
            EXPECT_TRUE(copy.waitForBytesWritten(TestSupport::kHangMs));
            ++asked;
            EXPECT_TRUE(TestSupport::WaitUntil([&] { return looker.AnotherWaits() == true; }));
        }
    };
    pieceTime = std::chrono::milliseconds(0);
    const QStringList told = Lines(ClosePzhGaps);
    beforeCommit = nullptr;
    looker.Close();
    copy.closeWriteChannel();
    ASSERT_TRUE(copy.waitForFinished(TestSupport::kHangMs));
    EXPECT_EQ(behind, QStringList());
    EXPECT_GT(blocks, asked);
    EXPECT_EQ(asked, 20);
    const QStringList answers =
        QString::fromUtf8(copy.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(answers.size(), asked);
    for (const QString& answer : answers) {
        EXPECT_TRUE(answer.startsWith(QStringLiteral("D "))) << qPrintable(answer);
    }
    EXPECT_TRUE(told.contains(QStringLiteral("　☆3月份的凭证号已经重排。")));
    EXPECT_EQ(MarchGaps(), QStringList{QStringLiteral("%1 vouchers").arg(61 + asked)});
    EXPECT_EQ(SharedNumbers(), QStringList());
}

// A program that is no copy of this one (the sqlite3 tool with .timeout 10000, python's sqlite3
// module with timeout=10) saves three vouchers into 2023, one after another, while the gap closing
// writes March a voucher a block, each block holding the write lock for a second (as a busy month's
// block does), or for 300 ms (the second of holding made up of several blocks), while the writer
// runs.  Its wait is SQLite's own: it looks at the lock at growing intervals, every 100 ms once it
// has waited a while, and raises no flag; yet every save gets in before its busy timeout passes,
// and the gap closing goes on after it.
TEST_F(PzJcProcessTest, APlainSqliteWritersSavesGetInBetweenTheBlocks) {
    constexpr int kSaves = 3;
    QByteArray saves;
    for (int k = 0; k < kSaves; ++k) {
        saves += QStringLiteral(
                     "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                     "fzdm1, jfJE, dfJE, IsAuto) VALUES (2023, 6, 30, %1, 1, 0, '外部', '1001', 0, "
                     "0, 12.5, 0, 0), (2023, 6, 30, %1, 2, 0, '外部', '1001', 0, 0, 0, 12.5, 0);\n")
                     .arg(300001 + k)
                     .toUtf8();
    }
    struct Case {
        const char* name;
        const char* program;
        QStringList arguments;  // the set's database follows
        QByteArray first;       // its standard input before the saves, one statement a line
        int holdMs;             // how long each block holds the lock while the writer runs
    };
    // Each line a save, committed alone; a failure ends it with an exit code other than 0.
    const QString python = QStringLiteral(
        "import sqlite3, sys\n"
        "con = sqlite3.connect(sys.argv[1], timeout=10)\n"
        "for line in sys.stdin:\n"
        "    con.execute(line)\n"
        "    con.commit()\n");
    const QStringList tool{QStringLiteral("-bail")};
    const QByteArray toolFirst = QByteArrayLiteral(".timeout 10000\n");
    for (const Case& c :
         {Case{"the sqlite3 tool", "sqlite3", tool, toolFirst, 1000},
          Case{"python's sqlite3 module", "python3", {QStringLiteral("-c"), python}, {}, 1000},
          Case{"the sqlite3 tool, blocks of 300 ms", "sqlite3", tool, toolFirst, 300}}) {
        SCOPED_TRACE(c.name);
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        ASSERT_FALSE(program.isEmpty())
            << c.program << " is not installed (scripts/install-deps.sh)";
        RemakeSet();
        CopiesOfMarchsFirst(200);
        DbDetail::DropIdle();
        QProcess writer;
        bool started = false;
        // Started inside the first block, so that its first save meets the write lock held.
        beforeCommit = [&](const QString& check) {
            if (check != QLatin1String("ClosePzhGaps")) {
                return;
            }
            if (!started) {
                started = true;
                writer.start(program, c.arguments + QStringList{Db()});
                ASSERT_TRUE(writer.waitForStarted(TestSupport::kHangMs));
                writer.write(c.first + saves);
                writer.closeWriteChannel();
            }
            // The block holds the lock that long, or until the writer has ended.
            if (writer.state() != QProcess::NotRunning) {
                writer.waitForFinished(c.holdMs);
            }
        };
        pieceTime = std::chrono::milliseconds(0);
        const QStringList told = Lines(ClosePzhGaps);
        beforeCommit = nullptr;
        ASSERT_TRUE(started);
        ASSERT_TRUE(writer.state() == QProcess::NotRunning ||
                    writer.waitForFinished(TestSupport::kHangMs));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
        EXPECT_EQ(
            Column(QStringLiteral("SELECT count(DISTINCT pzh) || ' ' || count(*) FROM pzGL WHERE "
                                  "zy = '外部'")),
            QStringList{QStringLiteral("%1 %2").arg(kSaves).arg(kSaves * 2)});
        EXPECT_TRUE(told.contains(QStringLiteral("　☆3月份的凭证号已经重排。")));
        EXPECT_EQ(MarchGaps(), QStringList{QStringLiteral("201 vouchers")});
        EXPECT_EQ(SharedNumbers(), QStringList());
    }
}

// A program that is no copy of this one (the helper's plain writer) meets a write of the check and
// waits SQLite's own way, unseen by the check.  When the check has held the lock a second by the
// end of that write (its hold told to the check's record as its transactions tell it,
// PzJcCheckEnv::WriteHeld), the writer is due its turn and gets in before the first block of the
// check's next write; held less, that block begins at once and the writer gets in at the turn
// after it.  The writer is stopped between two of its looks at the lock from before the earlier
// write ends until the window's first turn (the yield hook, which waits for the writer's commit),
// so that it gets in where the check leaves the lock free for it, never by chance in between.
TEST_F(PzJcProcessTest, APlainWriterDueItsTurnGetsInBeforeTheFirstBlockOfTheNextWrite) {
    const QString earlier = QStringLiteral("earlier write");
    const QString plain = QStringLiteral("plain writer");
    const QString block1 = QStringLiteral("block 1");
    const QString block2 = QStringLiteral("block 2");
    struct Case {
        const char* name;
        std::chrono::milliseconds held;  // how long the earlier write held the lock
        QStringList order;               // the writes, in the order of their commits
    };
    for (const Case& c : {Case{"held a second",
                               std::chrono::milliseconds(PzJcCheckEnv::kHeldBetweenLooksMs),
                               {earlier, plain, block1, block2}},
                          Case{"held half a second",
                               std::chrono::milliseconds(500),
                               {earlier, block1, plain, block2}}}) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        Exec(QStringLiteral("CREATE TABLE writes (ID INTEGER PRIMARY KEY, who TEXT)"));
        const QString write = QStringLiteral("INSERT INTO writes (who) VALUES (?)");
        DbDetail::DropIdle();
        QProcess writer;
        bool letGoOn = false;
        const auto letWriterGoOn = [&] {
            if (!letGoOn) {
                letGoOn = true;
                ::kill(static_cast<pid_t>(writer.processId()), SIGCONT);
                EXPECT_TRUE(writer.waitForFinished(TestSupport::kHangMs));
            }
        };
        yield = letWriterGoOn;
        PzJcCheckEnv env = Env();
        DbConnection conn;
        ASSERT_TRUE(conn.Open(Db()));
        QString error;
        {
            DbTransaction tx(conn);
            ASSERT_TRUE(tx.IsActive()) << qPrintable(tx.ErrorText());
            ASSERT_TRUE(conn.Exec(write, {earlier}, &error)) << qPrintable(error);
            writer.start(kHelper,
                         {QStringLiteral("plain"), Db(),
                          QStringLiteral("INSERT INTO writes (who) VALUES ('%1')").arg(plain)});
            QByteArray said;
            ASSERT_TRUE(TestSupport::WaitForOutput(writer, "B\n", &said)) << said.constData();
            ASSERT_TRUE(StopBetweenLooks(writer));
            ASSERT_TRUE(tx.Commit()) << qPrintable(tx.ErrorText());
        }
        env.WriteHeld(QStringLiteral("Earlier"), c.held);
        EXPECT_TRUE(PzJcWriteInBlocks(
            env, conn, QStringLiteral("Blocks"), 2,
            [&](size_t i, QString* why) {
                return conn.Exec(write, {i == 0 ? block1 : block2}, why);
            },
            &error, {}, 1))
            << qPrintable(error);
        letWriterGoOn();  // when no turn of the window came
        yield = nullptr;
        conn.Close();
        EXPECT_EQ(writer.readAllStandardOutput(), QByteArrayLiteral("D\n"));
        EXPECT_EQ(writer.exitCode(), 0);
        EXPECT_EQ(Column(QStringLiteral("SELECT who FROM writes ORDER BY ID")), c.order);
    }
}
