// The print job on the print tests' account set: the two queries (merged or not, in either line
// order, the range bound as numbers), the sheets it sends, and what it does when the range holds
// no voucher, the database cannot be read or the printer refuses a sheet.

#include "vouchers/print/MyPrintPZ2.h"

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingSheetOutput.h"
#include "vouchers/print/tests/PrintFixture.h"

namespace {

using RecordingOutput = TestSupport::RecordingSheetOutput;

class PzPrintJobTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(set_.Ok()) << set_.Error().toStdString(); }

    PzPrintSettings June(int pzh1 = 1, int pzh2 = 3) const {
        PzPrintSettings s;
        s.dbName = set_.Db();
        s.dwmc = QStringLiteral("华夏机械有限公司");
        s.year = 2024;
        s.month = 6;
        s.pzh1 = pzh1;
        s.pzh2 = pzh2;
        s.shtsPerPg = 2;
        s.lnsPerSht = 5;
        return s;
    }
    PzPrintSettings July(bool merge) const {
        PzPrintSettings s = June(1, 2);
        s.month = 7;
        s.merge = merge;
        s.fzkm = true;
        return s;
    }
    static QStringList Summaries(const std::vector<PzPrintLine>& lines, int pzh) {
        QStringList out;
        for (const PzPrintLine& l : lines) {
            if (l.pzh == pzh) {
                out << QStringLiteral("%1 %2").arg(l.kjdm).arg(l.jfje + l.dfje);
            }
        }
        return out;
    }

    PrintTest::PrintSet set_;
    MessageRecorder messages_;
};

TEST_F(PzPrintJobTest, TheQueriesCountTheLinesTheyPrint) {
    std::vector<PzPrintVoucher> vouchers;
    std::vector<PzPrintLine> lines;
    QString error;
    ASSERT_TRUE(ReadPzPrintVouchers(June(), &vouchers, &error)) << error.toStdString();
    ASSERT_TRUE(ReadPzPrintLines(June(), &lines, &error)) << error.toStdString();
    ASSERT_EQ(vouchers.size(), 3u);
    EXPECT_EQ(vouchers[0].rows, 3);
    EXPECT_EQ(vouchers[1].rows, 7);
    EXPECT_EQ(vouchers[2].rows, 5);
    EXPECT_DOUBLE_EQ(vouchers[1].jfHJ, 880);
    EXPECT_DOUBLE_EQ(vouchers[1].dfHJ, 880);
    EXPECT_EQ(lines.size(), 15u);
    // Names come from the saved query: the account's full name and the item.
    EXPECT_FALSE(lines[0].kjkmmc.isEmpty());
    EXPECT_EQ(lines[0].fzkmmc, QStringLiteral("财务部"));
    EXPECT_EQ(lines[10].jfsl, 2.5);
    EXPECT_EQ(lines[0].zdRen, QStringLiteral("张三"));
    EXPECT_EQ(lines[0].day, 3);
    // Entry order, or debit lines first by amount then the credit lines.
    EXPECT_EQ(Summaries(lines, 2),
              (QStringList{"1001 880", "6602002 300", "6602002 100", "6602002 200", "6602002 50",
                           "6602002 150", "6602002 80"}));
    PzPrintSettings debitsFirst = June();
    debitsFirst.pzOrder = QStringLiteral("1");
    ASSERT_TRUE(ReadPzPrintLines(debitsFirst, &lines, &error));
    EXPECT_EQ(Summaries(lines, 2),
              (QStringList{"6602002 50", "6602002 80", "6602002 100", "6602002 150", "6602002 200",
                           "6602002 300", "1001 880"}));
}

TEST_F(PzPrintJobTest, MergingAddsLinesOfOneSummaryAndAccountWhoeverEnteredThem) {
    // July's voucher 1: 办公费 100 by 张三 and 50 by 李四 under one summary, against 现金 150.
    std::vector<PzPrintVoucher> vouchers;
    std::vector<PzPrintLine> lines;
    QString error;
    ASSERT_TRUE(ReadPzPrintVouchers(July(true), &vouchers, &error)) << error.toStdString();
    ASSERT_TRUE(ReadPzPrintLines(July(true), &lines, &error)) << error.toStdString();
    ASSERT_EQ(vouchers.size(), 2u);
    EXPECT_EQ(vouchers[0].rows, 2);
    EXPECT_EQ(vouchers[1].rows, 2);
    // The counts agree with the lines, voucher by voucher.
    EXPECT_EQ(Summaries(lines, 1), (QStringList{"6602002 150", "1001 150"}));
    EXPECT_EQ(Summaries(lines, 2).size(), 2);
    EXPECT_EQ(lines[0].fzkmmc, QString());  // merged: no item name, no quantity
    EXPECT_EQ(lines[0].zdRen, QStringLiteral("张三"));
    // Laid out two lines a form, one form a sheet: each voucher on its own sheet with its total.
    PzPrintJob job;
    PzPrintSettings s = July(true);
    s.lnsPerSht = 2;
    s.shtsPerPg = 1;
    s.pause = false;
    job.Apply(s);
    RecordingOutput out;
    EXPECT_EQ(job.PrintPzPages(out), SheetRunResult::Printed);
    ASSERT_EQ(out.sheets.size(), 2u);
    for (const PrintSheet& sheet : out.sheets) {
        EXPECT_NE(sheet.FindText(kPzTotal), nullptr);
    }
    EXPECT_NE(out.sheets[0].FindText(QStringLiteral("凭证号：1(1/1)")), nullptr);
    EXPECT_NE(out.sheets[1].FindText(QStringLiteral("提取现金")), nullptr);
    EXPECT_EQ(out.sheets[0].FindText(QStringLiteral("提取现金")), nullptr);
    // Unmerged the same voucher prints three lines with the item.
    ASSERT_TRUE(ReadPzPrintLines(July(false), &lines, &error));
    EXPECT_EQ(Summaries(lines, 1), (QStringList{"6602002 100", "6602002 50", "1001 150"}));
    EXPECT_EQ(lines[0].fzkmmc, QStringLiteral("财务部"));
}

TEST_F(PzPrintJobTest, TheRangeIsBound) {
    std::vector<PzPrintVoucher> vouchers;
    QString error;
    ASSERT_TRUE(ReadPzPrintVouchers(June(2, 2), &vouchers, &error));
    ASSERT_EQ(vouchers.size(), 1u);
    EXPECT_EQ(vouchers[0].pzh, 2);
    // Another year, month or range holds nothing.
    for (PzPrintSettings s : {June(4, 9), June(3, 1)}) {
        ASSERT_TRUE(ReadPzPrintVouchers(s, &vouchers, &error));
        EXPECT_TRUE(vouchers.empty());
    }
}

TEST_F(PzPrintJobTest, PrintingSendsEverySheetWithThePauseBetween) {
    PzPrintJob job;
    job.Apply(June());
    EXPECT_EQ(job.Target(), 0);
    RecordingOutput out;
    EXPECT_EQ(job.PrintPzPages(out), SheetRunResult::Printed);
    EXPECT_EQ(job.Target(), 2);
    EXPECT_EQ(job.PageCount(), 2);
    ASSERT_EQ(out.sheets.size(), 2u);
    EXPECT_EQ(messages_.Texts(), QStringList{kPageBreakPauseMsg});
    EXPECT_NE(out.sheets[1].FindText(QStringLiteral("凭证号：2(2/2)")), nullptr);
    // One sheet alone; the preview of a page of the job.
    RecordingOutput single;
    EXPECT_EQ(job.PrintPzPage(single, 2), SheetRunResult::Printed);
    ASSERT_EQ(single.sheets.size(), 1u);
    EXPECT_EQ(job.PrintPzPage(single, 3), SheetRunResult::Nothing);
    FakeTextMetrics metrics;
    PzTargetMeasures preview{PzTarget::Preview, &metrics, 768, 1092, 96, 96};
    EXPECT_NE(job.PreviewPage(preview, 1).FindText(QStringLiteral("凭证号：1(1/1)")), nullptr);
    EXPECT_EQ(job.Target(), 1);
    // After the rows were released they are read again.
    job.ClosePzPrintQueries();
    EXPECT_FALSE(job.HasRows());
    EXPECT_EQ(job.PrintPzPage(single, 1), SheetRunResult::Printed);
    EXPECT_EQ(single.sheets.size(), 2u);
}

TEST_F(PzPrintJobTest, NoVoucherSendsNothingSilentlyAndFailuresAreTold) {
    PzPrintJob job;
    job.Apply(June(20, 30));
    RecordingOutput out;
    EXPECT_EQ(job.PrintPzPages(out), SheetRunResult::Nothing);
    EXPECT_TRUE(out.sheets.empty());
    EXPECT_EQ(messages_.Count(), 0);
    EXPECT_EQ(job.PageCount(), 0);
    // The printer refuses: the run stops; nothing counts as printed.
    job.Apply(June());
    out.refuseAll = true;
    EXPECT_EQ(job.PrintPzPages(out), SheetRunResult::Failed);
    EXPECT_EQ(messages_.Count(), 0);  // the output has told the operator itself
    // A database that cannot be read is told, not taken for an empty range.
    PzPrintSettings missing = June();
    missing.dbName = set_.Path(QStringLiteral("gone.mdb"));
    job.Apply(missing);
    EXPECT_EQ(job.PrintPzPages(out), SheetRunResult::Nothing);
    ASSERT_EQ(messages_.Count(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("读取要打印的凭证失败！")));
}

TEST(PzPrintZoomTest, ZoomToFontSize) {
    const struct {
        int zoom;
        int size;
    } cases[] = {{100, 9}, {70, 6}, {80, 7}, {90, 8}, {110, 10}, {130, 12}, {150, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(PzFontSizeOfZoom(c.zoom), c.size) << c.zoom;
    }
}

}  // namespace
