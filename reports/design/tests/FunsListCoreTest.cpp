#include "reports/design/FunsListCore.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/base/MessageRecorder.h"
#include "core/workbook/MyToXls.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

const FunsListRow& Row(int number) {
    return FunsListRows().at(static_cast<size_t>(number - 1));
}

TEST(FunsListCore, HoldsTheTwelveBlocksOfFormulas) {
    ASSERT_EQ(FunsListRows().size(), 126u);
    for (const FunsListRow& row : FunsListRows()) {
        EXPECT_TRUE(row.name.startsWith(QStringLiteral("? "))) << row.name.toStdString();
    }
    struct Case {
        int row;
        const char* name;
        const char* time;
        const char* content;
        const char* common;
        const char* remark;
    } cases[] = {
        {1, "? cw(会计科目代码,  1)", "本年、年初", "余额", "常用", ""},
        {7, "? cw(会计科目代码,  7)", "上年、年初", "余额", "", ""},
        {17, "? cw(会计科目代码, 17)", "上年、全年", "发生额(贷方)", "", ""},
        {21, "? cw(会计科目代码, 63)", "上年、本季度", "发生额(贷方)", "",
         "时间跨度不能早于启用年月"},
        {24, "? cw(会计科目代码,301)", "本年、年初", "余额<0才取出并转为正数，否则为0", "",
         "请比较：? cw(会计科目代码,  1)"},
        {36, "? cw(会计科目代码,313)", "本年、本月月初", "余额<0才取出并转为正数，否则为0", "",
         "请比较：? cw(会计科目代码, 13)"},
        {41, "? cw(会计科目代码,  6,   移动月份)", "年、月由移动月份决定", "余额", "",
         "移动月份：0表示本月；1表示本年1月、2表示本年2月、、、；-1表示上月、-2表示上上月、、、"},
        {45, "? 辅助金额(会计科目代码, 辅助科目名称, 取数代号, 移动月份, 1)", "",
         "辅助科目的前几位只要与公式中[辅助科目名称]符合即可", "", "移动月份：同其他地方的含义"},
        {50, "? 本年本季度现金流入(    科目1,科目2,...)", "本年、本季度", "现金流入", "", ""},
        {63, "? 上年全年现金流出(      科目1,科目2,...)", "上年、全年", "现金流出", "常用", ""},
        {65, "? 本年一月至本月科目流动(贷：科目1,借：科目2)", "本年、一月至本月",
         "两个科目间的流动额", "", ""},
        {74, "? km(代码,3)", "", "会计科目(全级)名称", "", ""},
        {80, "? 月()", "", "例：7月", "", "?月(1) 输出不带 [月]字 ：7"},
        {104, "? 辅助科目名称序列(固定资产,行数,会计代码串)", "",
         "同上；只显示会计代码串下所属的固定资产", "", "例：? 辅助科目名称序列(固定资产,250,1601)"},
        {112, "? 辅助科目单价序列(会计科目代码,取数代号,行数,会计代码串)",
         "用法同：辅助科目数量序列", "", "", ""},
        {117, "? 会计科目名称序列( 过滤科目=具体代码,取数级别=1~5)",
         "过滤科目=5602,取数级别=2 表示取 5602 下面级别小于等于 2 的科目", "", "",
         "例：会计科目名称序列(过滤科目=5602,取数级别=2)"},
        {126,
         "? 辅助科目单价序列2(过滤科目=代码1 或 代码2，过滤行数＝?, 过滤年份＝1/2, 取数科目=代码1, "
         "取数代号=?,取数月份=-1~-11/1~12)",
         "用法同：辅助科目数量序列2", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const FunsListRow& row = Row(c.row);
        EXPECT_EQ(row.name, QString::fromUtf8(c.name));
        EXPECT_EQ(row.time, QString::fromUtf8(c.time));
        EXPECT_EQ(row.content, QString::fromUtf8(c.content));
        EXPECT_EQ(row.common, QString::fromUtf8(c.common));
        EXPECT_EQ(row.remark, QString::fromUtf8(c.remark));
    }
}

// The period texts' examples read as the functions write them: "月." and "日." at the end, the
// quarter as a digit; the two people's examples carry a sample name after "例：".
TEST(FunsListCore, ExamplesSayWhatTheFormulasGive) {
    EXPECT_EQ(Row(82).content, QStringLiteral("例：2007年5月."));
    EXPECT_EQ(Row(85).content, QStringLiteral("例：2007年5月31日."));
    EXPECT_EQ(Row(86).content, QStringLiteral("例：2007年第2季度"));
    for (int r : {77, 78}) {
        EXPECT_TRUE(Row(r).content.startsWith(QStringLiteral("例：")));
        EXPECT_GT(Row(r).content.size(), 3);
    }
}

TEST(FunsListCore, RowNumbersSortAsTextInTheirOrder) {
    EXPECT_EQ(FunsListRowNumber(1), QStringLiteral("001"));
    EXPECT_EQ(FunsListRowNumber(126), QStringLiteral("126"));
    for (int i = 1; i < 126; ++i) {
        EXPECT_LT(FunsListRowNumber(i), FunsListRowNumber(i + 1));
    }
    EXPECT_EQ(FunsListHeadings().size(), 6);
    EXPECT_EQ(FunsListWidths(), (std::vector<int>{40, 350, 150, 280, 40, 300}));
}

TEST(FunsListCore, GridGrowsWithTheWindowButNeverShrinks) {
    const QSize created(817, 537);
    const QSize grid(801, 481);
    struct Case {
        QSize client;
        QSize expected;
    } cases[] = {
        {{817, 537}, {802, 474}},    // as created
        {{1200, 900}, {1185, 837}},  // larger both ways
        {{600, 400}, {801, 481}},    // smaller both ways: unchanged
        {{1200, 400}, {1185, 481}},  // wider, lower
        {{600, 900}, {801, 837}},    // narrower, taller
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FunsListGridSize(created, c.client, grid, 48), c.expected);
    }
}

// The export, opened in LibreOffice, shows the title above the heading row and the 126 rows.
TEST(FunsListCore, ExportOpensInLibreOfficeWithTitleAndRows) {
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "NOTICE: soffice is not installed; the export was not opened";
    }
    MessageRecorder messages;
    TestSupport::ScratchDir dir;
    const QString folder = dir.MakeDir(QStringLiteral("out"));
    ASSERT_TRUE(StringGridToXls(FunsListGrid(), QStringLiteral("财务公式一览表.xls"),
                                QStringLiteral("财务公式一览表"),
                                [&folder](const QString&) { return folder; }));
    const QString file = folder + QStringLiteral("财务公式一览表.xlsx");
    ASSERT_TRUE(QFile::exists(file));
    const QString csvDir = dir.MakeDir(QStringLiteral("csv"));
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, dir.Path(QStringLiteral("profile")),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), {file}, csvDir));
    const auto rows =
        TestSupport::ParseCsv(TestSupport::ReadFile(csvDir + QStringLiteral("财务公式一览表.csv")));
    QStringList lines;
    for (const QStringList& row : rows) {
        const QString line = row.join(QString()).trimmed();
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    ASSERT_EQ(lines.size(), 128);  // the title and the grid's 127 rows
    EXPECT_EQ(lines[0], QStringLiteral("财务公式一览表"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("行号公式名称提取时间")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("001? cw(会计科目代码,  1)")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("126? 辅助科目单价序列2")));
}

}  // namespace
