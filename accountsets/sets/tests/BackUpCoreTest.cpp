// The backup's checks of a target folder, the layout it copies, a second backup into the same
// folder, a target that cannot be written, and a backup taken while another program copy
// writes vouchers.

#include "accountsets/sets/BackUpCore.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "accountsets/sets/tests/UpgradeFixture.h"
#include "core/base/MyIniFile.h"
#include "core/db/DataRootMark.h"
#include "core/platform/ProcessList.h"
#include "tests/support/NoRoomLeft.h"
#include "tests/support/Waits.h"

namespace {

using TestSupport::ScratchDir;
using UpgradeFixture::Scalar;
using UpgradeFixture::TableDump;

// Path of a separate program, fixed at build time by the macro. The last test starts it as the
// second process that writes vouchers.
const QString kHelper = QStringLiteral(TAVRIX_UPGRADE_HELPER);

// The expected messages are spelled out here instead of being taken from the code under test, so a
// changed wording makes a test fail.
const QString kOtherCopy = QStringLiteral(
    "备份时，不能同时运行多个【Vantrel财务软件】，\n\n请退出其余的[Vantrel财务软件]，再备份。");
const QString kNoTarget = QStringLiteral("请选择一个要备份的目标文件夹！");
// Begins with line breaks because the message puts the rejected path in front of it.
const QString kMissing = QStringLiteral("\n\n该文件夹不存在，请重新选择一个要备份的文件夹！");
const QString kInside =
    QStringLiteral("请不要将数据备份到Vantrel财务系统目前所在的位置！\n\n请重新选择一个文件夹！");
const QString kRoot = QStringLiteral(
    "请不要直接备份在某个盘符下【如：D:\\】\n\n而应该备份在一个具体的文件夹下【如：D:"
    "\\Vantrel财务\\】");

// Lists a folder tree as relative paths: first the folder's own files by name, then each
// subfolder's, so expected lists must follow that order. Hidden files are included, which lets a
// copied lock file show up; hidden folders are not entered. An empty folder leaves no trace in the
// result.
QStringList Files(const QString& folder) {
    QStringList all;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        all << name;
    }
    for (const QString& sub :
         QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The folder is joined to names without a separator, so each level has to pass a path
        // ending in "/".
        for (const QString& name : Files(folder + sub + u'/')) {
            all << sub + u'/' + name;
        }
    }
    return all;
}

// Gives each test its own data root in a scratch folder by pointing the global paths there. The
// tests read and write through these globals, so they cannot share a process in parallel.
class BackUpCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        // The data root is <scratch>/data; its neighbours are candidate targets.
        DataRootDir = dir_.MakeDir(QStringLiteral("data"));
        SysDataDir = dir_.MakeDir(QStringLiteral("data/sysdata"));
        // The last three names resemble "data" on purpose: a comparison by prefix or without
        // regard to case would take them for the data root. "Data" beside "data" needs a file
        // system that tells case apart.
        for (const char* sub :
             {"data/报表", "data/快捷报表", "data/其他", "databackup", "data2", "Data"}) {
            dir_.MakeDir(QString::fromUtf8(sub));
        }
        // The program file is looked for inside the data root, so a test that writes data/Tavrix
        // gets it into its backup.
        SetProgramFilePath(DataRootDir + QStringLiteral("Tavrix"));
    }
    void TearDown() override {
        // The scratch folder still exists here, since the fixture's members are destroyed only
        // after TearDown returns.
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }
    ScratchDir dir_;
};

TEST_F(BackUpCoreTest, TargetsAreCheckedInOrderByWholeFolderNames) {
    // The link lies beside the data root and its path shows nothing of where it leads, so only a
    // check that resolves links can refuse it.
    ASSERT_TRUE(QFile::link(DataRootDir + QStringLiteral("sysdata"),
                            dir_.Path(QStringLiteral("link-into-data"))));
    const QString missing = dir_.Path(QStringLiteral("nowhere/"));
    // An empty message means the target is accepted. The first row has two faults, no target and a
    // second copy, and expects the message about copies, which pins the order of the checks.
    const struct {
        const char* label;
        QString target;
        int copies;
        QString message;
    } cases[] = {
        {"another copy runs (before anything else)", QString(), 2, kOtherCopy},
        {"no target", QString(), 1, kNoTarget},
        {"blanks only", QStringLiteral("  "), 1, kNoTarget},
        {"a folder that does not exist", missing, 1, missing + kMissing},
        {"the data root", DataRootDir, 1, kInside},
        {"the data root without its slash", dir_.Path(QStringLiteral("data")), 1, kInside},
        {"inside the data root", DataRootDir + QStringLiteral("sysdata/"), 1, kInside},
        {"inside it through a link", dir_.Path(QStringLiteral("link-into-data")), 1, kInside},
        {"a name that only begins like it", dir_.Path(QStringLiteral("databackup/")), 1, QString()},
        {"a name with a digit after it", dir_.Path(QStringLiteral("data2")), 1, QString()},
        {"a name that differs in case", dir_.Path(QStringLiteral("Data/")), 1, QString()},
        {"the file system's root", QStringLiteral("/"), 1, kRoot},
    };
    // EXPECT with the label lets the remaining rows run after a failure and tells which row
    // failed.
    for (const auto& c : cases) {
        EXPECT_EQ(CheckBackUpTarget(c.target, c.copies), c.message) << c.label;
    }
}

// The copies that count are those of this data root, whatever runs elsewhere; only where the
// data root carries no mark does every running copy of the program count.
TEST_F(BackUpCoreTest, TheCopiesCountedAreThoseOfThisDataRoot) {
    // Two running programs whose names differ only in case. The count is still 1 here because the
    // data root can be asked who uses it.
    FakeProcessList machine({QStringLiteral("Tavrix"), QStringLiteral("tavrix")});
    EXPECT_EQ(CountDataRootCopies(QStringLiteral("Tavrix")), 1);
    {
        // Holding this copy's own mark does not raise the count. The block ends the mark's life
        // before its folder is removed below.
        const DataRootMark thisCopy(DataRootDir);
        EXPECT_EQ(CountDataRootCopies(QStringLiteral("Tavrix")), 1);
    }
    // The mark folder's name taken by a file: nothing tells where the two copies work.
    ASSERT_TRUE(QDir(DataRootDir + QStringLiteral(".inuse")).removeRecursively());
    dir_.WriteFile(QStringLiteral("data/.inuse"), "not a folder");
    ASSERT_TRUE(QFileInfo(DataRootDir + QStringLiteral(".inuse")).isFile());
    // With no usable mark folder the count falls back to the process list, where "Tavrix" and
    // "tavrix" both match: 2.
    EXPECT_EQ(CountDataRootCopies(QStringLiteral("Tavrix")), 2);
    // Taking one name off the list lowers the count to 1, which shows that the number now comes
    // from the process list.
    machine.names.removeLast();
    EXPECT_EQ(CountDataRootCopies(QStringLiteral("Tavrix")), 1);
}

TEST_F(BackUpCoreTest, ADataRootIsCopiedInItsLayoutAndASecondBackupReplacesTheData) {
    QString why;
    ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir, &why)) << why.toStdString();
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw1.mdb"), &why))
        << why.toStdString();
    dir_.WriteFile(QStringLiteral("data/Tavrix"), "program");
    dir_.WriteFile(QStringLiteral("data/cw.ini"), "[general]\nver=84\n");
    // The .ldb and -journal files belong to a database in use and are missing from the expected
    // list below, as are the nested file in 其他 and the loose file in the root.
    dir_.WriteFile(QStringLiteral("data/sysdata/cw1.ldb"), "lock");
    dir_.WriteFile(QStringLiteral("data/sysdata/cw1.mdb-journal"), "");
    dir_.WriteFile(QStringLiteral("data/sysdata/报表定义_帐套1.xlsx"), "definitions");
    dir_.WriteFile(QStringLiteral("data/报表/报表_帐套1_202401.xlsx"), "report");
    dir_.WriteFile(QStringLiteral("data/快捷报表/快捷表_利润.xlsx"), "quick");
    dir_.WriteFile(QStringLiteral("data/其他/kelvadrin.html"), "manual");
    dir_.WriteFile(QStringLiteral("data/其他/deeper/file.txt"), "not copied");
    dir_.WriteFile(QStringLiteral("data/loose.txt"), "not copied");
    // lock files of a spreadsheet program, one of them left by a crash: never copied
    dir_.WriteFile(QStringLiteral("data/报表/.~lock.报表_帐套1_202401.xlsx#"),
                   "张三,zs,host,14.12.2026 22:00,file:///;\n");
    dir_.WriteFile(QStringLiteral("data/其他/.~lock.财务实用小表格.xlsx#"), "stale");
    dir_.WriteFile(QStringLiteral("data/sysdata/.~lock.报表定义_帐套1.xlsx#"), "stale");
    const QString target = dir_.Path(QStringLiteral("databackup/"));
    // The program and cw.ini (2), cw1, cwFrm, cwSys and cwWrk (4), the definition workbook, and
    // one file in each of the three other folders: 10, the same as the expected list.
    EXPECT_EQ(CountBackUpFiles(), 2 + 4 + 1 + 1 + 1 + 1);

    QStringList shown;
    BackUpReport report;
    ASSERT_TRUE(BackUpDataRoot(
        target, [&](const QString& f) { shown << f; }, &report))
        << report.failures.join(u'\n').toStdString();
    // Written in the order Files() returns: root files first, then the subfolders sorted by name.
    const QStringList expected{"Tavrix",
                               "cw.ini",
                               "sysdata/cw1.mdb",
                               "sysdata/cwFrm.mdb",
                               "sysdata/cwSys.mdb",
                               "sysdata/cwWrk.mdb",
                               "sysdata/报表定义_帐套1.xlsx",
                               "其他/kelvadrin.html",
                               "快捷报表/快捷表_利润.xlsx",
                               "报表/报表_帐套1_202401.xlsx"};
    EXPECT_EQ(Files(target), expected);
    EXPECT_EQ(report.copied, expected.size());
    // The progress function has to be called once per copied file, so its count matches the
    // report's.
    EXPECT_EQ(shown.size(), expected.size());
    // Compares the rows of pzGL instead of the bytes of the file, so a copy laid out differently
    // on disk still passes.
    EXPECT_EQ(TableDump(target + QStringLiteral("sysdata/cw1.mdb"), QStringLiteral("pzGL")),
              TableDump(SysDataDir + QStringLiteral("cw1.mdb"), QStringLiteral("pzGL")));
    EXPECT_EQ(TestSupport::ReadFile(target + QStringLiteral("报表/报表_帐套1_202401.xlsx")),
              "report");

    // The next backup into the same folder keeps the program and cw.ini there and replaces the
    // data.
    dir_.WriteFile(QStringLiteral("databackup/cw.ini"), "the backup's own");
    dir_.WriteFile(QStringLiteral("data/Tavrix"), "a newer program");
    dir_.WriteFile(QStringLiteral("data/报表/报表_帐套1_202401.xlsx"), "report again");
    // Changes the source database between the backups; the count of 0 at the end shows that the
    // delete reached the target's copy.
    ASSERT_TRUE(
        ExecSql(SysDataDir + QStringLiteral("cw1.mdb"), QStringLiteral("delete from pzGL")));
    // An empty progress function is allowed.
    ASSERT_TRUE(BackUpDataRoot(target, {}, &report));
    EXPECT_EQ(Files(target), expected);
    EXPECT_EQ(TestSupport::ReadFile(target + QStringLiteral("cw.ini")), "the backup's own");
    EXPECT_EQ(TestSupport::ReadFile(target + QStringLiteral("Tavrix")), "program");
    EXPECT_EQ(TestSupport::ReadFile(target + QStringLiteral("报表/报表_帐套1_202401.xlsx")),
              "report again");
    EXPECT_EQ(Scalar(target + QStringLiteral("sysdata/cw1.mdb"),
                     QStringLiteral("select count(*) from pzGL")),
              QStringLiteral("0"));
}

TEST_F(BackUpCoreTest, WhatCannotBeWrittenIsNamedAndTheRestIsCopied) {
    dir_.WriteFile(QStringLiteral("data/cw.ini"), "[general]\n");
    dir_.WriteFile(QStringLiteral("data/报表/a.xlsx"), "a");
    dir_.WriteFile(QStringLiteral("data/其他/b.txt"), "b");
    const QString target = dir_.Path(QStringLiteral("databackup/"));
    // A file where the backup needs a folder, a folder where it needs a file.
    dir_.WriteFile(QStringLiteral("databackup/报表"), "in the way");
    // A folder named like the file to be copied blocks that one file, while the file named 报表
    // blocks a whole folder.
    dir_.MakeDir(QStringLiteral("databackup/其他/b.txt"));
    BackUpReport report;
    EXPECT_FALSE(BackUpDataRoot(target, {}, &report));
    // A folder that cannot be made gives one failure under its own name, not one per file in it; a
    // blocked file is named by its relative path. ASSERT guards the indexing that follows.
    ASSERT_EQ(report.failures.size(), 2) << report.failures.join(u'\n').toStdString();
    EXPECT_TRUE(report.failures[0].startsWith(QStringLiteral("报表：")));
    EXPECT_TRUE(report.failures[1].startsWith(QStringLiteral("其他/b.txt：")));
    EXPECT_TRUE(
        BackUpMsgFailed(report.failures).startsWith(QStringLiteral("备份失败！\n\n报表：")));
    // A failure elsewhere does not keep cw.ini from being copied. In the list below, 报表 is the
    // blocking file itself, and the empty folder b.txt does not appear.
    EXPECT_EQ(TestSupport::ReadFile(target + QStringLiteral("cw.ini")), "[general]\n");
    // Nothing half-written stays behind.
    EXPECT_EQ(Files(target), (QStringList{"cw.ini", "报表"}));
}

// A file the system cuts short (here by a file size limit of 1.5 MiB, as a full disk cuts it) is
// named with the system's reason, never Qt's "Unknown error" of a short write, and leaves no
// part of itself behind.
TEST_F(BackUpCoreTest, AFileCutShortSaysWhyAndLeavesNothing) {
    dir_.WriteFile(QStringLiteral("data/cw.ini"), "[general]\n");
    // 3 << 20 is 3145728 bytes, twice the limit set below, so the write breaks off partway; cw.ini
    // is far below the limit and gets through.
    dir_.WriteFile(QStringLiteral("data/报表/a.xlsx"), QByteArray(3 << 20, 'a'));
    const QString target = dir_.Path(QStringLiteral("databackup/"));
    BackUpReport report;
    {
        // 1048576 + 524288 = 1572864 bytes. The block confines the limit to the backup, and the
        // source files were written before it.
        TestSupport::FileSizeLimit limit((1 << 20) + (1 << 19));
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(BackUpDataRoot(target, {}, &report));
    }
    ASSERT_EQ(report.failures.size(), 1) << report.failures.join(u'\n').toStdString();
    EXPECT_EQ(report.failures[0],
              QStringLiteral("报表/a.xlsx：") + TestSupport::FileTooLargeText());
    // Files() also lists hidden files, so a leftover part would be seen here even under a name
    // beginning with a dot.
    EXPECT_EQ(Files(target), (QStringList{"cw.ini"}));
}

TEST_F(BackUpCoreTest, ABackupTakenWhileAnotherCopyWritesHoldsWholeVouchers) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    QString why;
    const QString db = SysDataDir + QStringLiteral("cw1.mdb");
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db, &why)) << why.toStdString();
    DbDetail::DropIdle();
    QProcess writer;
    writer.start(kHelper,
                 {QStringLiteral("write"), db, QStringLiteral("3"), QStringLiteral("3000")});
    ASSERT_TRUE(writer.waitForStarted(TestSupport::kHangMs));
    // Waits for the writer's first output, so that the first backup does not start before the
    // writer has reported.
    ASSERT_TRUE(writer.waitForReadyRead(TestSupport::kHangMs));
    int backups = 0;
    // Stops after eight backups at the latest. Each goes into a new folder, so no check reads a
    // file left by an earlier round.
    while (writer.state() == QProcess::Running && backups < 8) {
        const QString target = dir_.MakeDir(QStringLiteral("backup%1").arg(++backups));
        BackUpReport report;
        ASSERT_TRUE(BackUpDataRoot(target, {}, &report))
            << report.failures.join(u'\n').toStdString();
        // The query further down groups the writer's rows by zy and counts the groups that are not
        // exactly two rows with equal sums of jfJE and dfJE. A voucher caught with one row of 100
        // and 0 would count as 1, so 0 is required.
        const QString copy = target + QStringLiteral("sysdata/cw1.mdb");
        EXPECT_EQ(Scalar(copy, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        // Every voucher of the writer is there whole or not at all.
        EXPECT_EQ(Scalar(copy, QStringLiteral("select count(*) from (select zy from pzGL where zy "
                                              "like 'W3-%' group by zy having count(*) <> 2 or "
                                              "sum(jfJE) <> sum(dfJE))")),
                  QStringLiteral("0"));
        DbDetail::DropIdle();
    }
    // A writer that hangs is killed and waited for, so it does not outlive the test. ADD_FAILURE
    // records this without leaving the test.
    if (!writer.waitForFinished(TestSupport::kHangMs)) {
        writer.kill();
        writer.waitForFinished(TestSupport::kHangMs);
        ADD_FAILURE() << "the writer did not stop in time";
    }
    // Without this minimum, a loop that ended early would pass with its checks hardly run.
    EXPECT_GE(backups, 2);
}

}  // namespace
