// The month report in a real spreadsheet program: LibreOffice (headless, default settings)
// converts a report to CSV with the figures written and the sheets' own sums, one of them over
// another sheet, computed from them; and a report that a running LibreOffice holds open is left
// as it is by the next period end.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "core/workbook/NewWorkbook.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/MonthReport.h"
#include "reports/periodend/ReportCellWalk.h"
#include "tests/support/SofficeRuns.h"
#include "tests/support/SpreadsheetProgram.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

// "v:<text>" gives <text>; series are not used here.
class Values final : public ReportCellFormulas {
public:
    FormulaResult Single(const QString& formula) override {
        return {true, formula.startsWith(QLatin1String("v:")) ? formula.mid(2) : formula, {}};
    }
    SeriesResult SeriesOf(Series, const QString&) override { return {}; }
};

class MonthReportSofficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        soffice_ = TestSupport::FindSoffice();
        if (soffice_.isEmpty()) {
            GTEST_SKIP() << "soffice is not installed";
        }
        sys_ = dir_.MakeDir(QStringLiteral("sysdata"));
        reports_ = dir_.MakeDir(QStringLiteral("reports"));
        bbdy_ = sys_ + BbdyFileName(3);
        report_ = reports_ + MonthReportFileName(3, 2012, 12);
        // Sheet 1: two figures and their sum; sheet 2: twice that sum, read across sheets.
        Xlsx::NewWorkbook nb;
        Xlsx::NewSheet& first = nb.AddSheet(QStringLiteral("资产负债表"));
        first.SetText(1, 1, QStringLiteral("货币资金"));
        first.SetText(1, 2, QStringLiteral("？v:1500.25"));
        first.SetText(2, 1, QStringLiteral("应收账款"));
        first.SetText(2, 2, QStringLiteral("?v:2000"));
        first.SetText(3, 1, QStringLiteral("合计"));
        first.SetFormula(3, 2, QStringLiteral("SUM(B1:B2)"), 0, 999);  // a stale cached result
        Xlsx::NewSheet& second = nb.AddSheet(QStringLiteral("利润表"));
        second.SetText(1, 1, QStringLiteral("?v:华夏机械"));
        second.SetFormula(2, 1, QStringLiteral("'资产负债表'!B3*2"), 0, 999);
        QString error;
        ASSERT_TRUE(nb.Save(bbdy_, &error)) << error.toStdString();
    }

    MonthReportOutcome Make() {
        Values values;
        memo_.lines.clear();
        return MakeMonthReport(bbdy_, report_, sys_, BbdyFileName(3), values, memo_, nullptr);
    }

    TestSupport::ScratchDir dir_;
    QString soffice_, sys_, reports_, bbdy_, report_;
    MemoLines memo_;
};

TEST_F(MonthReportSofficeTest, FiguresAndSumsInLibreOffice) {
    ASSERT_EQ(Make(), MonthReportOutcome::Written);
    const QString out = dir_.MakeDir(QStringLiteral("csv"));
    // Every sheet to its own file "<name>-<sheet>.csv".
    ASSERT_TRUE(TestSupport::ConvertWithSoffice(
        soffice_, dir_.Path(QStringLiteral("profile")),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                       "false,-1"),
        {report_}, out));
    const QString stem = QFileInfo(report_).completeBaseName();
    const auto first = TestSupport::ParseCsv(
        TestSupport::ReadFile(out + stem + QStringLiteral("-资产负债表.csv")));
    const auto second =
        TestSupport::ParseCsv(TestSupport::ReadFile(out + stem + QStringLiteral("-利润表.csv")));
    EXPECT_EQ(TestSupport::CsvAt(first, 1, 2), QStringLiteral("1500.25"));
    EXPECT_EQ(TestSupport::CsvAt(first, 2, 2), QStringLiteral("2000"));
    EXPECT_EQ(TestSupport::CsvAt(first, 3, 2), QStringLiteral("3500.25"));
    EXPECT_EQ(TestSupport::CsvAt(second, 1, 1), QStringLiteral("华夏机械"));
    EXPECT_EQ(TestSupport::CsvAt(second, 2, 1), QStringLiteral("7000.5"));
}

TEST_F(MonthReportSofficeTest, ReportHeldOpenByLibreOfficeIsLeftAlone) {
    ASSERT_EQ(Make(), MonthReportOutcome::Written);
    const QByteArray before = TestSupport::ReadFile(report_);
    const TestSupport::SofficeTurn turn;
    ASSERT_TRUE(turn.Refusal().isEmpty()) << turn.Refusal().toStdString();
    QProcess office;
    office.start(soffice_, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=file://") +
                                dir_.Path(QStringLiteral("profile-open")),
                            report_});
    ASSERT_TRUE(office.waitForStarted(TestSupport::kHangMs));
    // Open once LibreOffice has made its lock file; it cannot open the report without.
    const bool locked =
        TestSupport::WaitUntil([&] {
            return QFileInfo::exists(SpreadsheetLockFile(report_)) || office.waitForFinished(1);
        }) &&
        QFileInfo::exists(SpreadsheetLockFile(report_));
    if (locked) {
        EXPECT_EQ(Make(), MonthReportOutcome::Locked);
        EXPECT_EQ(memo_.lines, ReportLockedLines(report_));
        EXPECT_EQ(TestSupport::ReadFile(report_), before);
    }
    office.kill();
    office.waitForFinished(TestSupport::kHangMs);
    QFile::remove(SpreadsheetLockFile(report_));
    ASSERT_TRUE(locked) << "LibreOffice did not open the report "
                        << (office.exitStatus() == QProcess::NormalExit
                                ? "(it ended without opening it)"
                                : "within the deadline");
    // Closed: the next run replaces it.
    EXPECT_EQ(Make(), MonthReportOutcome::Written);
}

}  // namespace
