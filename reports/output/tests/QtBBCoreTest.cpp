// The quick reports' rules over a scratch data folder: names, adding, deleting and renaming with
// their copies, and the run over the shared test account set (started April 2023; in June 2024
// its bank account 1002 holds 179100).

#include "reports/output/QtBBCore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "reports/output/WorkbookFolder.h"
#include "reports/periodend/MonthReport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

// Kept as a bare file name: MakeSet puts SysDataDir in front of it to create the file, while the
// run input and ExecSql are given the name alone.
const QString kDb = QStringLiteral("cw1.mdb");

// GoogleTest builds a new fixture object for each test, so folders and recorded messages start
// afresh. SysDataDir is process-wide and outlives the object, so SetUp has to point it at the new
// scratch folder each time.
class QtBBCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first so that nothing it does can undo the SysDataDir assignment below.
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        quick_ = dir_.MakeDir(QStringLiteral("快捷报表"));
        reports_ = dir_.MakeDir(QStringLiteral("报表"));
        other_ = dir_.MakeDir(QStringLiteral("Elsewhere"));
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the connection pool is dealt with
        // while dir_ and the database inside it still exist.
        DbDetail::DropIdle();
        ResetProcessState();
    }

    // Needs SysDataDir to be set, so it can run only after SetUp. ASSERT_TRUE leaves just this
    // helper: on a failure the test is marked failed, but the calling test goes on with its next
    // line.
    void MakeSet() {
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
    }

    // A quick report: figures, a name and their sum on the first sheet; a formula on the second
    // that the run leaves alone.
    QString MakeQuickReport(const QString& name, const QString& bankFormula) {
        // Rows and columns count from 1, here as in Cell, but the sheet index that Cell takes
        // counts from 0.
        Xlsx::NewWorkbook nb;
        Xlsx::NewSheet& first = nb.AddSheet(QStringLiteral("表一"));
        first.SetText(1, 1, QStringLiteral("?DWMC()"));
        first.SetText(2, 1, QStringLiteral("银行存款"));
        // B2 is the one cell that tests vary: ?CW(1002,6) comes back as 179100 and ?CW(1002,6)+1
        // as 179101, which tells a later copy from an earlier one.
        first.SetText(2, 2, bankFormula);
        first.SetText(3, 1, QStringLiteral("科目"));
        // The question mark is the full-width one. The run must treat it like the ASCII one, as
        // RunFillsTheFirstSheetOnly expects this cell to become 银行存款.
        first.SetText(3, 2, QStringLiteral("？KM(1002,3)"));
        first.SetText(4, 1, QStringLiteral("合计"));
        // A true sheet formula, not marker text for the run to replace.
        first.SetFormula(4, 2, QStringLiteral("B2*2"), 0, 0);
        Xlsx::NewSheet& second = nb.AddSheet(QStringLiteral("表二"));
        // The same marker as in B2 of the first sheet, so a run that strayed onto this sheet would
        // show a figure here instead of the text.
        second.SetText(1, 1, QStringLiteral("?CW(1002,6)"));
        const QString path = quick_ + name;
        QString error;
        // Tests call this twice with one name to change a report's formula, so Save has to replace
        // an existing file. EXPECT is used because an ASSERT macro needs a void function and this
        // one returns the path.
        EXPECT_TRUE(nb.Save(path, &error)) << error.toStdString();
        return path;
    }

    // Describes a run that should succeed once MakeSet and MakeQuickReport have been called; a
    // test then spoils one thing, such as set.dbFile, to get a failure. The quick report and its
    // copy share a file name and differ only in folder.
    QtBBRunInput Input(const QString& name) {
        QtBBRunInput input;
        input.quickFile = quick_ + name;
        input.reportFile = reports_ + name;
        input.set.dbFile = kDb;
        // The text that the ?DWMC() marker in A1 must turn into.
        input.set.dwmc = QStringLiteral("华夏机械有限公司");
        input.set.beginYear = 2023;
        input.set.beginMonth = 4;
        input.year = 2024;
        input.month = 6;
        return input;
    }

    // Opens the file anew on each call, so it reads what is on disk at that moment. A file that
    // will not open gives <unreadable>, which matches no expected text and shows the cause in the
    // failure output.
    static QString Cell(const QString& path, int sheet, int row, int col) {
        Xlsx::XlsxFile book;
        QString error;
        if (!book.Open(path, &error)) {
            return QStringLiteral("<unreadable>");
        }
        return book.CellText(sheet, row, col);
    }

    TestSupport::ScratchDir dir_;
    // Paths inside dir_. Tests join them to file names with a plain +, so each must end in a
    // separator.
    QString quick_, reports_, other_;
    // Collects the messages shown by the code under test. Tests compare the whole list, so an
    // extra message fails just as a missing one does, and Clear is needed between steps.
    MessageRecorder recorder_;
};

// The stored form is trimmed, lower-cased and ends in .xlsx just once. Blanks, or the prefix 快捷表_
// with nothing after it, give an empty string. The prefix is not demanded here: 月报 becomes
// 月报.xlsx, and it is CheckKjbFileName that turns that down.
TEST_F(QtBBCoreTest, StoredNames) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"快捷表_Test", "快捷表_test.xlsx"},
        {"  快捷表_a.xlsx ", "快捷表_a.xlsx"},
        {"快捷表_A.XLSX", "快捷表_a.xlsx"},
        {"快捷表_", ""},
        {"   ", ""},
        {"月报", "月报.xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(KjbStoredName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
    }
}

TEST_F(QtBBCoreTest, CheckKjbFileName) {
    // The temporary QFile closes at the end of the statement and leaves an empty file. This name
    // is on disk but not in the list below, and the listed one is not on disk, so each source of a
    // clash is tried alone.
    QFile(quick_ + QStringLiteral("快捷表_there.xlsx")).open(QIODevice::WriteOnly);
    const QStringList listed = {QStringLiteral("快捷表_listed.xlsx")};
    // The prefix must stand at the very start, so 报表_快捷表_a.xlsx is refused. The two long names lie
    // on either side of the length limit: 90 repeats make 99 characters, or 285 bytes in UTF-8,
    // and are refused; 70 make 79 characters, or 225 bytes, and pass.
    const struct {
        QString name;
        QString message;  // empty: accepted
    } cases[] = {
        {QStringLiteral("月报.xlsx"), kKjbNameMsg},
        {QStringLiteral("报表_快捷表_a.xlsx"), kKjbNameMsg},
        {QStringLiteral("快捷表_../../escape.xlsx"), kBadWorkbookNameMsg},
        {QStringLiteral("快捷表_a\nb.xlsx"), kBadWorkbookNameMsg},
        {QStringLiteral("快捷表_") + QString(90, QChar(0x8868)) + QStringLiteral(".xlsx"),
         kBadWorkbookNameMsg},
        {QStringLiteral("快捷表_LISTED.xlsx"), kKjbExistsMsg},
        {QStringLiteral("快捷表_there.xlsx"), kKjbExistsMsg},
        {QStringLiteral("快捷表_There.xlsx"), kKjbExistsMsg},
        {QStringLiteral("快捷表_new.xlsx"), QString()},
        {QStringLiteral("快捷表_") + QString(70, QChar(0x8868)) + QStringLiteral(".xlsx"),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        recorder_.Clear();
        // The function returns true when it refuses the name, so an accepted case expects false
        // and no message. Both kinds of clash ignore case, as LISTED and There show.
        EXPECT_EQ(CheckKjbFileName(c.name, listed, quick_), !c.message.isEmpty());
        EXPECT_EQ(recorder_.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// A name is listed if it contains 快捷表_, not only at the start, and ends in .xlsx in either case;
// that is why x快捷表_d.XLSX is in. The name with a leading dot meets both conditions and must still
// stay out.
TEST_F(QtBBCoreTest, ListsQuickReportsOnly) {
    for (const char* name : {"快捷表_b.xlsx", "快捷表_A.xlsx", "月报.xlsx", "快捷表_c.txt",
                             "x快捷表_d.XLSX", ".tavrix-new-快捷表_h.xlsx"}) {
        QFile(quick_ + QString::fromUtf8(name)).open(QIODevice::WriteOnly);
    }
    // A folder whose name fits in every respect, to show that only files count.
    QDir(quick_).mkdir(QStringLiteral("快捷表_folder.xlsx"));
    // The order is checked too: b was created before A and must still come after it.
    EXPECT_EQ(QtBBNames(quick_),
              (QStringList{QStringLiteral("x快捷表_d.XLSX"), QStringLiteral("快捷表_A.xlsx"),
                           QStringLiteral("快捷表_b.xlsx")}));
    EXPECT_TRUE(QtBBNames(dir_.Path(QStringLiteral("missing"))).isEmpty());
}

TEST_F(QtBBCoreTest, CreateMakesAnEmptyWorkbookHeldInTheSession) {
    ExcelApp app;
    ASSERT_TRUE(QtBBCreateFile(app, quick_, QStringLiteral("快捷表_test.xlsx")));
    EXPECT_EQ(app.FileName(), quick_ + QStringLiteral("快捷表_test.xlsx"));
    ASSERT_NE(app.OpenedBook(), nullptr);
    // Empty means one blank sheet, since a workbook needs at least one.
    EXPECT_EQ(app.OpenedBook()->SheetNames(), QStringList{QStringLiteral("Sheet1")});
    // Hidden entries are asked for as well, so that a leftover working file with a leading dot
    // would be noticed.
    EXPECT_EQ(QDir(quick_).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("快捷表_test.xlsx")});
    // A file of the name that appeared meanwhile is never replaced.
    const QByteArray before = TestSupport::ReadFile(quick_ + QStringLiteral("快捷表_test.xlsx"));
    EXPECT_FALSE(QtBBCreateFile(app, quick_, QStringLiteral("快捷表_test.xlsx")));
    EXPECT_EQ(recorder_.Texts(), QStringList{kKjbCreateFailedMsg});
    EXPECT_EQ(TestSupport::ReadFile(quick_ + QStringLiteral("快捷表_test.xlsx")), before);
    EXPECT_EQ(QDir(quick_).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A missing folder.
    recorder_.Clear();
    // The outcome and message are the same as for a name already taken, so the message alone does
    // not tell the two apart.
    EXPECT_FALSE(
        QtBBCreateFile(app, dir_.Path(QStringLiteral("missing")), QStringLiteral("快捷表_x.xlsx")));
    EXPECT_EQ(recorder_.Texts(), QStringList{kKjbCreateFailedMsg});
}

// Only the stored name is lower-cased. The source must be opened exactly as chosen, because on a
// file system that tells case apart a lower-cased Elsewhere or Mixed.XLSX would not be found.
TEST_F(QtBBCoreTest, AddKeepsTheCaseOfThePath) {
    const QString source = other_ + QStringLiteral("快捷表_Mixed.XLSX");
    MakeQuickReport(QStringLiteral("src.xlsx"), QStringLiteral("?CW(1002,6)"));
    // MakeQuickReport writes only into quick_, so the file is moved out afterwards. That also
    // leaves quick_ empty for the count of 1 at the end.
    ASSERT_TRUE(QFile::rename(quick_ + QStringLiteral("src.xlsx"), source));
    EXPECT_EQ(QtBBAddFile(source, quick_), QStringLiteral("快捷表_mixed.xlsx"));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
    // Equal bytes show that the workbook is copied as it is, not opened and saved again.
    EXPECT_EQ(TestSupport::ReadFile(quick_ + QStringLiteral("快捷表_mixed.xlsx")),
              TestSupport::ReadFile(source));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(QDir(quick_).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(QtBBCoreTest, AddRefusals) {
    QFile(other_ + QStringLiteral("快捷表_same.xlsx")).open(QIODevice::WriteOnly);
    QFile(other_ + QStringLiteral("月报.xlsx")).open(QIODevice::WriteOnly);
    // Differs from the chosen 快捷表_same.xlsx only in case, so the clash must be found even where
    // the file system keeps both names apart.
    QFile(quick_ + QStringLiteral("快捷表_Same.xlsx")).open(QIODevice::WriteOnly);
    QFile(quick_ + QStringLiteral("快捷表_own.xlsx")).open(QIODevice::WriteOnly);
    // In the first case the file would also clash with itself, but the message about its own
    // folder has to win. Its path goes through Elsewhere/.., so comparing the paths as text would
    // miss that it is the same folder.
    const struct {
        QString chosen;
        QString message;
    } cases[] = {
        // The folder itself, spelt another way.
        {dir_.Path(QStringLiteral("Elsewhere/../快捷报表/快捷表_own.xlsx")), kAddFromOwnFolderMsg},
        {other_ + QStringLiteral("快捷表_same.xlsx"), kAddExistsMsg},
        {other_ + QStringLiteral("月报.xlsx"), kKjbAddNameMsg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        recorder_.Clear();
        EXPECT_TRUE(QtBBAddFile(c.chosen, quick_).isEmpty());
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message});
    }
    // Just the two files laid above: no refusal left anything behind.
    EXPECT_EQ(QDir(quick_).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(QtBBCoreTest, DeleteTakesTheCopyAlongUnlessOneIsOpen) {
    const QString name = QStringLiteral("快捷表_a.xlsx");
    QFile(quick_ + name).open(QIODevice::WriteOnly);
    QFile(reports_ + name).open(QIODevice::WriteOnly);
    // An empty file at the lock path is enough to make the copy count as open in a spreadsheet
    // program.
    QFile(SpreadsheetLockFile(reports_ + name)).open(QIODevice::WriteOnly);
    EXPECT_FALSE(QtBBDeleteFiles(quick_, reports_, name));
    EXPECT_EQ(recorder_.Texts(), QStringList{kDelFailedMsg});
    // Only the copy is locked, yet the quick report must stay too, so that a refusal does not
    // leave half of the pair.
    EXPECT_TRUE(QFileInfo::exists(quick_ + name));
    EXPECT_TRUE(QFileInfo::exists(reports_ + name));

    QFile::remove(SpreadsheetLockFile(reports_ + name));
    recorder_.Clear();
    EXPECT_TRUE(QtBBDeleteFiles(quick_, reports_, name));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(quick_ + name));
    EXPECT_FALSE(QFileInfo::exists(reports_ + name));
    // Without a copy.
    QFile(quick_ + name).open(QIODevice::WriteOnly);
    // A quick report that has not been run has no copy, and that is no failure.
    EXPECT_TRUE(QtBBDeleteFiles(quick_, reports_, name));
    EXPECT_FALSE(QFileInfo::exists(quick_ + name));
}

TEST_F(QtBBCoreTest, RenameTakesTheCopyAlongUnlessOneIsOpen) {
    // The capital letter means this name is not in the form KjbStoredName gives, so the rename has
    // to find the file by its name as it stands on disk.
    const QString oldName = QStringLiteral("快捷表_Vantrel.xlsx");  // as the setup lays it
    const QString newName = QStringLiteral("快捷表_b.xlsx");
    QFile(quick_ + oldName).open(QIODevice::WriteOnly);
    QFile(reports_ + oldName).open(QIODevice::WriteOnly);
    // Here the lock is on the quick report, where the delete test has it on the copy; either one
    // must stop the whole operation.
    QFile(SpreadsheetLockFile(quick_ + oldName)).open(QIODevice::WriteOnly);
    EXPECT_FALSE(QtBBRenameFiles(quick_, reports_, oldName, newName));
    EXPECT_EQ(recorder_.Texts(), QStringList{kRenameFailedMsg});
    EXPECT_TRUE(QFileInfo::exists(quick_ + oldName));
    EXPECT_TRUE(QFileInfo::exists(reports_ + oldName));
    EXPECT_FALSE(QFileInfo::exists(quick_ + newName));

    QFile::remove(SpreadsheetLockFile(quick_ + oldName));
    recorder_.Clear();
    EXPECT_TRUE(QtBBRenameFiles(quick_, reports_, oldName, newName));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(quick_ + oldName));
    EXPECT_FALSE(QFileInfo::exists(reports_ + oldName));
    EXPECT_TRUE(QFileInfo::exists(quick_ + newName));
    EXPECT_TRUE(QFileInfo::exists(reports_ + newName));
}

// The checks have an order: with a count of 0 the empty-list message wins although both flags are
// false too. The function only returns the text, and an empty result means the run may go ahead.
TEST_F(QtBBCoreTest, RunRefusals) {
    EXPECT_EQ(QtBBRunRefusal(0, false, false), kKjbEmptyListMsg);
    EXPECT_EQ(QtBBRunRefusal(2, false, true), kKjbRunNoneMsg);
    EXPECT_EQ(QtBBRunRefusal(2, true, false), kKjbRunNoSetMsg);
    EXPECT_EQ(QtBBRunRefusal(2, true, true), QString());
}

TEST_F(QtBBCoreTest, RunFillsTheFirstSheetOnly) {
    MakeSet();
    const QString name = QStringLiteral("快捷表_a.xlsx");
    const QString quick = MakeQuickReport(name, QStringLiteral("?CW(1002,6)"));
    // Taken before the run, to show afterwards that the quick report itself is only read.
    const QByteArray before = TestSupport::ReadFile(quick);
    QString error;
    ASSERT_EQ(RunQuickReport(Input(name), nullptr, &error), QtBBRunOutcome::Written)
        << error.toStdString();
    EXPECT_TRUE(recorder_.Texts().isEmpty()) << recorder_.Texts().join(u'|').toStdString();
    const QString copy = reports_ + name;
    EXPECT_EQ(Cell(copy, 0, 1, 1), QStringLiteral("华夏机械有限公司"));
    EXPECT_EQ(Cell(copy, 0, 2, 2), QStringLiteral("179100"));
    EXPECT_EQ(Cell(copy, 0, 3, 2), QStringLiteral("银行存款"));
    // The marker text is still there, so the run did not touch the second sheet.
    EXPECT_EQ(Cell(copy, 1, 1, 1), QStringLiteral("?CW(1002,6)"));
    EXPECT_EQ(TestSupport::ReadFile(quick), before);
    EXPECT_EQ(QDir(reports_).entryList(QDir::Files | QDir::Hidden), QStringList{name});

    // A second run replaces the copy.
    MakeQuickReport(name, QStringLiteral("?CW(1002,6)+1"));
    // The quick report now asks for one more, so 179100 + 1 = 179101 proves that the copy was made
    // anew from it rather than left as it was.
    ASSERT_EQ(RunQuickReport(Input(name), nullptr), QtBBRunOutcome::Written);
    EXPECT_EQ(Cell(copy, 0, 2, 2), QStringLiteral("179101"));
}

TEST_F(QtBBCoreTest, RunWritesNothingOnFailure) {
    MakeSet();
    const QString name = QStringLiteral("快捷表_a.xlsx");
    MakeQuickReport(name, QStringLiteral("?CW(1002,6)"));
    // A good copy is made first; the failures below must leave exactly these bytes in place.
    ASSERT_EQ(RunQuickReport(Input(name), nullptr), QtBBRunOutcome::Written);
    const QString copy = reports_ + name;
    const QByteArray earlier = TestSupport::ReadFile(copy);
    // Changes the quick report so that a run which did write would put 179101 in B2 instead of
    // 179100. Without this, a rewritten copy could pass for the earlier one.
    MakeQuickReport(name, QStringLiteral("?CW(1002,6)+1"));

    // The copy held open.
    QFile(SpreadsheetLockFile(copy)).open(QIODevice::WriteOnly);
    recorder_.Clear();
    EXPECT_EQ(RunQuickReport(Input(name), nullptr), QtBBRunOutcome::Locked);
    EXPECT_EQ(recorder_.Texts(), QStringList{kKjbLockedMsg});
    EXPECT_EQ(TestSupport::ReadFile(copy), earlier);
    QFile::remove(SpreadsheetLockFile(copy));

    // The set's database missing (or found missing when the set was chosen).
    for (const QString& db : {QStringLiteral("cw9.mdb"), QString()}) {
        QtBBRunInput input = Input(name);
        input.set.dbFile = db;
        recorder_.Clear();
        EXPECT_EQ(RunQuickReport(input, nullptr), QtBBRunOutcome::NoDatabase);
        EXPECT_EQ(recorder_.Texts(), QStringList{kNoDatabaseMsg});
        EXPECT_EQ(TestSupport::ReadFile(copy), earlier);
        // Looking for a missing database must not create a file under its name.
        EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("cw9.mdb")));
    }

    // A file added that is no workbook.
    QFile bad(quick_ + name);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a workbook");
    // Closed by hand because the object lives until the end of the test, and text still in its
    // buffer would not be on disk for the run.
    bad.close();
    recorder_.Clear();
    QString error;
    EXPECT_EQ(RunQuickReport(Input(name), nullptr, &error), QtBBRunOutcome::Failed);
    EXPECT_TRUE(error.contains(quick_ + name)) << error.toStdString();
    // The message shown is built from the same error text that the caller receives.
    EXPECT_EQ(recorder_.Texts(), QStringList{KjbRunFailedText(error)});
    EXPECT_EQ(TestSupport::ReadFile(copy), earlier);
    EXPECT_EQ(QDir(reports_).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// A run that fails says why: a quick report whose sheet cannot be read, a copy that cannot be
// written.  Only a copy held open gets the locked-copy message.
TEST_F(QtBBCoreTest, ARunThatFailsSaysWhy) {
    MakeSet();
    const QString name = QStringLiteral("快捷表_a.xlsx");
    const QString copy = reports_ + name;
    {
        // a row beyond the last a sheet may have
        auto parts = TestSupport::OneSheetPackageParts();
        // Row 1 is sound and holds a marker, so the run has something to fill before it meets row
        // 2000000. The whole sheet must be refused, not filled up to the bad row.
        parts.emplace_back(
            QStringLiteral("xl/worksheets/sheet1.xml"),
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>?DWMC()</t></is></c>"
            "</row><row r=\"2000000\"/></sheetData></worksheet>");
        ASSERT_TRUE(TestSupport::WritePackage(quick_ + name, parts));
        QString error;
        EXPECT_EQ(RunQuickReport(Input(name), nullptr, &error), QtBBRunOutcome::Failed);
        EXPECT_EQ(error,
                  QStringLiteral("工作表“S”已损坏：行号 2000000 超出工作表的最大行数 1048576"));
        EXPECT_EQ(recorder_.Texts(), QStringList{KjbRunFailedText(error)});
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
    {
        // a folder where the copy goes
        MakeQuickReport(name, QStringLiteral("?CW(1002,6)"));
        // A folder bearing the copy's full name blocks the write without any lock file, so the
        // outcome has to be Failed and not Locked.
        ASSERT_TRUE(QDir().mkpath(copy));
        recorder_.Clear();
        QString error;
        EXPECT_EQ(RunQuickReport(Input(name), nullptr, &error), QtBBRunOutcome::Failed);
        // Only the start is compared; the cause that follows the colon is left open.
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法保存文件“%1”：").arg(copy)))
            << error.toStdString();
        EXPECT_EQ(recorder_.Texts(), QStringList{KjbRunFailedText(error)});
        EXPECT_TRUE(QFileInfo(copy).isDir());
        // QDir::Files passes over the folder itself, so an empty list means that no working file
        // was left beside it.
        EXPECT_EQ(QDir(reports_).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(QtBBCoreTest, RunWithoutMonetaryAccountsWarnsAndGoesOn) {
    MakeSet();
    // Clears the flag on every account, which empties the list of monetary accounts. The next line
    // confirms this, so that the warning below is known to have this cause.
    ASSERT_TRUE(ExecSql(kDb, QStringLiteral("update kjkmGL set hb = 0")));
    EXPECT_TRUE(LoadHbKjdmList(kDb).isEmpty());
    const QString name = QStringLiteral("快捷表_a.xlsx");
    MakeQuickReport(name, QStringLiteral("?CW(1002,6)"));
    EXPECT_EQ(RunQuickReport(Input(name), nullptr), QtBBRunOutcome::Written);
    // The warning is the only message and does not stop the run: the outcome is Written and B2 has
    // the same 179100 as with the flags set.
    EXPECT_EQ(recorder_.Texts(), QStringList{kKjbNoHbMsg});
    EXPECT_EQ(Cell(reports_ + name, 0, 2, 2), QStringLiteral("179100"));
}

}  // namespace
