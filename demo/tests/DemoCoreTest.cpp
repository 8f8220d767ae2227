/*
 * Checks the rules behind the demonstration window without opening it. The lesson table, speed
 * sums, refusal texts and samples are tested by plain calls; DemoZtTest runs the lookup, voucher
 * and item checks on a real account set, and DemoFilesTest runs the export and quick-report files
 * in scratch folders. Folder paths and other process state are global, so both fixtures call
 * ResetProcessState before and after a test to keep tests from meeting each other's paths.
 */
#include "demo/DemoCore.h"

#include <gtest/gtest.h>

#include "tests/support/AccountSetFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFolders.h"

#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/text/GbkText.h"
#include "core/workbook/XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The order is checked as well as the codes: BuildForm stacks the rows in it and puts headers in
// front of 11 and 31. The codes have gaps, so 5 finds nothing.
TEST(DemoLessonTable, FourteenLessonsInTheWindowsOrder) {
    std::vector<int> codes;
    for (const DemoLessonInfo& lesson : DemoLessons()) {
        codes.push_back(lesson.code);
    }
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 11, 12, 13, 14, 15, 16, 17, 31, 32, 33, 34, 39}));
    ASSERT_NE(FindDemoLesson(2), nullptr);
    EXPECT_EQ(FindDemoLesson(2)->caption, QStringLiteral("演示总体操作流程(真正操作全过程)"));
    EXPECT_EQ(FindDemoLesson(2)->link, QStringLiteral("sTxtTotal2"));
    EXPECT_EQ(FindDemoLesson(13)->caption, QStringLiteral("    3) 演示初始余额录入"));
    EXPECT_EQ(FindDemoLesson(13)->label, QStringLiteral("lblJcYe"));
    EXPECT_EQ(FindDemoLesson(39)->seconds, 41);
    EXPECT_EQ(FindDemoLesson(5), nullptr);
    EXPECT_EQ(DemoNotes().size(), 9);
    EXPECT_EQ(DemoNotes().first(), QStringLiteral("●注意：演示过程中，眼观手不动！乱动将中断！"));
    EXPECT_EQ(DemoNotes()[1],
              QStringLiteral("●演示过程中将真正产生一个名为[Vantrel财务演示账套]的账套。"));
    // The set's name fits the 20 GBK bytes of a set name, as the creation window keeps it.
    EXPECT_LE(Gbk::ByteLength(DemoZtName), 20);
}

TEST(DemoSpeed, IntervalAndWarning) {
    // The values checked come to 200 ms a slider unit, so a higher value is slower. The warning
    // limit lies between 2 (400 ms) and 3 (600 ms).
    EXPECT_EQ(DemoIntervalMs(1), 200);
    EXPECT_EQ(DemoIntervalMs(5), 1000);
    EXPECT_EQ(DemoIntervalMs(25), 5000);
    EXPECT_TRUE(DemoSpeedTooFast(1));
    EXPECT_TRUE(DemoSpeedTooFast(2));
    EXPECT_FALSE(DemoSpeedTooFast(3));
}

TEST(DemoSpeed, DurationLabelsScaleWithHalvesToEvenAndAccumulate) {
    // The number is padded with blanks to four places, and scaling keeps that width.
    EXPECT_EQ(LessonTimeText(15), QStringLiteral("  15 秒"));
    EXPECT_EQ(LessonTimeText(732), QStringLiteral(" 732 秒"));
    // The new speed comes before the old one: 732 * 1 / 5 = 146.4 gives 146. The two halves below
    // pin the rounding: 7.5 goes to 8 and 12.5 to 12, where rounding halves up would give 13.
    EXPECT_EQ(ScaleLessonTime(QStringLiteral(" 732 秒"), 1, 5), QStringLiteral(" 146 秒"));
    EXPECT_EQ(ScaleLessonTime(QStringLiteral("  15 秒"), 1, 2), QStringLiteral("   8 秒"));  // 7.5
    EXPECT_EQ(ScaleLessonTime(QStringLiteral("  25 秒"), 1, 2), QStringLiteral("  12 秒"));  // 12.5
    // 26 at 5 -> 15.6 at 3 -> 16, and back to 5: 26.67 -> 27; the rounding stays in the label.
    const QString at3 = ScaleLessonTime(LessonTimeText(26), 3, 5);
    EXPECT_EQ(at3, QStringLiteral("  16 秒"));
    EXPECT_EQ(ScaleLessonTime(at3, 5, 3), QStringLiteral("  27 秒"));
}

TEST(DemoStart, PrerequisiteMessages) {
    const QString noZt12 = DemoStartRefusal(12, false, false);
    EXPECT_EQ(noZt12, QStringLiteral("系统中没有演示账套，请先演示：\r\r1) 演示账套的创建 "
                                     "\r\r这样才会有演示账套，也才能演示本步！"));
    EXPECT_EQ(DemoStartRefusal(39, false, false), noZt12);
    EXPECT_EQ(
        DemoStartRefusal(13, false, false),
        QStringLiteral("系统中没有演示账套，请先按顺序演示以下：\r\r1) 演示账套的创建 \r2) "
                       "演示如何设置科目\r\r这样才会有演示账套、和完整的科目，也才能演示本步！"));
    // The refusal names the lessons to run first, so its text differs with what the lesson builds
    // on: 13 also asks for the accounts, 15 for accounts and vouchers.
    EXPECT_EQ(
        DemoStartRefusal(15, false, false),
        QStringLiteral("系统中没有演示账套，请先按顺序演示以下：\r\r1) 演示账套的创建\r2) "
                       "演示如何设置科目\r4) "
                       "演示凭证的输入\r\r这样才会有演示账套、和凭证等数据，也才能演示本步！"));
    EXPECT_EQ(DemoStartRefusal(17, true, false),
              QStringLiteral("演示账套中没有凭证，请先去演示：\r\r4) "
                             "演示凭证的输入\r\r这样才会有凭证数据，也才能演示本步！"));
    // Lessons that need nothing, or only the set.
    for (int lesson : {1, 2, 11}) {
        EXPECT_TRUE(DemoStartRefusal(lesson, false, false).isEmpty()) << lesson;
    }
    // With the set found, 15 is not refused for missing vouchers, though its text for a missing
    // set names them.
    for (int lesson : {12, 13, 14, 15, 16, 39}) {
        EXPECT_TRUE(DemoStartRefusal(lesson, true, false).isEmpty()) << lesson;
    }
    EXPECT_TRUE(DemoStartRefusal(34, true, true).isEmpty());
    // StartDemoLesson looks up a right for the pairs returned, category first, then icon. An empty
    // list means that lesson 1 starts without a rights check.
    EXPECT_EQ(DemoLessonCommands(11), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(DemoLessonCommands(1).empty());
}

TEST(DemoSamples, AccountsAndItems) {
    ASSERT_EQ(DemoKmCodes().size(), 8u);
    EXPECT_EQ(DemoKmCodes()[6].code, QStringLiteral("1405"));
    EXPECT_EQ(DemoKmCodes()[6].sx, 4);
    ASSERT_EQ(DemoFzItems().size(), 10u);
    EXPECT_EQ(DemoFzItems()[0].name, QStringLiteral("现金库"));
    EXPECT_EQ(DemoFzItems()[9].name, QStringLiteral("丙公司"));
    // Maps a kind to the bh numbers it covers; ItemsAreFoundInTheirKindsOnly relies on 7 belonging
    // to kind 4 and not to kind 0.
    EXPECT_EQ(DemoFzKindBh(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(DemoFzKindBh(4), (std::vector<int>{7}));
    EXPECT_EQ(DemoSampleSigners().size(), 4);
}

// A registered account set under the demo name, on system databases copied anew for each test, so
// a test may alter or empty tables freely.
class DemoZtTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        SetProgramFilePath(dir_->Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        ASSERT_TRUE(TestSupport::MakeRegisteredFixtureAccountSet(&error)) << error.toStdString();
        // FindDemoZt goes by name, so the fixture's set has to be renamed before a test can find
        // it.
        ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                            QStringLiteral("update ztGL set mc = ? where ID = 1"), {DemoZtName}));
    }
    void TearDown() override {
        // Pooled connections go first, so no idle one is left open on a database file when dir_
        // gives up the folder.
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
        dir_.reset();
    }
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

// FindDemoZt does more than read: it also sets ShowMultiJD to 1 in the ini file, so the test
// starts it at 0 to see the change.
TEST_F(DemoZtTest, LookupReadsTheSetAndTurnsTheMultiLineWarningOff) {
    dir_->WriteFile(QStringLiteral("cw.ini"), "[RunParams]\nShowMultiJD=0\n");
    const DemoZt zt = FindDemoZt();
    ASSERT_TRUE(zt.found);
    EXPECT_EQ(zt.db, QStringLiteral("cw1.mdb"));
    EXPECT_EQ(zt.dwmc, QStringLiteral("华夏机械有限公司"));
    EXPECT_EQ(zt.beginYear, 2023);
    EXPECT_EQ(zt.beginMonth, 4);
    EXPECT_EQ(zt.jzMonth, 3);
    EXPECT_EQ(zt.id, 1);
    const QString ini = GetCwIniName();
    EXPECT_EQ(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
              QStringLiteral("1"));
    // Written once; a later lookup leaves the "1" alone (nothing writes it back).
    (void)FindDemoZt();
    EXPECT_EQ(IniReadString(ini, QStringLiteral("RunParams"), QStringLiteral("ShowMultiJD"), {}),
              QStringLiteral("1"));
}

TEST_F(DemoZtTest, PausedSetsAndOtherNamesAreNotFound) {
    // The name is bound, never pasted into the statement.
    EXPECT_FALSE(FindDemoZt(QStringLiteral("x') or (1=1")).found);
    EXPECT_FALSE(FindDemoZt(QStringLiteral("测试账套")).found);
    // Done last, because a paused set stays hidden although its name still matches.
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("update ztGL set pause = 1")));
    EXPECT_FALSE(FindDemoZt().found);
}

TEST_F(DemoZtTest, VouchersOfTheStartMonthAreSeenAndDeletedInOneGo) {
    DemoZt zt = FindDemoZt();
    ASSERT_TRUE(zt.found);
    // Empties the fixture's vouchers so the answer depends on the one row inserted below.
    ASSERT_TRUE(ExecSql(zt.db, QStringLiteral("delete from pzGL")));
    EXPECT_FALSE(DemoZtHasPz(zt));
    ASSERT_TRUE(ExecSql(zt.db,
                        QStringLiteral("insert into pzGL (year, month, day, pzh, XhinPzh, kjdm, "
                                       "jfJE, dfJE) values (?, ?, 1, 1, 1, '1001', 10, 0)"),
                        {zt.beginYear, zt.beginMonth}));
    EXPECT_TRUE(DemoZtHasPz(zt));
    zt.beginMonth += 1;  // a voucher of another month is not the start month's
    EXPECT_FALSE(DemoZtHasPz(zt));
    zt.beginMonth -= 1;
    QString error;
    ASSERT_TRUE(DeleteDemoPz(zt, &error)) << error.toStdString();
    EXPECT_FALSE(DemoZtHasPz(zt));
    EXPECT_EQ(GetSqlRecordCount(zt.db, QStringLiteral("select * from pzGL")), 0);
    EXPECT_EQ(GetSqlRecordCount(zt.db, QStringLiteral("select * from pzYjGL")), 0);
}

TEST_F(DemoZtTest, ItemsAreFoundInTheirKindsOnly) {
    const DemoZt zt = FindDemoZt();
    // The blanks around the stored name have to be ignored in the match. bh 7 belongs to kind 4,
    // so kind 0, which covers 1 and 2, does not find it.
    ASSERT_TRUE(
        ExecSql(zt.db, QStringLiteral("insert into fzkmGL (bh, mc) values (7, ' 甲公司 ')")));
    EXPECT_TRUE(DemoZtHasFz(zt, QStringLiteral("甲公司"), 4));
    EXPECT_FALSE(DemoZtHasFz(zt, QStringLiteral("甲公司"), 0));
    EXPECT_FALSE(DemoZtHasFz(zt, QStringLiteral("乙公司"), 4));
    // A default DemoZt, standing for no set, gives false.
    EXPECT_FALSE(DemoZtHasFz(DemoZt{}, QStringLiteral("甲公司"), 4));
}

// The folders of lessons 32 and 33 on a data root of their own.
class DemoFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        dir_ = std::make_unique<TestSupport::ScratchDir>();
        DataRootDir = dir_->Path();
        SysDataDir = dir_->MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir_->MakeDir(QStringLiteral("报表"));
        QuickReportDir = dir_->MakeDir(QStringLiteral("快捷报表"));
        OtherDir = dir_->MakeDir(QStringLiteral("其他"));
    }
    void TearDown() override {
        ResetProcessState();
        dir_.reset();
    }
    std::unique_ptr<TestSupport::ScratchDir> dir_;
};

// Two name patterns are built from the arguments: set name and year for the books, and id with
// year and two-digit month for the report, so id 7 and March 2024 give 7_202403.
TEST_F(DemoFilesTest, ExportRemovesOnlyTheDemoSetsOwnWorkbooksFromItsOwnFolder) {
    DemoZt zt;
    zt.found = true;
    zt.id = 7;
    EXPECT_EQ(DemoExportDir(), OtherDir + QStringLiteral("演示导出/"));
    const QStringList names = DemoExportNames(zt, 2024, 3);
    EXPECT_TRUE(names.contains(DemoZtName + QStringLiteral("_2024_凭证.xlsx")));
    EXPECT_TRUE(names.contains(DemoZtName + QStringLiteral("_2024_明细账（三栏）.xlsx")));
    EXPECT_TRUE(names.contains(QStringLiteral("报表_帐套7_202403.xlsx")));

    // Nothing there yet: the folder is made.
    QString error;
    ASSERT_TRUE(RemoveDemoExports(zt, 2024, 3, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(DemoExportDir()).isDir());

    const QStringList gone = {DemoZtName + QStringLiteral("_2024_凭证.xlsx"),
                              DemoZtName + QStringLiteral("_2024_日记账.xlsx"),
                              QStringLiteral("报表_帐套7_202403.xlsx")};
    // Near misses, with an unrelated workbook at the end. 17 ends in 7, so matching on the end of
    // the id would wrongly take that report.
    const QStringList kept = {
        DemoZtName + QStringLiteral("_2023_凭证.xlsx"),  // another year
        QStringLiteral("示例公司_2024_凭证.xlsx"),       // another set
        QStringLiteral("报表_帐套7_202404.xlsx"),        // another month
        QStringLiteral("报表_帐套17_202403.xlsx"),       // another set's report
        QStringLiteral("我的表.xlsx"),
    };
    for (const QString& name : gone + kept) {
        dir_->WriteFile(QStringLiteral("其他/演示导出/") + name, "x");
    }
    // The same names in the report and system folders are never touched.
    const QString report = dir_->WriteFile(QStringLiteral("报表/报表_帐套7_202403.xlsx"), "x");
    const QString sys = dir_->WriteFile(
        QStringLiteral("sysdata/") + DemoZtName + QStringLiteral("_2024_凭证.xlsx"), "x");
    ASSERT_TRUE(RemoveDemoExports(zt, 2024, 3, &error)) << error.toStdString();
    for (const QString& name : gone) {
        EXPECT_FALSE(QFileInfo::exists(DemoExportDir() + name)) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFileInfo::exists(DemoExportDir() + name)) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(report));
    EXPECT_TRUE(QFileInfo::exists(sys));
}

TEST_F(DemoFilesTest, ExportFolderThatLeadsToTheReportFolderIsRefused) {
    // 其他/演示导出 a link to 报表/: nothing there is removed.
    ASSERT_TRUE(QFile::link(QDir(ReportDir).absolutePath(), OtherDir + QStringLiteral("演示导出")));
    DemoZt zt;
    zt.found = true;
    zt.id = 1;
    // This is the name that set 1 has for January 2024, so the name does not protect the file;
    // refusing the folder does.
    const QString report = dir_->WriteFile(QStringLiteral("报表/报表_帐套1_202401.xlsx"), "x");
    QString error;
    EXPECT_FALSE(RemoveDemoExports(zt, 2024, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(report));
}

TEST_F(DemoFilesTest, QuickReportIsMadeEmptyWhenMissingAndNeverReplaced) {
    const QString path = QuickReportDir + DemoQtBBFile;
    QString error;
    ASSERT_TRUE(MakeDemoQuickReport(&error)) << error.toStdString();
    Xlsx::XlsxFile book;
    ASSERT_TRUE(book.Open(path, &error)) << error.toStdString();
    EXPECT_EQ(book.SheetNames().size(), 1);
    EXPECT_TRUE(book.CellsPresent(0).empty());
    // One there already (the operator's design) stays as it is.
    ASSERT_TRUE(book.SetCellText(0, 2, 2, QStringLiteral("设计")));
    ASSERT_TRUE(book.Save(&error)) << error.toStdString();
    // Success is also the answer when the file exists already; the cell written above shows
    // whether it was replaced.
    ASSERT_TRUE(MakeDemoQuickReport(&error));
    // A fresh object reads the file from disk; book would still show its own cells in memory.
    Xlsx::XlsxFile again;
    ASSERT_TRUE(again.Open(path, &error));
    EXPECT_EQ(again.CellText(0, 2, 2), QStringLiteral("设计"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QuickReportDir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
