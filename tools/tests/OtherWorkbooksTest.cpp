#include "tools/OtherWorkbooks.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "core/workbook/XlsxFile.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

TEST(OtherWorkbooksTest, TheFormsWorkbookHoldsItsThreeForms) {
    ScratchDir dir;
    QString error;
    ASSERT_TRUE(
        OtherWorkbooks::BuildAll(TestSupport::SourceDir() + QStringLiteral("/data/otherworkbooks"),
                                 dir.Path(QStringLiteral("out")), &error))
        << error.toStdString();
    Xlsx::XlsxFile book;
    ASSERT_TRUE(book.Open(dir.Path(QStringLiteral("out/财务实用小表格.xlsx")), &error))
        << error.toStdString();
    EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("账簿封面"), QStringLiteral("借款单"),
                                              QStringLiteral("差旅费报销单")}));
    EXPECT_EQ(book.CellText(0, 4, 2), QStringLiteral("会 计 账 簿"));
    EXPECT_EQ(book.CellText(1, 2, 2), QStringLiteral("借　款　单"));
    EXPECT_EQ(book.CellText(2, 2, 2), QStringLiteral("差 旅 费 报 销 单"));
    // The claim's sums are formulas the spreadsheet program computes.
    EXPECT_EQ(book.CellFormula(2, 7, 14), QStringLiteral("SUM(I7:M7)"));
    EXPECT_EQ(book.CellFormula(2, 13, 14), QStringLiteral("SUM(N7:N12)"));
    EXPECT_EQ(book.CellFormula(2, 14, 14), QStringLiteral("L14-N13"));
    EXPECT_TRUE(book.PageSetupOf(2).landscape);
    EXPECT_EQ(book.CellStyleAt(1, 4, 2).borders, Xlsx::kBorderAll);
    EXPECT_FALSE(book.Merges(1).empty());
}

// The forms are printed to be filled in by hand: LibreOffice (headless, default settings) prints
// each one on a single page, not with its right edge on a second sheet of paper.
TEST(OtherWorkbooksTest, LibreOfficePrintsEachFormOnOnePage) {
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "soffice is not installed";
    }
    ScratchDir dir;
    QString error;
    ASSERT_TRUE(
        OtherWorkbooks::BuildAll(TestSupport::SourceDir() + QStringLiteral("/data/otherworkbooks"),
                                 dir.Path(QStringLiteral("out")), &error))
        << error.toStdString();
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, dir.Path(QStringLiteral("profile")), QStringLiteral("pdf"),
        {dir.Path(QStringLiteral("out/财务实用小表格.xlsx"))}, dir.Path(QStringLiteral("pdf"))));
    const QString info = TestSupport::ProgramOutput(
        QStringLiteral("pdfinfo"), {dir.Path(QStringLiteral("pdf/财务实用小表格.pdf"))});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.toStdString();
}

TEST(OtherWorkbooksTest, FaultsNameTheLine) {
    ScratchDir dir;
    const struct {
        const char* source;
        const char* reason;
    } cases[] = {
        {"sheet\tA\nwidth\tB\n", ":2: width needs"},
        {"sheet\tA\nheight\t0\t20\n", ":2: height needs"},
        {"merge\tA1:\n", ":1: merge needs"},
        {"box\tB2:A1\n", ":1: box needs"},
        {"# comment\nA1\tx\tbold\n", ":2: unknown style bold"},
        {"frame\tA1\n", ":1: unknown instruction frame"},
        {"page\tupright\t9\n", ":1: page needs"},
        {"sheet\ta/b\n", ":1: sheet needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = dir.WriteFile(QStringLiteral("bad.tsv"), c.source);
        const QString target = dir.Path(QStringLiteral("bad.xlsx"));
        QString error;
        EXPECT_FALSE(OtherWorkbooks::BuildWorkbook(source, target, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

}  // namespace
