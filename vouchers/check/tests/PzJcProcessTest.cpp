// The data check against other processes (PzJcProcessHelper.cpp): a run killed inside a check's
// transaction leaves the set as it was before that check (as the last block of repairs committed
// left it, where a check writes its repairs in blocks), a copy saving vouchers while the check
// runs loses none of them and keeps each check's repairs whole, and a copy's save at any of the
// window's turns during a check, between the pieces of its reads, or before its writes gets
// through without waiting out its busy timeout.

#include <algorithm>

#include <QElapsedTimer>
#include <QProcess>

#include "tests/support/MonthSumsCheck.h"
#include "tests/support/Waits.h"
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
    Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 202) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto) SELECT year, month, day, n.i, "
        "XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, "
        "IsAuto FROM pzGL, n WHERE year = 2024 AND month = 3 AND pzh = 1"));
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
    yield = save;
    int gapBlocks = 0;  // the saves just before a block of the gap closing
    beforeWrite = [&](const QString& check) {
        gapBlocks += check == QLatin1String("ClosePzhGaps") ? 1 : 0;
        save();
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
    // A month a block, a save before each (into March, after the gap closing had read it): each
    // month numbered 1, 2, 3, ... as it was under the write lock, the vouchers saved meanwhile
    // among them.
    EXPECT_EQ(gapBlocks, 3);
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
