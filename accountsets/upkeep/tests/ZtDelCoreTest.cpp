// Pausing, resuming, deleting and hiding account sets without the window: the choice with its
// rights, administrator test, confirmation and password in the window's order; what a delete
// removes and what it leaves; deletes refused or failing leave the set whole; deletes stopped
// midway are finished or undone; the hide window's ticks stored in one transaction.

#include "accountsets/upkeep/ZtDelCore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"

namespace {

using UpkeepTest::DataFolder;
using UpkeepTest::SetOptions;

// The rights string that withholds the right `code` only.
QString Withholding(int code) {
    // Starts with every one of the QxCount rights granted, as '1', and then turns one off.
    QString qx(QxCount, u'1');
    // QxPosition counts from 1 and the string from 0, hence the minus one. The index must fall
    // inside the QxCount characters set above.
    qx[QxPosition(code) - 1] = u'0';
    return qx;
}

// A password box that answers from a queue and counts how often it was asked.
struct PasswordBox {
    // Taken from the front, one per prompt. A nullopt entry plays a cancelled box, while an empty
    // QString is an answer like any other.
    std::vector<std::optional<QString>> answers;
    QStringList prompts{};
    // The returned function holds a pointer to this box, so the box must stay where it is and
    // outlive the call that asks.
    ZtPasswordAsker Asker() {
        return [this](const QString& prompt) -> std::optional<QString> {
            // Noted before the queue is looked at, so a prompt that ends in a cancel is counted
            // too.
            prompts << prompt;
            // With no answer queued the box cancels, so a prompt that a test did not expect shows
            // up in prompts and does not block.
            if (answers.empty()) {
                return std::nullopt;
            }
            // Copied out first, because erase() ends the life of the element that front() refers
            // to.
            std::optional<QString> answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
};

// Gives each test a fresh data folder with sets 7 and 17, their databases and workbooks, the
// operator's password stored, and a recorder for the messages shown. The tests call the core as
// the window would and then compare three things: the messages, the rows of ztGL and the list of
// files.
class ZtDelCoreTest : public ::testing::Test {
protected:
    // The order matters: the system databases must have been copied before the password and the
    // sets can be written to them. A failed ASSERT here ends the set-up, and googletest then skips
    // the test body.
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        ASSERT_TRUE(folder_.SetPassword(QStringLiteral("0123456789")));
        // The ids share the digit 7 on purpose: a delete that looked for "7" anywhere in a name
        // would also hit the files of set 17.
        for (const SetOptions& set : {SetOptions{.id = 7, .mc = QStringLiteral("甲公司")},
                                      SetOptions{.id = 17, .mc = QStringLiteral("乙公司")}}) {
            QString why;
            ASSERT_TRUE(folder_.AddSet(set, &why)) << why.toStdString();
        }
        // Besides the files of sets 7 and 17 there is a month report of a set 71, which a match on
        // the beginning "帐套7" alone would take as well. The .ldb file lies beside the database of
        // set 7 and has to go with it.
        const QStringList files{SysDataDir + QStringLiteral("报表定义_帐套7.xlsx"),
                                SysDataDir + QStringLiteral("报表定义_帐套17.xlsx"),
                                ReportDir + QStringLiteral("报表_帐套7_200901.xlsx"),
                                ReportDir + QStringLiteral("报表_帐套7_201212.xlsx"),
                                ReportDir + QStringLiteral("报表_帐套17_200901.xlsx"),
                                ReportDir + QStringLiteral("报表_帐套71_200901.xlsx"),
                                SysDataDir + QStringLiteral("cw7.ldb")};
        for (const QString& file : files) {
            ASSERT_TRUE(DataFolder::Touch(file));
        }
        // The writes above may leave idle connections behind, and their marks count as open
        // databases. A delete needs sole use of the file, so the tests begin with none.
        DbDetail::DropIdle();
    }
    // The handler belongs to the class and not to messages_, so it would outlast this test if it
    // were not reset.
    void TearDown() override { MessageRecorder::SetUnansweredQuestionHandler(nullptr); }

    // What the window would hand over for a selected set. `paused` is the state the window
    // believes in and may differ from the row in ztGL; several cases rely on that. The database
    // name follows the default of DataFolder::DbName, so id 7 gives cw7.mdb.
    static ZtDelTarget Target(qint64 id, bool paused = false) {
        return ZtDelTarget{.listEmpty = false,
                           .selected = true,
                           .id = id,
                           .dbname = QStringLiteral("cw%1.mdb").arg(id),
                           .paused = paused};
    }
    // One string for each set, as ID|pause|IsSelect: "7|1|0" is set 7 paused and not hidden. A
    // query that fails gives a single row beginning with "<error>".
    static QStringList ZtRows() {
        return DataFolder::Rows(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select ID, pause, IsSelect from ztGL order by ID"));
    }
    // The files of set 17 and the others that a delete of set 7 must leave.
    static QStringList FilesWithoutSet7() {
        // Must stay in the order of Files(), which sorts by character code: '1' comes before 'F',
        // and the Latin names before the Chinese ones.
        return {QStringLiteral("sysdata/cw17.mdb"),
                QStringLiteral("sysdata/cwFrm.mdb"),
                QStringLiteral("sysdata/cwSys.mdb"),
                QStringLiteral("sysdata/cwWrk.mdb"),
                QStringLiteral("sysdata/报表定义_帐套17.xlsx"),
                QStringLiteral("报表/报表_帐套17_200901.xlsx"),
                QStringLiteral("报表/报表_帐套71_200901.xlsx")};
    }

    // Declared first, so it is built before the other members and destroyed after them; its
    // constructor and destructor both reset the process-wide state.
    DataFolder folder_;
    MessageRecorder messages_;
    // Counts how often the core asked the window to reload its list. It runs on through the cases
    // of a test, so a check after a loop sees the sum.
    int refills_ = 0;
    std::function<void()> refill_ = [this] { ++refills_; };
};

// Cases that end before anything is written. The two targets without a set also fix an order: both
// leave `selected` at its default, yet the empty list is passed over silently while the other asks
// for a selection, so emptiness is tested before selection. The last two cases change nothing and
// just ask for the tick to be taken off.
TEST_F(ZtDelCoreTest, ChoicesBeforeAnyChangeInTheWindowsOrder) {
    const QString kWithheld17 = QStringLiteral("对不起！你没有【账套管理--暂停账套】的权限！");
    const struct {
        const char* label;
        ZtDelChoice choice;
        ZtDelTarget target;
        QString qx;
        bool admin;
        QStringList messages;
        bool untick;
    } cases[] = {
        {"nothing ticked",
         ZtDelChoice::None,
         Target(7),
         QString(),
         true,
         {ZtDelText::kChoose},
         false},
        {"pause without right 17",
         ZtDelChoice::Pause,
         Target(7),
         Withholding(17),
         true,
         {kWithheld17},
         false},
        {"delete without right 16",
         ZtDelChoice::Delete,
         Target(7),
         Withholding(16),
         true,
         {QStringLiteral("对不起！你没有【账套管理--删除账套】的权限！")},
         false},
        {"no set listed",
         ZtDelChoice::Pause,
         ZtDelTarget{.listEmpty = true},
         QString(),
         true,
         {},
         false},
        {"none selected",
         ZtDelChoice::Resume,
         ZtDelTarget{},
         QString(),
         true,
         {ZtDelText::kSelectSet},
         false},
        {"delete by a non-administrator",
         ZtDelChoice::Delete,
         Target(7),
         QString(),
         false,
         {ZtDelText::NotAdmin()},
         false},
        {"pausing a paused set", ZtDelChoice::Pause, Target(7, true), QString(), true, {}, true},
        {"resuming an active set",
         ZtDelChoice::Resume,
         Target(7, false),
         QString(),
         true,
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        CurUserQx = c.qx;
        CurUserIsAdmin = c.admin;
        PasswordBox box;
        // Pausing a set that the target calls paused writes nothing, although its row still says
        // 0: the decision rests on the target, not on a new look at ztGL.
        const ZtDelResult result = RunZtDelChoice(c.choice, c.target, box.Asker(), refill_);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(result.untick, c.untick);
        EXPECT_TRUE(box.prompts.isEmpty()) << "no password is asked";
        EXPECT_EQ(refills_, 0);
        EXPECT_EQ(ZtRows(), (QStringList{QStringLiteral("7|0|0"), QStringLiteral("17|0|0")}));
    }
}

// Runs one set through a refused pause, a pause and a resume. The empty asker stands for the
// password box, which neither choice needs.
TEST_F(ZtDelCoreTest, PauseAndResumeWriteTheFlagAndResumeNeedsNoRight) {
    CurUserQx = Withholding(17);
    // Refused for want of right 17: the tick stays and no refill is made, which is why the count
    // at the end is 2 and not 3.
    EXPECT_TRUE(RunZtDelChoice(ZtDelChoice::Pause, Target(7), {}, refill_).untick == false);
    CurUserQx.clear();
    EXPECT_TRUE(RunZtDelChoice(ZtDelChoice::Pause, Target(7), {}, refill_).untick);
    EXPECT_EQ(ZtRows(), (QStringList{QStringLiteral("7|1|0"), QStringLiteral("17|0|0")}));
    // The right is withheld again, and the resume below still goes through: right 17 guards
    // pausing, not resuming.
    CurUserQx = Withholding(17);
    messages_.Clear();
    EXPECT_TRUE(RunZtDelChoice(ZtDelChoice::Resume, Target(7, true), {}, refill_).untick);
    EXPECT_EQ(ZtRows(), (QStringList{QStringLiteral("7|0|0"), QStringLiteral("17|0|0")}));
    EXPECT_EQ(messages_.Texts(), QStringList{ZtDelText::kResumed});
    // One refill for the pause and one for the resume.
    EXPECT_EQ(refills_, 2);
}

// The cases share set 7, so the one that deletes it must come last. The stored password has ten
// characters. Nine of them are refused, but "0123456789ABC" is accepted because the characters
// after the tenth do not count here, unlike in the hide window.
TEST_F(ZtDelCoreTest, ConfirmationAndPasswordBeforeTheDelete) {
    const struct {
        const char* label;
        MsgAnswer confirm;
        std::optional<QString> password;  // nullopt: cancelled
        QStringList messages;
        bool untick;
        bool deleted;
    } cases[] = {
        {"no at the confirmation",
         MsgAnswer::No,
         QString(),
         {ZtDelText::kConfirmDelete},
         true,
         false},
        {"password cancelled",
         MsgAnswer::Yes,
         std::nullopt,
         {ZtDelText::kConfirmDelete},
         false,
         false},
        {"wrong password",
         MsgAnswer::Yes,
         QStringLiteral("012345678"),
         {ZtDelText::kConfirmDelete, ZtDelText::kWrongPassword},
         false,
         false},
        {"in capitals, more than 10 characters",
         MsgAnswer::Yes,
         QStringLiteral("0123456789ABC"),
         {ZtDelText::kConfirmDelete, ZtDelText::kDeleted},
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        // Queued after Clear(), once for each case, as the confirmation is the one question asked.
        messages_.QueueAnswer(c.confirm);
        PasswordBox box{.answers = {c.password}};
        const ZtDelResult result =
            RunZtDelChoice(ZtDelChoice::Delete, Target(7), box.Asker(), refill_);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(result.untick, c.untick);
        // Answering No ends the choice before the password box, so the queued answer stays unused
        // in that case.
        EXPECT_EQ(box.prompts.size(), c.confirm == MsgAnswer::Yes ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(SysDataDir + QStringLiteral("cw7.mdb")), !c.deleted);
        EXPECT_EQ(ZtRows().size(), c.deleted ? 1 : 2);
    }
    // Clear() runs at the start of each case, so this is the confirmation of the last one. Its
    // default is No, so a careless Enter deletes nothing.
    EXPECT_EQ(messages_.Messages().front().defaultAnswer, MsgAnswer::No);
    // Of the four cases just the finished delete reloads the list.
    EXPECT_EQ(refills_, 1);
}

// Follows a whole delete from the confirmation to the last file and records the steps as they are
// reported.
TEST_F(ZtDelCoreTest, DeleteRemovesTheSetsFilesAndOnlyThem) {
    messages_.QueueAnswer(MsgAnswer::Yes);
    PasswordBox box{.answers = {QStringLiteral("0123456789")}};
    std::vector<ZtDeleteStep> steps;
    ZtDelOptions options;
    options.stepDone = [&](ZtDeleteStep step) { steps.push_back(step); };
    RunZtDelChoice(ZtDelChoice::Delete, Target(7), box.Asker(), refill_, options);
    EXPECT_EQ(box.prompts, QStringList{ZtPasswordPrompt()});
    EXPECT_EQ(messages_.Texts(), (QStringList{ZtDelText::kConfirmDelete, ZtDelText::kDeleted}));
    EXPECT_EQ(ZtRows(), QStringList{QStringLiteral("17|0|0")});
    // Set 7 takes neither 报表_帐套17_… nor 报表_帐套71_…; nothing of the delete is left, not
    // even its mark.
    EXPECT_EQ(DataFolder::Files(), FilesWithoutSet7());
    // The order is what makes a delete recoverable. Until the row is gone, renaming the database
    // back restores the set; once it is gone, the remaining files can be removed later. Workbooks
    // removed before the row would be lost even when the delete is undone.
    EXPECT_EQ(steps, (std::vector<ZtDeleteStep>{
                         ZtDeleteStep::SoleUse, ZtDeleteStep::Renamed, ZtDeleteStep::RowDeleted,
                         ZtDeleteStep::WorkbooksRemoved, ZtDeleteStep::FilesRemoved}));
}

// With the database already missing, the confirmation and the password are still asked and the row
// still goes, but nothing on disk is touched: the workbooks and cw7.ldb stay, and the closing
// message is a different one.
TEST_F(ZtDelCoreTest, SetWithoutDatabaseIsConfirmedAndKeepsItsWorkbooks) {
    ASSERT_TRUE(QFile::remove(SysDataDir + QStringLiteral("cw7.mdb")));
    const QStringList before = DataFolder::Files();
    messages_.QueueAnswer(MsgAnswer::Yes);
    PasswordBox box{.answers = {QStringLiteral("0123456789")}};
    RunZtDelChoice(ZtDelChoice::Delete, Target(7), box.Asker(), refill_);
    EXPECT_EQ(box.prompts.size(), 1);
    EXPECT_EQ(messages_.Texts(),
              (QStringList{ZtDelText::kConfirmDelete, ZtDelText::kDeletedNoDatabase}));
    EXPECT_EQ(ZtRows(), QStringList{QStringLiteral("17|0|0")});
    EXPECT_EQ(DataFolder::Files(), before);
}

TEST_F(ZtDelCoreTest, RefusedDeletesLeaveTheSetWhole) {
    ASSERT_TRUE(DataFolder::Exec(SysDataDir + QStringLiteral("cwSys.mdb"),
                                 "UPDATE ztGL SET dbname = ? WHERE ID = 17",
                                 {QStringLiteral(" CW7.MDB ")}));
    const QStringList before = DataFolder::Files();
    // Shared by the cases. In the first one set 17 names the file too, yet InUse is expected, so
    // an open database is reported ahead of a shared one.
    DbConnection held;  // a window of this copy that has the set open
    const struct {
        const char* label;
        qint64 id;
        QString dbname;
        std::function<void()> setUp;
        ZtDeleteKind kind;
    } cases[] = {
        {"open in this copy", 7, QStringLiteral("cw7.mdb"),
         [&] { ASSERT_TRUE(held.Open(SysDataDir + QStringLiteral("cw7.mdb"))); },
         ZtDeleteKind::InUse},
        {"the system database", 7, QStringLiteral("cwSys.mdb"), [&] { held.Close(); },
         ZtDeleteKind::Failed},
        {"a path out of the data folder", 7, QStringLiteral("../cw7.mdb"), [] {},
         ZtDeleteKind::Failed},
        {"a hidden name", 7, QStringLiteral(".inuse"), [] {}, ZtDeleteKind::Failed},
        {"another set uses the file", 7, QStringLiteral("cw7.mdb"), [] {}, ZtDeleteKind::Failed},
        {"the row is gone", 99, QStringLiteral("cw7.mdb"), [] {}, ZtDeleteKind::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.setUp();
        const ZtDeleteOutcome outcome = DeleteAccountSet(c.id, c.dbname);
        EXPECT_EQ(outcome.kind, c.kind) << outcome.reason.toStdString();
        // Without this the next cases for cw7.mdb would also find the file in use.
        held.Close();
        DbDetail::DropIdle();
        EXPECT_EQ(DataFolder::Files(), before);
        EXPECT_EQ(ZtRows().size(), 2);
    }
}

// The trigger lets everything up to the row's deletion succeed and then aborts it with the text
// "kept", which must reach the reason given to the user.
TEST_F(ZtDelCoreTest, ARowThatCannotBeDeletedGetsItsDatabaseNameBack) {
    // The row is refused after the database was renamed.
    ASSERT_TRUE(DataFolder::Exec(SysDataDir + QStringLiteral("cwSys.mdb"),
                                 "CREATE TRIGGER keep BEFORE DELETE ON ztGL BEGIN "
                                 "SELECT RAISE(ABORT, 'kept'); END",
                                 {}));
    const QByteArray database = TestSupport::ReadFile(SysDataDir + QStringLiteral("cw7.mdb"));
    const QStringList before = DataFolder::Files();
    bool renamed = false;
    ZtDelOptions options;
    // Shows that the failure came after the renaming. Without this flag a delete refused earlier
    // would pass the same file checks.
    options.stepDone = [&](ZtDeleteStep step) {
        renamed = renamed || step == ZtDeleteStep::Renamed;
    };
    const ZtDeleteOutcome outcome = DeleteAccountSet(7, QStringLiteral("cw7.mdb"), options);
    EXPECT_EQ(outcome.kind, ZtDeleteKind::Failed);
    EXPECT_TRUE(outcome.reason.contains(QStringLiteral("kept"))) << outcome.reason.toStdString();
    EXPECT_TRUE(renamed);
    EXPECT_EQ(DataFolder::Files(), before);
    // The list of files compares names alone; this makes sure that the content came back under the
    // name as well.
    EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("cw7.mdb")), database);
    EXPECT_EQ(ZtRows().size(), 2);
}

// A second connection holds a transaction on cwSys.mdb, so the row cannot be deleted. The user
// sees a failure message, the set stays whole and the list is not reloaded.
TEST_F(ZtDelCoreTest, ALockedSystemDatabaseFailsTheDeleteWithNothingChanged) {
    const QStringList before = DataFolder::Files();
    DbConnection other;
    ASSERT_TRUE(other.Open(SysDataDir + QStringLiteral("cwSys.mdb")));
    DbTransaction lock(other);
    ASSERT_TRUE(lock.IsActive());
    messages_.QueueAnswer(MsgAnswer::Yes);
    PasswordBox box{.answers = {QStringLiteral("0123456789")}};
    ZtDelOptions options;
    // The wait for the lock is bound to run out here, so it is kept to a tenth of a second.
    options.busyTimeoutMs = 100;
    RunZtDelChoice(ZtDelChoice::Delete, Target(7), box.Asker(), refill_, options);
    // An ASSERT, since at(1) below needs the second message to exist.
    ASSERT_EQ(messages_.Count(), 2);
    EXPECT_TRUE(messages_.Texts().at(1).startsWith(QStringLiteral("删除失败！")))
        << messages_.Texts().at(1).toStdString();
    // The lock and its connection must go before the files are listed, or the mark of the open
    // cwSys.mdb would appear in the list and differ from `before`.
    lock.Rollback();
    other.Close();
    EXPECT_EQ(DataFolder::Files(), before);
    EXPECT_EQ(ZtRows().size(), 2);
    EXPECT_EQ(refills_, 0);
}

// A leftover file does not bring the set back: the row and the database, under either name, are
// gone, and the message gives the full path of what remained.
TEST_F(ZtDelCoreTest, FilesThatCannotBeRemovedAreNamed) {
    // A folder where the set's report definition would be: it cannot be removed as a file.
    const QString stuck = SysDataDir + QStringLiteral("报表定义_帐套7.xlsx");
    // The set-up made a file of this name, and mkpath() cannot create a folder where a file
    // stands.
    ASSERT_TRUE(QFile::remove(stuck));
    ASSERT_TRUE(QDir().mkpath(stuck + QStringLiteral("/inside")));
    messages_.QueueAnswer(MsgAnswer::Yes);
    PasswordBox box{.answers = {QStringLiteral("0123456789")}};
    RunZtDelChoice(ZtDelChoice::Delete, Target(7), box.Asker(), refill_);
    EXPECT_EQ(messages_.Texts(),
              (QStringList{ZtDelText::kConfirmDelete, ZtDelText::FilesLeft({stuck})}));
    EXPECT_EQ(ZtRows(), QStringList{QStringLiteral("17|0|0")});
    EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("cw7.mdb")));
    EXPECT_FALSE(QFileInfo::exists(SysDataDir + ZtDeletingName(QStringLiteral("cw7.mdb"), 7)));
}

// Builds by hand the two states a stopped delete can leave, and lets FinishInterruptedZtDeletes
// tell them apart by the row in ztGL. Set 7 still has its row, so its database gets its name back;
// set 17 has none, so its renamed database and its workbooks are removed.
TEST_F(ZtDelCoreTest, DeletesStoppedMidwayAreFinishedOrUndone) {
    const QString renamed7 = SysDataDir + ZtDeletingName(QStringLiteral("cw7.mdb"), 7);
    const QString renamed17 = SysDataDir + ZtDeletingName(QStringLiteral("cw17.mdb"), 17);
    // Set 7 stopped after the renaming: the row is there.  Set 17 stopped after the row went.
    const QByteArray database7 = TestSupport::ReadFile(SysDataDir + QStringLiteral("cw7.mdb"));
    ASSERT_TRUE(QFile::rename(SysDataDir + QStringLiteral("cw7.mdb"), renamed7));
    ASSERT_TRUE(QFile::rename(SysDataDir + QStringLiteral("cw17.mdb"), renamed17));
    ASSERT_TRUE(DataFolder::Exec(SysDataDir + QStringLiteral("cwSys.mdb"),
                                 "DELETE FROM ztGL WHERE ID = 17", {}));
    // A file of the pattern that names no plain database is left alone.
    ASSERT_TRUE(DataFolder::Touch(SysDataDir + QStringLiteral("x.0.deleting")));
    FinishInterruptedZtDeletes();
    EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("cw7.mdb")), database7);
    // The workbooks of set 7 stay, as its delete was undone. In the sorted list 帐套71 comes before
    // 帐套7_, because '1' has a lower code than '_'.
    EXPECT_EQ(
        DataFolder::Files(),
        (QStringList{QStringLiteral("sysdata/cw7.ldb"), QStringLiteral("sysdata/cw7.mdb"),
                     QStringLiteral("sysdata/cwFrm.mdb"), QStringLiteral("sysdata/cwSys.mdb"),
                     QStringLiteral("sysdata/cwWrk.mdb"), QStringLiteral("sysdata/x.0.deleting"),
                     QStringLiteral("sysdata/报表定义_帐套7.xlsx"),
                     QStringLiteral("报表/报表_帐套71_200901.xlsx"),
                     QStringLiteral("报表/报表_帐套7_200901.xlsx"),
                     QStringLiteral("报表/报表_帐套7_201212.xlsx")}));
    EXPECT_EQ(ZtRows(), QStringList{QStringLiteral("7|0|0")});
}

// Set 7 has lost its database and is active; set 17 is paused and has its database, stored with
// blanks around the name, which are trimmed for both the display and the look-up. The posting
// month 2013年2月 comes from AddSet, which writes the year after the opening year, and month 2.
TEST_F(ZtDelCoreTest, DetailLinesOfTheChosenSet) {
    ASSERT_TRUE(DataFolder::Exec(SysDataDir + QStringLiteral("cwSys.mdb"),
                                 "UPDATE ztGL SET pause = 1, dbname = ' cw17.mdb ' WHERE ID = 17",
                                 {}));
    ASSERT_TRUE(QFile::remove(SysDataDir + QStringLiteral("cw7.mdb")));
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select * from ztGL order by ID")));
    EXPECT_EQ(ZtDetailLines(q->Record()),
              (QStringList{QString(), QStringLiteral("账套名称：甲公司"),
                           QStringLiteral("单位名称：甲公司有限责任公司"),
                           QStringLiteral("编码规则：4333"), QStringLiteral("启用年月：2012年3月"),
                           QStringLiteral("记账年月：2013年2月"),
                           QStringLiteral("数据库名：cw7.mdb( 该文件不存在 )"),
                           QStringLiteral("账套状态：有效")}));
    // Sorted by ID, so the next record is set 17.
    q->Next();
    const QStringList second = ZtDetailLines(q->Record());
    EXPECT_EQ(second.at(6), QStringLiteral("数据库名：cw17.mdb( 该文件存在 )"));
    EXPECT_EQ(second.at(7), QStringLiteral("账套状态：暂停"));
}

// The right is tested before the password box appears, so a withheld right asks nothing. The
// password must match in full: the stored ten characters with an "a" added are refused, although a
// delete would accept them.
TEST_F(ZtDelCoreTest, HideWindowOpensAfterRight18AndTheWholePassword) {
    const struct {
        const char* label;
        QString qx;
        std::optional<QString> password;
        bool opens;
        QStringList messages;
        int asked;
    } cases[] = {
        {"right withheld",
         Withholding(18),
         QStringLiteral("0123456789"),
         false,
         {QStringLiteral("对不起！你没有【账套管理--隐藏账套】的权限！")},
         0},
        {"cancelled", QString(), std::nullopt, false, {}, 1},
        {"in capitals", QString(), QStringLiteral("0123456789"), true, {}, 1},
        {"more characters",
         QString(),
         QStringLiteral("0123456789a"),
         false,
         {ZtDelText::kHideWrongPassword},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        CurUserQx = c.qx;
        PasswordBox box{.answers = {c.password}};
        EXPECT_EQ(ConfirmZtHideWindow(box.Asker()), c.opens);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(box.prompts.size(), c.asked);
        // front() needs at least one prompt, and the case without the right has none.
        if (c.asked > 0) {
            EXPECT_EQ(box.prompts.front(), ZtDelText::kHidePrompt);
        }
    }
}

// Set 20 needs no database, since hiding is just the IsSelect field of its ztGL row. The blank
// before its name, against the blank after it in the tick, checks that both sides are trimmed.
TEST_F(ZtDelCoreTest, HiddenTicksAreStoredTogetherOrNotAtAll) {
    ASSERT_TRUE(folder_.AddSet(
        {.id = 20, .mc = QStringLiteral(" 丙公司"), .hidden = true, .makeDatabase = false}));
    std::vector<ZtHideRow> rows;
    ASSERT_TRUE(ReadZtHideRows(&rows, nullptr));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].mc, QStringLiteral(" 丙公司"));
    EXPECT_TRUE(rows[2].hidden);
    // Names are matched trimmed, in list order; an item naming no row changes nothing.
    const std::vector<ZtHideTick> ticks{{QStringLiteral("甲公司"), true},
                                        {QStringLiteral("乙公司"), false},
                                        {QStringLiteral("丙公司 "), false},
                                        {QStringLiteral("丁公司"), true}};
    {
        // Holds cwSys.mdb locked for the first save, which must give up after 100 ms with a
        // reason. The lock and then its connection end with this block, leaving the second save
        // free to write.
        DbConnection other;
        ASSERT_TRUE(other.Open(SysDataDir + QStringLiteral("cwSys.mdb")));
        DbTransaction lock(other);
        ASSERT_TRUE(lock.IsActive());
        QString why;
        EXPECT_FALSE(SaveZtHidden(rows, ticks, &why, 100));
        EXPECT_FALSE(why.isEmpty());
    }
    // Set 20 is still hidden and set 7 still shown, so no part of the failed save was kept.
    EXPECT_EQ(ZtRows(), (QStringList{QStringLiteral("7|0|0"), QStringLiteral("17|0|0"),
                                     QStringLiteral("20|0|1")}));
    ASSERT_TRUE(SaveZtHidden(rows, ticks, nullptr));
    // Set 7 goes from 0 to 1, set 20 from 1 to 0, and set 17 keeps its 0. The tick for 丁公司 matches
    // no row and adds none.
    EXPECT_EQ(ZtRows(), (QStringList{QStringLiteral("7|0|1"), QStringLiteral("17|0|0"),
                                     QStringLiteral("20|0|0")}));
}

}  // namespace
