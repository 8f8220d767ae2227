// The full-set export run over copies of the shared test set: its checks and the old-file
// message before anything is written, a missing database skipped, an empty year, the item
// counts, the detail ledgers by mode with their messages and sheet order, the report copies,
// a cancelled run, and a run killed with SIGKILL, whose half workbook never carries its final
// name and whose scratch folder the next run removes.

#include <algorithm>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbFailure.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "exchange/fullexport/FullExportBooks.h"
#include "exchange/fullexport/FullExportRun.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

using namespace FullExport;
using TestSupport::ScratchDir;

// Records the texts of label 2 and the last state of bar 1. It can also cancel the run from
// inside: once label 2 shows the text in cancelAt, Cancelled() answers true from then on.
class RecordingSink : public FullExportSink {
public:
    void Label(int which, const QString& text) override {
        if (which == 2) {
            books << text;
            // The test for an empty cancelAt is needed because an empty label text would otherwise
            // equal the default and cancel a run that nobody asked to cancel.
            if (!cancelAt.isEmpty() && text == cancelAt) {
                cancel = true;
            }
        }
    }
    void Bar(int which, int position, int maximum) override {
        // Only the latest values are kept, so after a run bar1 against bar1Max shows where the bar
        // stopped.
        if (which == 1) {
            bar1 = position;
            bar1Max = maximum;
        }
    }
    bool Cancelled() override { return cancel; }

    QStringList books;
    QString cancelAt;
    bool cancel = false;
    // Minus one tells a bar that was never set from one set to 0.
    int bar1 = -1;
    int bar1Max = -1;
};

// Gives each test its own scratch folder with two account sets and an empty output folder. No book
// is ticked in request_; a test ticks the ones it needs and may cut the sets down to one.
class FullExportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process-wide state is reset before SysDataDir is assigned, so that the reset cannot
        // undo the assignment, and again in TearDown so that the next test starts without this
        // one's folder.
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata")) + u'/';
        // The closing slash has to stay: the tests build file paths by appending a name directly
        // to out_.
        out_ = dir_.MakeDir(QStringLiteral("out")) + u'/';
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(Db(1), &error)) << error.toStdString();
        // The second database is a byte copy of the first, so both sets hold the same vouchers and
        // differ only in number, name and company. The copy has to follow the creation of the
        // first.
        ASSERT_TRUE(QFile::copy(Db(1), Db(2)));
        // The second field of a set goes into the names of its workbooks and the third is the path
        // of its database, which the tests delete, lock or fill with further rows.
        request_.sets = {{1, QStringLiteral("测试账套"), Db(1), QStringLiteral("华夏机械有限公司")},
                         {2, QStringLiteral("第二账套"), Db(2), QStringLiteral("第二公司")}};
        request_.year = 2024;
        request_.month1 = 1;
        request_.month2 = 3;
        request_.folder = out_;
        request_.format = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    }
    void TearDown() override { ResetProcessState(); }

    QString Db(int i) const { return dir_.Path(QStringLiteral("sysdata/cw%1.mdb").arg(i)); }
    // Hidden entries and folders are listed too, so a scratch folder left behind by a run, whose
    // name begins with a dot, makes the comparisons fail. The result is sorted by character code,
    // which is why the expected lists put 测试账套 before 第二账套, and 凭证, 总账, 日记账 in that order.
    QStringList Files() const {
        return QDir(out_).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                    QDir::Name);
    }

    ScratchDir dir_;
    QString out_;
    FullExportRequest request_;
};

// Each case spoils a fresh copy of the request and expects exactly one message. The first case has
// no book ticked either, yet only the set is asked for, so the sets are checked before the books.
TEST_F(FullExportRunTest, TheChecksBeforeAnythingIsWritten) {
    struct Case {
        const char* label;
        std::function<void(FullExportRequest&)> change;
        QString message;
    } cases[] = {
        {"no set", [](FullExportRequest& r) { r.sets.clear(); }, QStringLiteral("请选择账套")},
        {"no book", [](FullExportRequest&) {}, QStringLiteral("请选择要导出的项目")},
        {"no folder",
         [](FullExportRequest& r) {
             // A book has to be ticked here, or the message about the missing book could come in
             // place of the one about the folder.
             r.pz = true;
             r.folder.clear();
         },
         QStringLiteral("请选择数据要存放的文件夹")},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the messages of the earlier cases out of the
        // comparison.
        MessageRecorder messages;
        FullExportRequest r = request_;
        c.change(r);
        RecordingSink sink;
        EXPECT_FALSE(RunFullExport(r, sink).ran) << c.label;
        EXPECT_EQ(messages.Texts(), QStringList{c.message}) << c.label;
    }
    EXPECT_TRUE(Files().isEmpty());
}

// The old file belongs to the second set and to the second of the two ticked books. A run that
// checked each set only on reaching it would already have written the first set's workbooks by
// then.
TEST_F(FullExportRunTest, AnOldWorkbookOfTheSecondSetStopsTheRunBeforeAnythingIsWritten) {
    request_.pz = true;
    request_.rjz = true;
    const QString old =
        ExpFilePath(out_, QStringLiteral("第二账套"), 2024, QStringLiteral("日记账"));
    // Guards the test itself: the path must be the one the run will look for. out_ already ends in
    // a slash, so the doubled slash of the expected path has to be cleaned to one before
    // comparing.
    ASSERT_EQ(old, QDir::cleanPath(out_ + QStringLiteral("/第二账套_2024_日记账.xlsx")));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    MessageRecorder messages;
    RecordingSink sink;
    EXPECT_FALSE(RunFullExport(request_, sink).ran);
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("存在一个旧的同名文件：\n\n") + old +
                          QStringLiteral("\n\n请先把该旧文件移开或删除，然后再导出！")});
    // The old file is still the only entry, so neither a workbook nor a scratch folder was made.
    EXPECT_EQ(Files(), QStringList{QStringLiteral("第二账套_2024_日记账.xlsx")});
}

TEST_F(FullExportRunTest, BothSetsBooksAreWrittenAndAMissingDatabaseIsSkipped) {
    request_.pz = true;
    request_.zz = true;
    request_.rjz = true;
    // The missing set goes between the two good ones, so the run has to get past it to reach the
    // last set.
    request_.sets.insert(
        request_.sets.begin() + 1,
        {3, QStringLiteral("丢失/账套"), dir_.Path(QStringLiteral("none.mdb")), {}});
    MessageRecorder messages;
    RecordingSink sink;
    const FullExportResult result = RunFullExport(request_, sink);
    EXPECT_TRUE(result.ran);
    EXPECT_TRUE(result.notWritten.empty());
    EXPECT_EQ(messages.Texts(), (QStringList{QStringLiteral("账套所对应的数据库不存在!"),
                                             QStringLiteral("导出完毕！")}));
    // the bar ends short: the missing set did not step it
    EXPECT_EQ(sink.bar1, 2);
    EXPECT_EQ(sink.bar1Max, 3);
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("测试账套_2024_凭证.xlsx"),
                                    QStringLiteral("测试账套_2024_总账.xlsx"),
                                    QStringLiteral("测试账套_2024_日记账.xlsx"),
                                    QStringLiteral("第二账套_2024_凭证.xlsx"),
                                    QStringLiteral("第二账套_2024_总账.xlsx"),
                                    QStringLiteral("第二账套_2024_日记账.xlsx")}));
    // The first three texts of label 2 belong to the first set and show the order in which its
    // books are written.
    EXPECT_EQ(sink.books.mid(0, 3),
              (QStringList{QStringLiteral("凭证进程"), QStringLiteral("总账进程"),
                           QStringLiteral("日记账进程")}));
    // Two sets with three books each give six entries; the skipped set adds none.
    EXPECT_EQ(result.written.size(), 6u);
}

// The third label names each voucher as it is written and the third bar counts its lines.
TEST_F(FullExportRunTest, TheThirdLabelAndBarFollowTheVoucherAndItsLines) {
    // Groups the steps of bar 3 by voucher: a position of 0 opens a new list and later steps join
    // the last one. A voucher of two lines leaves (0, 2), (1, 2), (2, 2).
    class DetailSink : public FullExportSink {
    public:
        void Label(int which, const QString& text) override {
            if (which == 3 && !text.isEmpty()) {
                vouchers << text;
            }
        }
        void Bar(int which, int position, int maximum) override {
            // This relies on the label of the first voucher arriving before its bar is reset. In
            // the other order the first voucher's zero step would be dropped along with the reset
            // before the book.
            if (which != 3 || vouchers.isEmpty()) {  // not the reset before the book
                return;
            }
            if (position == 0) {
                lines.push_back({});
            }
            // Protects back(), which must not be called on an empty vector. A failed ASSERT leaves
            // only this method, so the run itself goes on.
            ASSERT_FALSE(lines.empty());
            lines.back().push_back({position, maximum});
        }
        QStringList vouchers;
        std::vector<std::vector<std::pair<int, int>>> lines;
    };
    request_.pz = true;
    // One set only, since the expected texts are read from the first database alone.
    request_.sets.resize(1);
    MessageRecorder messages;
    DetailSink sink;
    ASSERT_TRUE(RunFullExport(request_, sink).ran);
    // One text per voucher of the months, in the workbook's order, as "→year.month#number".
    QStringList expected;
    int lineCount = 0;
    QString error;
    // The expected vouchers come straight from the database, one row for each year, month and
    // number, with the count of its lines. The year and months written into the query repeat those
    // of the fixture's request, so both have to change together.
    ASSERT_TRUE(ReadRows(
        Db(1),
        QStringLiteral("SELECT year, month, pzh, count(*) FROM pzGL WHERE year = 2024 AND "
                       "month BETWEEN 1 AND 3 GROUP BY year, month, pzh ORDER BY 1, 2, 3"),
        {}, [](const DbRow&) {},
        [&](const DbRow& r) {
            // Voucher 5 of January 2024, for example, gives →2024.1#5, without padding zeros.
            expected << QStringLiteral("→%1.%2#%3").arg(r.Int(0)).arg(r.Int(1)).arg(r.Int(2));
            lineCount += static_cast<int>(r.Int(3));
        },
        &error))
        << error.toStdString();
    // With a single voucher neither the order nor the return of the bar to 0 would be tested.
    ASSERT_GT(expected.size(), 1);
    EXPECT_EQ(sink.vouchers, expected);
    // Per voucher the bar runs 0, 1, ... to its line count, one step a line.
    ASSERT_EQ(sink.lines.size(), static_cast<size_t>(expected.size()));
    int counted = 0;
    for (const auto& steps : sink.lines) {
        // The maximum is taken from the voucher's first step and then required of all its steps.
        // front() is valid because each list is created together with its first entry. The sum of
        // the maxima is compared with the line count from the database afterwards.
        const int n = steps.front().second;
        ASSERT_EQ(steps.size(), static_cast<size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) {
            EXPECT_EQ(steps[static_cast<size_t>(k)], std::make_pair(k, n));
        }
        counted += n;
    }
    EXPECT_EQ(counted, lineCount);
}

// Three ledgers are asked for in a year without data. The run still counts as run and still ends
// with its closing message, but no workbook is made.
TEST_F(FullExportRunTest, AnEmptyYearWritesNoLedgerWorkbook) {
    request_.year = 2030;
    request_.zz = true;
    request_.mx1 = true;
    request_.rjz = true;
    request_.sets.resize(1);
    MessageRecorder messages;
    RecordingSink sink;
    EXPECT_TRUE(RunFullExport(request_, sink).ran);
    // Only two of the three ledgers report that they have no data; 总账 is left out silently. The
    // name 明细账（三栏） is the one for mode 4, which is therefore the mode of a request that sets none.
    EXPECT_EQ(messages.Texts(),
              (QStringList{QStringLiteral("2030 年 没有【明细账（三栏）】数据，没有导出！"),
                           QStringLiteral("2030 年 没有日记账数据，没有导出！"),
                           QStringLiteral("导出完毕！")}));
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(FullExportRunTest, NamesAndCounts) {
    // The duration is cut to whole seconds, not rounded: 65900 milliseconds give 65.
    EXPECT_EQ(DurationText(65900), QStringLiteral("---------- 本次导出共耗时：65 秒 ----------"));
    // The set name is trimmed and its slash replaced, so " a/b " becomes a_b and cannot lead into
    // another folder. The slash at the end of the folder is not doubled.
    EXPECT_EQ(ExpFilePath(QStringLiteral("/tmp/x/"), QStringLiteral(" a/b "), 2024,
                          QStringLiteral("凭证")),
              QStringLiteral("/tmp/x/a_b_2024_凭证.xlsx"));
    // The rows are modes 1 to 4 and the columns the second argument, 1 to 3. Some names repeat
    // within a row, as all three do in mode 3, so a name alone does not tell which ledger was
    // asked for.
    const QString names[4][3] = {
        {QStringLiteral("明细账"), QStringLiteral("辅助账"), QStringLiteral("辅助账")},
        {QStringLiteral("明细账"), QStringLiteral("辅助账（三栏）"),
         QStringLiteral("辅助账（数量外币）")},
        {QStringLiteral("明细账"), QStringLiteral("明细账"), QStringLiteral("明细账")},
        {QStringLiteral("明细账（三栏）"), QStringLiteral("明细账（数量外币）"),
         QStringLiteral("明细账（数量外币）")}};
    for (int m = 1; m <= 4; ++m) {
        for (int l = 1; l <= 3; ++l) {
            EXPECT_EQ(MakeExpFileName(m, l), names[m - 1][l - 1]) << m << l;
        }
    }
    // A mode outside 1 to 4 gives an empty name.
    EXPECT_EQ(MakeExpFileName(5, 1), QString());
    // the accounts the sheet limit cut short: the first twenty, then how many in all
    FullExportResult cut;
    // The list holds 20 accounts, 1001 to 1020, while cutCount says 25. The text therefore has to
    // take its total from cutCount and not from the length of the list.
    for (int i = 1; i <= 20; ++i) {
        cut.cutAccounts << QStringLiteral("测试账套_明细账：%1").arg(1000 + i);
    }
    cut.cutCount = 25;
    const QString text = FinishedText(cut);
    EXPECT_TRUE(text.startsWith(QStringLiteral("导出完毕！\n\n工作表超过 3000 张")));
    EXPECT_TRUE(text.contains(QStringLiteral("测试账套_明细账：1020")));
    EXPECT_FALSE(text.contains(QStringLiteral("测试账套_明细账：1021")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("……等共 25 个科目")));
    // The fields follow the order of the item query: kjdm, fzdm1, kjsx, fzsx. Account 1002 appears
    // with two items.
    std::vector<ExpItem> items{{QStringLiteral("1001"), 0, 0, 0},
                               {QStringLiteral("1002"), 0, 2, 0},
                               {QStringLiteral("1002"), 4, 2, 1},
                               {QStringLiteral("1122"), 1, 1, 0},
                               {QStringLiteral("1403"), 5, 4, 0}};
    // There are five items but four accounts, as 1002 counts once.
    const ExpItemCounts c = CountExpItems(items);
    EXPECT_EQ(c.item, 5);
    EXPECT_EQ(c.km, 4);
    EXPECT_EQ(c.fz, 4);
    EXPECT_EQ(c.slwb, 2);
    EXPECT_EQ(c.rjz, 3);
    // Adding the items one at a time must give the same counts as counting the whole vector at
    // once.
    ExpItemList list;
    for (const ExpItem& i : items) {
        list.Add(i);
    }
    const ExpItemCounts lc = list.Counts();
    EXPECT_EQ(std::make_tuple(lc.item, lc.km, lc.fz, lc.slwb, lc.rjz),
              std::make_tuple(c.item, c.km, c.fz, c.slwb, c.rjz));
    // The answer holds the second field of each of the account's items, here 0 and 4. An account
    // that is not in the list gives an empty answer, not an error.
    EXPECT_EQ(list.ItemsOf(QStringLiteral("1002")), (std::vector<qint64>{0, 4}));
    EXPECT_TRUE(list.ItemsOf(QStringLiteral("2202")).empty());
    EXPECT_TRUE(list.HasAccount(QStringLiteral("1403")));
    // Codes are compared whole: 140 is only the beginning of 1403 and is not found.
    EXPECT_FALSE(list.HasAccount(QStringLiteral("140")));
}

// Compares the list that ReadExpItems builds with one filled from a single plain query over the
// same database. The rows added first are chosen to lie on both sides of each limit of year and
// month.
TEST_F(FullExportRunTest, TheItemListReadFromASetKeepsItsCodesAndCountsAndReadsItemsAgain) {
    // Items of the months and of the opening rows up to the last month, lines and opening rows
    // outside them (month 4, the year before, an opening row of month 5), an item on two
    // attributes, a code spelt in two letter cases.
    ASSERT_TRUE(ExecSql(
        Db(1),
        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                       "fzdm1, fzsx, jfJE, dfJE) VALUES "
                       "(2024, 1, 1, 901, 1, 0, 'a', '1122', 1, 31, 0, 5, 0), "
                       "(2024, 2, 1, 902, 1, 0, 'a', '1122', 1, 32, 1, 5, 0), "
                       "(2024, 3, 1, 903, 1, 0, 'a', '1122', 2, 32, 0, 5, 0), "
                       "(2024, 4, 1, 904, 1, 0, 'a', '1122', 1, 33, 0, 5, 0), "
                       "(2023, 2, 1, 905, 1, 0, 'a', '1122', 1, 34, 0, 5, 0), "
                       "(2024, 2, 1, 906, 1, 0, 'a', 'X9', 0, 0, 0, 5, 0), "
                       "(2024, 2, 1, 907, 1, 0, 'a', 'x9', 4, 2, 0, 5, 0)")));
    // One combination on lines of two spellings of a code, the later line in the index written
    // first: the list spells the code as the first line in the index does; and a combination
    // on many lines.
    ASSERT_TRUE(ExecSql(
        Db(1),
        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, "
                       "fzdm1, fzsx, jfJE, dfJE) VALUES "
                       "(2024, 3, 1, 908, 1, 0, 'a', 'M5', 1, 6, 0, 5, 0), "
                       "(2024, 2, 1, 909, 1, 0, 'a', 'm5', 1, 6, 0, 5, 0), "
                       "(2024, 3, 1, 910, 1, 0, 'a', 'm5', 1, 7, 0, 5, 0)")));
    ASSERT_TRUE(ExecSql(
        Db(1), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                              "n WHERE i < 3000) INSERT INTO pzGL (year, month, day, pzh, "
                              "XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzsx, jfJE, dfJE) "
                              "SELECT 2024, 1 + i % 3, 1, 1000 + i, 1, 0, 'a', "
                              "'Q7', 1, i % 5, 0, "
                              "1, 0 FROM n")));
    // Item 35 opens in January and belongs to the list; item 36 opens in month 5, after the last
    // month asked for, and does not.
    ASSERT_TRUE(ExecSql(
        Db(1), QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, JE) VALUES "
                              "(2024, 1, '1122', 35, 1, 0, 1), (2024, 5, '1122', 36, 1, 0, 1)")));
    // The list as the whole query gives it, held in memory.
    ExpItemList whole;
    QString error;
    // The opening rows have an upper month limit only, while the lines have both. The first two
    // parameters therefore serve yeGL and the last three pzGL. UNION drops repeated combinations,
    // so each stands once however many lines carry it.
    ASSERT_TRUE(ReadRows(
        Db(1),
        QStringLiteral("SELECT kjdm, fzdm1, kjsx, fzsx FROM yeGL WHERE (year = ?) AND (month <= "
                       "?) UNION SELECT kjdm, fzdm1, kjsx, fzsx FROM pzGL WHERE (year = ?) AND "
                       "(month >= ?) AND (month <= ?) ORDER BY 1, 2, 3, 4"),
        {2024, 3, 2024, 1, 3}, [](const DbRow&) {},
        [&](const DbRow& r) {
            whole.Add(
                {r.Text(0), r.Int(1), static_cast<int>(r.Int(2)), static_cast<int>(r.Int(3))});
        },
        &error))
        << error.toStdString();
    ExpItemList read;
    ASSERT_TRUE(ReadExpItems(Db(1), 2024, 1, 3, &read, &error)) << error.toStdString();
    const ExpItemCounts a = read.Counts();
    const ExpItemCounts b = whole.Counts();
    // The counts are packed into tuples so that a single comparison covers all five.
    EXPECT_EQ(std::make_tuple(a.item, a.km, a.fz, a.slwb, a.rjz),
              std::make_tuple(b.item, b.km, b.fz, b.slwb, b.rjz));
    // Without this, two empty lists would pass as equal.
    EXPECT_GT(a.item, 5);
    EXPECT_EQ(read.Codes(), whole.Codes());
    // 1122's items of the months and of January's opening row, none from outside them (the
    // set's own lines carry further items).
    const std::vector<qint64> of1122 = read.ItemsOf(QStringLiteral("1122"));
    // Item 32 is expected twice because it stands on two attributes, kjsx 1 in February and kjsx 2
    // in March. Items 33, 34 and 36 are expected zero times: they lie in month 4, in the year 2023
    // and in the opening of month 5.
    for (const auto& [item, listed] : {std::pair{31, 1}, std::pair{32, 2}, std::pair{35, 1},
                                       std::pair{33, 0}, std::pair{34, 0}, std::pair{36, 0}}) {
        EXPECT_EQ(std::count(of1122.begin(), of1122.end(), item), listed) << item;
    }
    for (const QString& code : whole.Codes()) {
        SCOPED_TRACE(code.toStdString());
        // This form of ItemsOf returns whether the read succeeded and passes the items through the
        // pointer, so a failure can be told from an account without items.
        std::vector<qint64> items;
        ASSERT_TRUE(read.ItemsOf(code, &items, &error)) << error.toStdString();
        EXPECT_EQ(items, whole.ItemsOf(code));
        EXPECT_TRUE(read.HasAccount(code));
    }
    // The M5 line is of March and the m5 line with the same item is of February. The list takes
    // the February spelling, and lookups are then exact about letter case.
    EXPECT_FALSE(read.HasAccount(QStringLiteral("M5")));
    EXPECT_FALSE(read.HasAccount(QString()));
    EXPECT_TRUE(read.ItemsOf(QStringLiteral("1123")).empty());
    // Item 6 is on two lines and item 7 on one, yet each is listed once.
    EXPECT_EQ(read.ItemsOf(QStringLiteral("m5")), (std::vector<qint64>{6, 7}));
    EXPECT_TRUE(read.ItemsOf(QStringLiteral("M5")).empty());
    // The items are read again from the set: a set that can no longer be read says why.
    ASSERT_TRUE(ExecSql(Db(1), QStringLiteral("DROP TABLE yeGL")));
    // The vector starts with an entry in it, so that finding it empty afterwards proves that the
    // failed call cleared it.
    std::vector<qint64> items{1};
    EXPECT_FALSE(read.ItemsOf(QStringLiteral("1122"), &items, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(items.empty());
}

// The first column of the index sheet's rows: the accounts of the ledger sheets, in order.
QStringList IndexAccounts(const QString& workbook, ScratchDir& dir) {
    const QString soffice = TestSupport::FindSoffice();
    const QString out = dir.MakeDir(QStringLiteral("csv"));
    // EXPECT is used here because an ASSERT can only stand in a function that returns nothing.
    // After a failed conversion the function goes on and returns what it could read.
    EXPECT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, dir.Path(QStringLiteral("profile")),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), {workbook}, out));
    QFile file(out + u'/' + QFileInfo(workbook).completeBaseName() + QStringLiteral(".csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<QStringList> rows = TestSupport::ParseCsv(file.readAll());
    QStringList accounts;
    // Rows and columns are counted from 1 here, and the accounts begin in row 5. The text is taken
    // from column 3, while the first empty cell in column 2 ends the list.
    for (int r = 5; r <= static_cast<int>(rows.size()); ++r) {
        const QString text = TestSupport::CsvAt(rows, r, 3);
        if (TestSupport::CsvAt(rows, r, 2).isEmpty()) {
            break;
        }
        accounts << text;
    }
    return accounts;
}

TEST_F(FullExportRunTest, DetailLedgersByMode) {
    if (TestSupport::FindSoffice().isEmpty()) {
        GTEST_SKIP() << "NOTICE: soffice is not installed; the ledger workbooks were not opened";
    }
    request_.sets.resize(1);
    request_.year = 2023;
    request_.month1 = 1;
    request_.month2 = 12;
    request_.mode = 1;
    request_.mx1 = true;
    // In mode 1 these two ticks give two workbooks, 明细账 for the accounts and 辅助账 for their items,
    // and each is opened on its own below.
    request_.mx2 = true;
    MessageRecorder messages;
    RecordingSink sink;
    const FullExportResult result = RunFullExport(request_, sink);
    // The streamed text is evaluated only when the check fails, that is when notWritten has a
    // first entry, so the index is valid.
    ASSERT_TRUE(result.notWritten.empty()) << result.notWritten[0].reason.toStdString();
    // mode 1: the accounts in ascending order, then the items of the accounts with attributes
    const QStringList accounts =
        IndexAccounts(out_ + QStringLiteral("测试账套_2023_明细账.xlsx"), dir_);
    ASSERT_GE(accounts.size(), 3);
    EXPECT_TRUE(accounts[0].startsWith(QStringLiteral("1001")))
        << accounts.join(u'|').toStdString();
    EXPECT_TRUE(accounts[1].startsWith(QStringLiteral("1002001")));
    // Comparing with a sorted copy checks the order without listing the accounts. It works because
    // the index texts begin with the account codes.
    QStringList sorted = accounts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(accounts, sorted);
    const QStringList items =
        IndexAccounts(out_ + QStringLiteral("测试账套_2023_辅助账.xlsx"), dir_);
    EXPECT_TRUE(items.join(u'|').contains(QStringLiteral("螺纹钢")));
    EXPECT_TRUE(items.join(u'|').contains(QStringLiteral("中行美元账户")));
    // mode 3: accounts of attribute 0 whole, others by item; no account is both
    request_.mode = 3;
    request_.mx2 = false;
    // Mode 3 gives its workbook the same name as mode 1 did. In the old folder the run would stop
    // at the message about an old file.
    request_.folder = dir_.MakeDir(QStringLiteral("mode3")) + u'/';
    ASSERT_TRUE(RunFullExport(request_, sink).notWritten.empty());
    const QStringList mode3 =
        IndexAccounts(request_.folder + QStringLiteral("测试账套_2023_明细账.xlsx"), dir_);
    const QString all = mode3.join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("螺纹钢")));
    EXPECT_TRUE(all.contains(QStringLiteral("华东公司")));
    EXPECT_TRUE(mode3[0].startsWith(QStringLiteral("1001")));
}

TEST_F(FullExportRunTest, AChartOfAttributeZeroHasNoItemLedger) {
    // The attribute is cleared in the vouchers and the opening rows as well as in the chart,
    // because the item list reads kjsx from pzGL and yeGL. Clearing the chart alone would leave
    // items with attributes.
    for (const char* sql :
         {"UPDATE kjkmGL SET sx = 0", "UPDATE pzGL SET kjsx = 0", "UPDATE yeGL SET kjsx = 0"}) {
        ASSERT_TRUE(ExecSql(Db(1), QString::fromLatin1(sql)));
    }
    request_.sets.resize(1);
    request_.mode = 1;
    request_.mx2 = true;
    MessageRecorder messages;
    RecordingSink sink;
    RunFullExport(request_, sink);
    EXPECT_EQ(messages.Texts(),
              (QStringList{QStringLiteral("2024 年 没有【辅助账】数据，没有导出！"),
                           QStringLiteral("导出完毕！")}));
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(FullExportRunTest, ReportCopiesOfTheMonthsOnly) {
    const QString reports = dir_.MakeDir(QStringLiteral("报表")) + u'/';
    // The months asked for are 3 to 5, so the files of months 2 and 6 lie just outside on either
    // side. 帐套70 checks that the number 7 is matched whole, and 202304 that the year counts.
    for (const char* name :
         {"报表_帐套7_202402.xlsx", "报表_帐套7_202403.xlsx", "报表_帐套7_202404.xlsx",
          "报表_帐套7_202405.xlsx", "报表_帐套7_202406.xlsx", "报表_帐套70_202404.xlsx",
          "报表_帐套7_202304.xlsx"}) {
        QFile file(reports + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the bytes begin with a zero, at which the plain constructor
        // would stop. Each file also starts with its own name, so a copy with another file's
        // contents would be noticed.
        file.write(QByteArray(name) + QByteArray("\x00\x01\xff", 3));
    }
    const ReportCopies copies = ExportBb(reports, 7, 2024, 3, 5, out_);
    EXPECT_EQ(copies.copied, (QStringList{QStringLiteral("报表_帐套7_202403.xlsx"),
                                          QStringLiteral("报表_帐套7_202404.xlsx"),
                                          QStringLiteral("报表_帐套7_202405.xlsx")}));
    // Files() is sorted by name, so this also requires the copies to be reported in month order.
    EXPECT_EQ(Files(), copies.copied);
    for (const QString& name : copies.copied) {
        QFile a(reports + name);
        QFile b(out_ + name);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
    // again: the copies there are left alone and named; the report folder itself is passed over
    EXPECT_EQ(ExportBb(reports, 7, 2024, 3, 5, out_).failed.size(), 3);
    // Here the source and the target folder are the same, so the months' files are counted neither
    // as copied nor as failed.
    const ReportCopies same = ExportBb(reports, 7, 2024, 3, 5, reports);
    EXPECT_TRUE(same.copied.isEmpty());
    EXPECT_TRUE(same.failed.isEmpty());
}

TEST_F(FullExportRunTest, OnlyReportsBuildsNoItemList) {
    // a database without the books' tables: the item list would fail
    ASSERT_TRUE(QFile::remove(Db(2)));
    // Reading the item list needs yeGL, so any run that builds the list now fails. That makes it
    // visible whether the run tried.
    ASSERT_TRUE(ExecSql(Db(1), QStringLiteral("DROP TABLE yeGL")));
    request_.sets.resize(1);
    request_.bb = true;
    // The report folder exists but is empty, and having nothing to copy is not a failure.
    request_.reportDir = dir_.MakeDir(QStringLiteral("报表"));
    MessageRecorder messages;
    RecordingSink sink;
    EXPECT_TRUE(RunFullExport(request_, sink).notWritten.empty());
    // The general ledger needs the item list, so the same request now ends with two entries in
    // notWritten, 总账 first.
    request_.zz = true;
    const FullExportResult result = RunFullExport(request_, sink);
    ASSERT_EQ(result.notWritten.size(), 2u);
    EXPECT_EQ(result.notWritten[0].book, QStringLiteral("总账"));
    EXPECT_TRUE(messages.LastText().contains(QStringLiteral("以下账簿没有导出")));
}

TEST_F(FullExportRunTest, ACancelledRunKeepsItsFinishedWorkbooksAndNamesTheRest) {
    request_.pz = true;
    request_.zz = true;
    request_.rjz = true;
    MessageRecorder messages;
    RecordingSink sink;
    // The cancel comes as the second book of the first set is announced: 凭证 is finished and 总账 has
    // not been written.
    sink.cancelAt = QStringLiteral("总账进程");
    const FullExportResult result = RunFullExport(request_, sink);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("测试账套_2024_凭证.xlsx")});
    QStringList rest;
    for (const NotWritten& n : result.notWritten) {
        rest << n.set + u' ' + n.book;
    }
    // Five entries remain: the two unfinished books of the first set and all three of the second,
    // which was not begun. They are named in the order in which they would have been written.
    EXPECT_EQ(rest, (QStringList{QStringLiteral("测试账套 总账"), QStringLiteral("测试账套 日记账"),
                                 QStringLiteral("第二账套 凭证"), QStringLiteral("第二账套 总账"),
                                 QStringLiteral("第二账套 日记账")}));
    EXPECT_TRUE(messages.LastText().startsWith(QStringLiteral("导出完毕！")));
    EXPECT_TRUE(messages.LastText().contains(QStringLiteral("第二账套  日记账：已取消")));
}

TEST_F(FullExportRunTest, AFolderThatCannotBeWrittenNamesTheBooksAndLeavesNothing) {
    // Root may write whatever the permission bits say, so the run would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "NOTICE: running as root, every folder can be written";
    }
    request_.pz = true;
    request_.sets.resize(1);
    // Without the write bits the folder can still be read and entered, so Files() keeps working.
    // The bits are put back right after the run, before an ASSERT can leave the test, or the
    // scratch folder could not be emptied.
    ASSERT_EQ(::chmod(QFile::encodeName(out_).constData(), 0555), 0);
    MessageRecorder messages;
    RecordingSink sink;
    const FullExportResult result = RunFullExport(request_, sink);
    ::chmod(QFile::encodeName(out_).constData(), 0755);
    ASSERT_EQ(result.notWritten.size(), 1u);
    EXPECT_EQ(result.notWritten[0].book, QStringLiteral("凭证"));
    EXPECT_TRUE(Files().isEmpty());
}

// Another program copy holds the first set's database for itself (as a data upgrade or a
// compaction does) past the busy timeout: that set's books are named as not written, in plain
// words, the second set's are written whole, and nothing is left behind.
TEST_F(FullExportRunTest, ASetHeldByAnotherCopyIsNamedAndTheNextSetIsWritten) {
    request_.pz = true;
    request_.zz = true;
    request_.rjz = true;
    QProcess holder;
    holder.start(QStringLiteral(VOUCHERS_LOCK_HOLDER),
                 {QDir::toNativeSeparators(Db(1)), QStringLiteral("exclusive")});
    ASSERT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
    // The run must not start before the lock is held. The holder prints its word once it has the
    // database, and waiting for that output removes the race.
    ASSERT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs))
        << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("locked"));
    // The log path is read while the program path points into the scratch folder. That path is
    // cleared again after the run, so the log has to be opened through the stored copy.
    SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));  // the failure log beside it
    const QString logPath = DbFailureLogPath();
    MessageRecorder messages;
    RecordingSink sink;
    const FullExportResult result = RunFullExport(request_, sink);
    SetProgramFilePath(QString());
    // Closing its input asks the holder to end, and it is killed if it does not. This stands
    // before the checks, so that a failed ASSERT does not skip the release of the lock.
    holder.closeWriteChannel();
    if (!holder.waitForFinished(TestSupport::kHangMs)) {
        holder.kill();
        holder.waitForFinished(TestSupport::kHangMs);
    }
    EXPECT_TRUE(result.ran);
    ASSERT_EQ(result.notWritten.size(), 3u);
    // Though the set is given up as a whole, each ticked book is still named, in writing order.
    const QStringList books{QStringLiteral("凭证"), QStringLiteral("总账"),
                            QStringLiteral("日记账")};
    for (size_t i = 0; i < result.notWritten.size(); ++i) {
        const NotWritten& n = result.notWritten[i];
        EXPECT_EQ(n.set, QStringLiteral("测试账套"));
        EXPECT_EQ(n.book, books[static_cast<int>(i)]);
        // The reason shown to the operator is the plain text for the cause; the database's own
        // words go only into the log.
        EXPECT_EQ(n.reason, DbFailureCauseText(DbFailureCause::Locked));
    }
    const QString last = messages.LastText();
    EXPECT_TRUE(last.startsWith(QStringLiteral("导出完毕！\n\n以下账簿没有导出：")))
        << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("测试账套  总账：账套正被另一个程序副本使用")))
        << last.toStdString();
    // the full reason, for whoever looks into it, in the failure log
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("测试账套"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("database is locked"))) << logged.toStdString();
    // The set is given up once, after one wait for it, not once per book: one entry, naming the
    // set alone.
    EXPECT_EQ(logged.count(QStringLiteral("==== ")), 1) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("导出全套证账表：测试账套 没有导出")))
        << logged.toStdString();
    ASSERT_EQ(result.written.size(), 3u);
    for (const WrittenBook& w : result.written) {
        EXPECT_EQ(w.set, QStringLiteral("第二账套"));
        EXPECT_GT(w.bytes, 0);
    }
    // the second set's workbooks only
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("第二账套_2024_凭证.xlsx"),
                                    QStringLiteral("第二账套_2024_总账.xlsx"),
                                    QStringLiteral("第二账套_2024_日记账.xlsx")}));
}

// The child of the next test: a run of many vouchers into the folder it is given, which its
// parent kills.
TEST(FullExportRunChild, RunsUntilKilled) {
    // The variable is set only by the parent test. In an ordinary run of the suite it is empty and
    // this test is skipped.
    const QString folder = qEnvironmentVariable("TAVRIX_EXPORT_CHILD_FOLDER");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "only as the child of AKilledRunLeavesNoWorkbookUnderItsName";
    }
    FullExportRequest r;
    r.sets = {{1, QStringLiteral("测试账套"), qEnvironmentVariable("TAVRIX_EXPORT_CHILD_DB"), {}}};
    r.year = 2024;
    r.month1 = 1;
    r.month2 = 12;
    r.pz = true;
    r.folder = folder;
    r.format = ExpFormatFromIniTexts(DefaultExpFormatTexts(ExpFormatDefaults::Run));
    class Sink : public FullExportSink {
    public:
        explicit Sink(QString marker) : marker_(std::move(marker)) {}
        void Bar(int which, int position, int) override {
            // A position above 200 shows that the run is well inside its book, where a kill finds
            // a half-written workbook. told_ keeps the later steps from creating the marker again.
            if (which == 2 && position > 200 && !told_) {
                told_ = true;
                // Opening for writing is enough to create the empty file, and the temporary object
                // closes it at once. Only its existence matters to the parent.
                QFile(marker_).open(QIODevice::WriteOnly);
            }
        }

    private:
        QString marker_;
        bool told_ = false;
    } sink(folder + QStringLiteral("/../marker"));
    MessageRecorder messages;
    RunFullExport(r, sink);
}

// The inserted rows form about 20000 vouchers of two lines each. Rows 2 and 3, for example, both
// get number 1001: the first with dfJE 10 and the second with jfJE 10.
TEST_F(FullExportRunTest, AKilledRunLeavesNoWorkbookUnderItsName) {
    // many vouchers, so that the run is still writing when it is killed
    ASSERT_TRUE(ExecSql(
        Db(1),
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, jfJE, dfJE, "
            "zdRen) SELECT 2024, 6, 1, 1000 + i / 2, i % 2, 0, '批量', '1001', "
            "(i % 2) * 10, (1 - i % 2) * 10, '张三' FROM n")));
    QProcess child;
    // Setting an environment replaces the inherited one whole, so the two variables are added to a
    // copy of the parent's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRIX_EXPORT_CHILD_FOLDER"), out_);
    env.insert(QStringLiteral("TAVRIX_EXPORT_CHILD_DB"), Db(1));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FullExportRunChild.RunsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(TestSupport::kHangMs));
    // The child writes its marker one level above the output folder, which is this scratch folder.
    // Inside the output folder it would be counted among the leftovers.
    const QString marker = dir_.Path(QStringLiteral("marker"));
    QElapsedTimer waited;
    waited.start();
    // Waits for the marker, the time limit or the end of the child, whichever comes first.
    // waitForFinished(10) also serves as the pause between looks, so a child that stops early is
    // noticed without waiting out the limit.
    while (!QFileInfo::exists(marker) && waited.elapsed() < TestSupport::kHangMs &&
           !child.waitForFinished(10)) {
    }
    ASSERT_TRUE(QFileInfo::exists(marker)) << "the child never got into its book";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    // The folder may be examined only after the child has really ended; until then it could still
    // be writing.
    ASSERT_TRUE(child.waitForFinished(TestSupport::kHangMs));
    // no workbook under its final name; the child's scratch folder is left
    EXPECT_FALSE(QFileInfo::exists(out_ + QStringLiteral("测试账套_2024_凭证.xlsx")));
    const QStringList left = Files();
    // The one entry is the scratch folder, which is seen only because Files() includes hidden
    // names.
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left[0].startsWith(QStringLiteral(".tavrix-export-")));
    // the next run in the folder removes it
    EXPECT_EQ(RemoveLeftovers(out_), 1);
    EXPECT_TRUE(Files().isEmpty());
}

}  // namespace
