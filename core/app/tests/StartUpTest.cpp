/*
 * Checks the start-up against a scratch program folder, with message boxes captured by
 * MessageRecorder and the windows replaced by a fake host. Some tests call single steps
 * (ReadDataRootDir, InitSubDirs, CheckPathChars) and look at the globals they set or the verdict
 * they return. The others lay out cw.ini and database files, run RunStartUp to its end and compare
 * three things: its status, the texts shown and the order of host calls. The full order expected
 * is move, upgrade, create, login, main, loop, and a failure or a cancelled login cuts it short.
 * The steps share process-wide variables such as DataRootDir, SysDataDir and CurUserMc, so the
 * fixture resets the process state around each test.
 */
#include "core/app/StartUp.h"

#include <functional>

#include <QDir>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "tests/support/DataRootCopy.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

// Has no [DATA] section, so the data root falls back to the program folder; a test that needs
// another root appends that section to this text.
const char kShippedIni[] =
    "[general]\nver=84\n;upgrade=9\n\n[RunParams]\nShowMultiJD=1\nCheckMultiJD=1\n";

// A program folder in a scratch directory; the program "runs" from it.
class StartUpTest : public ::testing::Test {
protected:
    // The state is reset before the program path is set, so that the reset cannot undo the path
    // this test needs.
    void SetUp() override {
        ResetProcessState();
        program_ = dir_.MakeDir(QStringLiteral("Prog"));
        // No file of this name is created: the start-up under test needs the path for its folder,
        // not the program itself.
        SetProgramFilePath(program_ + QStringLiteral("Tavrix"));
    }
    // Clears the program path as well, since the scratch folder it points into goes away with the
    // fixture.
    void TearDown() override {
        SetProgramFilePath(QString());
        ResetProcessState();
    }
    // Replaces the whole cw.ini, which lets a table-driven test call it again for its next case.
    void WriteIni(const QByteArray& content) {
        dir_.WriteFile(QStringLiteral("Prog/cw.ini"), content);
    }
    // The folder is relative to the scratch directory and must end with a slash, because the names
    // are appended directly: "Prog/" gives "Prog/cwSys.mdb". The content "db" is no real database,
    // which is enough here because the fake host opens none.
    void WriteSystemDatabases(const QString& sub) {
        for (const char* name : {"cwFrm.mdb", "cwSys.mdb", "cwWrk.mdb"}) {
            dir_.WriteFile(sub + QString::fromLatin1(name), QByteArray("db"));
        }
    }

    ScratchDir dir_;
    // Ends with a slash, as the tests append names such as "sysdata/" directly and compare it with
    // DataRootDir, which carries one too.
    QString program_;
};

// Records what the start-up asks of the windows, in order.
class FakeHost final : public StartUpHost {
public:
    void MoveOldFilesToSubDirs() override { calls << QStringLiteral("move"); }
    // Returns the answer chosen by the test; false stands for a failed upgrade, after which the
    // start-up is expected to warn and continue.
    bool UpgradeData() override {
        calls << QStringLiteral("upgrade");
        return upgradeResult;
    }
    void CreateWindows() override { calls << QStringLiteral("create"); }
    // Stands in for the modal login. The hook runs before CurUserMc is set, so it sees the state
    // as it is while the login is still open. An empty loginAs leaves CurUserMc empty, which is
    // how RunStartUp recognises a cancelled login.
    void ShowLogin() override {
        calls << QStringLiteral("login");
        if (onLogin) {
            onLogin();
        }
        CurUserMc = loginAs;
    }
    void FreeWindows() override { calls << QStringLiteral("free"); }
    void ShowMainWindow() override { calls << QStringLiteral("main"); }
    // The hook runs inside the loop call, so a test can look at what holds while the program is
    // working.
    int RunMessageLoop() override {
        calls << QStringLiteral("loop");
        if (onLoop) {
            onLoop();
        }
        return 0;
    }

    // Filled in call order, so comparing the whole list also proves that no further step was
    // taken.
    QStringList calls;
    bool upgradeResult = true;
    QString loginAs = QStringLiteral("主管");
    // Both hooks are optional and are tested before the call, because calling an empty
    // std::function throws.
    std::function<void()> onLogin;
    std::function<void()> onLoop;
};

// The expected texts are spelled out here instead of being taken from the program's own functions,
// so a changed wording or line break makes a test fail.
const QString kM1 = QStringLiteral(
    "系统运行所必须的文件丢失，请确保：\n\n与  Tavrix  同在一个文件夹中有个  cw.ini 文件！\n\n"
    "注：用新版的安装升级程序进行升级即可自动恢复该文件。");
const QString kM5 = QStringLiteral(
    "系统有误(可能是由不正确的升级导致的)，请完整升级到最新版本！\n\n以下仍将进入系统，但某些地方可能无法正确运行！");
const QString kM6 = QStringLiteral(
    "系统中没有账套，现在可去：\r\r１、【账套管理－－创建新账套】处创建一个账套；或\r\r"
    "２、点击左下【看演示、学操作】，先学习如何操作本软件。");

// The folder appears twice, as the place of cw.ini and as the replacement root. It must end with a
// slash: "/x/Prog/" gives "/x/Prog/cw.ini".
QString M2(const QString& folder) {
    return QStringLiteral("配置文件:") + folder +
           QStringLiteral(
               "cw.ini  内容有误！其中的：\n[DATA] \nDataRootDir=   \n\n"
               "规定了Vantrel财务软件的主文件夹的位置，\n"
               "而这里的 DataRootDir= 右边所代表的文件夹却不存在！\n"
               "系统将用 ") +
           folder +
           QStringLiteral(
               " 作为主文件夹\n\n注：如果主文件夹和程序 Tavrix 是在同一个位置，则上述两行可以没有");
}

// Takes the folder in which the databases were looked for, which is sysdata/ when that exists and
// otherwise the data root.
QString M4(const QString& folder) {
    return QStringLiteral("系统运行所必须的文件丢失，请确保\n\n文件夹 ") + folder +
           QStringLiteral(
               " 下存在以下全部文件：\n\ncwFrm.mdb、cwSys.mdb、cwWrk.mdb\n\n"
               "注：该问题很可能是由于不正确的移动软件位置所引起，\n\n"
               "　　移动软件位置时应文件夹整体移动！不能随意删减里面的文件！");
}

TEST_F(StartUpTest, DataRootFollowsTheConfiguration) {
    const QString books = dir_.MakeDir(QStringLiteral("Books"));
    const QString chinese = dir_.MakeDir(QStringLiteral("账务 数据"));
    // Makes the relative case resolvable: "data" is looked up below the program folder, not below
    // the current directory of the test process.
    dir_.MakeDir(QStringLiteral("Prog/data"));
    // The expected root ends with exactly one slash however the value was written. For example, "
    // <scratch>/Books" followed by a tab and a blank loses its surrounding whitespace and gains
    // the slash, while a value that already has one gets no second. Only a named folder that does
    // not exist brings the message; an empty or blank value falls back silently.
    const struct {
        const char* label;
        QByteArray ini;
        QString root;
        bool m2;
    } cases[] = {
        {"no DATA section", "[general]\nver=84\n", program_, false},
        {"empty value", "[DATA]\nDataRootDir=\n", program_, false},
        {"blanks only", "[DATA]\nDataRootDir=   \n", program_, false},
        {"blanks and controls around",
         "[DATA]\nDataRootDir=  " + dir_.Path("Books").toUtf8() + "\t \n", books, false},
        {"trailing slash kept once", "[DATA]\nDataRootDir=" + books.toUtf8() + "\n", books, false},
        {"Chinese folder", "[DATA]\nDataRootDir=" + chinese.toUtf8() + "\n", chinese, false},
        {"relative to the program", "[DATA]\nDataRootDir=data\n",
         program_ + QStringLiteral("data/"), false},
        {"missing folder", "[DATA]\nDataRootDir=" + dir_.Path("Nowhere").toUtf8() + "\n", program_,
         true},
    };
    for (const auto& c : cases) {
        // A new recorder per case keeps one case's message out of the next case's count.
        MessageRecorder recorder;
        WriteIni(c.ini);
        ReadDataRootDir();
        EXPECT_EQ(DataRootDir, c.root) << c.label;
        if (c.m2) {
            EXPECT_EQ(recorder.Texts(), QStringList{M2(program_)}) << c.label;
        } else {
            EXPECT_EQ(recorder.Count(), 0) << c.label;
        }
    }
}

// Reading the root stays silent without cw.ini; the message about the missing file comes from
// RunStartUp, as MissingCwIniEndsWithM1 shows.
TEST_F(StartUpTest, DataRootWithoutCwIniIsTheProgramFolder) {
    MessageRecorder recorder;
    ReadDataRootDir();
    EXPECT_EQ(DataRootDir, program_);
    EXPECT_EQ(recorder.Count(), 0);
}

// Only a name that is not valid in the file-name encoding is refused; ordinary Linux folder
// names with blanks, "-", brackets and other punctuation are accepted.
TEST(CheckPathChars, RefusesOnlyWhatBreaksTheProgram) {
    // The bytes EF BF BD are the UTF-8 form of U+FFFD, the replacement character that Qt puts
    // where a name could not be decoded. Finding it in the path is therefore the sign of a bad
    // name.
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/opt/my-books/", true},
        {"/home/u/My Books/", true},
        {"/home/u/帐务 (2024)/", true},
        {"/srv/a~b(c/", true},
        {"/a:b/", true},
        {"/home/u/it's #1 & 50%/", true},
        {"/home/u/[账]{套};!?=+,`\"<>|^$*/", true},
        {"/home/u/a.b_c@d 1/", true},
        {"/home/u/back\\slash/", true},
        {"/home/u/脚本/", true},
        {"/x/", true},
        {"/home/u/\xEF\xBF\xBD/", false},  // an undecodable byte of the folder's name
        {"/home/u/账务\xEF\xBF\xBD-1/", false},
    };
    for (const auto& c : cases) {
        MessageRecorder recorder;
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(CheckPathChars(path), c.accepted) << c.path;
        if (!c.accepted) {
            // Stops the test here on a wrong count, since LastText below needs a recorded message.
            ASSERT_EQ(recorder.Count(), 1) << c.path;
            EXPECT_TRUE(recorder.LastText().endsWith(
                QStringLiteral("但你的文件夹名称中有一个奇怪字符是  \uFFFD"
                               "\n\n\n请先将你的文件夹名称中奇怪的字符删除后，再运行软件。\n"
                               "　　不删除的话，以后将产生错误！")))
                << c.path;
        } else {
            EXPECT_EQ(recorder.Count(), 0) << c.path;
        }
    }
}

TEST(CheckPathChars, MessageNamesThePathAndTheList) {
    MessageRecorder recorder;
    const QString path = QStringLiteral("/data/a\uFFFDb/");
    EXPECT_FALSE(CheckPathChars(path));
    // U+FFFD is expected three times: inside the path, as the list of refused characters and as
    // the one that was found.
    EXPECT_EQ(
        recorder.LastText(),
        QStringLiteral(
            "你把软件安装在以下的文件夹里：\n\n/data/a\uFFFDb/\n\n\n文件夹名称只允许包含：汉字、英文字母、数字，\n"
            "而不能包含以下奇怪的字符：\n\n\uFFFD\n\n\n"
            "但你的文件夹名称中有一个奇怪字符是  \uFFFD\n\n\n"
            "请先将你的文件夹名称中奇怪的字符删除后，再运行软件。\n　　不删除的话，以后将产生错误！"));
}

// A data root under an ordinary path with "-" and blanks starts up to the login.
TEST_F(StartUpTest, DataRootWithDashAndBlanksIsAccepted) {
    const QString root = dir_.MakeDir(QStringLiteral("opt/my-books (2024) 账务"));
    // The databases lie directly in the root, so this also relies on the fallback used when there
    // is no sysdata folder.
    WriteSystemDatabases(QStringLiteral("opt/my-books (2024) 账务/"));
    WriteIni("[DATA]\nDataRootDir=" + root.toUtf8() + "\n");
    MessageRecorder recorder;
    FakeHost host;
    EXPECT_EQ(RunStartUp(host), 0);
    EXPECT_EQ(DataRootDir, root);
    // Only the first four calls are compared, as the test is about getting as far as the login. No
    // account set exists here, so the hint about that goes to the recorder unchecked.
    EXPECT_EQ(host.calls.mid(0, 4),
              (QStringList{QStringLiteral("move"), QStringLiteral("upgrade"),
                           QStringLiteral("create"), QStringLiteral("login")}));
}

TEST_F(StartUpTest, SubfoldersFallBackToTheDataRoot) {
    // Set directly because InitSubDirs works from DataRootDir; no cw.ini is read in this test.
    DataRootDir = program_;
    InitSubDirs();
    EXPECT_EQ(SysDataDir, program_);
    EXPECT_EQ(ReportDir, program_);
    EXPECT_EQ(QuickReportDir, program_);
    EXPECT_EQ(OtherDir, program_);
    dir_.MakeDir(QStringLiteral("Prog/sysdata"));
    dir_.MakeDir(QStringLiteral("Prog/快捷报表"));
    // The second run must pick up the two folders made since, each on its own, while the two still
    // absent keep the data root.
    InitSubDirs();
    EXPECT_EQ(SysDataDir, program_ + QStringLiteral("sysdata/"));
    EXPECT_EQ(ReportDir, program_);
    EXPECT_EQ(QuickReportDir, program_ + QStringLiteral("快捷报表/"));
    EXPECT_EQ(OtherDir, program_);
}

TEST_F(StartUpTest, MissingCwIniEndsWithM1) {
    MessageRecorder recorder;
    FakeHost host;
    EXPECT_EQ(RunStartUp(host), kStartUpFailed);
    EXPECT_EQ(recorder.Texts(), QStringList{kM1});
    // An empty list means that the end came before the old files were moved, so nothing on disk
    // was touched by the host.
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(StartUpTest, RefusedDataRootEndsBeforeTheMigration) {
    // The folder really exists; otherwise ReadDataRootDir would fall back to the program folder
    // and the character check would not see this path.
    const QString bad = dir_.MakeDir(QStringLiteral("账务\uFFFD"));
    WriteIni("[DATA]\nDataRootDir=" + bad.toUtf8() + "\n");
    MessageRecorder recorder;
    FakeHost host;
    EXPECT_EQ(RunStartUp(host), kStartUpFailed);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().contains(bad));
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(StartUpTest, MissingSystemDatabaseEndsWithM4Once) {
    WriteIni(kShippedIni);
    // Two of the three databases are present, so a single absent one, cwSys.mdb, must be enough to
    // stop the start-up.
    dir_.WriteFile(QStringLiteral("Prog/sysdata/cwFrm.mdb"), "db");
    dir_.WriteFile(QStringLiteral("Prog/sysdata/cwWrk.mdb"), "db");
    MessageRecorder recorder;
    FakeHost host;
    EXPECT_EQ(RunStartUp(host), kStartUpFailed);
    EXPECT_EQ(recorder.Texts(), QStringList{M4(program_ + QStringLiteral("sysdata/"))});
    // The check comes after the move, which may be what puts the files in place, and before the
    // upgrade, which needs them.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("move")});
}

TEST_F(StartUpTest, WithoutSysdataTheDatabasesAreInTheDataRoot) {
    WriteIni(kShippedIni);
    WriteSystemDatabases(QStringLiteral("Prog/"));
    // Counts as an account set, so the hint about having none does not disturb the check for no
    // messages.
    dir_.WriteFile(QStringLiteral("Prog/cw1.mdb"), "db");
    MessageRecorder recorder;
    FakeHost host;
    EXPECT_EQ(RunStartUp(host), 0);
    EXPECT_EQ(SysDataDir, program_);
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("move"), QStringLiteral("upgrade"),
                                       QStringLiteral("create"), QStringLiteral("login"),
                                       QStringLiteral("main"), QStringLiteral("loop")}));
}

TEST_F(StartUpTest, FailedUpgradeWarnsAndGoesOn) {
    WriteIni(kShippedIni);
    WriteSystemDatabases(QStringLiteral("Prog/sysdata/"));
    dir_.WriteFile(QStringLiteral("Prog/sysdata/cw1.mdb"), "db");
    MessageRecorder recorder;
    FakeHost host;
    host.upgradeResult = false;
    EXPECT_EQ(RunStartUp(host), 0);
    // The account set written above keeps the no-set hint away, leaving the upgrade warning as the
    // one text.
    EXPECT_EQ(recorder.Texts(), QStringList{kM5});
    EXPECT_TRUE(host.calls.contains(QStringLiteral("loop")));
}

TEST_F(StartUpTest, CancelledLoginFreesBothWindowsAndEnds) {
    WriteIni(kShippedIni);
    WriteSystemDatabases(QStringLiteral("Prog/sysdata/"));
    MessageRecorder recorder;
    FakeHost host;
    host.loginAs.clear();
    // Cancelling is a normal end, hence 0 and not kStartUpFailed.
    EXPECT_EQ(RunStartUp(host), 0);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("move"), QStringLiteral("upgrade"),
                                       QStringLiteral("create"), QStringLiteral("login"),
                                       QStringLiteral("free")}));
    // There is no account set here either, yet no hint is expected: it is meant for a user who has
    // logged in.
    EXPECT_EQ(recorder.Count(), 0);
}

// The data root, here one that cw.ini names, is marked as worked in from before the login until
// the program ends, so that another copy's backup knows of this one.
TEST_F(StartUpTest, TheDataRootIsMarkedWhileTheProgramRuns) {
    const QString root = dir_.MakeDir(QStringLiteral("账务"));
    WriteIni(kShippedIni + QByteArray("[DATA]\nDataRootDir=") + root.toUtf8() + '\n');
    WriteSystemDatabases(QStringLiteral("账务/sysdata/"));
    MessageRecorder recorder;
    FakeHost host;
    QStringList marked;
    host.onLogin = [&] {
        EXPECT_EQ(DataRootDir, root);
        if (TestSupport::DataRootMarkedNow(root)) {
            marked << QStringLiteral("login");
        }
        // The mark belongs to the configured root; the program folder, which merely holds cw.ini,
        // must stay unmarked.
        EXPECT_FALSE(TestSupport::DataRootMarkedNow(program_));
    };
    host.onLoop = [&] {
        if (TestSupport::DataRootMarkedNow(root)) {
            marked << QStringLiteral("loop");
        }
    };
    EXPECT_EQ(RunStartUp(host), 0);
    EXPECT_EQ(marked, (QStringList{QStringLiteral("login"), QStringLiteral("loop")}));
    // By the time RunStartUp returns, the mark must be gone, or the folder would still look in
    // use.
    EXPECT_FALSE(TestSupport::DataRootMarkedNow(root));
}

TEST_F(StartUpTest, NoAccountSetHintAfterLogin) {
    WriteIni(kShippedIni);
    WriteSystemDatabases(QStringLiteral("Prog/sysdata/"));
    // A set is a file whose name starts with "cw" and ends with ".mdb" in either case, other than
    // the three system names in their exact spelling. So "CW7.MDB" counts, while "xcw1.mdb" fails
    // at the start and "cw1.mdb.bak" at the end.
    const struct {
        const char* extraFile;
        bool hint;
    } cases[] = {
        {nullptr, true},      {"cw1.mdb", false},
        {"cwsys.mdb", false},  // another spelling of a system name counts as a set
        {"CW7.MDB", false},   {"cw1.mdb.bak", true},
        {"xcw1.mdb", true},
    };
    for (const auto& c : cases) {
        // Removes the previous case's extra file, which would otherwise still count as a set.
        QDir(program_ + QStringLiteral("sysdata")).removeRecursively();
        WriteSystemDatabases(QStringLiteral("Prog/sysdata/"));
        if (c.extraFile) {
            dir_.WriteFile(QStringLiteral("Prog/sysdata/") + QString::fromLatin1(c.extraFile),
                           "db");
        }
        MessageRecorder recorder;
        FakeHost host;
        EXPECT_EQ(RunStartUp(host), 0);
        EXPECT_EQ(recorder.Texts(), c.hint ? QStringList{kM6} : QStringList{})
            << (c.extraFile ? c.extraFile : "(none)");
        // The hint does not stop the program: the message loop is reached with or without it.
        EXPECT_EQ(host.calls.last(), QStringLiteral("loop"));
    }
}

}  // namespace
