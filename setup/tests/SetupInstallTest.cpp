#include "setup/SetupInstall.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/platform/FileVersion.h"
#include "core/platform/ProcessList.h"
#include "setup/MySetupUtils.h"
#include "setup/SetupPayload.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/NoRoomLeft.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

using TestSupport::ScratchDir;
using Files = std::map<QString, QByteArray>;

// Every file under `folder` (hidden temporary files apart) by its path inside it.
Files Snapshot(const QString& folder) {
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = TestSupport::ReadFile(path);
    }
    return files;
}

void CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::copy(path, target);
        }
    }
}

int RowCount(const QString& db, const QString& table) {
    QString error;
    const int rows = GetSqlRecordCount(db, QStringLiteral("select * from ") + table, {}, &error);
    return error.isEmpty() ? rows : -1;
}

// A setup program with a payload made of the build's shipped files and small stand-ins.
class SetupInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        bin_ = TestSupport::BinaryDir() + QStringLiteral("/shipped/");
        src_ = TestSupport::SourceDir() + QStringLiteral("/data/");
        program_ = MakeSetup(QByteArray(2621440, 'T'), QByteArray(5000, 'Z'));
        ASSERT_TRUE(payload_.Open(program_, &error_)) << error_.toStdString();
        home_ = dir_.MakeDir(QStringLiteral("home"));
        desktop_ = dir_.MakeDir(QStringLiteral("home/桌面"));
        desktop_.chop(1);
        apps_ = home_ + QStringLiteral(".local/share/applications");
        folder_ = home_ + QStringLiteral("会计/Vantrel财务/");
    }
    void TearDown() override {
        DbDetail::DropIdle();
        ResetProcessState();
    }

    // `tavrixFill` stands in for the program (with the version marker), `templateFill` for the
    // accounting systems' workbooks bbdy_zd1 and bbdy_zd51.
    QString MakeSetup(const QByteArray& tavrixFill, const QByteArray& templateFill,
                      const QString& name = QStringLiteral("setup")) {
        const QString stage = dir_.MakeDir(QStringLiteral("stage-") + name);
        const QString tavrix =
            dir_.WriteFile(QStringLiteral("stage-") + name + QStringLiteral("/Tavrix"),
                           "\x7f"
                           "ELF" +
                               FileVersionMarker(kProgramFileVersion) + tavrixFill);
        tavrixBytes_ = TestSupport::ReadFile(tavrix);
        std::vector<PayloadSource> items = {
            {QStringLiteral("Tavrix"), tavrix},
            {QStringLiteral("cw.ini"), src_ + QStringLiteral("cw.ini")},
            {kSetupNoteName, src_ + QStringLiteral("setup/copy-note.txt")},
            {QStringLiteral("cwSys.mdb"), bin_ + QStringLiteral("cwSys.mdb")},
            {QStringLiteral("kelvadrin.html"), src_ + QStringLiteral("kelvadrin.html")},
            {QStringLiteral("cwFrm.mdb"), bin_ + QStringLiteral("cwFrm.mdb")},
            {QStringLiteral("cwWrk.mdb"), bin_ + QStringLiteral("cwWrk.mdb")},
            {QStringLiteral("bbdy_zd1.xlsx"),
             dir_.WriteFile(QStringLiteral("stage-") + name + QStringLiteral("/z1"),
                            "zd1" + templateFill)},
            {QStringLiteral("bbdy_zd51.xlsx"),
             dir_.WriteFile(QStringLiteral("stage-") + name + QStringLiteral("/z51"),
                            "zd51" + templateFill)},
            {QStringLiteral("财务实用小表格.xlsx"),
             dir_.WriteFile(QStringLiteral("stage-") + name + QStringLiteral("/xb"), "forms")},
        };
        for (const QString& quick : {QStringLiteral("快捷表_各账套通用测试表.xlsx"),
                                     QStringLiteral("快捷表_各级会计科目数据表.xlsx"),
                                     QStringLiteral("快捷表_Vantrel财务自演示报表.xlsx")}) {
            items.push_back({quick, bin_ + quick});
        }
        const QString program = dir_.WriteFile(name, "setup program");
        EXPECT_TRUE(WritePayload(items, stage + QStringLiteral("payload"), &error_))
            << error_.toStdString();
        EXPECT_TRUE(AppendPayload(program, stage + QStringLiteral("payload"), &error_))
            << error_.toStdString();
        return program;
    }

    InstallRequest Request(SetupMode mode, const SetupPayload* payload = nullptr) const {
        InstallRequest request;
        request.folder = folder_;
        request.mode = mode;
        request.payload = payload != nullptr ? payload : &payload_;
        request.desktopDir = desktop_;
        request.applicationsDir = apps_;
        request.programFile = program_;
        return request;
    }

    QByteArray Item(const QString& name) const {
        const ScratchDir dir;
        QFile out(dir.Path(QStringLiteral("item")));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        QString error;
        EXPECT_TRUE(payload_.CopyTo(name, &out, &error)) << error.toStdString();
        out.close();
        return TestSupport::ReadFile(out.fileName());
    }

    // An installation of version 3.84 made by this setup, holding books: the system database
    // with set 1, the set with vouchers, its report definitions, workbooks in every folder and
    // an edited cw.ini.
    void MakeOldInstallationWithBooks() {
        MessageRecorder recorder;
        DoInstall(Request(SetupMode::Install));
        ASSERT_TRUE(QFileInfo::exists(folder_ + QStringLiteral("Tavrix")));
        QFile::remove(folder_ + QStringLiteral("Tavrix"));
        dir_.WriteFile(QStringLiteral("home/会计/Vantrel财务/Tavrix"),
                       "\x7f"
                       "ELF old" +
                           FileVersionMarker({3, 84, 2014, 2}));
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(folder_ + QStringLiteral("sysdata/cw1.mdb"),
                                                       &error_))
            << error_.toStdString();
        ASSERT_TRUE(TestSupport::RegisterFixtureAccountSet(
            folder_ + QStringLiteral("sysdata/cwSys.mdb"), 1, &error_))
            << error_.toStdString();
        DbDetail::DropIdle();
        ASSERT_GT(RowCount(folder_ + QStringLiteral("sysdata/cw1.mdb"), QStringLiteral("pzGL")), 0);
        const QString f = QStringLiteral("home/会计/Vantrel财务/");
        dir_.WriteFile(f + QStringLiteral("sysdata/报表定义_帐套1.xlsx"), "definitions of set 1");
        dir_.WriteFile(f + QStringLiteral("报表/报表_帐套1_202403.xlsx"), "March report");
        dir_.WriteFile(f + QStringLiteral("快捷报表/快捷表_各账套通用测试表.xlsx"),
                       "edited quick report");
        dir_.WriteFile(f + QStringLiteral("快捷报表/快捷表_月报.xlsx"), "own quick report");
        dir_.WriteFile(f + QStringLiteral("其他/财务实用小表格.xlsx"), "edited forms");
        dir_.WriteFile(f + QStringLiteral("其他/借款单.xlsx"), "own workbook");
        dir_.WriteFile(f + QStringLiteral("其他/kelvadrin.html"), "an old manual");
        dir_.WriteFile(f + QStringLiteral("sysdata/bbdy_zd1.xlsx"), "an old template");
        dir_.WriteFile(
            f + QStringLiteral("cw.ini"),
            TestSupport::ReadFile(folder_ + QStringLiteral("cw.ini")) + "[Edited]\nmine=1\n");
        // The template database an older version shipped.
        ASSERT_TRUE(ExecSql(folder_ + QStringLiteral("sysdata/cwFrm.mdb"),
                            QStringLiteral("delete from zdGL0 where zdbh = 51"), {}, &error_))
            << error_.toStdString();
        DbDetail::DropIdle();
        QFile::remove(desktop_ + QStringLiteral("/Vantrel财务.desktop"));
        QFile::remove(desktop_ + QStringLiteral("/Vantrel财务软件操作流程.desktop"));
        QFile::remove(apps_ + QStringLiteral("/Vantrel财务.desktop"));
        QFile::remove(apps_ + QStringLiteral("/Vantrel财务软件操作流程.desktop"));
    }

    // The books: every file the upgrade must leave byte for byte.
    Files Books() const {
        Files books;
        for (const QString& name :
             {QStringLiteral("cw.ini"), QStringLiteral("sysdata/cwSys.mdb"),
              QStringLiteral("sysdata/cw1.mdb"), QStringLiteral("sysdata/报表定义_帐套1.xlsx"),
              QStringLiteral("报表/报表_帐套1_202403.xlsx"),
              QStringLiteral("快捷报表/快捷表_各账套通用测试表.xlsx"),
              QStringLiteral("快捷报表/快捷表_月报.xlsx"),
              QStringLiteral("快捷报表/快捷表_各级会计科目数据表.xlsx"),
              QStringLiteral("快捷报表/快捷表_Vantrel财务自演示报表.xlsx"),
              QStringLiteral("其他/财务实用小表格.xlsx"), QStringLiteral("其他/借款单.xlsx"),
              kSetupNoteName}) {
            books[name] = TestSupport::ReadFile(folder_ + name);
        }
        return books;
    }

    ScratchDir dir_;
    QString bin_, src_, program_, home_, desktop_, apps_, folder_, error_;
    QByteArray tavrixBytes_;
    SetupPayload payload_;
};

void ExpectValidEntry(const QString& file) {
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        return;
    }
    QProcess run;
    run.start(validator, {file});
    ASSERT_TRUE(run.waitForFinished(TestSupport::kHangMs));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();
}

TEST_F(SetupInstallTest, InstallIntoAMissingFolderWritesEveryItemAndBothEntries) {
    MessageRecorder recorder;
    const InstallResult result = DoInstall(Request(SetupMode::Install));
    EXPECT_FALSE(result.folderFailed);
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.notDone.isEmpty()) << result.notDone.join(u'\n').toStdString();
    const struct {
        const char* item;
        const char* target;
    } items[] = {
        {"Tavrix", "Tavrix"},
        {"cw.ini", "cw.ini"},
        {"如何将软件拷贝到Ｕ盘等地方使用？.txt", "如何将软件拷贝到Ｕ盘等地方使用？.txt"},
        {"cwSys.mdb", "sysdata/cwSys.mdb"},
        {"cwFrm.mdb", "sysdata/cwFrm.mdb"},
        {"cwWrk.mdb", "sysdata/cwWrk.mdb"},
        {"kelvadrin.html", "其他/kelvadrin.html"},
        {"bbdy_zd1.xlsx", "sysdata/bbdy_zd1.xlsx"},
        {"bbdy_zd51.xlsx", "sysdata/bbdy_zd51.xlsx"},
        {"财务实用小表格.xlsx", "其他/财务实用小表格.xlsx"},
        {"快捷表_各账套通用测试表.xlsx", "快捷报表/快捷表_各账套通用测试表.xlsx"},
        {"快捷表_各级会计科目数据表.xlsx", "快捷报表/快捷表_各级会计科目数据表.xlsx"},
        {"快捷表_Vantrel财务自演示报表.xlsx", "快捷报表/快捷表_Vantrel财务自演示报表.xlsx"},
    };
    Files expected;
    for (const auto& item : items) {
        expected[QString::fromUtf8(item.target)] = Item(QString::fromUtf8(item.item));
    }
    EXPECT_EQ(Snapshot(folder_), expected);
    EXPECT_TRUE(QDir(folder_ + QStringLiteral("报表")).exists());
    EXPECT_TRUE(QFileInfo(folder_ + QStringLiteral("Tavrix")).permissions() & QFile::ExeOther);
    for (const QString& place : {desktop_, apps_}) {
        ExpectValidEntry(place + QStringLiteral("/Vantrel财务.desktop"));
        ExpectValidEntry(place + QStringLiteral("/Vantrel财务软件操作流程.desktop"));
        const QString entry = QString::fromUtf8(
            TestSupport::ReadFile(place + QStringLiteral("/Vantrel财务.desktop")));
        EXPECT_TRUE(entry.contains(QStringLiteral("Exec=") + folder_ + QStringLiteral("Tavrix\n")));
        EXPECT_TRUE(entry.contains(QStringLiteral("Path=") + folder_ + u'\n'));
    }
    // No temporary file stays behind.
    for (const QString& sub : {QString(), QStringLiteral("sysdata"), QStringLiteral("其他"),
                               QStringLiteral("快捷报表")}) {
        EXPECT_TRUE(QDir(folder_ + sub)
                        .entryList({QStringLiteral(".*")}, QDir::Hidden | QDir::Files)
                        .isEmpty());
    }
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(
        recorder.LastText(),
        QStringLiteral("恭喜您！安装成功！\r\r●运行方法：双击电脑桌面的“Vantrel财务”图标，或\r\r"
                       "\u3000直接运行文件夹 ") +
            folder_ +
            QStringLiteral(
                " 中的 Tavrix \r\r●使用方法：请参见电脑桌面的“Vantrel财务软件操作流程”"));
    EXPECT_EQ(recorder.Messages().back().caption, kSetupTitle);
}

// The closing message says how to start the program where its entry really went: the desktop,
// else the application menu (no desktop folder), else only the folder; after an installation the
// manual likewise.
TEST_F(SetupInstallTest, TheClosingMessageNamesWhereTheEntriesWere) {
    const QString none = dir_.Path(QStringLiteral("home/没有的桌面"));
    const QString run =
        QStringLiteral("直接运行文件夹 ") + folder_ + QStringLiteral(" 中的 Tavrix ");
    const struct {
        const char* label;
        SetupMode mode;
        QString desktop;
        QString apps;
        QString message;
    } cases[] = {
        {"install, no desktop folder", SetupMode::Install, none, apps_,
         QStringLiteral(
             "恭喜您！安装成功！\r\r●运行方法：在应用程序菜单中点击“Vantrel财务”，或\r\r\u3000") +
             run +
             QStringLiteral("\r\r●使用方法：请参见应用程序菜单中的“Vantrel财务软件操作流程”")},
        {"install, no desktop named", SetupMode::Install, QString(), apps_,
         QStringLiteral(
             "恭喜您！安装成功！\r\r●运行方法：在应用程序菜单中点击“Vantrel财务”，或\r\r\u3000") +
             run +
             QStringLiteral("\r\r●使用方法：请参见应用程序菜单中的“Vantrel财务软件操作流程”")},
        {"upgrade, no desktop folder", SetupMode::Upgrade, none, apps_,
         QStringLiteral(
             "恭喜您！升级成功！\r\r●运行方法：在应用程序菜单中点击“Vantrel财务”，或\r\r\u3000") +
             run},
        {"install, no place for entries", SetupMode::Install, none, QString(),
         QStringLiteral("恭喜您！安装成功！\r\r●运行方法：") + run +
             QStringLiteral("\r\r●使用方法：请参见文件夹 ") + folder_ +
             QStringLiteral("其他/ 中的 kelvadrin.html")},
        {"upgrade, no place for entries", SetupMode::Upgrade, QString(), QString(),
         QStringLiteral("恭喜您！升级成功！\r\r●运行方法：") + run},
        {"install, both", SetupMode::Install, desktop_, apps_,
         QStringLiteral(
             "恭喜您！安装成功！\r\r●运行方法：双击电脑桌面的“Vantrel财务”图标，或\r\r\u3000") +
             run + QStringLiteral("\r\r●使用方法：请参见电脑桌面的“Vantrel财务软件操作流程”")},
    };
    for (const auto& c : cases) {
        QDir(apps_).removeRecursively();
        MessageRecorder recorder;
        InstallRequest request = Request(c.mode);
        request.desktopDir = c.desktop;
        request.applicationsDir = c.apps;
        EXPECT_TRUE(DoInstall(request).notDone.isEmpty()) << c.label;
        EXPECT_EQ(recorder.Texts(), QStringList{c.message}) << c.label;
        EXPECT_EQ(QFileInfo::exists(apps_ + QStringLiteral("/Vantrel财务.desktop")),
                  !c.apps.isEmpty())
            << c.label;
        EXPECT_FALSE(QFileInfo::exists(none)) << c.label;
    }
    // the desktop's entry cannot be written: the menu's is named
    QDir(apps_).removeRecursively();
    MessageRecorder recorder;
    const QString blocked = dir_.MakeDir(QStringLiteral("home/桌面2/Vantrel财务.desktop"));
    InstallRequest request = Request(SetupMode::Upgrade);
    request.desktopDir = blocked.chopped(QStringLiteral("/Vantrel财务.desktop/").size());
    EXPECT_EQ(DoInstall(request).notDone.size(), 1);
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral(
        "恭喜您！升级成功！\r\r●运行方法：在应用程序菜单中点击“Vantrel财务”，或\r\r")))
        << recorder.LastText().toStdString();
}

TEST_F(SetupInstallTest, InstallKeepsASystemDatabaseAndSettingsAlreadyThere) {
    dir_.WriteFile(QStringLiteral("home/会计/Vantrel财务/sysdata/cwSys.mdb"),
                   "the operators' database");
    dir_.WriteFile(QStringLiteral("home/会计/Vantrel财务/cw.ini"),
                   "[general]\nver=84\n[Mine]\nx=1\n");
    MessageRecorder recorder;
    EXPECT_TRUE(DoInstall(Request(SetupMode::Install)).notDone.isEmpty());
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("sysdata/cwSys.mdb")),
              QByteArray("the operators' database"));
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("cw.ini")),
              QByteArray("[general]\nver=84\n[Mine]\nx=1\n"));
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("Tavrix")), tavrixBytes_);
}

TEST_F(SetupInstallTest, UpgradeKeepsEveryBookByteForByte) {
    MakeOldInstallationWithBooks();
    const Files books = Books();
    MessageRecorder recorder;
    FakeProcessList processes;
    SetupCheckRequest check;
    check.mode = SetupMode::Upgrade;
    check.folderText = folder_;
    check.homeDir = home_;
    const SetupCheckResult checked = RunSetupChecks(check);
    ASSERT_TRUE(checked.install) << recorder.LastText().toStdString();
    const InstallResult result = DoInstall(Request(SetupMode::Upgrade));
    EXPECT_TRUE(result.notDone.isEmpty()) << result.notDone.join(u'\n').toStdString();
    EXPECT_EQ(Books(), books);
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("Tavrix")), tavrixBytes_);
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("其他/kelvadrin.html")),
              Item(QStringLiteral("kelvadrin.html")));
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("sysdata/bbdy_zd1.xlsx")),
              Item(QStringLiteral("bbdy_zd1.xlsx")));
    // The template database is the shipped one again, brought there in place.
    EXPECT_EQ(RowCount(folder_ + QStringLiteral("sysdata/cwFrm.mdb"), QStringLiteral("zdGL0")),
              RowCount(bin_ + QStringLiteral("cwFrm.mdb"), QStringLiteral("zdGL0")));
    ExpectValidEntry(desktop_ + QStringLiteral("/Vantrel财务.desktop"));
    EXPECT_FALSE(QFileInfo::exists(desktop_ + QStringLiteral("/Vantrel财务软件操作流程.desktop")));
    EXPECT_FALSE(QFileInfo::exists(apps_ + QStringLiteral("/Vantrel财务软件操作流程.desktop")));
    EXPECT_EQ(
        recorder.LastText(),
        QStringLiteral("恭喜您！升级成功！\r\r●运行方法：双击电脑桌面的“Vantrel财务”图标，或\r\r"
                       "\u3000直接运行文件夹 ") +
            folder_ + QStringLiteral(" 中的 Tavrix "));
}

TEST_F(SetupInstallTest, TemplateDatabasesAnotherCopyHoldsOpenAreRewrittenInPlace) {
    MakeOldInstallationWithBooks();
    const auto inode = [](const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    };
    const QString frm = folder_ + QStringLiteral("sysdata/cwFrm.mdb");
    const auto before = inode(frm);
    // A program copy started after the checks has the template database open.
    DbConnection held;
    ASSERT_TRUE(held.OpenWaiting(frm, 10000));
    MessageRecorder recorder;
    EXPECT_TRUE(DoInstall(Request(SetupMode::Upgrade)).notDone.isEmpty());
    EXPECT_EQ(inode(frm), before);
    held.Close();
    EXPECT_EQ(RowCount(frm, QStringLiteral("zdGL0")),
              RowCount(bin_ + QStringLiteral("cwFrm.mdb"), QStringLiteral("zdGL0")));
}

TEST_F(SetupInstallTest, ANewBlankSetMarksTheAccountSetsForTheirUpgrade) {
    MakeOldInstallationWithBooks();
    ASSERT_TRUE(ExecSql(folder_ + QStringLiteral("sysdata/cwWrk.mdb"),
                        QStringLiteral("create table oldOnly (x integer)"), {}, &error_));
    DbDetail::DropIdle();
    MessageRecorder recorder;
    DoInstall(Request(SetupMode::Upgrade));
    EXPECT_EQ(IniReadString(folder_ + QStringLiteral("cw.ini"), QStringLiteral("general"),
                            QStringLiteral("upgrade"), QString()),
              QStringLiteral("9"));
    EXPECT_EQ(IniReadString(folder_ + QStringLiteral("cw.ini"), QStringLiteral("Edited"),
                            QStringLiteral("mine"), QString()),
              QStringLiteral("1"));
}

TEST_F(SetupInstallTest, AFlatLayoutEndsInTheSubFolders) {
    const QString f = QStringLiteral("home/会计/Vantrel财务/");
    const QByteArray sys = TestSupport::ReadFile(bin_ + QStringLiteral("cwSys.mdb"));
    const Files root = {
        {QStringLiteral("cwSys.mdb"), sys},
        {QStringLiteral("cw1.mdb"), "set 1"},
        {QStringLiteral("cw1.mdb-journal"), "set 1 journal"},
        {QStringLiteral("cw2.ldb"), "lock"},
        {QStringLiteral("报表定义_帐套1.xlsx"), "definitions"},
        {QStringLiteral("报表定义_帐套2.xls"), "old definitions"},
        {QStringLiteral("报表_帐套1_202401.xlsx"), "January"},
        {QStringLiteral("快捷表_月报.xls"), "quick"},
        {QStringLiteral("MyNotes.TXT"), "notes"},
        {QStringLiteral("cw.ini"), "[general]\nver=84\n"},
        {QStringLiteral("cwerror.log"), "log"},
        {QStringLiteral("bbdy_zd1.xls"), "old template"},
        {QStringLiteral("Kelvadrin.chm"), "help"},
        {QStringLiteral("kelvadrin.doc"), "manual"},
        {QStringLiteral("cwFrm.mdb"), "old frm"},
        {QStringLiteral("cwWrk.mdb"), "old wrk"},
    };
    for (const auto& [name, bytes] : root) {
        dir_.WriteFile(f + name, bytes);
    }
    MessageRecorder recorder;
    const InstallResult result = DoInstall(Request(SetupMode::Upgrade));
    EXPECT_TRUE(result.notDone.isEmpty()) << result.notDone.join(u'\n').toStdString();
    const Files after = Snapshot(folder_);
    const struct {
        const char* file;
        const char* from;  // its old name in the folder, or nullptr: gone
    } cases[] = {
        {"sysdata/cwSys.mdb", "cwSys.mdb"},
        {"sysdata/cw1.mdb", "cw1.mdb"},
        {"sysdata/cw1.mdb-journal", "cw1.mdb-journal"},
        {"sysdata/cw2.ldb", "cw2.ldb"},
        {"sysdata/报表定义_帐套1.xlsx", "报表定义_帐套1.xlsx"},
        {"sysdata/报表定义_帐套2.xls", "报表定义_帐套2.xls"},
        {"报表/报表_帐套1_202401.xlsx", "报表_帐套1_202401.xlsx"},
        {"快捷报表/快捷表_月报.xls", "快捷表_月报.xls"},
        {"其他/MyNotes.TXT", "MyNotes.TXT"},
        {"cw.ini", "cw.ini"},
        {"cwerror.log", "cwerror.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(after.count(QString::fromUtf8(c.file)));
        EXPECT_EQ(after.at(QString::fromUtf8(c.file)), root.at(QString::fromUtf8(c.from)));
    }
    for (const char* gone :
         {"cwSys.mdb", "cw1.mdb", "bbdy_zd1.xls", "Kelvadrin.chm", "kelvadrin.doc", "cwFrm.mdb",
          "cwWrk.mdb", "MyNotes.TXT", "其他/mynotes.txt"}) {
        EXPECT_FALSE(after.count(QString::fromUtf8(gone))) << gone;
    }
    EXPECT_TRUE(after.count(QStringLiteral("sysdata/cwFrm.mdb")));
}

TEST_F(SetupInstallTest, ARootSystemDatabaseStaysAsideWhenSysdataHasOne) {
    MakeOldInstallationWithBooks();
    const QString f = QStringLiteral("home/会计/Vantrel财务/");
    dir_.WriteFile(f + QStringLiteral("cwSys.mdb"), "an older system database");
    dir_.WriteFile(f + QStringLiteral("cw1.mdb"), "an older copy of set 1");
    const Files books = Books();
    MessageRecorder recorder;
    const InstallResult result = DoInstall(Request(SetupMode::Upgrade));
    EXPECT_EQ(Books(), books);
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("cwSys.mdb")),
              QByteArray("an older system database"));
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("cw1.mdb")),
              QByteArray("an older copy of set 1"));
    EXPECT_EQ(result.notDone,
              (QStringList{QStringLiteral("cwSys.mdb：sysdata/ 中已有同名文件，留在原处"),
                           QStringLiteral("cw1.mdb：sysdata/ 中已有同名文件，留在原处")}));
    EXPECT_TRUE(recorder.LastText().endsWith(QStringLiteral(
        " 中的 Tavrix \r\r▲以下项目没有完成：\rcwSys.mdb：sysdata/ 中已有同名文件，留在原处\r"
        "cw1.mdb：sysdata/ 中已有同名文件，留在原处")))
        << recorder.LastText().toStdString();
}

TEST_F(SetupInstallTest, AFolderThatCannotBeMadeWritesNothing) {
    const struct {
        const char* label;
        std::function<QString()> prepare;  // gives the installation folder
        bool needsNonRoot;
    } cases[] = {
        {"a file where the folder should be",
         [&] {
             QString folder = dir_.WriteFile(QStringLiteral("plain-file"), "x");
             folder += u'/';
             return folder;
         },
         false},
        {"a file where sysdata should be",
         [&] {
             dir_.WriteFile(QStringLiteral("half/sysdata"), "x");
             return dir_.Path(QStringLiteral("half/"));
         },
         false},
        {"a folder that cannot be written",
         [&] {
             const QString folder = dir_.MakeDir(QStringLiteral("locked"));
             ::chmod(QFile::encodeName(folder).constData(), 0555);
             return folder;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsNonRoot && ::geteuid() == 0) {
            continue;  // root writes everywhere
        }
        const QString folder = c.prepare();
        const Files before = Snapshot(dir_.Path());
        MessageRecorder recorder;
        InstallRequest request = Request(SetupMode::Install);
        request.folder = folder;
        const InstallResult result = DoInstall(request);
        EXPECT_TRUE(result.folderFailed);
        EXPECT_EQ(Snapshot(dir_.Path()), before);
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_EQ(
            recorder.LastText(),
            QStringLiteral(
                "文件夹无法建立！\r\r系统没有被安装。\r\r请检查您所输入或选择的文件夹是否正确。"));
        EXPECT_EQ(recorder.Messages().back().caption, QStringLiteral("信息"));
    }
}

using TestSupport::FileSizeLimit;

TEST_F(SetupInstallTest, AFullDiskNamesTheItemsAndLeavesTheBooks) {
    MakeOldInstallationWithBooks();
    const Files books = Books();
    {
        // The program itself does not fit: the run stops there.
        MessageRecorder recorder;
        const QByteArray oldTavrix = TestSupport::ReadFile(folder_ + QStringLiteral("Tavrix"));
        {
            FileSizeLimit limit((1 << 20) + (1 << 19));  // inside a piece of the copy
            const InstallResult result = DoInstall(Request(SetupMode::Upgrade));
            EXPECT_TRUE(result.stopped);
        }
        EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("Tavrix")), oldTavrix);
        EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("无法写入 ") + folder_ +
                                                   QStringLiteral("Tavrix，升级没有完成！\r\r")))
            << recorder.LastText().toStdString();
        // why, as the system says it, never Qt's word for a write cut short
        EXPECT_TRUE(recorder.LastText().contains(TestSupport::FileTooLargeText()))
            << recorder.LastText().toStdString();
        EXPECT_FALSE(recorder.LastText().contains(QStringLiteral("Unknown error")));
        EXPECT_EQ(Books(), books);
    }
    {
        // A large template workbook does not fit: named after the closing message.
        SetupPayload big;
        ASSERT_TRUE(big.Open(
            MakeSetup(QByteArray(1000, 'T'), QByteArray(3 << 20, 'Z'), QStringLiteral("setup-big")),
            &error_));
        const QByteArray oldTemplate =
            TestSupport::ReadFile(folder_ + QStringLiteral("sysdata/bbdy_zd1.xlsx"));
        MessageRecorder recorder;
        InstallResult result;
        {
            FileSizeLimit limit((1 << 20) + (1 << 19));  // inside a piece of the copy
            result = DoInstall(Request(SetupMode::Upgrade, &big));
        }
        EXPECT_FALSE(result.stopped);
        ASSERT_EQ(result.notDone.size(), 2);
        EXPECT_EQ(result.notDone.at(0),
                  QStringLiteral("sysdata/bbdy_zd1.xlsx：") + TestSupport::FileTooLargeText());
        EXPECT_EQ(result.notDone.at(1),
                  QStringLiteral("sysdata/bbdy_zd51.xlsx：") + TestSupport::FileTooLargeText());
        EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("sysdata/bbdy_zd1.xlsx")),
                  oldTemplate);
        EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("恭喜您！升级成功！")));
        EXPECT_TRUE(recorder.LastText().contains(
            QStringLiteral("▲以下项目没有完成：\rsysdata/bbdy_zd1.xlsx：")));
        EXPECT_EQ(Books(), books);
    }
}

// A run killed while it writes the program leaves its hidden temporary file beside it; the next
// run removes its own leftovers there, in the sub-folders and in the entries' folders, by their
// name, and no other file.
TEST_F(SetupInstallTest, TheNextRunRemovesTheTemporaryFilesAKilledRunLeft) {
    MakeOldInstallationWithBooks();
    DbDetail::DropIdle();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MessageRecorder quiet;
        InstallRequest request = Request(SetupMode::Upgrade);
        request.onStep = [](const QString& step) {
            if (step == QStringLiteral("Tavrix …")) {
                ::kill(::getpid(), SIGKILL);
            }
        };
        DoInstall(request);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto setupFiles = [](const QString& folder) {
        return QDir(folder).entryList({kSetupTempPrefix + u'*'}, QDir::Files | QDir::Hidden);
    };
    const QStringList left = setupFiles(folder_);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(IsSetupLeftover(left.first()));
    EXPECT_GT(QFileInfo(folder_ + left.first()).size(), 0);

    // leftovers of other killed runs, and files that only look alike
    const QStringList leftovers = {
        folder_ + QStringLiteral("sysdata/.tavrix-setup-AbCdEf.tmp"),
        folder_ + QStringLiteral("sysdata/.tavrix-setup-AbCdEf.tmp-journal"),
        folder_ + QStringLiteral("报表/.tavrix-setup-QwErTy.tmp"),
        folder_ + QStringLiteral("其他/.tavrix-setup-a1B2c3.tmp"),
        folder_ + QStringLiteral("快捷报表/.tavrix-setup-Mn0Pq1.tmp"),
        folder_ + QStringLiteral("快捷报表/.tavrix-setup-Mn0Pq1.tmp-wal"),
        folder_ + QStringLiteral("快捷报表/.tavrix-setup-Mn0Pq1.tmp-shm"),
        folder_ + QStringLiteral("sysdata/.tavrix-setup-GhJkL9.tmp-wal"),
        folder_ + QStringLiteral("sysdata/.tavrix-setup-GhJkL9.tmp-shm"),
        desktop_ + QStringLiteral("/.tavrix-setup-ZxCvBn.tmp"),
        apps_ + QStringLiteral("/.tavrix-setup-PoIuYt.tmp"),
    };
    const QStringList others = {
        folder_ + QStringLiteral(".tavrix-AbCdEf.tmp"),  // the program's own, maybe being written
        folder_ + QStringLiteral("sysdata/.tavrix-setup-AbCdEf.tmp.bak"),
        folder_ + QStringLiteral("报表/.tavrix-setup-abc.tmp"),
        folder_ + QStringLiteral("其他/.tavrix-setup-AbCdEfG.tmp"),
        folder_ + QStringLiteral("其他/tavrix-setup-AbCdEf.tmp"),
        folder_ + QStringLiteral("快捷报表/.tavrix-setup-AbCdEf.xlsx"),
        desktop_ + QStringLiteral("/.tavrix-setup-ZxCvBn.tmp-x"),
        desktop_ + QStringLiteral("/笔记.tavrix-setup-ZxCvBn.tmp"),
    };
    for (const QString& path : leftovers + others) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("bytes") == 5)
            << path.toStdString();
    }
    MessageRecorder recorder;
    EXPECT_TRUE(DoInstall(Request(SetupMode::Upgrade)).notDone.isEmpty());
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("恭喜您！升级成功！")));
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("Tavrix")), tavrixBytes_);
    EXPECT_FALSE(QFileInfo::exists(folder_ + left.first()));
    for (const QString& path : leftovers) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
    for (const QString& path : others) {
        EXPECT_EQ(TestSupport::ReadFile(path), QByteArray("bytes")) << path.toStdString();
    }
    for (const QString& sub : {QString(), QStringLiteral("sysdata"), QStringLiteral("其他"),
                               QStringLiteral("快捷报表"), QStringLiteral("报表")}) {
        for (const QString& name : setupFiles(folder_ + sub)) {
            EXPECT_FALSE(IsSetupLeftover(name)) << QString(sub + u'/' + name).toStdString();
        }
    }
}

// A first run held in the middle of writing the program, in a process of its own: it tells the
// test through a pipe when it is held and goes on when the test says so through another.
class HeldRun {
public:
    explicit HeldRun(InstallRequest request) {
        if (::pipe(held_) != 0 || ::pipe(goOn_) != 0) {
            return;
        }
        child_ = ::fork();
        if (child_ != 0) {
            ::close(held_[1]);
            ::close(goOn_[0]);
            return;
        }
        ::close(held_[0]);
        ::close(goOn_[1]);
        MessageRecorder quiet;
        bool told = false;
        request.onStep = [&](const QString& step) {
            if (step == QStringLiteral("Tavrix …") && !told) {
                told = true;
                char c = 'H';
                (void)::write(held_[1], &c, 1);
                (void)::read(goOn_[0], &c, 1);  // the test's word, or its end
            }
        };
        const InstallResult result = DoInstall(request);
        ::_exit(result.stopped || result.busy || !result.notDone.isEmpty() ? 1 : 0);
    }
    ~HeldRun() {
        if (child_ > 0 && !ended_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        for (const int fd : {held_[0], goOn_[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    // True once the run is held (within the hang deadline).
    bool WaitUntilHeld() {
        pollfd in{held_[0], POLLIN, 0};
        char c = 0;
        return child_ > 0 && ::poll(&in, 1, TestSupport::kHangMs) == 1 &&
               ::read(held_[0], &c, 1) == 1 && c == 'H';
    }
    // Lets the run go on to its end; true when it wrote everything.
    bool Finish() {
        char c = 'G';
        if (::write(goOn_[1], &c, 1) != 1) {
            return false;
        }
        int status = 0;
        const bool ended =
            TestSupport::WaitUntil([&] { return ::waitpid(child_, &status, WNOHANG) == child_; });
        ended_ = ended;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int held_[2] = {-1, -1};
    int goOn_[2] = {-1, -1};
    pid_t child_ = -1;
    bool ended_ = false;
};

// A second run started while one runs, into the same folder or into another beside the same
// desktop or the same application menu, says so and writes nothing: it never takes the first
// run's temporary files for leftovers, and the first run completes.  A run with folders of its
// own goes ahead.
TEST_F(SetupInstallTest, ASecondRunWhileOneRunsSaysSoAndLeavesTheFirstAlone) {
    MakeOldInstallationWithBooks();
    DbDetail::DropIdle();
    HeldRun first(Request(SetupMode::Upgrade));
    ASSERT_TRUE(first.WaitUntilHeld());
    const auto setupFiles = [](const QString& folder) {
        return QDir(folder).entryList({kSetupTempPrefix + u'*'}, QDir::Files | QDir::Hidden);
    };
    const QStringList writing = setupFiles(folder_);
    ASSERT_EQ(writing.size(), 1) << writing.join(u' ').toStdString();

    const QString busy = QStringLiteral(
        "另一个【Vantrel财务安装、升级】程序正在运行，\r\r本次%1没有进行，没有改动任何文件。"
        "\r\r请等它结束后再运行一次。");
    const QString other = home_ + QStringLiteral("另一处/");
    // A desktop and an application menu of another home, which the first run does not write.
    const QString otherDesktop = dir_.MakeDir(QStringLiteral("home3/桌面"));
    const QString otherApps = dir_.MakeDir(QStringLiteral("home3/applications"));
    const struct {
        const char* label;
        QString folder;
        QString desktopDir;
        QString applicationsDir;
        SetupMode mode;
    } cases[] = {
        {"the same folder", folder_, desktop_, apps_, SetupMode::Upgrade},
        {"another folder, the same desktop and menu", other, desktop_, apps_, SetupMode::Install},
        {"another folder and menu, the same desktop", other, desktop_, otherApps,
         SetupMode::Install},
        {"another folder and desktop, the same menu", other, otherDesktop, apps_,
         SetupMode::Install},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MessageRecorder recorder;
        InstallRequest second = Request(c.mode);
        second.folder = c.folder;
        second.desktopDir = c.desktopDir;
        second.applicationsDir = c.applicationsDir;
        const InstallResult result = DoInstall(second);
        EXPECT_TRUE(result.busy);
        EXPECT_EQ(recorder.Texts(),
                  QStringList{busy.arg(c.mode == SetupMode::Upgrade ? QStringLiteral("升级")
                                                                    : QStringLiteral("安装"))});
        EXPECT_EQ(setupFiles(folder_), writing);
        EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("Tavrix")));
        for (const QString& entries : {otherDesktop, otherApps}) {
            EXPECT_TRUE(
                QDir(entries).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                << entries.toStdString();
        }
    }
    {
        MessageRecorder recorder;
        InstallRequest elsewhere = Request(SetupMode::Install);
        elsewhere.folder = other;
        elsewhere.desktopDir = dir_.MakeDir(QStringLiteral("home2/桌面"));
        elsewhere.applicationsDir = dir_.MakeDir(QStringLiteral("home2/applications"));
        const InstallResult result = DoInstall(elsewhere);
        EXPECT_FALSE(result.busy);
        EXPECT_TRUE(result.notDone.isEmpty()) << result.notDone.join(u' ').toStdString();
        EXPECT_EQ(TestSupport::ReadFile(other + QStringLiteral("Tavrix")), tavrixBytes_);
    }

    ASSERT_TRUE(first.Finish());
    EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("Tavrix")), tavrixBytes_);
    EXPECT_TRUE(setupFiles(folder_).isEmpty());
    for (const QString& folder : {folder_, desktop_, apps_}) {
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(kSetupLockName)))
            << folder.toStdString();
    }
    // Once it has ended, the next run goes ahead.
    MessageRecorder recorder;
    const InstallResult again = DoInstall(Request(SetupMode::Upgrade));
    EXPECT_FALSE(again.busy);
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("恭喜您！升级成功！")));
}

TEST_F(SetupInstallTest, ARunKilledAtAnyStepLeavesNoHalfWrittenFile) {
    MakeOldInstallationWithBooks();
    const Files books = Books();
    const QString pristine = dir_.Path(QStringLiteral("pristine"));
    CopyTree(folder_, pristine);
    const Files before = Snapshot(folder_);
    const int oldFrmRows =
        RowCount(folder_ + QStringLiteral("sysdata/cwFrm.mdb"), QStringLiteral("zdGL0"));
    const int newFrmRows = RowCount(bin_ + QStringLiteral("cwFrm.mdb"), QStringLiteral("zdGL0"));
    ASSERT_NE(oldFrmRows, newFrmRows);
    DbDetail::DropIdle();
    int killedRuns = 0;
    for (int stopAt = 1; stopAt < 400; ++stopAt) {
        QDir(folder_).removeRecursively();
        CopyTree(pristine, folder_);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MessageRecorder quiet;
            InstallRequest request = Request(SetupMode::Upgrade);
            int steps = 0;
            request.onStep = [&](const QString&) {
                if (++steps == stopAt) {
                    ::kill(::getpid(), SIGKILL);
                }
            };
            DoInstall(request);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status);
        SCOPED_TRACE(stopAt);
        EXPECT_EQ(Books(), books);
        // Every other name holds its old bytes or the complete new ones.
        const Files after = Snapshot(folder_);
        for (const auto& [name, bytes] : after) {
            if (name == QLatin1String("sysdata/cwFrm.mdb") || books.count(name)) {
                continue;
            }
            const QString item = QFileInfo(name).fileName();
            const bool old = before.count(name) && before.at(name) == bytes;
            EXPECT_TRUE(old || bytes == Item(item)) << name.toStdString();
        }
        const int frmRows =
            RowCount(folder_ + QStringLiteral("sysdata/cwFrm.mdb"), QStringLiteral("zdGL0"));
        DbDetail::DropIdle();
        EXPECT_TRUE(frmRows == oldFrmRows || frmRows == newFrmRows) << frmRows;
        if (!killed) {
            EXPECT_EQ(TestSupport::ReadFile(folder_ + QStringLiteral("Tavrix")), tavrixBytes_);
            EXPECT_EQ(frmRows, newFrmRows);
            break;
        }
        ++killedRuns;
    }
    EXPECT_GT(killedRuns, 20);
    // A run after the last kill completes the upgrade.
    MessageRecorder recorder;
    EXPECT_TRUE(DoInstall(Request(SetupMode::Upgrade)).notDone.isEmpty());
    EXPECT_EQ(Books(), books);
}

}  // namespace
