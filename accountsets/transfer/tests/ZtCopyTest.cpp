// Copying a set of this installation (CopyZt): a complete copy keeps every table and row; a
// partial copy keeps what its boxes say and rebuilds the opening balances for the new start
// month (the example of a source started 2007.09 and kept to 2008.05, with January and a later
// year); the workbooks under the new set's names; and a copy that fails at any step, finds a file
// of its names in the way, a name taken meanwhile or a damaged or foreign source leaves nothing.

#include "accountsets/transfer/ZtCopy.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "accountsets/transfer/SetDatabaseCheck.h"

#include "accountsets/transfer/tests/TransferFixture.h"
#include "tests/support/ChildGTest.h"
#include "tests/support/MonthSumsCheck.h"

namespace {

using namespace TransferTest;

// A bare name, as the query helpers take it; where the file itself is read or written, SysDataDir
// is put in front.
const QString kSys = QStringLiteral("cwSys.mdb");

// A data root with the source set 3 ("源账套", started 2007.09, kept to 2008.05), a hidden set
// 11 ("Hidden Set", whose database is the shared fixture) and their workbooks: the source's
// report definition and two month reports, and a month report of a set 13 that is not the
// source's.  The next set gets ID 12.
class ZtCopyTest : public ::testing::Test {
protected:
    // The order matters: the root is laid out, then made the process's root, then filled with the
    // two sets and their workbooks, and only then recorded as the state to compare with.
    void SetUp() override {
        ResetProcessState();
        root_ = dir_.Path();
        QString why;
        ASSERT_TRUE(MakeRoot(root_, &why)) << why.toStdString();
        // From here SysDataDir and ReportDir point into the scratch folder. The lines below build
        // their paths from them and must stay after this call.
        UseRoot(root_);
        ASSERT_TRUE(
            MakeSetDatabase(SysDataDir + QStringLiteral("cw3.mdb"), CopySourceScript(), &why))
            << why.toStdString();
        ASSERT_TRUE(
            TestSupport::MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw11.mdb"), &why))
            << why.toStdString();
        // Filled with more than a copy takes over: pause is 1, and xh, the address, telephone and
        // bank columns and bz hold text, so the complete copy can be seen to set pause to 0 and
        // leave the others Null.
        ASSERT_TRUE(
            ExecSql(kSys,
                    QStringLiteral("INSERT INTO ztGL (ID, mc, xh, py, wb, dbname, bbXls, kjgs, "
                                   "beginYear, beginMonth, jzYear, jzMonth, IsSelect, pause, dwmc, "
                                   "dwzg, dwkj, dwsh, dwjz, address, post, tel, fax, eMail, "
                                   "bankDetail, bankNumber, bbMode, bz) VALUES "
                                   "(3, '源账套', '003', 'yzt', 'iwr', 'cw3.mdb', "
                                   "'报表定义_帐套3.xlsx', '433333', 2007, 9, 2008, 5, 0, 1, "
                                   "'华夏机械有限公司', '赵主管', '钱会计', '孙审核', '李记账', "
                                   "'北京路1号', '100000', '010-1', '010-2', 'ZD=51    小企业', "
                                   "'工商银行', '6222', 84, '备注')"),
                    {}, &why))
            << why.toStdString();
        // With this row in place a new set gets 12, not the 4 that would follow the source's own
        // ID.
        ASSERT_TRUE(
            ExecSql(kSys,
                    QStringLiteral("INSERT INTO ztGL (ID, mc, dbname, bbXls, kjgs, "
                                   "beginYear, beginMonth, jzYear, jzMonth, IsSelect, "
                                   "bbMode) VALUES (11, 'Hidden Set', 'cw11.mdb', "
                                   "'报表定义_帐套11.xlsx', '4333', 2023, 4, 2024, 3, 1, 84)"),
                    {}, &why))
            << why.toStdString();
        // Each workbook has its own bytes, so a copy can be traced to the file it came from.
        dir_.WriteFile(QStringLiteral("sysdata/报表定义_帐套3.xlsx"), "definition of set 3");
        dir_.WriteFile(QStringLiteral("报表/报表_帐套3_200801.xlsx"), "report 3/200801");
        // Has a second "3_" inside "2023_3_", which must survive when the set's number in front is
        // changed.
        dir_.WriteFile(QStringLiteral("报表/报表_帐套3_2023_3_备份.xlsx"), "report 3, a copy");
        dir_.WriteFile(QStringLiteral("报表/报表_帐套13_200801.xlsx"), "report 13/200801");
        // Taken once everything is laid out. Whatever SetUp adds after these three lines would
        // look like something a failed copy left behind.
        sysBefore_ = Files(SysDataDir);
        reportsBefore_ = Files(ReportDir);
        ztBefore_ = Rows(kSys, QStringLiteral("ztGL"));
        DbDetail::DropIdle();
    }
    // Runs before the member dir_ is destroyed, so the idle connections to databases in that
    // folder are dropped while it is still there.
    void TearDown() override {
        DbDetail::DropIdle();
        ResetProcessState();
    }

    // Switches qmpz and bbsj off and leaves base, fzkm, csye and complete at the defaults of
    // ZtCopyRequest. A test whose result depends on one of those should set it itself.
    static ZtCopyRequest PartialRequest(int year, int month) {
        ZtCopyRequest r;
        r.name = QStringLiteral("新账套");
        r.sourceId = 3;
        r.beginYear = year;
        r.beginMonth = month;
        r.qmpz = false;
        r.bbsj = false;
        return r;
    }

    // Nothing of a failed copy is left: cwSys.mdb and both folders as they were.
    void ExpectNothingLeft() const {
        // The rows of ztGL are compared in full, the folders by file name only. Hidden files are
        // listed too, so a temporary file with a leading dot would be noticed. A test that cares
        // about the content of a file reads it itself.
        EXPECT_EQ(Rows(kSys, QStringLiteral("ztGL")), ztBefore_);
        EXPECT_EQ(Files(SysDataDir), sysBefore_);
        EXPECT_EQ(Files(ReportDir), reportsBefore_);
    }

    // The opening rows of the new set as "kjdm|fzdm1|year|month|ncJE|JE|jfjeLJ|dfjeLJ|ncSL|SL|
    // jfslLJ|dfslLJ|fzsx".
    static QStringList OpeningRows(const QString& db) {
        // An account's own row has 0 in fzdm1 and an item's row the item's number, so kjdm and
        // fzdm1 together tell the rows apart and fix their order.
        std::unique_ptr<DbQuery> q;
        if (!OpenQuery(q, db,
                       QStringLiteral("SELECT kjdm, fzdm1, year, month, ncJE, JE, jfjeLJ, dfjeLJ, "
                                      "ncSL, SL, jfslLJ, dfslLJ, fzsx FROM yeGL "
                                      "ORDER BY kjdm, fzdm1"))) {
            // The error becomes the only row, so the caller's check for six rows fails and prints
            // it.
            return {q->ErrorText()};
        }
        return TestSupport::JoinedRows(*q);
    }

    TestSupport::ScratchDir dir_;
    QString root_;
    QStringList sysBefore_;
    QStringList reportsBefore_;
    QStringList ztBefore_;
};

TEST_F(ZtCopyTest, CompleteCopyKeepsEveryTableAndRow) {
    ZtCopyRequest request;
    request.complete = true;
    request.name = QStringLiteral("完整副本");
    request.sourceId = 3;
    // The boxes of a partial copy do not matter.
    request.qmpz = false;
    // Off although the source has workbooks: a complete copy must still bring them, as the end of
    // this test checks.
    request.bbsj = false;
    std::vector<int> bar;
    ZtCopyOptions options;
    options.progress = [&](int position) { bar.push_back(position); };
    ZtCopyResult result;
    ASSERT_TRUE(CopyZt(request, options, &result)) << result.message.toStdString();
    EXPECT_EQ(result.id, 12);
    // The bar has to start at 0, finish at 100 and never go back; the same position may be
    // reported twice.
    EXPECT_EQ(bar.front(), 0);
    EXPECT_EQ(bar.back(), 100);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));

    const QString source = SysDataDir + QStringLiteral("cw3.mdb");
    const QString copy = SysDataDir + QStringLiteral("cw12.mdb");
    EXPECT_EQ(Tables(copy), Tables(source));
    // Rows are read in rowid order and compared as text, so a row moved to another place in its
    // table counts as a difference too.
    for (const QString& table : Tables(source)) {
        EXPECT_EQ(Rows(copy, table), Rows(source, table)) << table.toStdString();
    }
    EXPECT_TRUE(TestSupport::MonthSumsDifferences(copy).isEmpty());

    std::unique_ptr<DbQuery> zt;
    ASSERT_TRUE(OpenQuery(zt, kSys, QStringLiteral("SELECT * FROM ztGL WHERE ID = 12")));
    ASSERT_EQ(zt->RecordCount(), 1);
    // An empty QVariant stands for a column that must be Null in the new row, not one holding an
    // empty text.
    const struct {
        const char* column;
        QVariant value;
    } expected[] = {
        {"mc", QStringLiteral("完整副本")},
        {"dbname", QStringLiteral("cw12.mdb")},
        {"bbXls", QStringLiteral("报表定义_帐套12.xlsx")},
        {"kjgs", QStringLiteral("433333")},
        {"bbMode", 84},
        {"eMail", QStringLiteral("ZD=51    小企业")},
        {"beginYear", 2007},
        {"beginMonth", 9},
        {"jzYear", 2008},
        {"jzMonth", 5},
        {"dwmc", QStringLiteral("华夏机械有限公司")},
        {"dwzg", QStringLiteral("赵主管")},
        {"dwkj", QStringLiteral("钱会计")},
        {"dwsh", QStringLiteral("孙审核")},
        {"dwjz", QStringLiteral("李记账")},
        {"IsSelect", 0},
        {"pause", 0},
        {"xh", QVariant()},
        {"address", QVariant()},
        {"post", QVariant()},
        {"tel", QVariant()},
        {"fax", QVariant()},
        {"bankDetail", QVariant()},
        {"bankNumber", QVariant()},
        {"bz", QVariant()},
    };
    for (const auto& e : expected) {
        const QVariant stored = zt->Value(QString::fromLatin1(e.column));
        // Compared separately because Null and an empty text both turn into an empty string in the
        // next comparison.
        EXPECT_EQ(stored.isNull(), e.value.isNull()) << e.column;
        // As text, so it does not matter which integer type the query hands back for a number.
        EXPECT_EQ(stored.toString(), e.value.toString()) << e.column;
    }
    // Kept out of the table above because only its being filled is checked, not its value.
    EXPECT_FALSE(zt->AsString(QStringLiteral("py")).isEmpty());

    // The workbooks under the new set's names; another set's month report is not copied.
    EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("报表定义_帐套12.xlsx")),
              QByteArray("definition of set 3"));
    // Two names more than before: both of the source's month reports under number 12, and nothing
    // made from the report of set 13.
    QStringList reports = reportsBefore_;
    reports << QStringLiteral("报表_帐套12_200801.xlsx")
            << QStringLiteral("报表_帐套12_2023_3_备份.xlsx");
    // Files returns its names sorted, so the expected list must be sorted the same way before the
    // two are compared.
    reports.sort();
    EXPECT_EQ(Files(ReportDir), reports);
    EXPECT_EQ(TestSupport::ReadFile(ReportDir + QStringLiteral("报表_帐套12_200801.xlsx")),
              QByteArray("report 3/200801"));
    // The new set's files and nothing else: no temporary file, no record.
    QStringList sys = sysBefore_;
    sys << QStringLiteral("cw12.mdb") << QStringLiteral("报表定义_帐套12.xlsx");
    sys.sort();
    EXPECT_EQ(Files(SysDataDir), sys);
}

TEST_F(ZtCopyTest, PartialCopyKeepsWhatItsBoxesSay) {
    const struct {
        const char* label;
        bool base, fzkm, csye, qmpz, bbsj;
        // Rows expected in fzkmGL, yeGL, pzautoMcGL2 and pzautoDyGL2. The third case has fzkm off
        // and still expects 4 items: its opening rows refer to items by fzdm1, so csye has to
        // bring them along.
        int items, openingRows, definitions, definitionLines;
        bool workbooks;
    } cases[] = {
        {"accounts only", false, false, false, false, false, 0, 0, 0, 0, false},
        {"items and definitions", false, true, false, true, false, 4, 0, 2, 3, false},
        {"opening balances keep the items", false, false, true, false, false, 4, 6, 0, 0, false},
        {"company details and workbooks", true, false, false, false, true, 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ZtCopyRequest request = PartialRequest(2008, 6);
        // All four sets are made in the same root, so their names must differ. Ten characters of
        // the label are enough for that ("accounts o", "items and ") and stay under the limit of
        // 20 bytes.
        request.name = QString::fromUtf8(c.label).left(10);
        request.base = c.base;
        request.fzkm = c.fzkm;
        request.csye = c.csye;
        request.qmpz = c.qmpz;
        request.bbsj = c.bbsj;
        ZtCopyResult result;
        ASSERT_TRUE(CopyZt(request, {}, &result)) << result.message.toStdString();
        // Built from the returned ID, because each case adds a set and the number goes up.
        const QString db = SysDataDir + QStringLiteral("cw%1.mdb").arg(result.id);
        EXPECT_EQ(Count(db, QStringLiteral("SELECT * FROM kjkmGL")), 5);
        EXPECT_EQ(Count(db, QStringLiteral("SELECT * FROM fzkmGL")), c.items);
        EXPECT_EQ(Count(db, QStringLiteral("SELECT * FROM yeGL")), c.openingRows);
        // Neither pzGL nor pzYjGL has a box: each of the five boxes is on in some case here, and
        // both tables stay empty.
        EXPECT_EQ(Count(db, QStringLiteral("SELECT * FROM pzGL")), 0);
        EXPECT_EQ(Count(db, QStringLiteral("SELECT * FROM pzYjGL")), 0);
        EXPECT_EQ(Count(db, QStringLiteral("SELECT * FROM pzautoMcGL2")), c.definitions);
        EXPECT_EQ(Count(db, QStringLiteral("SELECT * FROM pzautoDyGL2")), c.definitionLines);
        // Every other table as the source holds it.
        for (const char* kept : {"pzmodelMcGL", "pzmodelDyGL", "flGL"}) {
            EXPECT_EQ(Rows(db, QString::fromLatin1(kept)),
                      Rows(SysDataDir + QStringLiteral("cw3.mdb"), QString::fromLatin1(kept)))
                << kept;
        }
        // Without the free pages of the removed lines.
        std::unique_ptr<DbQuery> free;
        // SQLite keeps the pages of deleted rows in the file and counts them here. Zero means that
        // the copy was compacted after its rows were removed.
        ASSERT_TRUE(OpenQuery(free, db, QStringLiteral("PRAGMA freelist_count")));
        EXPECT_EQ(free->ValueAt(1, 0).toInt(), 0);

        std::unique_ptr<DbQuery> zt;
        ASSERT_TRUE(
            OpenQuery(zt, kSys, QStringLiteral("SELECT * FROM ztGL WHERE ID = ?"), {result.id}));
        // Both the start and the bookkeeping month become the requested 2008.06, in place of the
        // source's 2007.09 and 2008.05.
        EXPECT_EQ(zt->AsInt(QStringLiteral("beginYear")), 2008);
        EXPECT_EQ(zt->AsInt(QStringLiteral("beginMonth")), 6);
        EXPECT_EQ(zt->AsInt(QStringLiteral("jzYear")), 2008);
        EXPECT_EQ(zt->AsInt(QStringLiteral("jzMonth")), 6);
        EXPECT_EQ(zt->AsString(QStringLiteral("kjgs")), QStringLiteral("433333"));
        // Without base the company name is a fixed placeholder, while the other details, such as
        // dwsh, read as empty.
        EXPECT_EQ(zt->AsString(QStringLiteral("dwmc")),
                  c.base ? QStringLiteral("华夏机械有限公司") : QStringLiteral("(单位名称)"));
        EXPECT_EQ(zt->AsString(QStringLiteral("dwsh")),
                  c.base ? QStringLiteral("孙审核") : QString());
        const QString book = QStringLiteral("报表定义_帐套%1.xlsx").arg(result.id);
        EXPECT_EQ(zt->AsString(QStringLiteral("bbXls")), book);
        // The row names the report definition in every case, but the file exists only if bbsj was
        // on.
        EXPECT_EQ(QFileInfo::exists(SysDataDir + book), c.workbooks);
        EXPECT_EQ(
            QFileInfo::exists(ReportDir + QStringLiteral("报表_帐套%1_200801.xlsx").arg(result.id)),
            c.workbooks);
    }
}

TEST_F(ZtCopyTest, OpeningBalancesOfEachNewStart) {
    // 1001 (cash), 1403/5 (stock, quantities) and 1122/2 (a foreign-currency item) as
    // "year|month|ncJE|JE|jfjeLJ|dfjeLJ|ncSL|SL|jfslLJ|dfslLJ|fzsx".
    const struct {
        int year, month;
        // The columns can be checked by hand: ncJE + jfjeLJ - dfjeLJ = JE. At 2007.09 that is 1000
        // + 80 - 30 = 1050, and a month later 1000 + 90 - 30 = 1060. The year 2008 opens with
        // 1090, grows to 1130 by the end of April and 1140 by the end of May, and 1140 then opens
        // 2009 with nothing accumulated.
        const char* cash;
        // Quantities follow the amounts: 300 for 3 pieces at first, then 200 for 2 more in 2008,
        // giving 500 for 5, which opens 2009.
        const char* stock;
        // The last column, fzsx, is 1 in these rows and must be carried through each kind of
        // start.
        const char* item2;
    } cases[] = {
        // The source's 2007.09 opening rows.
        {2006, 6, "2006|6|1000|1050|80|30|0|0|0|0|0", "2006|6|300|300|0|0|3|3|0|0|0",
         "2006|6|200|250|100|50|0|0|0|0|1"},
        {2007, 5, "2007|5|1000|1050|80|30|0|0|0|0|0", "2007|5|300|300|0|0|3|3|0|0|0",
         "2007|5|200|250|100|50|0|0|0|0|1"},
        {2007, 9, "2007|9|1000|1050|80|30|0|0|0|0|0", "2007|9|300|300|0|0|3|3|0|0|0",
         "2007|9|200|250|100|50|0|0|0|0|1"},
        // The end of 2007.09.
        {2007, 10, "2007|10|1000|1060|90|30|0|0|0|0|0", "2007|10|300|300|0|0|3|3|0|0|0",
         "2007|10|200|250|100|50|0|0|0|0|1"},
        // January: the year opening of 2008, nothing accumulated.
        {2008, 1, "2008|1|1090|1090|0|0|0|0|0|0|0", "2008|1|300|300|0|0|3|3|0|0|0",
         "2008|1|290|290|0|0|0|0|0|0|1"},
        // The end of 2008.04.
        {2008, 5, "2008|5|1090|1130|40|0|0|0|0|0|0", "2008|5|300|500|200|0|3|5|2|0|0",
         "2008|5|290|290|0|0|0|0|0|0|1"},
        // The end of 2008.05, the bookkeeping month.
        {2008, 6, "2008|6|1090|1140|50|0|0|0|0|0|0", "2008|6|300|500|200|0|3|5|2|0|0",
         "2008|6|290|290|0|0|0|0|0|0|1"},
        {2008, 11, "2008|11|1090|1140|50|0|0|0|0|0|0", "2008|11|300|500|200|0|3|5|2|0|0",
         "2008|11|290|290|0|0|0|0|0|0|1"},
        // A later year: the balance at the end of 2008.05 opens the year.
        {2009, 1, "2009|1|1140|1140|0|0|0|0|0|0|0", "2009|1|500|500|0|0|5|5|0|0|0",
         "2009|1|290|290|0|0|0|0|0|0|1"},
        {2009, 2, "2009|2|1140|1140|0|0|0|0|0|0|0", "2009|2|500|500|0|0|5|5|0|0|0",
         "2009|2|290|290|0|0|0|0|0|0|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(c.year).arg(c.month).toStdString());
        ZtCopyRequest request = PartialRequest(c.year, c.month);
        // The sets pile up in one root, so the month goes into the name to keep it free. The
        // source is only read, so each case starts from the same balances.
        request.name = QStringLiteral("新%1.%2").arg(c.year).arg(c.month);
        request.csye = true;
        // Starts at -1 so that a callback that was never called differs from one announcing zero
        // rows.
        int rowsStarted = -1;
        int rowsWritten = 0;
        ZtCopyOptions options;
        options.balanceRowsStarted = [&](int total) { rowsStarted = total; };
        options.balanceRowWritten = [&] { ++rowsWritten; };
        ZtCopyResult result;
        ASSERT_TRUE(CopyZt(request, options, &result)) << result.message.toStdString();
        const QStringList rows =
            OpeningRows(SysDataDir + QStringLiteral("cw%1.mdb").arg(result.id));
        // Every account and item, the zero row of 1601 too (its Nulls as 0).
        ASSERT_EQ(rows.size(), 6) << rows.join(u'\n').toStdString();
        // The total announced beforehand, the calls made per row and the count in the result must
        // all agree with the rows found in the database.
        EXPECT_EQ(rowsStarted, 6);
        EXPECT_EQ(rowsWritten, 6);
        EXPECT_EQ(result.balanceRows, 6);
        // Finds a row by its account and item and returns what follows. The key ends in a
        // separator, so "1122|2|" cannot match an item 21. A missing row gives an empty string,
        // which fails the comparison.
        const auto row = [&](const char* key) {
            for (const QString& r : rows) {
                if (r.startsWith(QString::fromLatin1(key))) {
                    return r.mid(static_cast<int>(std::strlen(key)));
                }
            }
            return QString();
        };
        EXPECT_EQ(row("1001|0|").toStdString(), c.cash);
        EXPECT_EQ(row("1403|5|").toStdString(), c.stock);
        EXPECT_EQ(row("1122|2|").toStdString(), c.item2);
        EXPECT_EQ(row("1601|0|").toStdString(),
                  QStringLiteral("%1|%2|0|0|0|0|0|0|0|0|0").arg(c.year).arg(c.month).toStdString());
    }
}

// Twelve runs, six steps for each kind of copy, checked one by one so that a leftover is tied to
// its step. Registered is among them: a copy stopped that late has to be undone as well.
TEST_F(ZtCopyTest, FailureAtAnyStepLeavesNothing) {
    for (ZtCopyStep step :
         {ZtCopyStep::RowWritten, ZtCopyStep::DatabaseCopied, ZtCopyStep::DatabaseReady,
          ZtCopyStep::WorkbooksCopied, ZtCopyStep::DatabaseInPlace, ZtCopyStep::Registered}) {
        for (bool complete : {true, false}) {
            SCOPED_TRACE(static_cast<int>(step));
            SCOPED_TRACE(complete);
            ZtCopyRequest request = PartialRequest(2008, 6);
            request.complete = complete;
            // With csye and bbsj on, the partial copy also has opening rows and workbooks to undo.
            request.csye = true;
            request.bbsj = true;
            ZtCopyOptions options;
            // Returning false stops the copy at the chosen step; the steps before it return true
            // and go on.
            options.stepDone = [step](ZtCopyStep reached) { return reached != step; };
            ZtCopyResult result;
            EXPECT_FALSE(CopyZt(request, options, &result));
            // The bare text without a reason, because the callback stopped the copy and there is
            // no error to report.
            EXPECT_EQ(result.message, QStringLiteral("复制失败！"));
            ExpectNothingLeft();
        }
    }
    // And the next copy takes the ID and names as if nothing had been tried.
    ZtCopyResult result;
    ASSERT_TRUE(CopyZt(PartialRequest(2008, 6), {}, &result)) << result.message.toStdString();
    // Still 12: the failed runs have used up no ID.
    EXPECT_EQ(result.id, 12);
}

// A copy that finds no thread to run on (the system's limit reached) fails as any failed copy,
// with that reason, and leaves nothing; the next copy goes ahead.  Painting, the copy itself
// cannot start; without painting it runs here and the test of the source cannot.  In a child
// process, where no thread's stack fits under the address-space limit.
TEST_F(ZtCopyTest, ACopyWithoutAThreadFailsAndLeavesNothing) {
    // The parent only starts this same test again in a child process and reports what it said; the
    // child goes past this block and does the work.
    if (!TestSupport::InChildTest()) {
        QByteArray said;
        EXPECT_TRUE(TestSupport::RunInChild(&said)) << said.constData();
        return;
    }
    const QString limit =
        QStringLiteral("（线程或内存已到系统的限度）。请关闭其他窗口或程序后再试。");
    const QString copying = QStringLiteral("复制失败！\n\n系统无法再启动一个线程来复制") + limit;
    const QString checking =
        QStringLiteral("复制失败！\n\n系统无法再启动一个线程来检查数据库") + limit;
    const struct {
        const char* label;
        bool complete;
        bool painting;
        QString told;
    } cases[] = {
        {"complete, painting", true, true, copying},
        {"partial, painting", false, true, copying},
        {"complete, nothing to paint", true, false, checking},
        {"partial, nothing to paint", false, false, checking},
    };
    int painted = 0;
    ZtCopyOptions painting;
    // Setting busy is what makes a copy paint: it then runs on another thread. Without it the copy
    // stays on the calling thread, and the first thread it needs is the one that checks the
    // source. That is why the two kinds end with different texts.
    painting.busy = [&painted] { ++painted; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ZtCopyRequest request = PartialRequest(2008, 6);
        request.complete = c.complete;
        request.csye = true;
        request.bbsj = true;
        ZtCopyResult result;
        {
            // Lives only to the end of the inner block, so the comparisons below and the last copy
            // run with the limit lifted.
            const TestSupport::NoRoomForAThread noThread;
            // If the limit did not take hold, the copy would find its thread and the case would
            // prove nothing.
            ASSERT_TRUE(noThread.Ok());
            EXPECT_FALSE(CopyZt(request, c.painting ? painting : ZtCopyOptions(), &result));
        }
        EXPECT_EQ(result.message.toStdString(), c.told.toStdString());
        ExpectNothingLeft();
    }
    ZtCopyResult result;
    // The same painting options as in the failed cases, so the lack of a thread was the only thing
    // that stopped them.
    ASSERT_TRUE(CopyZt(PartialRequest(2008, 6), painting, &result)) << result.message.toStdString();
    EXPECT_EQ(result.id, 12);
}

TEST_F(ZtCopyTest, AFileOfTheNewNamesAppearingMeanwhileIsLeftAlone) {
    const struct {
        const char* label;
        // The file is put there while its name is still free but after the copy has begun, so a
        // check of the names at the start cannot see it. The workbooks still lack their final
        // names at WorkbooksCopied, just as the database does at DatabaseReady.
        ZtCopyStep when;
        const char* folder;
        const char* name;
    } cases[] = {
        {"the database", ZtCopyStep::DatabaseReady, "sysdata/", "cw12.mdb"},
        {"the report definition", ZtCopyStep::WorkbooksCopied, "sysdata/", "报表定义_帐套12.xlsx"},
        {"a month report", ZtCopyStep::WorkbooksCopied, "报表/", "报表_帐套12_200801.xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = root_ + QString::fromUtf8(c.folder) + QString::fromUtf8(c.name);
        ZtCopyRequest request;
        request.complete = true;
        request.name = QStringLiteral("副本");
        request.sourceId = 3;
        ZtCopyOptions options;
        // Returns true at each step: the copy must fail because of the file in its way, not
        // because the callback stopped it.
        options.stepDone = [&](ZtCopyStep reached) {
            if (reached == c.when) {
                dir_.WriteFile(QString::fromUtf8(c.folder) + QString::fromUtf8(c.name),
                               "someone's file");
            }
            return true;
        };
        ZtCopyResult result;
        EXPECT_FALSE(CopyZt(request, options, &result));
        EXPECT_EQ(result.message, QStringLiteral("系统要产生的文件：") + QString::fromUtf8(c.name) +
                                      QStringLiteral("已存在同名文件，无法创建！"));
        // The clean-up after the failure may remove only what the copy made itself, so the other
        // file must keep its bytes.
        EXPECT_EQ(TestSupport::ReadFile(path), QByteArray("someone's file"));
        // Removed by the test, since the folder listing compared next would otherwise show it as a
        // leftover.
        ASSERT_TRUE(QFile::remove(path));
        ExpectNothingLeft();
    }
}

TEST_F(ZtCopyTest, RefusesWhatChangedSinceTheCheck) {
    // Another program copy took the name (in another letter case), removed the source or its
    // database after the window's check.
    const struct {
        const char* label;
        // Run on cwSys.mdb before the copy; empty where the case removes the source's database
        // file instead.
        const char* sql;
        bool removeDb;
        const char* message;
    } cases[] = {
        {"the name", "INSERT INTO ztGL (ID, mc, dbname) VALUES (20, 'ABC', 'cw20.mdb')", false,
         "已存在同名账套!\r\r请另起一个账套名称。"},
        {"the source", "DELETE FROM ztGL WHERE ID = 3", false, "请选择一个源账套！"},
        {"the source's database", "", true, "源账套所对应的数据库不存在，无法复制！"},
    };
    const QString sys = SysDataDir + kSys;
    const QString db = SysDataDir + QStringLiteral("cw3.mdb");
    // Both files are kept as bytes, so each case can be undone whole, whether it added a row,
    // deleted one or removed the file.
    const QByteArray sysBytes = TestSupport::ReadFile(sys);
    const QByteArray dbBytes = TestSupport::ReadFile(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (*c.sql) {
            ASSERT_TRUE(ExecSql(kSys, QString::fromLatin1(c.sql)));
        }
        if (c.removeDb) {
            ASSERT_TRUE(QFile::remove(db));
        }
        // Recorded after the change, because the refused copy must leave the changed state as it
        // is, not the state of SetUp.
        const QStringList zt = Rows(kSys, QStringLiteral("ztGL"));
        const QStringList files = Files(SysDataDir);
        ZtCopyRequest request = PartialRequest(2008, 6);
        // Clashes only with the 'ABC' of the first case. For the other two the name is free, so
        // their refusals come from the source.
        request.name = QStringLiteral("abc");
        ZtCopyResult result;
        EXPECT_FALSE(CopyZt(request, {}, &result));
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(Rows(kSys, QStringLiteral("ztGL")), zt);
        EXPECT_EQ(Files(SysDataDir), files);
        // Back as it was, for the next case.
        DbDetail::DropIdle();
        // Written over the files directly, which is why the idle connections are dropped first:
        // none should go on with what it read from the old content.
        for (const auto& [path, bytes] : {std::pair{sys, sysBytes}, std::pair{db, dbBytes}}) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
    }
}

TEST_F(ZtCopyTest, RefusesADamagedOrForeignSource) {
    const QString db = SysDataDir + QStringLiteral("cw3.mdb");
    const QByteArray dbBytes = TestSupport::ReadFile(db);
    const struct {
        const char* label;
        // An ASSERT in one of these functions leaves that function only; the failure is recorded,
        // but the test itself goes on.
        void (*spoil)(const QString& db);
        const char* reason;
    } cases[] = {
        {"damaged pages", [](const QString& path) { ASSERT_TRUE(Damage(path)); }, "已损坏"},
        {"an Access file",
         [](const QString& path) {
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
             out.write(AccessFileBytes());
         },
         "已损坏"},
        {"another kind of database",
         [](const QString& path) {
             // Removed first, because OpenOrCreate would otherwise open the good database that is
             // already there.
             ASSERT_TRUE(QFile::remove(path));
             DbConnection conn;
             ASSERT_TRUE(conn.OpenOrCreate(path));
             // Has the first table the check looks for but not the next, so the reason has to name
             // fzkmGL.
             ASSERT_TRUE(conn.Exec(QStringLiteral("CREATE TABLE kjkmGL (dm TEXT)")));
         },
         "不是账套数据库（没有表 fzkmGL）"},
        {"an empty file",
         [](const QString& path) {
             // SQLite opens a file of no bytes as an empty database, so this case pins that it is
             // reported as damaged and not as lacking a table.
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
         },
         "已损坏"},
    };
    for (const auto& c : cases) {
        for (bool complete : {true, false}) {
            SCOPED_TRACE(c.label);
            SCOPED_TRACE(complete);
            DbDetail::DropIdle();
            c.spoil(db);
            // Read after the spoiling, to show below that the refused copy has not written to the
            // source.
            const QByteArray spoiled = TestSupport::ReadFile(db);
            const QStringList files = Files(SysDataDir);
            ZtCopyRequest request = PartialRequest(2008, 6);
            request.complete = complete;
            request.csye = true;
            ZtCopyResult result;
            EXPECT_FALSE(CopyZt(request, {}, &result));
            EXPECT_TRUE(result.message.startsWith(QStringLiteral("复制失败！\n\n")))
                << result.message.toStdString();
            // Searched for inside the message, since the reason is only a part of the text after
            // the heading.
            EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.reason)))
                << result.message.toStdString();
            EXPECT_EQ(Rows(kSys, QStringLiteral("ztGL")), ztBefore_);
            EXPECT_EQ(Files(SysDataDir), files);
            EXPECT_EQ(TestSupport::ReadFile(db), spoiled);  // the source is only read
            DbDetail::DropIdle();
            // The good database is put back after each run, because the next one spoils it again
            // from the start.
            QFile::remove(db);
            QFile out(db);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(dbBytes);
        }
    }
}

// A source another program copy keeps locked while it writes is in use, not damaged or foreign:
// the test of the source says so once its wait is over, and passes as soon as the file is free.
TEST_F(ZtCopyTest, ASourceHeldByAWriterIsInUseNotDamaged) {
    const QString db = SysDataDir + QStringLiteral("cw3.mdb");
    // A connection of its own, opened directly with SQLite and outside the pool, to play the part
    // of the other program.
    sqlite3* writer = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(db).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    // Takes the lock at once, with nothing written. Outside WAL mode it shuts out readers as well,
    // so the check cannot read the file at all.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QString why;
    EXPECT_FALSE(CheckSetDatabaseFile(db, QStringLiteral("cw3.mdb"), &why, 200));
    EXPECT_EQ(why, QStringLiteral("数据库文件 cw3.mdb 正在被使用，请稍后再试"));
    // Ends the transaction and with it the lock. The file was not changed, so the same check must
    // now pass.
    ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    // Cleared so that a text printed below can only come from the second check.
    why.clear();
    EXPECT_TRUE(CheckSetDatabaseFile(db, QStringLiteral("cw3.mdb"), &why, 200))
        << why.toStdString();
}

}  // namespace
