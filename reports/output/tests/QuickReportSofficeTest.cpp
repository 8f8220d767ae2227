// A generated quick report in a real spreadsheet program: LibreOffice (headless, default
// settings) converts the copy to CSV with the figures of the shared test account set written and
// the sheet's own sums computed from them; the second sheet keeps its formula text.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/workbook/NewWorkbook.h"
#include "reports/output/QtBBCore.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"

namespace {

TEST(QuickReportSofficeTest, FiguresAndSumsInLibreOffice) {
    const QString soffice = TestSupport::FindSoffice();
    if (soffice.isEmpty()) {
        // The skip leaves the test here, before any folder is made or process state is changed.
        GTEST_SKIP() << "soffice is not installed";
    }
    TestSupport::ScratchDir dir;
    ResetProcessState();
    SysDataDir = dir.MakeDir(QStringLiteral("sysdata"));
    QString error;
    ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + QStringLiteral("cw1.mdb"), &error))
        << error.toStdString();
    const QString quick = dir.MakeDir(QStringLiteral("快捷报表"));
    const QString reports = dir.MakeDir(QStringLiteral("报表"));
    const QString name = QStringLiteral("快捷表_资金.xlsx");
    {
        Xlsx::NewWorkbook nb;
        Xlsx::NewSheet& first = nb.AddSheet(QStringLiteral("资金"));
        first.SetText(1, 1, QStringLiteral("?DWMC()"));
        first.SetText(2, 1, QStringLiteral("库存现金"));
        first.SetText(2, 2, QStringLiteral("?CW(1001,6)"));
        first.SetText(3, 1, QStringLiteral("银行存款"));
        // Written with the full-width question mark, while the cash line above uses the ASCII one;
        // both must be filled.
        first.SetText(3, 2, QStringLiteral("？CW(1002,6)"));
        first.SetText(4, 1, QStringLiteral("合计"));
        // SUM passes over text in a range, so the total comes out right only if the run writes B2
        // and B3 as numbers rather than as digits in text cells.
        first.SetFormula(4, 2, QStringLiteral("SUM(B2:B3)"), 0, 1);  // a stale cached result
        Xlsx::NewSheet& second = nb.AddSheet(QStringLiteral("备用"));
        second.SetText(1, 1, QStringLiteral("?CW(1002,6)"));
        // Refers to B4 of the first sheet, so the program must work this out from the new figures
        // although the run leaves the second sheet alone.
        second.SetFormula(2, 1, QStringLiteral("'资金'!B4*2"), 0, 1);
        ASSERT_TRUE(nb.Save(quick + name, &error)) << error.toStdString();
    }
    QtBBRunInput input;
    input.quickFile = quick + name;
    input.reportFile = reports + name;
    input.set.dbFile = QStringLiteral("cw1.mdb");
    input.set.dwmc = QStringLiteral("华夏机械有限公司");
    input.set.beginYear = 2023;
    input.set.beginMonth = 4;
    input.year = 2024;
    input.month = 6;
    MessageRecorder recorder;
    ASSERT_EQ(RunQuickReport(input, nullptr, &error), QtBBRunOutcome::Written)
        << error.toStdString();
    // The run is over and nothing below reads the database, so pooled connections need not be kept
    // through the conversion.
    DbDetail::DropIdle();

    const QString out = dir.MakeDir(QStringLiteral("csv"));
    // The profile folder lies in the scratch folder, which keeps the conversion apart from the
    // user's own settings. The last value of the filter text, -1, asks for every sheet in a file
    // of its own, hence the names below made of stem, hyphen and sheet name.
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice, dir.Path(QStringLiteral("profile")),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                       "false,-1"),
        {input.reportFile}, out));
    const QString stem = QFileInfo(input.reportFile).completeBaseName();
    const auto first =
        TestSupport::ParseCsv(TestSupport::ReadFile(out + stem + QStringLiteral("-资金.csv")));
    const auto second =
        TestSupport::ParseCsv(TestSupport::ReadFile(out + stem + QStringLiteral("-备用.csv")));
    EXPECT_EQ(TestSupport::CsvAt(first, 1, 1), QStringLiteral("华夏机械有限公司"));
    // The cash balance is taken from the output rather than fixed here, and the sums are checked
    // against it: B4 must be cash + 179100, and A2 of the second sheet twice that.
    const double cash = TestSupport::CsvAt(first, 2, 2).toDouble();
    EXPECT_EQ(TestSupport::CsvAt(first, 3, 2), QStringLiteral("179100"));
    EXPECT_DOUBLE_EQ(TestSupport::CsvAt(first, 4, 2).toDouble(), cash + 179100);
    EXPECT_EQ(TestSupport::CsvAt(second, 1, 1), QStringLiteral("?CW(1002,6)"));
    EXPECT_DOUBLE_EQ(TestSupport::CsvAt(second, 2, 1).toDouble(), 2 * (cash + 179100));
    // A plain TEST has no TearDown, so the process state is reset here for the tests that follow.
    ResetProcessState();
}

}  // namespace
