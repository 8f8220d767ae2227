// The run of the data check over whole account sets: the report as the window shows it, word for
// word (the clock injected), over the clean test set with one fault planted at a time, several
// sets, a set whose database is missing, the switch of the master-data checks, and a check that
// fails half-way.

#include "vouchers/check/tests/PzJcFixture.h"

#include <sqlite3.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "core/db/SqliteCallback.h"
#include "tests/support/MonthSumsCheck.h"
#include "tests/support/Waits.h"
#include "tests/support/WriteLockProbe.h"
#include "vouchers/check/IncomeExpenseChecks.h"

using namespace PzJcTest;

namespace {

const QStringList kHeader{
    QString(),
    QStringLiteral("△提示：在[其他功能--运行参数设置]中可以选择检查、或不检查某些项目"),
    QStringLiteral("　　　　但建议检查全部项目，以便检查出可能的错误。"),
    QString(),
    QStringLiteral("　　　　下面有▲标记的表示错误，必须更正！"),
    QStringLiteral("　　　　下面有△标记的只是提示，可以根据实际情况更改。")};

QStringList Section(const QString& name = QStringLiteral("测试账套")) {
    return {QString(), QStringLiteral("●账套之：") + name, QString()};
}

// The voucher check's first line, which tells whatever else it finds.
const QStringList kLatest{QStringLiteral("　本账套中年、月、凭证号最大的凭证是: 2024.3 #1")};

const QStringList kFooter{QString(), QString(),
                          QStringLiteral("---------- 本次检查共耗时：59 秒 ----------")};

class PzJcRunTest : public Fixture {};

// While it lives, every connection of SQLite opened since notes each of its commits: whether it
// ran on the thread that made the watch (the window's), and, when it ran on another, whether the
// window took a turn (Turn) while it ran, which it waits for (up to the hang deadline).
class CommitWatch {
public:
    CommitWatch() {
        DbDetail::DropIdle();
        State& seen = Seen();
        seen.window = std::this_thread::get_id();
        seen.turns = seen.commits = seen.onWindow = seen.withATurn = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(DbDetail::Caught<HookCommits>));
    }
    ~CommitWatch() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(DbDetail::Caught<HookCommits>));
        DbDetail::DropIdle();
    }
    CommitWatch(const CommitWatch&) = delete;
    CommitWatch& operator=(const CommitWatch&) = delete;

    static void Turn() { ++Seen().turns; }
    int Commits() const { return Seen().commits; }
    int OnTheWindowsThread() const { return Seen().onWindow; }
    int WithATurn() const { return Seen().withATurn; }

private:
    struct State {
        std::thread::id window;
        std::atomic<int> turns{0};
        std::atomic<int> commits{0};
        std::atomic<int> onWindow{0};
        std::atomic<int> withATurn{0};
    };
    static State& Seen() {
        static State seen;
        return seen;
    }
    static int OnCommit(void*) noexcept {
        State& seen = Seen();
        ++seen.commits;
        if (std::this_thread::get_id() == seen.window) {
            ++seen.onWindow;
            return 0;
        }
        const int before = seen.turns;
        if (TestSupport::WaitUntil([&seen, before] { return seen.turns > before; })) {
            ++seen.withATurn;
        }
        return 0;
    }
    static int HookCommits(sqlite3* db, char**, const sqlite3_api_routines*) noexcept {
        sqlite3_commit_hook(db, DbDetail::Caught<OnCommit>, nullptr);
        return SQLITE_OK;
    }
};

// Another copy's save on a thread of its own, as that copy saves through the layer: a line of
// 2022 with the summary "等待" in one write transaction, begun at once; `InItsWait` once the
// save is seen waiting for another's lock (its wait's tick).
class WaitingSave {
public:
    WaitingSave(const QString& db, int pzh) : thread_([this, db, pzh] { Save(db, pzh); }) {}
    ~WaitingSave() { thread_.join(); }
    WaitingSave(const WaitingSave&) = delete;
    WaitingSave& operator=(const WaitingSave&) = delete;

    bool InItsWait() const { return waiting_; }
    // Saves committed, of `db`.
    static QString Saved(const QString& db) {
        QString count;
        std::unique_ptr<DbQuery> q;
        if (OpenQuery(q, db, QStringLiteral("SELECT count(*) FROM pzGL WHERE zy = '等待'"))) {
            count = q->Value(q->FieldName(0)).toString();
        }
        return count;
    }

private:
    void Save(const QString& db, int pzh) {
        DbConnection conn;
        if (!conn.Open(db)) {
            return;
        }
        const BusyTicks watch(
            conn, [this] { waiting_ = true; }, std::chrono::milliseconds(0));
        DbTransaction tx(conn);
        if (tx.IsActive() &&
            conn.Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, "
                                     "kjdm, kjsx, fzdm1, jfJE, dfJE, IsAuto) VALUES (2022, 6, 30, "
                                     "?, 1, 0, '等待', '1001', 0, 0, 1, 0, 0)"),
                      {pzh})) {
            (void)tx.Commit();
        }
    }

    std::atomic<bool> waiting_{false};
    std::thread thread_;
};

}  // namespace

TEST_F(PzJcRunTest, CleanBooksGiveOnlyTheirSectionHeadAndTheLatestVoucher) {
    const RunOutput out = RunYear();
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Finished);
    EXPECT_EQ(out.result.message, QStringLiteral("数据已检查完毕，请看界面上的说明。"));
    EXPECT_EQ(out.lines, kHeader + Section() + kLatest + kFooter);
    EXPECT_EQ(out.setsDone, 1);
}

TEST_F(PzJcRunTest, OneFaultPlantedGivesExactlyItsFinding) {
    struct Case {
        const char* label;
        QStringList plant;
        QStringList findings;
    };
    const std::vector<Case> cases{
        {"an account without its parent",
         {QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb) VALUES "
                         "('1231001', '坏账准备', 'hzzb', 'x', 2, 1, 0, 1, 0, 0)")},
         {QStringLiteral("　▲错误　　：会计科目表中代码 [1231001] 没有上一级！"),
          QStringLiteral("　　处理方法：请在[基础设置－会计科目与辅助科目设置]中修改。")}},
        {"a foreign item without its currency",
         {QStringLiteral("UPDATE fzkmGL SET wbMC = NULL WHERE ID = 4")},
         {QStringLiteral("　▲错误　　："),
          QStringLiteral("　　辅助科目表中 中行美元账户 设置了外币，却没有输入外币名称！"),
          QStringLiteral("　　这样在[凭证输入－其他快捷]中将无法生成汇兑损益凭证！"),
          QStringLiteral("　　处理方法：请在[基础设置－辅助科目设置]中补充输入外币名称。")}},
        {"an opening balance of an account that does not exist",
         {QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) "
                         "VALUES (2024, 1, '1999', 0, 0, 0, 12.5, 12.5)")},
         {QStringLiteral("　☆余额表中已删除：2024.1 1999 0 年初=12.5 月初=12.5")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RemakeSet();
        for (const QString& sql : c.plant) {
            Exec(sql);
        }
        const RunOutput out = RunYear();
        EXPECT_EQ(out.lines, kHeader + Section() + c.findings + kLatest + kFooter);
    }
}

TEST_F(PzJcRunTest, TwoSetsAndAMissingDatabaseInListOrder) {
    ASSERT_TRUE(QFile::copy(Db(), SysDataDir + QStringLiteral("cw2.mdb")));
    ASSERT_TRUE(QFile::copy(SysDataDir + QStringLiteral("报表定义_帐套1.xlsx"),
                            SysDataDir + QStringLiteral("报表定义_帐套2.xlsx")));
    Exec(QStringLiteral("UPDATE fzkmGL SET wbMC = NULL WHERE ID = 4"));
    PzJcSetRow second = FixtureSetRow(2);
    second.mc = QStringLiteral("第二账套");
    PzJcSetRow missing = FixtureSetRow(3);
    missing.mc = QStringLiteral("丢失账套");
    PzJcRunRequest request;
    request.sets = {missing, FixtureSetRow(), second};
    request.yearText = QStringLiteral("2024");
    request.month1Text = QStringLiteral("1");
    request.month2Text = QStringLiteral("3");
    const RunOutput out = Run(request);
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Finished);
    const QStringList expected =
        kHeader + Section(QStringLiteral("丢失账套")) +
        QStringList{QStringLiteral("　▲严重错误：账套对应的数据库不存在！"),
                    QStringLiteral("　　产生原因：可能是手工移动软件时没有完整移动导致丢失。"),
                    QStringLiteral("　　处理方法："),
                    QStringLiteral("　　退出此处，回到软件主界面那里，"),
                    QStringLiteral("　　点击最下方的 [显示文件清单] ，可查看如何恢复。")} +
        Section() +
        QStringList{
            QStringLiteral("　▲错误　　："),
            QStringLiteral("　　辅助科目表中 中行美元账户 设置了外币，却没有输入外币名称！"),
            QStringLiteral("　　这样在[凭证输入－其他快捷]中将无法生成汇兑损益凭证！"),
            QStringLiteral("　　处理方法：请在[基础设置－辅助科目设置]中补充输入外币名称。")} +
        kLatest + Section(QStringLiteral("第二账套")) + kLatest + kFooter;
    EXPECT_EQ(out.lines, expected);
    EXPECT_EQ(out.setsDone, 3);
    EXPECT_EQ(out.setStepsPerSet.at(0), 0);  // no check ran for the missing set
}

// A quantity line whose price, quantity or amount holds a text or a blob is reported as damaged
// and the run goes on to its end, every check of the set done; nothing of the books changes.
TEST_F(PzJcRunTest, DamagedValuesAreReportedAndTheRunGoesOn) {
    const struct {
        const char* set;
        QStringList findings;
    } cases[] = {
        {"dfDJ = 'abc'",
         {QStringLiteral("　▲错误：凭证行已损坏：贷方单价不是数值！  凭证号: 2024.2 #1  第2行")}},
        {"dfDJ = x'00ff'",
         {QStringLiteral("　▲错误：凭证行已损坏：贷方单价不是数值！  凭证号: 2024.2 #1  第2行")}},
        {"dfSL = '3.5吨', dfJE = x'31'",
         {QStringLiteral("　▲错误：借贷不平的凭证号: 2024.2 #1"),
          QStringLiteral(
              "　▲错误：凭证行已损坏：贷方数量、贷方金额不是数值！  凭证号: 2024.2 #1  第2行")}},
        // The side without quantity: taken as 0, the voucher balances, and only this finding
        // tells the books from clean ones.
        {"jfJE = 'x'",
         {QStringLiteral("　▲错误：凭证行已损坏：借方金额不是数值！  凭证号: 2024.2 #1  第2行")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        RemakeSet();
        Exec(QStringLiteral("UPDATE pzGL SET %1 WHERE year = 2024 AND kjdm = '1403001'")
                 .arg(QString::fromUtf8(c.set)));
        const QStringList before = Books();
        const RunOutput out = RunYear();
        EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
        EXPECT_EQ(out.lines, kHeader + Section() + kLatest + c.findings + kFooter);
        EXPECT_EQ(out.setsDone, 1);
        EXPECT_EQ(Books(), before);
    }
}

TEST_F(PzJcRunTest, WithoutTheMasterDataChecksOnlyTheVoucherChecks) {
    Exec(QStringLiteral("UPDATE fzkmGL SET wbMC = NULL WHERE ID = 4"));
    QFile::remove(SysDataDir + QStringLiteral("报表定义_帐套1.xlsx"));
    const RunOutput out = RunYear(2024, 1, 3, false);
    EXPECT_EQ(out.lines, kHeader + Section() + kLatest + kFooter);
}

TEST_F(PzJcRunTest, NothingTickedOrAPeriodThatIsNoNumberRunsNothing) {
    PzJcRunRequest request;
    request.yearText = QStringLiteral("2024");
    request.month1Text = QStringLiteral("1");
    request.month2Text = QStringLiteral("3");
    PzJcRunHooks hooks;
    bool cleared = false;
    hooks.clearReport = [&cleared] { cleared = true; };
    PzJcRunResult result = RunPzJc(request, hooks);
    EXPECT_EQ(result.outcome, PzJcRunOutcome::NoSetTicked);
    EXPECT_EQ(result.message, QStringLiteral("请勾选账套，可以多选。"));
    EXPECT_FALSE(cleared);

    request.sets.push_back(FixtureSetRow());
    request.month2Text = QStringLiteral("三");
    result = RunPzJc(request, hooks);
    EXPECT_EQ(result.outcome, PzJcRunOutcome::BadPeriod);
    EXPECT_FALSE(cleared);
    EXPECT_EQ(messages.Texts().size(), 1);
}

TEST_F(PzJcRunTest, AFailingCheckIsUndoneAndEndsTheRunWithTheSetNamed) {
    // The balance check deletes a row, then cannot read its saved query.
    Exec(
        QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) "
                       "VALUES (2024, 1, '1999', 0, 0, 0, 12.5, 12.5)"));
    Exec(QStringLiteral("UPDATE fzkmGL SET bh = 2 WHERE ID = 1"));
    Exec(QStringLiteral("DROP VIEW YE_NC_YM"));
    const RunOutput out = RunYear();
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Failed);
    EXPECT_TRUE(out.result.message.startsWith(QStringLiteral(
        "数据检查未能完成：账套“测试账套”在检查中出错，这一项检查所做的修改已全部撤销。")))
        << qPrintable(out.result.message);
    // The report so far stays, without the lines of the check undone and without a footer.
    EXPECT_EQ(out.lines, kHeader + Section());
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM yeGL WHERE kjdm = '1999'")),
              QStringList{QStringLiteral("1")});
    // The checks before it kept their repairs.
    EXPECT_EQ(Column(QStringLiteral("SELECT bh FROM fzkmGL WHERE ID = 1")),
              QStringList{QStringLiteral("1")});
}

// The voucher check writes its repairs in blocks: failing after the block that moved a voucher
// of month 13, it keeps that block, whose line the report holds, and says so.
TEST_F(PzJcRunTest, AFailingVoucherCheckKeepsTheBlocksWrittenBeforeIt) {
    Exec(QStringLiteral("UPDATE pzGL SET month = 13 WHERE year = 2023 AND month = 12 AND pzh = 1"));
    Exec(QStringLiteral("DROP VIEW JD_YM_Pzh_Not"));
    const RunOutput out = RunYear();
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Failed);
    EXPECT_TRUE(out.result.message.startsWith(
        QStringLiteral("数据检查未能完成：账套“测试账套”在检查中出错，这一项检查出错之前已完成的"
                       "修复保留，出错时正在做的修复已撤销。")))
        << qPrintable(out.result.message);
    EXPECT_EQ(out.lines,
              kHeader + Section() + kLatest +
                  QStringList{QStringLiteral("　☆凭证 2023.13 #1 的年月非法，已移到 2024.3 #2。")});
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pzGL WHERE month = 13")),
              QStringList{QStringLiteral("0")});
}

// A month's gap closing that fails (a new number refused, or the commit of the block that was to
// finish the month) keeps the months closed before it and the blocks of its own month committed
// before, and tells only those: the failed month is not told as renumbered.
TEST_F(PzJcRunTest, AFailingGapClosingKeepsTheMonthsClosedBeforeIt) {
    const QString numbers = QStringLiteral(
        "SELECT month || ':' || group_concat(pzh) FROM (SELECT DISTINCT month, pzh FROM pzGL "
        "WHERE year = 2024 ORDER BY month, pzh) GROUP BY month ORDER BY month");
    struct Case {
        const char* name;
        bool trigger;         // February's new numbers refused; else a block's commit
        int refusedBlock;     // the gap closing's block whose commit is refused (1 the first)
        bool busyMarch;       // March numbered 1, 3, 4, 5, a voucher a block
        QStringList told;     // the report's last lines
        QStringList numbers;  // the months' numbers left
    };
    const QString january = QStringLiteral("　☆1月份的凭证号已经重排。");
    const QString february = QStringLiteral("　☆2月份的凭证号已经重排。");
    for (const Case& c :
         {Case{"February's numbers refused",
               true,
               0,
               false,
               {january},
               {QStringLiteral("1:1"), QStringLiteral("2:3"), QStringLiteral("3:1")}},
          Case{"February's commit refused",
               false,
               2,
               false,
               {january},
               {QStringLiteral("1:1"), QStringLiteral("2:3"), QStringLiteral("3:1")}},
          Case{"the commit of March's last block refused",
               false,
               5,
               true,
               {january, february},
               {QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("3:1,2,3,5")}}}) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        // January numbered 2, February 3.
        Exec(QStringLiteral("UPDATE pzGL SET pzh = 2 WHERE year = 2024 AND month = 1"));
        Exec(QStringLiteral("UPDATE pzGL SET pzh = 3 WHERE year = 2024 AND month = 2"));
        if (c.busyMarch) {
            CopiesOfMarchsFirst(3);
            pieceTime = std::chrono::milliseconds(0);
        }
        if (c.trigger) {
            Exec(QStringLiteral(
                "CREATE TRIGGER keep_february BEFORE UPDATE OF pzh ON pzGL WHEN new.month = 2 "
                "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        }
        const CommitRefusal refusal;
        int blocks = 0;
        beforeCommit = [&](const QString& check) {
            if (check == QLatin1String("ClosePzhGaps") && ++blocks == c.refusedBlock) {
                refusal.RefuseTheNextCommit();
            }
        };
        const RunOutput out = RunYear(2024, 1, 3, true, true);
        beforeCommit = nullptr;
        pieceTime = std::chrono::milliseconds(200);
        EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Failed);
        EXPECT_TRUE(out.result.message.startsWith(QStringLiteral(
            "数据检查未能完成：账套“测试账套”在重排凭证号时出错，已重排的月份见说明；出错的月份只"
            "重排了前面的一部分凭证，空号移到了后面，凭证号没有重复，再检查一次即可接着重排。")))
            << qPrintable(out.result.message);
        EXPECT_EQ(out.lines.mid(out.lines.size() - c.told.size()), c.told);
        EXPECT_FALSE(out.lines.contains(QStringLiteral("　☆3月份的凭证号已经重排。")));
        EXPECT_EQ(Column(numbers), c.numbers);
    }
}

// A notice that comes while a check holds a lock of the set that another copy's save waits for
// (here from the window's turn within a statement, as an opener's late failure comes) is shown
// after the run, when no other program copy waits for the set any more; the report is the same as
// without it.
TEST_F(PzJcRunTest, ANoticeDuringTheRunIsShownAfterItsTransactionsEnd) {
    // Two thousand copies of voucher 2024.3 #1: statements long enough for the window's turns.
    const QString copies = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 2001) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto) SELECT year, month, day, n.i, "
        "XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, "
        "IsAuto FROM pzGL, n WHERE year = 2024 AND month = 3 AND pzh = 1");
    Exec(copies);
    const QStringList without = RunYear().lines;
    RemakeSet();
    Exec(copies);

    const QString notice = QStringLiteral("无法打开文件：\r\r/tmp/报表.xlsx");
    int postedInTransaction = 0;
    busy = [&] {
        if (postedInTransaction == 0 && TestSupport::SaveWouldWait(Db())) {
            ++postedInTransaction;
            ShowError(notice);
        }
    };
    TestSupport::LockNotingMessages shown(Db());
    const RunOutput out = RunYear();
    ASSERT_EQ(postedInTransaction, 1);
    ASSERT_EQ(shown.shown.size(), 1U);
    EXPECT_EQ(shown.shown[0].text, notice);
    EXPECT_FALSE(shown.shown[0].locked);
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Finished);
    EXPECT_EQ(out.lines, without);
}

// A check's commit syncs the journal and the file, which no turn can interrupt: with the window's
// busy hook it runs on a thread of its own while the window takes its turns, for every check that
// writes (the chart, the month sums, the gap closing).
TEST_F(PzJcRunTest, ACheckCommitsWhileTheWindowTakesItsTurns) {
    Exec(QStringLiteral("UPDATE kjkmGL SET py = '' WHERE dm = '1122'"));
    Exec(
        QStringLiteral("UPDATE pzYjGL SET jfJE4 = jfJE4 + 10000 WHERE keyYear = 2024 AND "
                       "keyMonth = 1 AND keyKjdm = '1001'"));
    Exec(QStringLiteral("UPDATE pzGL SET pzh = 2 WHERE year = 2024 AND month = 1"));
    RunOutput out;
    int commits = 0;
    {
        const CommitWatch watch;
        busy = [] { CommitWatch::Turn(); };
        out = RunYear(2024, 1, 3, true, true);
        busy = nullptr;
        commits = watch.Commits();
        EXPECT_EQ(watch.OnTheWindowsThread(), 0);
        EXPECT_EQ(watch.WithATurn(), commits);
    }
    EXPECT_EQ(out.result.outcome, PzJcRunOutcome::Finished) << qPrintable(out.result.message);
    EXPECT_GE(commits, 3);
    EXPECT_EQ(Column(QStringLiteral("SELECT py FROM kjkmGL WHERE dm = '1122'")),
              QStringList{QStringLiteral("yszk")});
    EXPECT_EQ(TestSupport::MonthSumsDifferences(Db()), QStringList());
    EXPECT_TRUE(out.lines.contains(QStringLiteral("　☆1月份的凭证号已经重排。")));
}

// Between two blocks of repairs, connections that wait for the write lock (other copies'
// saves, here on threads of their own, each waiting while the first block is written) take it
// first, each in turn, before the next block begins.  When none waits, the next block begins at
// once: the window's turn after the commit, and at most one more at each of the check's two
// looks for a waiting connection however slow the machine (a wait of some time would give it one
// every ten milliseconds).
TEST_F(PzJcRunTest, CopiesWaitingForTheLockGetInBetweenTwoBlocksAndNobodyWaitsForNone) {
    for (const int waiters : {0, 1, 2}) {
        SCOPED_TRACE(waiters);
        RemakeSet();
        // January numbered 2, February 3: a block each.
        Exec(QStringLiteral("UPDATE pzGL SET pzh = 2 WHERE year = 2024 AND month = 1"));
        Exec(QStringLiteral("UPDATE pzGL SET pzh = 3 WHERE year = 2024 AND month = 2"));
        int blocks = 0;
        int turns = 0;
        std::vector<std::unique_ptr<WaitingSave>> saves;
        QString savedBeforeTheSecond;
        beforeWrite = [&blocks](const QString& check) {
            blocks += check == QLatin1String("ClosePzhGaps") ? 1 : 0;
        };
        beforeCommit = [&](const QString& check) {
            if (check != QLatin1String("ClosePzhGaps")) {
                return;
            }
            if (blocks == 2) {
                savedBeforeTheSecond = WaitingSave::Saved(Db());
                return;
            }
            for (int i = 0; i < waiters; ++i) {
                saves.push_back(std::make_unique<WaitingSave>(Db(), i + 1));
                // It waits for the lock this block holds.
                EXPECT_TRUE(TestSupport::WaitUntil([&] { return saves.back()->InItsWait(); }));
            }
        };
        yield = [&] { turns += blocks == 1 ? 1 : 0; };
        EXPECT_EQ(Lines(ClosePzhGaps), (QStringList{QStringLiteral("　☆1月份的凭证号已经重排。"),
                                                    QStringLiteral("　☆2月份的凭证号已经重排。")}));
        beforeWrite = nullptr;
        beforeCommit = nullptr;
        yield = nullptr;
        saves.clear();
        EXPECT_EQ(blocks, 2);
        EXPECT_EQ(savedBeforeTheSecond, QString::number(waiters));
        EXPECT_EQ(WaitingSave::Saved(Db()), QString::number(waiters));
        if (waiters == 0) {
            EXPECT_GE(turns, 1);
            EXPECT_LE(turns, 3);
        }
    }
}

// A block of the gap closing goes on past the piece's time while no other connection waits for
// the lock, five pieces' time at most; it ends at its next stop once one waits, and where waits
// cannot be seen (no open mark beside the database) or the pieces are the smallest.
TEST_F(PzJcRunTest, ABlockGoesOnPastThePiecesTimeOnlyWhileNobodyWaits) {
    struct Case {
        const char* name;
        std::chrono::milliseconds piece;
        bool waiter;  // another connection waits for the lock the block holds
        bool mark;    // the database's open mark can be made
        bool aged;    // asked once five pieces' time has passed
        bool goesOn;
    };
    const std::chrono::milliseconds usual(200);
    const std::chrono::milliseconds hour = std::chrono::hours(1);  // its end never comes
    for (const Case& c :
         {Case{"nobody waits", hour, false, true, false, true},
          Case{"a copy waits", hour, true, true, false, false},
          Case{"five pieces' time past", std::chrono::milliseconds(100), false, true, true, false},
          Case{"the smallest pieces", std::chrono::milliseconds(0), false, true, false, false},
          Case{"no flag to be seen", usual, false, false, false, false}}) {
        SCOPED_TRACE(c.name);
        DbDetail::DropIdle();
        const QString marks = SysDataDir + QStringLiteral(".inuse");
        QDir(marks).removeRecursively();
        QFile::remove(marks);
        if (!c.mark) {
            // A file where the marks' folder would be.
            QFile blocker(marks);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        pieceTime = c.piece;
        const PzJcCheckEnv env = Env();
        DbConnection conn;
        ASSERT_TRUE(conn.Open(Db()));
        ASSERT_TRUE(conn.Exec(QStringLiteral("BEGIN IMMEDIATE")));
        QElapsedTimer held;
        held.start();
        std::unique_ptr<WaitingSave> save;
        if (c.waiter) {
            save = std::make_unique<WaitingSave>(Db(), 1);
            ASSERT_TRUE(TestSupport::WaitUntil([&] { return save->InItsWait(); }));
            // Its flag is down only while it looks at the lock again.
            EXPECT_TRUE(TestSupport::WaitUntil([&] { return !env.BlockGoesOn(conn, held); }));
        } else {
            if (c.aged) {
                ASSERT_TRUE(TestSupport::WaitUntil([&] { return held.elapsed() >= 500; }));
            }
            EXPECT_EQ(env.BlockGoesOn(conn, held), c.goesOn);
        }
        ASSERT_TRUE(conn.Exec(QStringLiteral("ROLLBACK")));
        conn.Close();
        save.reset();
        DbDetail::DropIdle();
        QFile::remove(marks);
    }
    pieceTime = usual;
}

// A step of the set's bar is no turn of the window: once `busyEvery` has passed since the window's
// last turn, a step calls the busy hook (the window's turn), so that a check stepping through
// many rows between its statements never keeps the window still; before, it does not.
TEST_F(PzJcRunTest, AStepTakesTheWindowsTurnWhenItIsDue) {
    struct Case {
        const char* name;
        std::chrono::milliseconds every;
        int turns;  // of three steps
    };
    for (const Case& c : {Case{"due at every step", std::chrono::milliseconds(0), 3},
                          Case{"not due", std::chrono::hours(1), 0}}) {
        SCOPED_TRACE(c.name);
        PzJcHooks hooks;
        int steps = 0;
        int turns = 0;
        hooks.step = [&steps] { ++steps; };
        hooks.busy = [&turns] { ++turns; };
        hooks.busyEvery = c.every;
        PzJcCheckEnv env(LoadPzJcContext(FixtureSetRow(), {2024, 1, 3}), hooks, GetCwIniName(),
                         SysDataDir);
        for (int i = 0; i < 3; ++i) {
            env.Step();
        }
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(turns, c.turns);
    }
}
