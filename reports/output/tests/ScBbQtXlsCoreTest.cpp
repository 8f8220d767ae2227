// The report output's and the operator's workbooks' rules over a scratch folder: which workbooks
// each lists and in what order, adding under the lower-cased name, and deleting.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/MessageRecorder.h"
#include "core/workbook/NewWorkbook.h"
#include "reports/output/QtBBCore.h"
#include "reports/output/QtXlsCore.h"
#include "reports/output/ScBbCore.h"
#include "reports/output/WorkbookFolder.h"
#include "reports/periodend/MonthReport.h"
#include "tests/support/NoRoomLeft.h"
#include "tests/support/TestFolders.h"

namespace {

// Leaves an empty file, and empties one that is already there. That is enough for the tests that
// use it, since they turn on names and lock files rather than on content.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Needs no database or process state: the functions under test are handed their folders, and each
// test makes those it needs inside dir_.
class ScBbQtXlsCoreTest : public ::testing::Test {
protected:
    TestSupport::ScratchDir dir_;
    MessageRecorder recorder_;
};

TEST_F(ScBbQtXlsCoreTest, ReportsOfOneSetInMonthOrder) {
    const QString reports = dir_.MakeDir(QStringLiteral("报表"));
    // The names are created out of order. 帐套12 begins with the same characters as 帐套1, so matching
    // without the underscore after the number would bring set 12's report into set 1's list.
    for (const char* name :
         {"报表_帐套1_201301.xlsx", "报表_帐套1_201211.xlsx", "报表_帐套1_201212.xlsx",
          "报表_帐套12_201212.xlsx", "报表_帐套1_201210.txt", "快捷表_a.xlsx"}) {
        Touch(reports + QString::fromUtf8(name));
    }
    // Year and month are written as six digits, so sorting the names also sorts by time, even
    // across a year's end: 201211, 201212, 201301.
    const QStringList ascending = ScBbReportNames(reports, 1);
    EXPECT_EQ(ascending, (QStringList{QStringLiteral("报表_帐套1_201211.xlsx"),
                                      QStringLiteral("报表_帐套1_201212.xlsx"),
                                      QStringLiteral("报表_帐套1_201301.xlsx")}));
    // True turns the list round to put the newest first; false leaves it as it came.
    EXPECT_EQ(ScBbShownOrder(ascending, true),
              (QStringList{QStringLiteral("报表_帐套1_201301.xlsx"),
                           QStringLiteral("报表_帐套1_201212.xlsx"),
                           QStringLiteral("报表_帐套1_201211.xlsx")}));
    EXPECT_EQ(ScBbShownOrder(ascending, false), ascending);
    EXPECT_EQ(ScBbReportNames(reports, 12), QStringList{QStringLiteral("报表_帐套12_201212.xlsx")});
    EXPECT_TRUE(ScBbReportNames(dir_.Path(QStringLiteral("missing")), 1).isEmpty());
    EXPECT_EQ(ScBbCountText(3), QStringLiteral("(共有 3 个，每个可能有多张报表)"));
}

TEST_F(ScBbQtXlsCoreTest, DeletingAReport) {
    const QString reports = dir_.MakeDir(QStringLiteral("报表"));
    const QString name = QStringLiteral("报表_帐套1_201301.xlsx");
    Touch(reports + name);
    Touch(SpreadsheetLockFile(reports + name));
    EXPECT_FALSE(ScBbDeleteReport(reports, name));
    EXPECT_EQ(recorder_.Texts(), QStringList{kDelFailedMsg});
    EXPECT_TRUE(QFileInfo::exists(reports + name));
    QFile::remove(SpreadsheetLockFile(reports + name));
    recorder_.Clear();
    // The same call now succeeds, so the lock file was all that stood in the way.
    EXPECT_TRUE(ScBbDeleteReport(reports, name));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(reports + name));
}

TEST_F(ScBbQtXlsCoreTest, OperatorWorkbooksWithoutTheSystemsOwn) {
    const QString other = dir_.MakeDir(QStringLiteral("其他"));
    // The workbooks left out go by the start of their names: 报表_, BBDY_, 报表定义_ and 快捷表_. The text
    // file and the lock file drop out because they do not end in .xlsx.
    for (const char* name :
         {"报表_帐套1_201203.xlsx", "BBDY_ZD1.XLSX", "报表定义_帐套1.xlsx", "快捷表_x.xlsx",
          "财务实用小表格.xlsx", "Book1.xlsx", "a.xlsx", "notes.txt", ".~lock.a.xlsx#"}) {
        Touch(other + QString::fromUtf8(name));
    }
    // The order ignores case: by character code, Book1.xlsx would come before a.xlsx.
    EXPECT_EQ(QtXlsNames(other),
              (QStringList{QStringLiteral("a.xlsx"), QStringLiteral("Book1.xlsx"),
                           QStringLiteral("财务实用小表格.xlsx")}));
    EXPECT_TRUE(QtXlsNames(dir_.Path(QStringLiteral("missing"))).isEmpty());
    EXPECT_EQ(QtXlsCountText(3, false), QStringLiteral("现有表( 共 3 张 )"));
    EXPECT_EQ(QtXlsCountText(4, true), QStringLiteral("表格列表(共有 4 张)"));
}

TEST_F(ScBbQtXlsCoreTest, AddingAnOperatorWorkbook) {
    const QString other = dir_.MakeDir(QStringLiteral("其他"));
    const QString from = dir_.MakeDir(QStringLiteral("Downloads"));
    Touch(from + QStringLiteral("Book1.XLSX"));
    Touch(from + QStringLiteral("快捷表_x.xlsx"));
    Touch(from + QStringLiteral("BBDY_zd3.xlsx"));
    Touch(from + QStringLiteral("Kept.xlsx"));
    // Differs from the Kept.xlsx to be added only in case, so that adding it must count as a
    // clash.
    Touch(other + QStringLiteral("kept.xlsx"));
    Touch(other + QStringLiteral("own.xlsx"));
    EXPECT_EQ(QtXlsAddFile(from + QStringLiteral("Book1.XLSX"), other),
              QStringLiteral("book1.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("book1.xlsx")));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
    // These cases build on the successful add above, which is why Book1.XLSX now meets an existing
    // book1.xlsx. The name with a tab was not created on disk, yet the message expected is about
    // the name. For own.xlsx the own-folder message must win over the one for an existing file.
    const struct {
        QString chosen;
        QString message;
    } cases[] = {
        {from + QStringLiteral("快捷表_x.xlsx"), kQtXlsConflictMsg},
        {from + QStringLiteral("BBDY_zd3.xlsx"), kQtXlsConflictMsg},
        {from + QStringLiteral("Kept.xlsx"), kAddExistsMsg},
        {from + QStringLiteral("Book1.XLSX"), kAddExistsMsg},
        {other + QStringLiteral("own.xlsx"), kAddFromOwnFolderMsg},
        {from + QStringLiteral("a\tb.xlsx"), kBadWorkbookNameMsg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        recorder_.Clear();
        EXPECT_TRUE(QtXlsAddFile(c.chosen, other).isEmpty());
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message});
    }
    // The three are kept.xlsx, own.xlsx and the added book1.xlsx, so the refusals put nothing in
    // the folder.
    EXPECT_EQ(QDir(other).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(ScBbQtXlsCoreTest, DeletingAnOperatorWorkbookHeldOpenFails) {
    const QString other = dir_.MakeDir(QStringLiteral("其他"));
    Touch(other + QStringLiteral("a.xlsx"));
    // The lock file alone marks the workbook as open; removing it further down lets the same
    // delete succeed.
    Touch(SpreadsheetLockFile(other + QStringLiteral("a.xlsx")));
    EXPECT_FALSE(QtXlsDeleteFile(other, QStringLiteral("a.xlsx")));
    EXPECT_EQ(recorder_.Texts(), QStringList{kDelFailedMsg});
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("a.xlsx")));
    QFile::remove(SpreadsheetLockFile(other + QStringLiteral("a.xlsx")));
    EXPECT_TRUE(QtXlsDeleteFile(other, QStringLiteral("a.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("a.xlsx")));
}

TEST_F(ScBbQtXlsCoreTest, SheetsOfAWorkbook) {
    Xlsx::NewWorkbook nb;
    nb.AddSheet(QStringLiteral("封面"));
    nb.AddSheet(QStringLiteral("借款单"));
    const QString path = dir_.Path(QStringLiteral("a.xlsx"));
    QString error;
    ASSERT_TRUE(nb.Save(path, &error)) << error.toStdString();
    // The result is ready for display: an empty line, the heading, then for each sheet in workbook
    // order an empty line and its name after a bullet.
    EXPECT_EQ(QtXlsSheetLines(path),
              (QStringList{QString(), QStringLiteral("该表格中共有如下几个工作表："), QString(),
                           QStringLiteral("●封面"), QString(), QStringLiteral("●借款单")}));
    const QString bad = dir_.WriteFile(QStringLiteral("bad.xlsx"), "no workbook");
    // A file that is no workbook gives a single line in place of the list; its wording is left
    // open here.
    EXPECT_EQ(QtXlsSheetLines(bad).size(), 1);
}

// A copy the system cuts short (here by a file size limit, as a full disk cuts it) says why and
// leaves nothing behind.
TEST_F(ScBbQtXlsCoreTest, ACopyCutShortSaysWhyAndLeavesNothing) {
    // The source is 1048576 bytes and the limit below 262144, a quarter of that, so the copy can
    // start but not finish.
    const QString source = dir_.WriteFile(QStringLiteral("src.xlsx"), QByteArray(1 << 20, 'x'));
    const QString target = dir_.Path(QStringLiteral("t/target.xlsx"));
    dir_.MakeDir(QStringLiteral("t"));
    QString error;
    {
        // Held in a block of its own, so that the limit covers the copy and not the checks after
        // it.
        TestSupport::FileSizeLimit limit(256 << 10);
        ASSERT_TRUE(limit.Ok());
        EXPECT_EQ(CopyWithoutReplacing(source, target, &error), PlaceOutcome::Failed);
    }
    // The error gives the target's full path and then the system's own reason.
    EXPECT_EQ(error, QStringLiteral("无法写入 ") + target + QStringLiteral("：") +
                         TestSupport::FileTooLargeText());
    // Hidden entries are included, so that a partly written working file would show up as well.
    EXPECT_TRUE(
        QDir(dir_.Path(QStringLiteral("t"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ScBbQtXlsCoreTest, CopyNeverReplaces) {
    const QString source = dir_.WriteFile(QStringLiteral("src.xlsx"), "new");
    const QString target = dir_.WriteFile(QStringLiteral("t/target.xlsx"), "old");
    QString error;
    // A taken target has its own outcome, Exists, apart from Failed, so callers can tell the two
    // cases from each other.
    EXPECT_EQ(CopyWithoutReplacing(source, target, &error), PlaceOutcome::Exists);
    EXPECT_EQ(TestSupport::ReadFile(target), QByteArray("old"));
    EXPECT_EQ(CopyWithoutReplacing(source, dir_.Path(QStringLiteral("t/other.xlsx")), &error),
              PlaceOutcome::Placed);
    EXPECT_EQ(TestSupport::ReadFile(dir_.Path(QStringLiteral("t/other.xlsx"))), QByteArray("new"));
    // A missing source counts as Failed, and the count below shows that no empty target was left
    // for it: only target.xlsx and other.xlsx are there.
    EXPECT_EQ(CopyWithoutReplacing(dir_.Path(QStringLiteral("none.xlsx")),
                                   dir_.Path(QStringLiteral("t/x.xlsx")), &error),
              PlaceOutcome::Failed);
    EXPECT_EQ(QDir(dir_.Path(QStringLiteral("t"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

}  // namespace
