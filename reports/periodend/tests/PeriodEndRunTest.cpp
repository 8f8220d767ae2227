// The period-end run per set on the shared test account set (started April 2023, books of 2023
// and 2024): admission and its password, December's carry-forward, closing gaps in voucher
// numbers, all-or-nothing database work when a step fails, a second program copy holding the
// set, and the month report from the committed books.

#include "reports/periodend/PeriodEndRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <QFile>
#include <QFileInfo>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "reports/FormulaEvaluator.h"
#include "reports/ReportFormulaRun.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/MonthReport.h"
#include "reports/series/SeriesFormulas.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WriteLockProbe.h"

namespace {

// Runs CheckQmMonth and ProcessQmSet on database files in scratch folders and judges them by what
// they leave behind: memo lines, table rows, the bookkeeping month and the report file. The
// fixture gives each test a fresh registered set and a password check, and Process puts the month
// together with the shared options, memo and view. A test that checks how the month advances first
// writes it with SetJz into cwSys.mdb and passes the same month in the QmSet, because the run gets
// one from the caller and Jz reads the other. FakeView and OneAutoLine replace the window and the
// automatic vouchers, and triggers or a second connection provoke the failures.
const QString kPassword = QStringLiteral("secret1234");

// Plays the window and its step bar in one object, so StepBar can hand back the view itself. It
// shows nothing: it records the turns it is given and answers the password prompt from a preset
// value.
class FakeView final : public PeriodEndView, public SeriesProgress {
public:
    SeriesProgress& StepBar() override { return *this; }
    void Begin(int, const QString&) override {}
    void Step() override {}
    void Repaint() override { calls.push_back('r'); }
    // The turn is recorded before onBusy runs, so it counts whatever the hook does. The hook is
    // empty unless a test sets it, and calling an empty std::function would throw, hence the
    // check.
    void Busy() override {
        calls.push_back('b');
        if (onBusy) {
            onBusy();
        }
    }
    // A cancelled prompt counts as well: prompts goes up before the answer is looked at.
    std::optional<QString> AskPassword() override {
        ++prompts;
        return answer;
    }
    // The window's turns in order: 'r' a repaint between steps, 'b' one within a statement.
    std::string calls;
    int prompts = 0;
    // std::nullopt plays the user cancelling the prompt; a wrong password is a text that fails
    // checkPassword.
    std::optional<QString> answer = kPassword;
    std::function<void()> onBusy;  // more of the window's turn within a statement
};

// Writes one automatic line into the month, on the run's connection; fails as the insert does.
class OneAutoLine final : public PeriodEndAutoVouchers {
public:
    // Inserts through step.conn, so the line belongs to the set's transaction and disappears with
    // it when a later step fails. Returning false makes the run end as RolledBack.
    bool MakeAutoPzs(AutoVoucherStep& step) override {
        // Counted before the insert, so a failed attempt counts too; FailingStepRollsTheSetBack
        // relies on this when it expects 2 after one failed and one successful insert.
        ++calls;
        QString why;
        const bool ok = step.conn.Exec(
            QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, "
                           "dfJE, IsAuto) VALUES (?, ?, 28, 99, 1, '结转', '1001', 123.45, 0, 1)"),
            {step.state.QmYear, step.state.QmMonth}, &why);
        if (!ok) {
            step.memo.Add(QStringLiteral("　▲错误：自动凭证没有生成。"));
            return false;
        }
        // Later formulas of the run see the line.
        (void)step.formulas.Reopen();
        // Evaluated after Reopen and before the commit: the value already holds the 123.45 just
        // inserted, which ReportFollowsTheCommittedBooks compares with the sum taken before the
        // run. After a failed insert, seen keeps its earlier value.
        seen = CalcFormula(QStringLiteral("JF1(1001,0)"), step.formulas.Context(), step.formulas)
                   .value;
        return true;
    }
    int calls = 0;
    QString seen;
};

class PeriodEndRunTest : public ::testing::Test {
protected:
    // The folder globals are set before the account set is made. Paths are built by plain
    // concatenation, as in ReportDir + MonthReportFileName(...), so the folder names have to end
    // with a separator.
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir_.MakeDir(QStringLiteral("reports"));
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        ASSERT_TRUE(TestSupport::MakeRegisteredFixtureAccountSet(&error)) << error.toStdString();
        options_.sysDataDir = SysDataDir;
        options_.reportDir = ReportDir;
        // Compares the first ten characters in lower case: "SECRET1234-and-more" is cut to
        // "SECRET1234" and matches, while "secret123" has nine characters and does not. kPassword
        // must therefore stay lower case and no longer than ten characters, or no input could
        // match it.
        options_.checkPassword = [](const QString& typed) {
            return typed.left(10).toLower() == kPassword;
        };
    }

    // Describes the set as the caller of the run would, started in April 2023. jzYear and jzMonth
    // here are separate from the ztGL row that SetJz writes and Jz reads, so a test that closes
    // another month has to set both alike.
    static QmSet Set(int jzYear = 2024, int jzMonth = 3) {
        QmSet set;
        set.id = 1;
        set.mc = QStringLiteral("测试账套");
        set.dbName = QStringLiteral("cw1.mdb");
        set.beginYear = 2023;
        set.beginMonth = 4;
        set.jzYear = jzYear;
        set.jzMonth = jzMonth;
        return set;
    }
    // Two thousand copies of the first voucher of 2023: statements of many thousand steps.
    static bool AddCopiesOfTheFirstVoucherOf2023() {
        // v picks the voucher with the lowest month and number of 2023, and the join with the 2000
        // values of n repeats its lines under the numbers 1001 to 3000. A voucher of two lines
        // thus adds 4000 rows.
        return ExecSql(
            QStringLiteral("cw1.mdb"),
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000), "
                "v AS (SELECT year, month, pzh FROM pzGL WHERE year = 2023 ORDER BY month, pzh "
                "LIMIT 1) INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
                "SELECT p.year, p.month, p.day, 1000 + n.i, p.XhinPzh, p.zy, p.kjdm, p.jfJE, "
                "p.dfJE FROM pzGL AS p, v, n WHERE p.year = v.year AND p.month = v.month AND "
                "p.pzh = v.pzh"));
    }

    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    static void SetJz(int year, int month) {
        ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                            QStringLiteral("UPDATE ztGL SET jzYear = ?, jzMonth = ? WHERE ID = 1"),
                            {year, month}));
    }
    // Gives year and month without padding, such as "2024.1". When the query fails it gives "?",
    // which equals none of the expected months, so the comparison fails and shows it.
    static QString Jz() {
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, QStringLiteral("cwSys.mdb"),
                       QStringLiteral("select jzYear, jzMonth from ztGL where ID = 1"))) {
            return QStringLiteral("?");
        }
        return q->AsString(QStringLiteral("jzYear")) + "." + q->AsString(QStringLiteral("jzMonth"));
    }
    // Every row of a statement on the set, one line each.
    static QStringList Rows(const QString& sql, const QVariantList& params = {}) {
        std::unique_ptr<DbQuery> q;
        QStringList rows;
        if (!OpenQuery(q, QStringLiteral("cw1.mdb"), sql, params)) {
            // A failed query comes back as one row holding its error text, so a comparison with
            // expected rows fails and prints the cause. The query object may be null here.
            return {q ? q->ErrorText() : QStringLiteral("no query")};
        }
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList fields;
            for (int i = 0; i < q->FieldCount(); ++i) {
                fields << q->Value(q->FieldName(i)).toString();
            }
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    // A snapshot for comparing the books before and after a run. The fixed sort orders matter:
    // without them equal tables could come back in a different sequence and look changed.
    static QStringList Books() {
        return Rows(QStringLiteral("select year, month, pzh, kjdm, jfJE, dfJE, IsAuto from pzGL "
                                   "order by ID")) +
               Rows(QStringLiteral("select * from yeGL order by ID")) +
               Rows(QStringLiteral("select * from pzYjGL order by year, month, kjdm, fzdm1"));
    }
    // The memo and the view are shared by the runs of one test and are not cleared here, so a test
    // that looks at the lines of a second run empties memo_ first.
    QmSetOutcome Process(int year, int month, const QmSet& set) {
        QmRunState state = MakeQmRunState(set, year, month);
        return ProcessQmSet(state, options_, memo_, view_);
    }

    TestSupport::ScratchDir dir_;
    PeriodEndOptions options_;
    MemoLines memo_;
    FakeView view_;
};

// The cases together show the rule: an earlier year asks for the password unless the month
// processed is after June and the bookkeeping month is before June. Thus 2012.8 at 2013.4 does not
// ask, but moving the bookkeeping month to June (2013.6) does.
TEST(PeriodEndTexts, PasswordIsAskedForEarlierYears) {
    const struct {
        int year, month, jzYear, jzMonth;
        bool asks;
    } cases[] = {
        {2012, 8, 2013, 4, false},  // bookkeeping month before June, month after June
        {2012, 6, 2013, 4, true},   // June is not after June
        {2011, 8, 2013, 4, false},  // any earlier year
        {2011, 6, 2013, 4, true},   // any earlier year, not only the year before
        {2012, 8, 2013, 6, true},   // bookkeeping month June
        {2013, 1, 2013, 4, false},  // same year
        {2014, 1, 2013, 4, false},  // later year
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QmNeedsPassword(c.year, c.month, c.jzYear, c.jzMonth), c.asks)
            << c.year << "." << c.month << " at " << c.jzYear << "." << c.jzMonth;
    }
    EXPECT_EQ(QmElapsedLine(0), QStringLiteral("---------- 本次处理共耗时：0 秒 ----------"));
    EXPECT_EQ(QmExplanationLines().size(), 40);
    // Closing December gives two tip lines more than closing November.
    EXPECT_EQ(QmClosingTipLines(12).size(), QmClosingTipLines(11).size() + 2);
}

// Calls CheckQmMonth alone, so nothing is processed. The prompt counts also pin the order of the
// checks: 2023.3 is an earlier year that would need the password, yet it is refused as before the
// start month with no prompt.
TEST_F(PeriodEndRunTest, Admission) {
    const struct {
        const char* label;
        int year, month;
        QmSet set;
        std::optional<QString> answer;
        bool admitted;
        int prompts;
        // An empty text means that the last line is not compared, not that it has to be empty.
        QString lastLine;
        QStringList block{};  // the lines after the set's head, when given
    } cases[] = {
        {"bookkeeping month", 2024, 3, Set(), kPassword, true, 0, QString()},
        {"after the bookkeeping month", 2024, 4, Set(2023, 12), kPassword, false, 0,
         QStringLiteral("　　如：可以输入　2023年12月")},
        {"after the bookkeeping month of the same year", 2024, 4, Set(2024, 3), kPassword, false, 0,
         QStringLiteral("　　如：可以输入　2024年3月")},
        {"before the start month", 2023, 3, Set(), kPassword, false, 0,
         QStringLiteral("　　请重新正确输入右侧的年月，然后再处理。")},
        {"earlier year, password right and longer", 2023, 5, Set(),
         QStringLiteral("SECRET1234-and-more"), true, 1, QString()},
        {"earlier year, password wrong", 2023, 5, Set(), QStringLiteral("secret123"), false, 1,
         QString()},
        {"earlier year, cancelled", 2023, 5, Set(), std::nullopt, false, 1, QString()},
        {"no database name", 2024, 3,
         [] {
             // The lambda is called on the spot, so a table row can hold a set that differs from
             // Set() in one field.
             QmSet s = Set();
             s.dbName.clear();
             return s;
         }(),
         kPassword, false, 0, QStringLiteral("　　处理方法：（严重！无法处理）！"),
         QStringList{QString(), QStringLiteral("　▲严重错误：账套没有对应的数据库！"),
                     QStringLiteral("　　处理方法：（严重！无法处理）！")}},
        {"database missing", 2024, 3,
         [] {
             QmSet s = Set();
             s.dbName = "cw9.mdb";
             return s;
         }(),
         kPassword, false, 0, QStringLiteral("　　处理方法：（严重！无法处理）！"),
         QStringList{QString(), QStringLiteral("　▲严重错误：账套对应的数据库不存在！"),
                     QStringLiteral("　　处理方法：（严重！无法处理）！")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        memo_.lines.clear();
        view_.prompts = 0;
        view_.answer = c.answer;
        const QmRunState state = MakeQmRunState(c.set, c.year, c.month);
        EXPECT_EQ(CheckQmMonth(state, options_, memo_, view_), c.admitted);
        EXPECT_EQ(view_.prompts, c.prompts);
        // Has to stop the test here: at(1) below needs two lines in the memo.
        ASSERT_GE(memo_.lines.size(), 2);
        EXPECT_EQ(memo_.lines.at(1), QStringLiteral("●账套之：测试账套"));
        if (!c.lastLine.isEmpty()) {
            EXPECT_EQ(memo_.lines.last(), c.lastLine);
        }
        if (!c.block.isEmpty()) {
            EXPECT_EQ(memo_.lines.mid(2), c.block);
        }
        if (c.admitted) {  // no definition: the explanation, kind 0
            EXPECT_EQ(memo_.lines.mid(2), BbdyFileLines(0, SysDataDir, BbdyFileName(1)));
        }
    }
    // The cancelled case once more, now with its whole text. Its last line is empty, which the
    // table above cannot demand because an empty lastLine switches that check off.
    memo_.lines.clear();
    view_.answer = std::nullopt;
    EXPECT_FALSE(CheckQmMonth(MakeQmRunState(Set(), 2023, 5), options_, memo_, view_));
    EXPECT_EQ(memo_.lines.mid(2),
              (QStringList{QString(), QStringLiteral("　△提示：本次没有处理！"), QString()}));
}

TEST_F(PeriodEndRunTest, DecemberCarriesTheYearIntoNextYearsOpening) {
    // A row of 2024 that Nc6 does not give goes.
    ASSERT_TRUE(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, JE) VALUES "
                                       "(2024, 1, '9999', 0, 1)")));
    // The expected openings are worked out from Nc6 for 2023 before the run. The stray 9999 row of
    // 2024 is not among them, so it would break the comparison if the run left it in place.
    QStringList expected;
    std::unique_ptr<DbQuery> nc;
    ASSERT_TRUE(
        OpenQuery(nc, QStringLiteral("cw1.mdb"), QStringLiteral("select * from Nc6"), {2023}));
    int zeroRows = 0;
    for (nc->First(); !nc->Eof(); nc->Next()) {
        // Amounts are rounded to 2 decimals and quantities to 4 before the zero test. An amount of
        // 0.004 becomes 0.4, then 0, so with a quantity that also rounds to 0 the row is expected
        // to be left out.
        const double je = qRound64(nc->AsDouble("JE") * 100) / 100.0;
        const double sl = qRound64(nc->AsDouble("SL") * 10000) / 10000.0;
        if (je == 0 && sl == 0) {
            ++zeroRows;
            continue;
        }
        expected << QStringLiteral("%1|%2|%3|%4")
                        .arg(nc->AsString("kjdm"))
                        .arg(nc->AsString("fzdm1"))
                        .arg(je)
                        .arg(sl);
    }
    CloseQuery(nc);
    // With nothing to carry forward, the comparison below could pass on two empty lists.
    ASSERT_FALSE(expected.isEmpty());
    SetJz(2023, 12);
    EXPECT_EQ(Process(2023, 12, Set(2023, 12)), QmSetOutcome::Done);
    QStringList rows;
    // The differences ncJE - JE and ncSL - SL have to be 0, so both columns of a pair must hold
    // the same value. Ordering by ID gives the rows as they were inserted, which has to be the
    // order of Nc6.
    for (const QString& r : Rows(QStringLiteral("select kjdm, fzdm1, JE, SL, ncJE - JE, ncSL - SL, "
                                                "month from yeGL where year = 2024 order by ID"))) {
        rows << r;
    }
    QStringList got;
    for (const QString& r : rows) {
        const QStringList f = r.split(QLatin1Char('|'));
        // Numbers are read back as doubles and formatted as in expected, so a different spelling
        // of the same value in the database does not matter.
        got << QStringLiteral("%1|%2|%3|%4")
                   .arg(f[0], f[1])
                   .arg(f[2].toDouble())
                   .arg(f[3].toDouble());
        EXPECT_EQ(f[4].toDouble(), 0);
        EXPECT_EQ(f[5].toDouble(), 0);
        EXPECT_EQ(f[6], QStringLiteral("1"));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(Jz(), QStringLiteral("2024.1"));
}

// Between two repaints of the run's steps, the long statements of the set's connection give the
// window turns of its own (here at every look at the clock), again and again.
TEST_F(PeriodEndRunTest, TheWindowGetsTurnsWithinALongStep) {
    options_.busyEvery = std::chrono::milliseconds(0);
    ASSERT_TRUE(AddCopiesOfTheFirstVoucherOf2023());
    SetJz(2023, 12);
    ASSERT_EQ(Process(2023, 12, Set(2023, 12)), QmSetOutcome::Done);
    size_t most = 0;
    // Splitting at 'r' leaves the turns between two repaints: "rbbrb" gives "", "bb" and "b", so
    // most becomes 2. A count of 2 shows that one stretch between repaints gave the window more
    // than one turn.
    for (const QString& within : QString::fromStdString(view_.calls).split(u'r')) {
        most = std::max(most, static_cast<size_t>(within.size()));
    }
    EXPECT_GE(most, 2U) << view_.calls;
    // Nothing of the watch stays on the connections the layer keeps.
    view_.calls.clear();
    EXPECT_FALSE(Rows(QStringLiteral("select count(*) from pzGL")).isEmpty());
    EXPECT_EQ(view_.calls, "");
}

// A notice that comes while the set's transaction holds the write lock (here from the window's
// turn within a statement, as an opener's late failure comes) is shown when the set's work is
// done and no other program copy waits for the set any more.
TEST_F(PeriodEndRunTest, ANoticeDuringTheRunIsShownAfterItsTransactionEnds) {
    options_.busyEvery = std::chrono::milliseconds(0);
    ASSERT_TRUE(AddCopiesOfTheFirstVoucherOf2023());
    SetJz(2023, 12);
    const QString db = SysDataDir + QStringLiteral("cw1.mdb");
    const QString notice = QStringLiteral("无法打开文件：\r\r/tmp/报表.xlsx");
    int postedInTransaction = 0;
    view_.onBusy = [&] {
        // Raises the notice once, and not before the probe finds the write lock held. The counter
        // goes up before ShowError, so a further turn during that call could not raise it again.
        if (postedInTransaction == 0 && TestSupport::WriteLockHeld(db)) {
            ++postedInTransaction;
            ShowError(notice);
        }
    };
    TestSupport::LockNotingMessages shown(db);
    ASSERT_EQ(Process(2023, 12, Set(2023, 12)), QmSetOutcome::Done);
    // Shows that the notice really came during the transaction; without this, the checks below
    // could pass without testing the delay.
    ASSERT_EQ(postedInTransaction, 1);
    ASSERT_EQ(shown.shown.size(), 1U);
    EXPECT_EQ(shown.shown[0].text, notice);
    EXPECT_FALSE(shown.shown[0].locked);
    EXPECT_EQ(Jz(), QStringLiteral("2024.1"));
}

TEST_F(PeriodEndRunTest, GapsInVoucherNumbersClose) {
    // The numbers 1, 2 and 5 leave a gap at 3 and 4; closing it turns 5 into 3 and keeps 1 and 2.
    // The exact list expected below also needs May 2023 to hold no other vouchers.
    for (int pzh : {1, 2, 5}) {
        ASSERT_TRUE(ExecSql(QStringLiteral("cw1.mdb"),
                            QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, "
                                           "kjdm, jfJE, dfJE) VALUES (2023, 5, 3, ?, 1, '测试', "
                                           "'1001', 10, 0)"),
                            {pzh}));
    }
    SetJz(2023, 9);
    options_.sortPzh = true;
    EXPECT_EQ(Process(2023, 5, Set(2023, 9)), QmSetOutcome::Done);
    EXPECT_EQ(Rows(QStringLiteral("select pzh from pzGL where year = 2023 and month = 5 order by "
                                  "pzh")),
              (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(memo_.lines.contains(QStringLiteral("☆5月份的凭证号已经重排。")));
    EXPECT_EQ(Jz(), QStringLiteral("2023.6"));  // May at September: June
    // Already 1..n: nothing written.
    memo_.lines.clear();
    // The first run moved the bookkeeping month to June, so the set passed in now says 2023.6.
    EXPECT_EQ(Process(2023, 5, Set(2023, 6)), QmSetOutcome::Done);
    EXPECT_FALSE(memo_.lines.join("\n").contains(QStringLiteral("☆")));
}

// Provokes a failure at two different steps with triggers and expects the same result both times:
// books as before and the month still December. The month is checked separately because it lives
// in cwSys.mdb, not in the set's own database.
TEST_F(PeriodEndRunTest, FailingStepRollsTheSetBack) {
    SetJz(2023, 12);
    OneAutoLine autoLine;
    options_.autoVouchers = &autoLine;
    const QStringList before = Books();

    // The regeneration fails.
    ASSERT_TRUE(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("CREATE TRIGGER noAuto BEFORE INSERT ON pzGL WHEN "
                                       "NEW.IsAuto = 1 BEGIN SELECT RAISE(ABORT, 'no'); END")));
    EXPECT_EQ(Process(2023, 12, Set(2023, 12)), QmSetOutcome::RolledBack);
    EXPECT_TRUE(memo_.lines.contains(QStringLiteral("　▲错误：自动凭证没有生成。")));
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(Jz(), QStringLiteral("2023.12"));

    // The vouchers are made, the carry-forward fails half-way.
    ASSERT_TRUE(ExecSql(QStringLiteral("cw1.mdb"), QStringLiteral("DROP TRIGGER noAuto")));
    // Fires at account 1122, so opening rows inserted before it have to be undone as well.
    ASSERT_TRUE(ExecSql(QStringLiteral("cw1.mdb"),
                        QStringLiteral("CREATE TRIGGER noYe BEFORE INSERT ON yeGL WHEN "
                                       "NEW.kjdm = '1122' BEGIN SELECT RAISE(ABORT, 'no'); END")));
    memo_.lines.clear();
    EXPECT_EQ(Process(2023, 12, Set(2023, 12)), QmSetOutcome::RolledBack);
    // The second call shows that this run got past the vouchers. The equal books below therefore
    // also prove that the automatic line, already inserted, was taken back.
    EXPECT_EQ(autoLine.calls, 2);
    EXPECT_TRUE(memo_.lines.contains(QStringLiteral("　▲错误：新一年度的数据没有生成。")));
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(Jz(), QStringLiteral("2023.12"));
    // A set that was rolled back must leave no month report behind.
    EXPECT_FALSE(QFileInfo::exists(ReportDir + MonthReportFileName(1, 2023, 12)));
}

TEST_F(PeriodEndRunTest, ReportFollowsTheCommittedBooks) {
    // The definition holds one text formula and two sums, one in each of the first three rows, so
    // the report cells can be checked by row.
    Xlsx::NewWorkbook nb;
    Xlsx::NewSheet& sheet = nb.AddSheet(QStringLiteral("表1"));
    sheet.SetText(1, 1, QStringLiteral("?单位名称"));
    sheet.SetText(2, 1, QStringLiteral("?JF1(1001,0)"));
    sheet.SetText(3, 1, QStringLiteral("?CW(1001,34)"));  // debits from the first to the last month
    QString error;
    ASSERT_TRUE(nb.Save(SysDataDir + BbdyFileName(1), &error));
    // Evaluates JF1 on the books as they stand before the run. The context is filled by hand for
    // December 2023, and the result is the base to which the automatic line adds 123.45.
    ReportFormulaRun before;
    ReportFormulaContext context;
    context.FormulaDbFile = QStringLiteral("cw1.mdb");
    context.FormulaYear = 2023;
    context.FormulaMonth = 12;
    context.FormulaMonth1 = 1;
    context.FormulaMonth2 = 12;
    context.FormulaBeginYear = 2023;
    context.FormulaBeginMonth = 4;
    ASSERT_TRUE(before.Open(context));
    const double base =
        CalcFormula(QStringLiteral("JF1(1001,0)"), before.Context(), before).value.toDouble();
    before.Free();

    OneAutoLine autoLine;
    options_.autoVouchers = &autoLine;
    SetJz(2023, 12);
    QmSet set = Set(2023, 12);
    set.dwmc = QStringLiteral("华夏机械有限公司");
    EXPECT_EQ(Process(2023, 12, set), QmSetOutcome::Done);
    // The same sum is expected twice: here as seen inside the transaction, and below in the report
    // file.
    EXPECT_DOUBLE_EQ(autoLine.seen.toDouble(), base + 123.45);
    Xlsx::XlsxFile report;
    ASSERT_TRUE(report.Open(ReportDir + MonthReportFileName(1, 2023, 12), &error))
        << error.toStdString();
    EXPECT_EQ(report.CellText(0, 1, 1), QStringLiteral("华夏机械有限公司"));
    EXPECT_DOUBLE_EQ(report.CellText(0, 2, 1).toDouble(), base + 123.45);
    EXPECT_TRUE(report.CellIsNumber(0, 2, 1));
    // The December report's months run from January, not from the month processed.
    const QStringList debits = Rows(QStringLiteral(
        "select round(sum(jfJE), 2), round(sum(iif(month < 12, jfJE, 0)), 2) from pzGL "
        "where year = 2023 and kjdm like '1001%'"));
    ASSERT_EQ(debits.size(), 1);
    // Without debits before December, the sum from January would equal December's alone and the
    // next check could not tell the two apart.
    EXPECT_GT(debits[0].section(u'|', 1).toDouble(), 0);  // debits before December
    EXPECT_DOUBLE_EQ(report.CellText(0, 3, 1).toDouble(), debits[0].section(u'|', 0, 0).toDouble());
}

// With no account marked monetary the run says so, and still runs.
TEST_F(PeriodEndRunTest, NoMonetaryAccountIsNamed) {
    const QString line = QStringLiteral("　　你没有选择货币性代码(即现金/银行存款等科目)");
    SetJz(2023, 12);
    // The control run: with the accounts as the fixture marks them the line must be absent, so its
    // appearance later comes from clearing hb.
    EXPECT_EQ(Process(2023, 12, Set(2023, 12)), QmSetOutcome::Done);
    EXPECT_FALSE(memo_.lines.contains(line));
    ASSERT_TRUE(ExecSql(QStringLiteral("cw1.mdb"), QStringLiteral("UPDATE kjkmGL SET hb = 0")));
    memo_.lines.clear();
    // The first run moved the bookkeeping month on, so it is put back to December before the same
    // month is closed again.
    SetJz(2023, 12);
    EXPECT_EQ(Process(2023, 12, Set(2023, 12)), QmSetOutcome::Done);
    EXPECT_TRUE(memo_.lines.contains(line)) << memo_.lines.join(u'\n').toStdString();
}

TEST_F(PeriodEndRunTest, SecondCopyHoldingTheSetLeavesItUnprocessed) {
    DbConnection other;
    ASSERT_TRUE(other.Open(SysDataDir + QStringLiteral("cw1.mdb")));
    // Stands for the other program copy and holds the set until the test ends. Being declared
    // after its connection, it is destroyed before it.
    DbTransaction held(other);
    // If the transaction were not active, the run would find the set free and the test would prove
    // nothing.
    ASSERT_TRUE(held.IsActive());
    // A set that cannot be locked is reported as RolledBack too, the same outcome as a step that
    // fails midway; the memo line tells the two apart.
    EXPECT_EQ(Process(2024, 3, Set()), QmSetOutcome::RolledBack);
    EXPECT_TRUE(memo_.lines.contains(
        QStringLiteral("　▲错误：账套的数据库现在无法处理，所以本次没有处理！")));
    EXPECT_EQ(Jz(), QStringLiteral("2024.3"));
}

}  // namespace
