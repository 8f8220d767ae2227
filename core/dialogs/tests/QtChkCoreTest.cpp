/*
 * Tests the program's self-check of its surroundings at two levels. The first tests run RunQtChk
 * on FakeQtChkLayers, whose public fields decide which step fails, and look at the report as a
 * list of lines: two empty ones, then the findings, then the verdict if nothing failed. The tests
 * on SystemQtChkLayers instead work on real files: the fixture copies the shipped databases into a
 * scratch folder and points the process-wide folder variables there, so it has to reset them after
 * each test. The last test checks that printer names come through the replaceable printer layer.
 */
#include "core/dialogs/QtChkCore.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/dialogs/tests/FakeQtChkLayers.h"
#include "core/print/PrinterLayer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

// Both lines belong to one finding: front() is what the tests search for, and back() must follow
// it directly.
const QStringList kPrinterWarning = {QStringLiteral("●你的机器没有安装打印机。"),
                                     QStringLiteral("  你无法打印任何东西，也无法进行打印预览。")};

// Each finding gives its own text; any failure leaves the verdict out, a missing printer does not.
TEST(QtChkCore, FindingsAndVerdict) {
    // Each row breaks one thing in otherwise good layers, so the first finding can only come from
    // that change.
    const struct {
        const char* label;
        std::function<void(FakeQtChkLayers&)> arrange;
        QString firstFinding;  // the first line after the two empty lines ({}: none)
        bool verdict;
    } cases[] = {
        {"all pass", [](FakeQtChkLayers&) {}, {}, true},
        {"the workbook step fails",
         [](FakeQtChkLayers& l) { l.workbookError = QStringLiteral("磁盘已满"); },
         QStringLiteral("●本软件无法写入、读回 Excel 工作簿（.xlsx）："), false},
        {"no program opens .xlsx", [](FakeQtChkLayers& l) { l.xlsxProgram.clear(); },
         QStringLiteral("●你的机器里没有可以打开 Excel 工作簿（.xlsx）的程序，"), false},
        {"a database is missing",
         [](FakeQtChkLayers& l) {
             // Database faults arrive as finished report lines, bullet included, while
             // workbookError is a bare reason shown under a heading of its own.
             l.databaseFaults = {QStringLiteral("●系统数据库 cwFrm.mdb 不存在：/x")};
         },
         QStringLiteral("●系统数据库 cwFrm.mdb 不存在：/x"), false},
        {"no printer: a warning", [](FakeQtChkLayers& l) { l.printers.clear(); },
         kPrinterWarning.front(), true},
        {"the data root is read-only",
         [](FakeQtChkLayers& l) { l.dataRootError = QStringLiteral("权限不够"); },
         QStringLiteral("●数据文件夹无法写入：/data/"), false},
    };
    // Fresh layers for each row keep one row's fault from reaching the next.
    for (const auto& c : cases) {
        FakeQtChkLayers layers;
        c.arrange(layers);
        int steps = 0;
        // The callback is counted because progress must reach six steps even when an early step
        // fails: a fault never cuts the run short.
        const QStringList lines = RunQtChk(layers, [&steps] { ++steps; });
        EXPECT_EQ(steps, 6) << c.label;
        // Stops before at(2) below could read past the end of a short report.
        ASSERT_GE(lines.size(), 3) << c.label;
        EXPECT_EQ(lines.mid(0, 2), (QStringList{QString(), QString()})) << c.label;
        // A report without findings still has an empty line in third place, so the verdict is not
        // expected there.
        if (c.firstFinding.isEmpty()) {
            EXPECT_EQ(lines.at(2), QString()) << c.label;
        } else {
            EXPECT_EQ(lines.at(2), c.firstFinding) << c.label;
        }
        // Checking the last line and the count together also catches a verdict that is repeated or
        // stands before a finding.
        EXPECT_EQ(lines.back() == kQtChkVerdict, c.verdict) << c.label;
        EXPECT_EQ(lines.count(kQtChkVerdict), c.verdict ? 1 : 0) << c.label;
    }
}

// Three faults at once: workbook, database and printer must be reported in that order, whatever
// order the fields were set in.
TEST(QtChkCore, ReasonsAreShownAndFindingsKeepTheirOrder) {
    FakeQtChkLayers layers;
    layers.workbookError = QStringLiteral("磁盘已满");
    layers.printers.clear();
    layers.databaseFaults = {QStringLiteral("●系统数据库 cwSys.mdb 缺少数据表：urGL")};
    const QStringList lines = RunQtChk(layers);
    const qsizetype workbook =
        lines.indexOf(QStringLiteral("●本软件无法写入、读回 Excel 工作簿（.xlsx）："));
    EXPECT_EQ(lines.at(workbook + 1), QStringLiteral("　磁盘已满"));
    const qsizetype database = lines.indexOf(layers.databaseFaults.front());
    const qsizetype printer = lines.indexOf(kPrinterWarning.front());
    EXPECT_LT(workbook, database);
    EXPECT_LT(database, printer);
    EXPECT_EQ(lines.at(printer + 1), kPrinterWarning.back());
    EXPECT_FALSE(lines.contains(kQtChkVerdict));
}

// A run after a failed one starts again from a good verdict.
TEST(QtChkCore, EveryRunStartsAfresh) {
    FakeQtChkLayers layers;
    layers.xlsxProgram.clear();
    EXPECT_FALSE(RunQtChk(layers).contains(kQtChkVerdict));
    // The same layers object is used for all three runs, so a verdict remembered from an earlier
    // run would show here.
    layers.xlsxProgram = QStringLiteral("calc.desktop");
    EXPECT_EQ(RunQtChk(layers).back(), kQtChkVerdict);
    layers.xlsxProgram.clear();
    EXPECT_FALSE(RunQtChk(layers).contains(kQtChkVerdict));
}

TEST(QtChkCore, IntroductionLines) {
    const QStringList intro = QtChkIntroduction();
    // Fatal, because the lines below index up to 10.
    ASSERT_EQ(intro.size(), 12);
    EXPECT_EQ(intro.at(1), QStringLiteral("　检测你的机器是否满足本软件的要求："));
    EXPECT_EQ(intro.at(4),
              QStringLiteral("  检测过程中，一些防卫软件可能会误认为是病毒（当然不是！），"));
    EXPECT_EQ(intro.at(7), QStringLiteral("　从而会进行阻止，"));
    EXPECT_EQ(intro.at(10), QStringLiteral("　请选择【允许】、不要阻止等选项，否则无法成功运行。"));
}

// Gives each test its own data root with the shipped system databases in it. DataRootDir,
// SysDataDir and OtherDir are globals, so these tests cannot share a process with others running
// at the same time.
class SystemLayers : public ::testing::Test {
protected:
    // The reset comes first so that it cannot undo the paths set after it. If the copy at the end
    // fails, googletest skips the test body but still runs TearDown.
    void SetUp() override {
        ResetProcessState();
        SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));
        DataRootDir = dir_.Path();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        OtherDir = dir_.MakeDir(QStringLiteral("其他"));
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
    }
    // Runs before the members are destroyed, so idle connections are dropped while the scratch
    // folder still exists.
    void TearDown() override {
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }

    // The order matters: the faults are expected in the order of this list.
    SystemQtChkLayers layers_{{{QStringLiteral("cwFrm.mdb"), DbSchema::DbKind::Template},
                               {QStringLiteral("cwSys.mdb"), DbSchema::DbKind::System},
                               {QStringLiteral("cwWrk.mdb"), DbSchema::DbKind::AccountSet}}};
    ScratchDir dir_;
};

TEST_F(SystemLayers, ShippedDatabasesWorkbookAndDataRootPass) {
    EXPECT_EQ(layers_.SystemDatabaseFaults(), QStringList());
    QString error;
    EXPECT_TRUE(layers_.WorkbookRoundTrip(&error)) << error.toStdString();
    EXPECT_EQ(QDir(OtherDir).entryList(QDir::Files), QStringList());  // nothing left behind
    EXPECT_TRUE(layers_.DataRootWritable(&error)) << error.toStdString();
    // Only *.tmp files count as leftovers here, whereas OtherDir must hold no file at all.
    EXPECT_EQ(QDir(DataRootDir).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
}

TEST_F(SystemLayers, EachDatabaseFaultHasItsOwnText) {
    // Idle connections are dropped before the files are changed, and again before the check, so
    // that the check opens what is now on disk.
    DbDetail::DropIdle();
    ASSERT_TRUE(QFile::remove(SysDataDir + QStringLiteral("cwFrm.mdb")));
    {
        // The block closes the file, which flushes the text to disk before the databases are
        // examined.
        QFile broken(SysDataDir + QStringLiteral("cwWrk.mdb"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a database at all, just text");
    }
    {
        DbConnection conn;
        ASSERT_TRUE(conn.Open(SysDataDir + QStringLiteral("cwSys.mdb")));
        ASSERT_TRUE(conn.Exec(QStringLiteral("drop table urGL")));
    }
    DbDetail::DropIdle();
    const QStringList faults = layers_.SystemDatabaseFaults();
    ASSERT_EQ(faults.size(), 3);
    // Folder and name are joined without a separator, so SysDataDir must already end in one.
    EXPECT_EQ(faults.at(0), QStringLiteral("●系统数据库 cwFrm.mdb 不存在：") + SysDataDir +
                                QStringLiteral("cwFrm.mdb"));
    EXPECT_EQ(faults.at(1), QStringLiteral("●系统数据库 cwSys.mdb 缺少数据表：urGL"));
    // The damage is named in Chinese; the database layer's text is in the failure log only.
    EXPECT_EQ(faults.at(2), QStringLiteral("●系统数据库 cwWrk.mdb 无法打开：") +
                                DbFailureCauseText(DbFailureCause::Damaged) +
                                QStringLiteral("　详细情况已记入日志文件 ") + DbFailureLogPath());
    EXPECT_TRUE(TestSupport::ReadFile(DbFailureLogPath()).contains("cwWrk.mdb"));
}

TEST_F(SystemLayers, UnwritableFoldersFail) {
    // Permission bits do not stop root, so the writes would succeed and the test would fail for no
    // reason.
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into any folder";
    }
    // The execute bit stays, since without it the subfolder OtherDir could not be reached at all.
    ASSERT_TRUE(QFile::setPermissions(DataRootDir, QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(OtherDir, QFile::ReadOwner | QFile::ExeOwner));
    QString error;
    EXPECT_FALSE(layers_.DataRootWritable(&error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the next check sees the workbook step's own reason and not the one left by
    // the data root.
    error.clear();
    EXPECT_FALSE(layers_.WorkbookRoundTrip(&error));
    EXPECT_FALSE(error.isEmpty());
    // Write permission is given back because entries of a folder cannot be deleted without it.
    QFile::setPermissions(OtherDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(DataRootDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(QtChkCore, PrintersComeFromThePrinterLayer) {
    SystemQtChkLayers layers({});
    // The fake is not handed to layers: the test relies on its construction making it the current
    // printer layer. The second query shows that names are read at each call and not kept.
    FakePrinterLayer printer;
    printer.printers = {QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(layers.PrinterNames(), printer.printers);
    printer.printers.clear();
    EXPECT_TRUE(layers.PrinterNames().isEmpty());
}

}  // namespace
