// The rules of 复制与接收账套 without a database: the checks before a copy in their order, the
// month a partial copy takes its opening balances from (the example of a source started 2007.09
// and kept to 2008.05), the opening row made of each source row, and the new names of month
// reports.

#include "accountsets/transfer/ZTCopyCore.h"

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"

namespace {

// A partial-copy input that passes the check as it stands, so each case spoils one thing and a
// refusal can be put down to that change. The complete flag is not set here; the case that needs
// it sets it.
ZtCopyInput Partial() {
    ZtCopyInput input;
    input.name = QStringLiteral("新账套");
    input.beginYear = QStringLiteral("2008");
    input.beginMonth = QStringLiteral("6");
    input.sourceChosen = true;
    input.sourceDbExists = true;
    // Given as a fixed year instead of the clock's, because the refusal text quotes a range built
    // from it: 2024 - 100 = 1924 and 2024 + 100 = 2124.
    input.currentYear = 2024;
    return input;
}

TEST(ZTCopyCoreTest, CopyChecksInOrder) {
    // The first name has spaces around it and capital letters, so "abc公司" is a duplicate only if
    // the comparison trims the stored name and ignores letter case.
    const QStringList stored{QStringLiteral("  ABC公司 "), QStringLiteral("隐藏的账套")};
    // Name lengths count two bytes for a Chinese character, not the three of UTF-8: ten characters
    // make 20 and pass, and one more "A" makes 21 and is refused.
    const struct {
        const char* label;
        void (*change)(ZtCopyInput&);
        ZtCopyField field;
        const char* message;  // empty: passes
    } cases[] = {
        {"passes", [](ZtCopyInput&) {}, ZtCopyField::None, ""},
        {"one byte", [](ZtCopyInput& i) { i.name = QStringLiteral("A"); }, ZtCopyField::Name,
         "新账套的名称太短,请检查!"},
        {"one Chinese character is two bytes",
         [](ZtCopyInput& i) { i.name = QStringLiteral("甲"); }, ZtCopyField::None, ""},
        {"21 bytes", [](ZtCopyInput& i) { i.name = QStringLiteral("一二三四五六七八九十A"); },
         ZtCopyField::Name, "新账套的名称太长,请检查!"},
        {"20 bytes", [](ZtCopyInput& i) { i.name = QStringLiteral("一二三四五六七八九十"); },
         ZtCopyField::None, ""},
        {"another letter case", [](ZtCopyInput& i) { i.name = QStringLiteral("abc公司"); },
         ZtCopyField::Name, "已存在同名账套!\r\r请另起一个账套名称。"},
        {"a hidden set's name", [](ZtCopyInput& i) { i.name = QStringLiteral("隐藏的账套"); },
         ZtCopyField::Name, "已存在同名账套!\r\r请另起一个账套名称。"},
        {"no month", [](ZtCopyInput& i) { i.beginMonth = QStringLiteral(" "); },
         ZtCopyField::BeginMonth, "请输入新账套的启用年月！"},
        {"no year", [](ZtCopyInput& i) { i.beginYear.clear(); }, ZtCopyField::BeginYear,
         "请输入新账套的启用年月！"},
        {"a three-digit year", [](ZtCopyInput& i) { i.beginYear = QStringLiteral("208"); },
         ZtCopyField::BeginYear, "[新账套的启用年]越界，应在：[1924]与[2124]之间！"},
        {"month 13", [](ZtCopyInput& i) { i.beginMonth = QStringLiteral("13"); },
         ZtCopyField::BeginMonth, "[新账套的启用月]越界，应在：[1]与[12]之间！"},
        {"a complete copy ignores the month",
         [](ZtCopyInput& i) {
             // Both fields are emptied, and either would stop a partial copy.
             i.complete = true;
             i.beginYear.clear();
             i.beginMonth.clear();
         },
         ZtCopyField::None, ""},
        {"no source", [](ZtCopyInput& i) { i.sourceChosen = false; }, ZtCopyField::Source,
         "请选择一个源账套！"},
        {"the source's database missing", [](ZtCopyInput& i) { i.sourceDbExists = false; },
         ZtCopyField::Source, "源账套所对应的数据库不存在，无法复制！"},
        {"the name first",
         [](ZtCopyInput& i) {
             // Three faults at once: only the text about the name may appear, which shows that the
             // check stops at its first failure and looks at the name before the month and the
             // source.
             i.name = QStringLiteral("A");
             i.beginMonth.clear();
             i.sourceChosen = false;
         },
         ZtCopyField::Name, "新账套的名称太短,请检查!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, so the texts compared below belong to this case alone.
        MessageRecorder recorder;
        ZtCopyInput input = Partial();
        c.change(input);
        EXPECT_EQ(CheckCopyInput(input, stored), c.field);
        // A passing case expects an empty list rather than an empty text. Comparing whole lists
        // also catches a second message after the right one.
        const QStringList expected =
            *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(recorder.Texts(), expected);
    }
}

TEST(ZTCopyCoreTest, UnreadableNamesFailTheCheckWithTheReason) {
    MessageRecorder recorder;
    // The empty list would let this name pass, so the refusal can come only from the reason in the
    // third argument: names that could not be read are not taken as no names.
    EXPECT_EQ(CheckCopyInput(Partial(), {}, QStringLiteral("系统数据库无法打开")),
              ZtCopyField::Name);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("复制失败！\n\n")))
        << recorder.LastText().toStdString();
    EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("系统数据库无法打开")));
}

// A new start up to 2007.09 uses the source's opening rows. A later one uses the end of the month
// before it, but no later than the bookkeeping month: 2008.05 gives 2008.04, while 2008.11 gives
// 2008.05. January is the exception and names itself, because its year opening is wanted.
TEST(ZTCopyCoreTest, BalanceMonthOfEachNewStart) {
    const YearMonth start{2007, 9};
    const YearMonth jz{2008, 5};
    const struct {
        YearMonth newStart;
        // Needed beside the month: 2007.09 and 2007.10 both give 2007.09, the first meaning its
        // opening rows and the second its end.
        bool openingRows;
        YearMonth month;
        // Measured against the year of the bookkeeping month, not the year the source started:
        // 2008.01 is false although the source began in 2007, and 2009.01 is true.
        bool laterYear;
    } cases[] = {
        {{2006, 6}, true, {2007, 9}, false},    // before the source's start
        {{2007, 5}, true, {2007, 9}, false},    // before it, in its year
        {{2007, 9}, true, {2007, 9}, false},    // its start
        {{2007, 10}, false, {2007, 9}, false},  // the month after: the end of the start month
        {{2008, 1}, false, {2008, 1}, false},   // January: the year opening of its own year
        {{2008, 5}, false, {2008, 4}, false},   // the bookkeeping month: the end of the one before
        {{2008, 6}, false, {2008, 5}, false},   // after it: the end of the bookkeeping month
        {{2008, 11}, false, {2008, 5}, false}, {{2009, 1}, false, {2008, 5}, true},  // a later year
        {{2009, 2}, false, {2008, 5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1.%2").arg(c.newStart.year).arg(c.newStart.month).toStdString());
        const CopiedBalancePlan plan = PlanCopiedBalances(c.newStart, start, jz);
        EXPECT_EQ(plan.fromOpeningRows, c.openingRows);
        EXPECT_EQ(plan.month, c.month);
        EXPECT_EQ(plan.laterYear, c.laterYear);
    }
}

TEST(ZTCopyCoreTest, OpeningRowOfEachKindOfStart) {
    // Eight different figures, so a value put in the wrong column shows. They are not meant to add
    // up: 1000 + 50 - 7 is not 1140.
    SourceBalance source;
    source.ncJE = 1000;
    source.ncSL = 3;
    source.jeYE = 1140;
    source.slYE = 5;
    source.jfjeLJ = 50;
    source.jfslLJ = 2;
    source.dfjeLJ = 7;
    source.dfslLJ = 1;
    const struct {
        const char* label;
        int month;
        bool laterYear;
        // Within the year the row passes through unchanged. January sets JE back to the year
        // opening, 1000 instead of 1140, and clears the accumulated figures. A later year moves
        // 1140 into the year opening as well, and does so for any month, so its January does not
        // fall back to 1000.
        CopiedOpening expected;
    } cases[] = {
        {"a month in the year", 6, false, {1000, 3, 1140, 5, 50, 2, 7, 1}},
        {"January: the year opening, nothing accumulated",
         1,
         false,
         {1000, 3, 1000, 3, 0, 0, 0, 0}},
        {"a later year: the balance opens the year", 2, true, {1140, 5, 1140, 5, 0, 0, 0, 0}},
        {"a later year's January", 1, true, {1140, 5, 1140, 5, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CopiedOpening o = CopiedOpeningRow(source, c.month, c.laterYear);
        EXPECT_EQ(o.ncJE, c.expected.ncJE);
        EXPECT_EQ(o.ncSL, c.expected.ncSL);
        EXPECT_EQ(o.JE, c.expected.JE);
        EXPECT_EQ(o.SL, c.expected.SL);
        EXPECT_EQ(o.jfjeLJ, c.expected.jfjeLJ);
        EXPECT_EQ(o.jfslLJ, c.expected.jfslLJ);
        EXPECT_EQ(o.dfjeLJ, c.expected.dfjeLJ);
        EXPECT_EQ(o.dfslLJ, c.expected.dfslLJ);
    }
}

// The ID must match up to the underscore behind it, so set 13 is not taken for set 3. The
// extension is matched in either letter case and kept as written, but .xls is not accepted.
TEST(ZTCopyCoreTest, MonthReportNames) {
    const struct {
        const char* name;
        qint64 from;
        qint64 to;
        const char* renamed;  // empty: not one of the set's
    } cases[] = {
        {"报表_帐套3_200801.xlsx", 3, 12, "报表_帐套12_200801.xlsx"},
        {"报表_帐套3_200801.XLSX", 3, 12, "报表_帐套12_200801.XLSX"},
        // Only the set's own prefix changes, never a "3_" further on.
        {"报表_帐套3_2023_3_备份.xlsx", 3, 12, "报表_帐套12_2023_3_备份.xlsx"},
        {"报表_帐套13_200801.xlsx", 3, 12, ""},
        {"报表_帐套3_200801.xls", 3, 12, ""},
        {"报表_帐套3_.xlsx", 3, 12, "报表_帐套12_.xlsx"},
        {"报表定义_帐套3.xlsx", 3, 12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RenamedReportBook(QString::fromUtf8(c.name), c.from, c.to),
                  QString::fromUtf8(c.renamed));
    }
}

TEST(ZTCopyCoreTest, ReceiveTexts) {
    // The closing slash is added only where it is missing, so a folder that already has one does
    // not end in two.
    EXPECT_EQ(OtherFolderText(QStringLiteral("/data/other")), QStringLiteral("/data/other/"));
    EXPECT_EQ(OtherFolderText(QStringLiteral("/data/other/")), QStringLiteral("/data/other/"));
    for (const char* plain : {"cw1.mdb", "甲.mdb", "cw 1.mdb"}) {
        EXPECT_TRUE(IsPlainFileName(QString::fromUtf8(plain))) << plain;
    }
    // A plain name has no folder part, so joined to a folder it stays in that folder. The
    // backslash form is refused too, although on Unix a backslash is an ordinary character in a
    // name.
    for (const char* folderName :
         {"", ".", "..", "../cw1.mdb", "/etc/passwd", "sub/cw1.mdb", "..\\cw1.mdb"}) {
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(folderName))) << folderName;
    }
    // Only the beginning, with the folder put in as given, and the last reason are compared; the
    // reasons between them are not pinned by this test.
    const QString noSystem = ZtReceiveMsgNoSystem(QStringLiteral("/data/x/"));
    EXPECT_TRUE(
        noSystem.startsWith(QStringLiteral("你所选择的另一Vantrel系统的文件夹：/data/x/\r\r"
                                           "　不正确，无法接收！原因可能有：\r\r")));
    EXPECT_TRUE(noSystem.endsWith(QStringLiteral(
        "●该文件夹里的Vantrel财务软件版本太旧\r　（必须先升级它，这样数据才能统一，才能被接收）")));
    EXPECT_EQ(ZtReceiveMsgSameName(QStringLiteral("ABC")),
              QStringLiteral(
                  "所要接收的账套：【ABC】与目前系统中重名。\n\n请先更改其中一方的该账套名称。"));
    EXPECT_EQ(ZtReceiveMsgRefused(QStringLiteral("甲"), QStringLiteral("原因")),
              QStringLiteral("另一Vantrel系统的数据不正确，无法接收！\n\n【甲】原因"));
}

}  // namespace
