#include "tools/ReportTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/workbook/XlsxFile.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

TEST(ReportTemplatesTest, ShorthandsExpandPerColumn) {
    const struct {
        const char* text;
        const char* key;
        const char* out;
    } cases[] = {
        {"B(1001,1002,1012)", "6", "(cw(1001,6)+cw(1002,6)+cw(1012,6))"},
        {"B(1601)-B(1602)", "1", "cw(1601,1)-cw(1602,1)"},
        {"R(5001,5051)", "本年本月", "(本年本月科目流动(3103,5001)+本年本月科目流动(3103,5051))"},
        {"E(5401)", "本年累计", "本年累计科目流动(5401,3103)"},
        {"CI(5001,2203)", "本年本月", "本年本月现金流入(5001,2203)"},
        {"CO(2211)", "本年累计", "本年累计现金流出(2211)"},
        {"cw(3101,1#)", "6", "cw(3101,16)"},  // "#" anywhere is the column's key
        {"DB(1)", "6", "DB(1)"},              // not a shorthand inside a longer name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString out;
        QString error;
        ASSERT_TRUE(ReportTemplates::ExpandFormula(QString::fromUtf8(c.text),
                                                   QString::fromUtf8(c.key),
                                                   {QStringLiteral("3103")}, &out, &error))
            << error.toStdString();
        EXPECT_EQ(out, QString::fromUtf8(c.out));
    }
    QString out;
    QString error;
    EXPECT_FALSE(ReportTemplates::ExpandFormula(QStringLiteral("R(5001"), QStringLiteral("6"),
                                                {QStringLiteral("3103")}, &out, &error));
    EXPECT_FALSE(ReportTemplates::ExpandFormula(QStringLiteral("R(5001)"), QStringLiteral("6"), {},
                                                &out, &error));
}

// A small chart: one account of each kind the checks look at.
ReportTemplates::Charts SmallCharts() {
    ReportTemplates::Charts charts;
    charts[1] = {{QStringLiteral("1001"), 1, 0, true},    {QStringLiteral("1122"), 1, 0, false},
                 {QStringLiteral("112201"), 2, 0, false}, {QStringLiteral("2202"), 1, 1, false},
                 {QStringLiteral("3103"), 1, 2, false},   {QStringLiteral("5001"), 1, 3, false},
                 {QStringLiteral("5401"), 1, 5, false}};
    return charts;
}

const char* const kGoodSource =
    "charts\t1\n"
    "sheet\t资产负债表\tbalance\n"
    "cols\t期末余额=6\t年初余额=1\n"
    "L\t货币资金\t1\tB(1001)\n"
    "L\t应收账款\t2\tB(1122)\n"
    "L\t资产总计\t3\t=1:2\n"
    "R\t应付账款\t4\tB(2202)\n"
    "R\t未分配利润\t5\tB(3103)\n"
    "R\t负债和所有者权益总计\t6\t=4+5\n"
    "sheet\t利润表\tincome\n"
    "cols\t本月金额=本年本月\n"
    "target\t3103\n"
    "I\t营业收入\t1\tR(5001)\n"
    "I\t营业成本\t2\tE(5401)\n"
    "I\t利润\t3\t=1-2\n"
    "sheet\t现金流量表\tcash\n"
    "cols\t本月金额=本年本月\n"
    "I\t收到的现金\t1\tCI(1122,5001)\n"
    "I\t其他\t2\tCI(2202,3103,5401)\n"
    "I\t支付的现金\t3\tCO(1122,5001,2202,3103,5401)\n"
    "I\t净增加额\t4\t=1:2-3\n";

TEST(ReportTemplatesTest, ASourceBecomesFormulaCellsAndSheetTotals) {
    ScratchDir dir;
    const QString source = dir.WriteFile(QStringLiteral("zd1.tsv"), kGoodSource);
    QString error;
    ASSERT_TRUE(ReportTemplates::BuildTemplate(source, SmallCharts(), dir.Path("a.xlsx"), &error))
        << error.toStdString();
    Xlsx::XlsxFile reader;
    ASSERT_TRUE(reader.Open(dir.Path("a.xlsx"), &error)) << error.toStdString();
    EXPECT_EQ(reader.SheetNames(),
              (QStringList{QStringLiteral("资产负债表"), QStringLiteral("利润表"),
                           QStringLiteral("现金流量表")}));
    EXPECT_EQ(reader.CellText(0, 3, 1), QStringLiteral("?单位2()"));
    EXPECT_EQ(reader.PageSetupOf(0).paperCode, 9);
    EXPECT_TRUE(reader.PageSetupOf(0).centerHorizontally);
    EXPECT_EQ(reader.CellText(0, 5, 3), QStringLiteral("?cw(1001,6)"));
    EXPECT_EQ(reader.CellText(0, 5, 4), QStringLiteral("?cw(1001,1)"));
    EXPECT_EQ(reader.CellFormula(0, 7, 3), QStringLiteral("SUM(C5:C6)"));
    EXPECT_EQ(reader.CellFormula(0, 7, 8), QStringLiteral("SUM(H5)+SUM(H6)"));
    EXPECT_EQ(reader.CellText(1, 6, 3), QStringLiteral("?本年本月科目流动(5401,3103)"));
    EXPECT_EQ(reader.CellFormula(1, 7, 3), QStringLiteral("SUM(C5)-SUM(C6)"));
    EXPECT_EQ(reader.CellFormula(2, 8, 3), QStringLiteral("SUM(C5:C6)-SUM(C7)"));
    // Equal sources give equal files.
    ASSERT_TRUE(ReportTemplates::BuildTemplate(source, SmallCharts(), dir.Path("b.xlsx"), &error));
    EXPECT_EQ(TestSupport::ReadFile(dir.Path("a.xlsx")), TestSupport::ReadFile(dir.Path("b.xlsx")));
}

TEST(ReportTemplatesTest, TheChecksRefuseABadSource) {
    const QString good = QString::fromUtf8(kGoodSource);
    const struct {
        const char* label;
        const char* from;
        const char* to;
        const char* reason;
    } cases[] = {
        {"unknown account", "B(1122)", "B(1123)", "account 1123 not in the chart of system 1"},
        {"unknown function", "B(1122)", "cwx(1122,#)", "unknown function CWX"},
        {"bad syntax", "B(1122)", "cw(1122,#)cw(1001,#)", "非法字串"},
        {"too long", "B(1122)", "LONG", "longer than 1000 bytes"},
        {"balance account read nowhere", "L\t应收账款\t2\tB(1122)\n", "L\t应收账款\t2\n",
         "account 1122 of system 1 is read by no balance sheet"},
        {"expense read nowhere", "E(5401)", "R(5001)",
         "account 5401 of system 1 is read by no income statement"},
        {"cash account listed twice", "CI(2202,3103,5401)", "CI(2202,3103,5401,1122)",
         "lists account 1122 of system 1 2 times among its inflows"},
        {"cash account not listed", "CO(1122,5001,2202,3103,5401)", "CO(1122,5001,2202,3103)",
         "lists account 5401 of system 1 0 times among its outflows"},
        {"monetary account listed", "CI(1122,5001)", "CI(1122,5001,1001)",
         "lists account 1001 of system 1 1 times among its inflows"},
        {"total of a line of the other side", "=4+5", "=1+5", "names a line not on its side"},
        {"line number twice", "R\t未分配利润\t5", "R\t未分配利润\t4", "line number 4 twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        QString text = good;
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.from)));
        QString to = QString::fromUtf8(c.to);
        if (to == QLatin1String("LONG")) {  // 100 balances of 1122: 1,100 bytes
            to = QStringLiteral("B(") + QStringList(100, QStringLiteral("1122")).join(u',') + u')';
        }
        text.replace(text.indexOf(QString::fromUtf8(c.from)), QString::fromUtf8(c.from).size(), to);
        const QString source = dir.WriteFile(QStringLiteral("zd1.tsv"), text.toUtf8());
        QString error;
        EXPECT_FALSE(
            ReportTemplates::BuildTemplate(source, SmallCharts(), dir.Path("a.xlsx"), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.Path("a.xlsx")));
    }
}

// The shipped sources pass every check of the build (the build itself would fail otherwise;
// this names the file and line in the test log) and each template serves what zdGL0 says.
TEST(ReportTemplatesTest, TheShippedSourcesBuild) {
    ScratchDir dir;
    QString error;
    ASSERT_TRUE(ReportTemplates::BuildAll(TestSupport::SourceDir() + QStringLiteral("/data"),
                                          dir.Path("out"), &error))
        << error.toStdString();
    const QStringList built = QDir(dir.Path("out")).entryList({QStringLiteral("*.xlsx")});
    EXPECT_FALSE(built.isEmpty());
    for (const QString& name : built) {
        EXPECT_EQ(
            TestSupport::ReadFile(dir.Path("out/") + name),
            TestSupport::ReadFile(TestSupport::BinaryDir() + QStringLiteral("/shipped/") + name))
            << name.toStdString() << ": the build's copy differs from a second build";
    }
}

// The statement templates the build ships, in the order of their names.
QStringList ShippedStatements() {
    const QString shipped = TestSupport::BinaryDir() + QStringLiteral("/shipped/");
    QStringList files;
    for (const QString& name : QDir(shipped).entryList({QStringLiteral("bbdy_zd*.xlsx")})) {
        files << shipped + name;
    }
    return files;
}

constexpr int kStatements = 21;

TEST(ReportTemplatesTest, TwentyOneStatementsAreShipped) {
    EXPECT_EQ(ShippedStatements().size(), kStatements);
}

// LibreOffice (headless, default settings) opens every template without an error and prints
// each statement on one page (fitted to one page wide, none longer than a page).  A case per
// template, so that each conversion has its own deadline and a hang names its template.
class LibreOfficeStatementTest : public ::testing::TestWithParam<int> {};

TEST_P(LibreOfficeStatementTest, PrintsEachStatementOnOnePage) {
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    const QStringList files = ShippedStatements();
    ASSERT_LT(GetParam(), files.size());
    const QString file = files.at(GetParam());
    SCOPED_TRACE(file.toStdString());
    ScratchDir dir;
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(soffice, dir.Path("profile"), QStringLiteral("pdf"),
                                                {file}, dir.Path("pdf")));
    Xlsx::XlsxFile book;
    QString error;
    ASSERT_TRUE(book.Open(file, &error)) << error.toStdString();
    const QString info = TestSupport::ProgramOutput(
        QStringLiteral("pdfinfo"),
        {dir.Path("pdf/") + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf")});
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(book.SheetNames().size()))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Templates, LibreOfficeStatementTest, ::testing::Range(0, kStatements));

}  // namespace
