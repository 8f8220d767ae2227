// Moving an account set's start month without the window: the notes line for line, the checks of
// the new year and month, the moves of the opening rows (January, a later year, an earlier year),
// the voucher test, and the attempt of "确定" in the window's order; a change that fails leaves
// both databases as they were.

#include "accountsets/upkeep/ZtModiYMCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbTransaction.h"

namespace {

using UpkeepTest::DataFolder;

// The full-width space that indents the notes. The lines are compared exactly, so an ordinary
// space in its place would fail.
const QString k3 = QStringLiteral("\u3000");

// The fixture has one set, whose start month is in its ztGL row in cwSys.mdb and whose opening
// rows are in yeGL in its own cw3.mdb. A change writes both databases, so the tests read both back
// through ZtMonths() and Openings().
class ZtModiYMCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        ASSERT_TRUE(folder_.SetPassword(QStringLiteral("pw")));
        QString why;
        ASSERT_TRUE(folder_.AddSet({.id = 3, .mc = QStringLiteral("甲公司")}, &why))
            << why.toStdString();
        // This is the set as the caller knows it, and it has to agree with the row that AddSet
        // stored: start 2012.3, bookkeeping month 2013.2. A start month that differs from the row
        // makes the change fail.
        set_ = {.id = 3,
                .dbname = QStringLiteral("cw3.mdb"),
                .beginYear = 2012,
                .beginMonth = 3,
                .jzYear = 2013,
                .jzMonth = 2};
        db_ = SysDataDir + QStringLiteral("cw3.mdb");
    }

    // The start and bookkeeping month of the set's row.
    static QStringList ZtMonths() {
        return DataFolder::Rows(
            QStringLiteral("cwSys.mdb"),
            QStringLiteral("select beginYear, beginMonth, jzYear, jzMonth from ztGL where ID = 3"));
    }
    // Each row reads year, month, account, then four amounts and four quantities: the year
    // opening, the two accumulations and the month opening. For example 80|50|30|100 is followed
    // by 8|5|3|10.
    QStringList Openings() const {
        return DataFolder::Rows(db_, QStringLiteral("select year, month, kjdm, ncJE, jfjeLJ, "
                                                    "dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL from "
                                                    "yeGL order by year, month, kjdm"));
    }

    DataFolder folder_;
    MessageRecorder messages_;
    ZtStartSet set_;
    QString db_;
};

// Mode 10 gives the general text without reading the fields, mode 11 the effects of the month
// entered, and mode 21 the work left to do afterwards.
TEST_F(ZtModiYMCoreTest, NotesLineForLine) {
    const QStringList general{
        QString(),
        QStringLiteral("●影响："),
        QString(),
        k3 + QStringLiteral("如果新启用年月改成了 1月份，那么将有以下影响："),
        QString(),
        k3 + QStringLiteral("比如："),
        k3 + QStringLiteral("将 2012年03月 改为 2012年01月，"),
        k3 + QStringLiteral("如果原来在[基础设置]-[初始余额输入]中输入了："),
        k3 + k3 + k3 + QStringLiteral("2012年初余额、和 2012.03月初余额，"),
        k3 + QStringLiteral("那么2012.03月初余额将被清除，只保留2012年初余额。"),
        QString(),
        QString(),
        k3 + QStringLiteral("此外，不影响其他数据。")};
    // The month typed as 01 appears as 2014.1: the notes print the parsed number, not the text of
    // the field.
    const QStringList afterLater{QString(),
                                 QStringLiteral("●修改成功后还需要做哪些事？"),
                                 QString(),
                                 k3 + QStringLiteral("1)在[基础设置]－[初始余额输入]中，"),
                                 k3 + k3 + QStringLiteral("输入新启用年月 [2014.1] 的初始余额，"),
                                 k3 + k3 + QStringLiteral("并[全面检测]通过。"),
                                 QString()};
    // No value means that the fields can't be read yet, while a list with one empty line means
    // that there is nothing to warn of. In mode 11 a move to January brings the note on the old
    // month's openings, and a later year the note on earlier years; 2014.1 brings both and 2013.6
    // only the second. In mode 21 an earlier start adds a second task, the vouchers between the
    // new start and the old one.
    const struct {
        const char* label;
        int mode;
        const char* year;
        const char* month;
        std::optional<QStringList> lines;
    } cases[] = {
        {"mode 10 whatever the fields", 10, "", "x", general},
        {"mode 11, fields incomplete", 11, "2012", "", std::nullopt},
        {"mode 21, fields incomplete", 21, "abc", "1", std::nullopt},
        {"mode 11, unchanged", 11, "2012", "03", QStringList{QString()}},
        {"mode 11, a later month of the year", 11, "2012", "5", QStringList{QString()}},
        {"mode 11, January of the year", 11, "2012", "1",
         QStringList{QString(), QStringLiteral("●影响："), QString(),
                     k3 + QStringLiteral("原来输入的旧启用年月 [2012.3]的月初余额将被清零！")}},
        {"mode 11, a later year in January", 11, "2014", "1",
         QStringList{QString(), QStringLiteral("●影响："), QString(),
                     k3 + QStringLiteral("原来输入的旧启用年月 [2012.3]的月初余额将被清零！"),
                     QString(), QStringLiteral(" 比 2014 年更早的初始余额数据将被清除！")}},
        {"mode 11, a later year", 11, "2013", "6",
         QStringList{QString(), QString(),
                     QStringLiteral(" 比 2013 年更早的初始余额数据将被清除！")}},
        {"mode 21, a later month", 21, "2014", "01", afterLater},
        {"mode 21, an earlier month", 21, "2011", "12",
         QStringList{QString(), QStringLiteral("●修改成功后还需要做哪些事？"), QString(),
                     k3 + QStringLiteral("1)在[基础设置]－[初始余额输入]中，"),
                     k3 + k3 + QStringLiteral("输入新启用年月 [2011.12] 的初始余额，"),
                     k3 + k3 + QStringLiteral("并[全面检测]通过。"), QString(),
                     k3 + QStringLiteral("2)补充输入："),
                     k3 + k3 + QStringLiteral("新启用年月 [2011.12] 到 "),
                     k3 + k3 + QStringLiteral("旧启用年月 [2012.3] 之间的凭证。"), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(StartMonthNotes(c.mode, set_, QString::fromLatin1(c.year),
                                  QString::fromLatin1(c.month)),
                  c.lines);
    }
}

// The year is judged by its number of digits, the month by its range from 1 to 12, and an empty
// month is reported as not a number. A check returns true exactly when it has shown no message.
TEST_F(ZtModiYMCoreTest, FieldChecksSayWhatIsWrong) {
    const struct {
        const char* label;
        bool year;
        const char* text;
        QStringList messages;
    } cases[] = {
        {"year of 4 digits", true, "2014", {}},
        {"year of 3 digits", true, "201", {QStringLiteral("[ 新启用年 ]太短,请检查!")}},
        {"year of 5 digits", true, "20145", {QStringLiteral("[ 新启用年 ]太长,请检查!")}},
        {"month 12", false, "12", {}},
        {"month 13", false, "13", {QStringLiteral("[[ 新启用月 ]]越界，应在：[1]与[12]之间！")}},
        {"month 0", false, "0", {QStringLiteral("[[ 新启用月 ]]越界，应在：[1]与[12]之间！")}},
        {"month empty", false, "", {QStringLiteral("[ 新启用月 ]为非法数值,请检查!")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(c.year ? CheckNewStartYear(text) : CheckNewStartMonth(text),
                  c.messages.isEmpty());
        EXPECT_EQ(messages_.Texts(), c.messages);
    }
}

TEST_F(ZtModiYMCoreTest, OpeningRowsMoveWithTheStartMonth) {
    // This row lies before the old start month. It outlasts every move to 2012 or later, even the
    // one to 2014.02, and goes only when 2011 itself becomes the start year.
    const QString stray = QStringLiteral("2011|7|9999|1|0|0|1|0|0|0|0");
    // Openings of the years after the start. They stay when the start moves within 2012 or back to
    // 2011, and go when it moves to 2014.
    const QString next2013 = QStringLiteral("2013|1|1001|100|0|0|100|10|0|0|10");
    const QString next2014 = QStringLiteral("2014|1|1001|100|0|0|100|10|0|0|10");
    // The figures add up, so a mixed-up column shows. Account 1001 has 80 + 50 - 30 = 100 and in
    // quantity 8 + 5 - 3 = 10; account 2202 counts the other way, 150 - 20 + 70 = 200. A move to
    // another month than January carries all eight figures over and changes only year and month. A
    // move to January sets the month opening back to 80 and 150.
    const struct {
        const char* label;
        int year;
        int month;
        QStringList openings;
    } cases[] = {
        // A January start keeps only the year opening: JE := ncJE, no accumulations.
        {"2012.03 to 2012.01",
         2012,
         1,
         {stray, QStringLiteral("2012|1|1001|80|0|0|80|8|0|0|8"),
          QStringLiteral("2012|1|2202|150|0|0|150|0|0|0|0"), next2013, next2014}},
        {"2012.03 to 2012.05",
         2012,
         5,
         {stray, QStringLiteral("2012|5|1001|80|50|30|100|8|5|3|10"),
          QStringLiteral("2012|5|2202|150|20|70|200|0|0|0|0"), next2013, next2014}},
        // The openings of 2013 and 2014 go; the 2012.03 rows become those of 2014.02.
        {"2012.03 to 2014.02",
         2014,
         2,
         {stray, QStringLiteral("2014|2|1001|80|50|30|100|8|5|3|10"),
          QStringLiteral("2014|2|2202|150|20|70|200|0|0|0|0")}},
        // An earlier year: that year's rows go (here a stray row of 2011).
        {"2012.03 to 2011.05",
         2011,
         5,
         {QStringLiteral("2011|5|1001|80|50|30|100|8|5|3|10"),
          QStringLiteral("2011|5|2202|150|20|70|200|0|0|0|0"), next2013, next2014}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The case before has moved the stored start, while set_ still says 2012.3. Without this
        // reset the change would fail as out of date. The bookkeeping month needs no reset,
        // because the change overwrites it.
        ASSERT_TRUE(
            DataFolder::Exec(SysDataDir + QStringLiteral("cwSys.mdb"),
                             "UPDATE ztGL SET beginYear = 2012, beginMonth = 3 WHERE ID = 3", {}));
        ASSERT_TRUE(DataFolder::Exec(db_, "DELETE FROM yeGL", {}));
        // Two rows of the start month, one opening each for 2013 and 2014, and the stray row of
        // 2011. They are the rows the expected texts above are worked from.
        ASSERT_TRUE(DataFolder::Exec(
            db_,
            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, JE, "
            "ncSL, jfslLJ, dfslLJ, SL) VALUES "
            "(2012, 3, '1001', 0, 0, 0, 80, 50, 30, 100, 8, 5, 3, 10), "
            "(2012, 3, '2202', 3, 1, 0, 150, 20, 70, 200, 0, 0, 0, 0), "
            "(2013, 1, '1001', 0, 0, 0, 100, 0, 0, 100, 10, 0, 0, 10), "
            "(2014, 1, '1001', 0, 0, 0, 100, 0, 0, 100, 10, 0, 0, 10), "
            "(2011, 7, '9999', 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0)",
            {}));
        // The voucher is later than each new start in the table, the latest being 2014.2, so it
        // never causes a refusal. It is there to give pzYjGL a row that the change must leave
        // alone.
        ASSERT_TRUE(DataFolder::AddVoucher(db_, 2014, 12));
        const QStringList sums =
            DataFolder::Rows(db_, QStringLiteral("select * from pzYjGL order by 1, 2, 3"));
        ASSERT_EQ(sums.size(), 1);
        const StartMonthChangeOutcome outcome = ChangeStartMonth(set_, c.year, c.month);
        ASSERT_EQ(outcome.kind, StartMonthChangeKind::Changed) << outcome.reason.toStdString();
        EXPECT_EQ(Openings(), c.openings);
        // The bookkeeping month becomes the new start month.
        EXPECT_EQ(ZtMonths(), QStringList{QStringLiteral("%1|%2|%1|%2").arg(c.year).arg(c.month)});
        // The month sums of the vouchers are not touched.
        EXPECT_EQ(DataFolder::Rows(db_, QStringLiteral("select * from pzYjGL order by 1, 2, 3")),
                  sums);
        // Takes the voucher out again, as the next case adds its own.
        ASSERT_TRUE(DataFolder::Exec(db_, "DELETE FROM pzGL", {}));
    }
}

TEST_F(ZtModiYMCoreTest, ALaterStartIsRefusedWhileEarlierVouchersExist) {
    // One voucher, a month after the start of 2012.3, decides all three cases.
    ASSERT_TRUE(DataFolder::AddVoucher(db_, 2012, 4));
    const QStringList openings = Openings();
    // The refused moves come first. The last one changes the stored start, after which set_ would
    // no longer match the row.
    const struct {
        int year;
        int month;
        StartMonthChangeKind kind;
    } cases[] = {
        {2012, 5, StartMonthChangeKind::VoucherBefore},
        {2013, 1, StartMonthChangeKind::VoucherBefore},
        {2012, 4, StartMonthChangeKind::Changed},  // the voucher is of the new start month
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year * 100 + c.month);
        // The test is strict: a voucher of 2012.4 is not before 2012.4. Year and month count
        // together, so it is before 2013.1 although its month number is higher.
        EXPECT_EQ(HasVoucherBefore(QStringLiteral("cw3.mdb"), c.year, c.month, nullptr),
                  c.kind == StartMonthChangeKind::VoucherBefore);
        EXPECT_EQ(ChangeStartMonth(set_, c.year, c.month).kind, c.kind);
        // A refusal leaves the opening rows and the set's row as they were; after the change that
        // goes through there is nothing of the kind to compare.
        if (c.kind == StartMonthChangeKind::VoucherBefore) {
            EXPECT_EQ(Openings(), openings);
            EXPECT_EQ(ZtMonths(), QStringList{QStringLiteral("2012|3|2013|2")});
        }
    }
}

TEST_F(ZtModiYMCoreTest, AFailedChangeLeavesBothDatabasesAsTheyWere) {
    const QStringList openings = Openings();
    const QStringList months = ZtMonths();
    {
        // The set's database locked by another copy past the wait.
        DbConnection other;
        // The lock is on the set's own database, not on cwSys.mdb, so it is the second of the two
        // files that can't be written. The block ends the lock before the next failure is tried.
        ASSERT_TRUE(other.Open(db_));
        DbTransaction lock(other);
        ASSERT_TRUE(lock.IsActive());
        const StartMonthChangeOutcome outcome =
            ChangeStartMonth(set_, 2012, 1, {.stepDone = {}, .busyTimeoutMs = 100});
        EXPECT_EQ(outcome.kind, StartMonthChangeKind::Failed);
        // The cause can be told from the reason text alone, which lets a caller distinguish a lock
        // from other failures.
        EXPECT_EQ(DbFailureCauseOf(outcome.reason), DbFailureCause::Locked)
            << outcome.reason.toStdString();
    }
    // The row's start month was changed elsewhere since the set was chosen.
    ZtStartSet stale = set_;
    // The stored row still says month 3, so the change finds a different start from the one it was
    // given and refuses. This comes before the trigger is made; after that, a failure could be the
    // trigger's doing.
    stale.beginMonth = 4;
    EXPECT_EQ(ChangeStartMonth(stale, 2012, 1).kind, StartMonthChangeKind::Failed);
    // A statement on yeGL fails after ztGL was written.
    ASSERT_TRUE(DataFolder::Exec(db_,
                                 "CREATE TRIGGER refuse BEFORE UPDATE ON yeGL BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END",
                                 {}));
    // The steps show how far the change got. The trigger stops updates of yeGL but not deletes, so
    // the set's row is written and the other years are deleted before the first update of an
    // opening row fails. Both earlier writes must then be undone, which the comparisons with
    // openings and months prove.
    std::vector<StartMonthStep> steps;
    const StartMonthChangeOutcome outcome = ChangeStartMonth(
        set_, 2012, 1, {.stepDone = [&](StartMonthStep s) { steps.push_back(s); }});
    EXPECT_EQ(outcome.kind, StartMonthChangeKind::Failed);
    EXPECT_EQ(steps,
              (std::vector<StartMonthStep>{StartMonthStep::Begun, StartMonthStep::ZtRowWritten,
                                           StartMonthStep::OtherYearsDeleted}));
    EXPECT_EQ(Openings(), openings);
    EXPECT_EQ(ZtMonths(), months);
    // No connection is left holding either file.
    DbDetail::DropIdle();
    EXPECT_FALSE(IsDbInUse(db_));
    // SQLite keeps its rollback journal beside the database while a transaction is writing; one
    // still there would point to a transaction that was never finished.
    EXPECT_FALSE(QFileInfo::exists(db_ + QStringLiteral("-journal")));
}

TEST_F(ZtModiYMCoreTest, AttemptOfConfirmInTheWindowsOrder) {
    // The voucher of 2012.4 stands in the way of a start in 2012.5 but not of one in 2012.1, so
    // the same data serves the refusal and the cases that go further.
    ASSERT_TRUE(DataFolder::AddVoucher(db_, 2012, 4));
    const QString refused = ZtModiYMText::VoucherBefore(QStringLiteral("新启用年月 [2012.5]"));
    // The text is also checked in full here, as the table below compares with the function's own
    // result.
    ASSERT_EQ(refused, QStringLiteral("新启用年月 [2012.5]以前的月份不能有凭证，\n\n"
                                      "需要先删除那些凭证才能改启用年月"));
    // Each case gets one step further than those before: fields filled in, year, month, a real
    // change, vouchers, confirmation, password, and the change itself. The window is disabled once
    // the new month is valid and different, so also in the attempts that stop later. No value for
    // the password means that its prompt was cancelled. PW passes for the stored pw, so case
    // doesn't count, while pwx is refused.
    const struct {
        const char* label;
        const char* year;
        const char* month;
        std::vector<MsgAnswer> answers;
        std::optional<QString> password;
        StartMonthAttempt attempt;
        QStringList messages;
        bool disabled;
        int asked;
    } cases[] = {
        {"incomplete", "2012", "", {}, QString(), StartMonthAttempt::Incomplete, {}, false, 0},
        {"3-digit year",
         "201",
         "3",
         {},
         QString(),
         StartMonthAttempt::YearRefused,
         {QStringLiteral("[ 新启用年 ]太短,请检查!")},
         false,
         0},
        {"month 13",
         "2012",
         "13",
         {},
         QString(),
         StartMonthAttempt::MonthRefused,
         {QStringLiteral("[[ 新启用月 ]]越界，应在：[1]与[12]之间！")},
         false,
         0},
        {"unchanged",
         "2012",
         "3",
         {},
         QString(),
         StartMonthAttempt::Unchanged,
         {ZtModiYMText::kUnchanged},
         false,
         0},
        {"a voucher before",
         "2012",
         "5",
         {},
         QString(),
         StartMonthAttempt::Stopped,
         {refused},
         true,
         0},
        {"no at the confirmation",
         "2012",
         "1",
         {MsgAnswer::No},
         QString(),
         StartMonthAttempt::Stopped,
         {ZtModiYMText::kConfirm},
         true,
         0},
        {"password cancelled",
         "2012",
         "1",
         {MsgAnswer::Yes},
         std::nullopt,
         StartMonthAttempt::Stopped,
         {ZtModiYMText::kConfirm},
         true,
         1},
        {"wrong password",
         "2012",
         "1",
         {MsgAnswer::Yes},
         QStringLiteral("pwx"),
         StartMonthAttempt::Stopped,
         {ZtModiYMText::kConfirm, ZtModiYMText::kWrongPassword},
         true,
         1},
        {"changed",
         "2012",
         "1",
         {MsgAnswer::Yes},
         QStringLiteral("PW"),
         StartMonthAttempt::Changed,
         {ZtModiYMText::kConfirm, ZtModiYMText::kChanged},
         true,
         1},
    };
    // The case that changes the start comes last, because set_ describes the row only until then.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        // The answers are queued before the attempt, which takes them as its questions come up.
        // Cases that end before the confirmation queue none.
        for (MsgAnswer answer : c.answers) {
            messages_.QueueAnswer(answer);
        }
        bool disabled = false;
        QStringList prompts;
        // The two callbacks stand in for the window: one notes that it was disabled, the other
        // counts the password prompts and gives the case's answer.
        const StartMonthAttempt attempt = RunStartMonthChange(
            set_, QString::fromLatin1(c.year), QString::fromLatin1(c.month),
            [&] { disabled = true; },
            [&](const QString& prompt) {
                prompts << prompt;
                return c.password;
            });
        EXPECT_EQ(attempt, c.attempt);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(disabled, c.disabled);
        EXPECT_EQ(prompts.size(), c.asked);
        // Only the successful attempt moves the row, and then the bookkeeping month goes from
        // 2013.2 to 2012.1 along with the start.
        EXPECT_EQ(ZtMonths(), QStringList{c.attempt == StartMonthAttempt::Changed
                                              ? QStringLiteral("2012|1|2012|1")
                                              : QStringLiteral("2012|3|2013|2")});
    }
}

}  // namespace
