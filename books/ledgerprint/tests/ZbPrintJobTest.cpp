// The ledger print run on the shared test account set: the rows of each book kind with the month
// range and the fill-up, the totals-only general ledger, the forms and account lines of the item
// ledgers and the journal, rows read once per account whatever the target, the printed pages
// with their pauses (an account without rows sending nothing and keeping its pause), and a
// ledger that cannot be read, told once.

#include "books/ledgerprint/MyPrintZB2.h"

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingSheetOutput.h"

namespace {

using TestSupport::RecordingSheetOutput;

LedgerPrintRequest Accounts(LedgerPrintKind kind, const QStringList& codes,
                            const QStringList& names) {
    LedgerPrintRequest r;
    r.kind = kind;
    r.kmDm = codes;
    r.kmMc = names;
    for (int i = 0; i < codes.size(); ++i) {
        r.kmSx << 0;
    }
    r.fzDm = QStringList{QString()};
    r.fzMc = QStringList{QString()};
    r.fzSx = QList<int>{0};
    r.fzDwmc = QStringList{QString()};
    return r;
}

struct Item {
    const char* id;
    const char* name;
    int sx;
    const char* unit;
};

LedgerPrintRequest Items(LedgerPrintKind kind, const QString& code, const QString& name, int kmSx,
                         std::initializer_list<Item> items) {
    LedgerPrintRequest r;
    r.kind = kind;
    r.kmDm = QStringList{code};
    r.kmMc = QStringList{name};
    r.kmSx = QList<int>{kmSx};
    for (const Item& item : items) {
        r.fzDm << QString::fromLatin1(item.id);
        r.fzMc << QString::fromUtf8(item.name);
        r.fzSx << item.sx;
        r.fzDwmc << QString::fromUtf8(item.unit);
    }
    return r;
}

class ZbPrintJobTest : public ::testing::Test {
protected:
    ZbPrintJobTest() {
        preview_.target = ZbTarget::Preview;
        preview_.metrics = &metrics_;
        preview_.pageWidth = 768;
        preview_.pageHeight = 1092;
    }
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    ZbPrintSettings Run(LedgerPrintKind kind, int month1 = 1, int month2 = 12) const {
        ZbPrintSettings s;
        s.dbName = QStringLiteral("cw1.mdb");
        s.dwmc = QStringLiteral("华夏机械有限公司");
        s.kind = kind;
        s.year = 2023;
        s.month1 = month1;
        s.month2 = month2;
        s.pause = false;
        return s;
    }
    // The texts of a previewed page.
    QStringList Shown(ZbPrintJob& job, int kmNo, int pgNo) {
        QStringList texts;
        const PrintSheet page = job.PreviewPage(preview_, kmNo, pgNo);
        for (const PrintStep* step : page.Texts()) {
            texts << step->text;
        }
        return texts;
    }

    BookTest::AccountSetFolder set_;
    MessageRecorder messages_;
    FakeTextMetrics metrics_;
    ZbTargetMeasures preview_;
};

TEST_F(ZbPrintJobTest, TheDetailLedgerKeepsItsMonthsAndFillsUpToDecember) {
    ZbPrintJob job;
    const LedgerPrintRequest cash = Accounts(LedgerPrintKind::DetailLedger, {"1001"}, {"库存现金"});
    const struct {
        int month1, month2;
        int rows;  // the ledger's rows and the fill-up rows
        bool april, june;
    } cases[] = {
        {1, 12, 8 + 6, true, true},  // June is the last month: July to December filled up
        {3, 5, 4, true, false},      // no fill-up before December
        {6, 12, 4 + 6, false, true},
        {7, 12, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month1 << "-" << c.month2);
        job.Apply(Run(LedgerPrintKind::DetailLedger, c.month1, c.month2), cash);
        const QStringList texts = Shown(job, 1, 1);
        EXPECT_EQ(job.Account().rowCount, c.rows);
        EXPECT_EQ(texts.contains(QStringLiteral("提取现金")), c.april);
        EXPECT_EQ(texts.contains(QStringLiteral("支付办公费")), c.june);
        EXPECT_EQ(job.Form(), 2);
    }
    // The fill-up rows carry the year's totals and the balance after the last movement.
    job.Apply(Run(LedgerPrintKind::DetailLedger), cash);
    (void)Shown(job, 1, 1);
    EXPECT_EQ(job.Account().fillUp.jfje, QStringLiteral("4,000.00"));
    EXPECT_EQ(job.Account().fillUp.dfje, QStringLiteral("2,700.00"));
    EXPECT_EQ(job.Account().fillUp.yeje, QStringLiteral("6,300.00"));
    EXPECT_EQ(job.Account().title, QStringLiteral("科目：1001   库存现金"));
    EXPECT_EQ(job.PageCount(), 1);
}

TEST_F(ZbPrintJobTest, TheTotalsOnlyGeneralLedgerShowsTheMonthEndBalances) {
    ZbPrintJob job;
    const LedgerPrintRequest cash =
        Accounts(LedgerPrintKind::GeneralLedger, {"1001"}, {"库存现金"});
    ZbPrintSettings s = Run(LedgerPrintKind::GeneralLedger);
    s.addTo12LJ = false;
    job.Apply(s, cash);
    QStringList texts = Shown(job, 1, 1);
    EXPECT_EQ(job.Form(), 1);
    EXPECT_FALSE(texts.contains(QStringLiteral("提取现金")));
    EXPECT_EQ(job.Account().dataRows, 5);
    EXPECT_TRUE(texts.contains(QStringLiteral("7,000.00")));  // April's 月计
    EXPECT_TRUE(texts.contains(QStringLiteral("6,300.00")));  // June's
    EXPECT_TRUE(texts.contains(QStringLiteral("   总分类账   ")));
    // With the voucher rows, the 月计 rows show no balance.
    s.zzHz = false;
    job.Apply(s, cash);
    texts = Shown(job, 1, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("提取现金")));
    EXPECT_EQ(job.Account().dataRows, 8);
    EXPECT_EQ(texts.count(QStringLiteral("6,300.00")), 1);  // the last voucher row only
    // The detail ledger ignores the setting.
    s.zzHz = true;
    s.kind = LedgerPrintKind::DetailLedger;
    LedgerPrintRequest detail = cash;
    detail.kind = LedgerPrintKind::DetailLedger;
    job.Apply(s, detail);
    (void)Shown(job, 1, 1);
    EXPECT_EQ(job.Account().dataRows, 8);
}

TEST_F(ZbPrintJobTest, ItemLedgersAndTheJournalTakeTheirForms) {
    ZbPrintJob job;
    const struct {
        LedgerPrintRequest lists;
        int form;
        const char* title;
        std::vector<const char*> shown;
    } cases[] = {
        {Items(LedgerPrintKind::ItemLedger, "1122", "应收账款", 1,
               {{"1", "华东公司", 0, ""}, {"2", "华南公司", 0, ""}}),
         3,
         "科目：1122   应收账款   华东公司",
         {"销售商品", "收到货款", "日记账「Ⅰ式」"}},
        {Items(LedgerPrintKind::ItemLedger, "1403001", "原材料  钢材", 4,
               {{"5", "螺纹钢", 0, "吨"}}),
         6,
         "科目：1403001   原材料  钢材   螺纹钢",
         {"计量单位：吨", "购入钢材", "2.0000", "4,100.0000", "数量"}},
        {Items(LedgerPrintKind::ItemLedger, "1002002001", "中国银行美元户", 1,
               {{"4", "中行美元账户", 1, ""}}),
         5,
         "科目：1002002001   中国银行美元户   中行美元账户",
         {"美元收款", "1,000.0000", "7.1000", "外币", "汇率"}},
        {Items(LedgerPrintKind::ItemLedger, "6602002", "管理费用  办公费", 6,
               {{"10", "财务部", 0, ""}}),
         4,
         "科目：6602002   管理费用  办公费   财务部",
         {"差旅费", "  明细分类账  "}},
        {Items(LedgerPrintKind::Journal, "1002001", "银行存款  工商银行", 2, {{"0", "", 0, ""}}),
         8,
         "科目：1002001   银行存款  工商银行   ",
         {"转账支票", "ZZ001", "华东公司", "对方单位"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        job.Apply(Run(c.lists.kind), c.lists);
        const QStringList texts = Shown(job, 1, 1);
        EXPECT_EQ(job.Form(), c.form);
        EXPECT_EQ(job.AccountCount(), c.lists.fzDm.size());
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title))) << texts.join(u'|').toStdString();
        for (const char* text : c.shown) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
        }
    }
    // The second item of 1122 has its own rows.
    job.Apply(Run(LedgerPrintKind::ItemLedger), cases[0].lists);
    const QStringList second = Shown(job, 2, 1);
    EXPECT_TRUE(second.contains(QStringLiteral("科目：1122   应收账款   华南公司")));
    EXPECT_FALSE(second.contains(QStringLiteral("销售商品")));
    EXPECT_EQ(messages_.Count(), 0);
}

TEST_F(ZbPrintJobTest, PagingWithinAnAccountReadsNothingAgain) {
    ZbPrintJob job;
    ZbPrintSettings s = Run(LedgerPrintKind::DetailLedger);
    s.lnsPerPg = 5;
    job.Apply(s,
              Accounts(LedgerPrintKind::DetailLedger, {"1001", "1122"}, {"库存现金", "应收账款"}));
    EXPECT_EQ(job.Target(), 0);
    RecordingSheetOutput out;
    const struct {
        bool printer;
        int kmNo, pgNo;
        int reads;  // since the job was made
    } steps[] = {
        {false, 1, 1, 1}, {false, 1, 2, 1}, {true, 1, 3, 1},  {false, 1, 1, 1},
        {false, 2, 1, 2}, {true, 2, 1, 2},  {false, 1, 2, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.kmNo << "/" << step.pgNo);
        if (step.printer) {
            EXPECT_EQ(job.PrintPage(out, step.kmNo, step.pgNo), SheetRunResult::Printed);
        } else {
            EXPECT_FALSE(job.PreviewPage(preview_, step.kmNo, step.pgNo).IsEmpty());
        }
        EXPECT_EQ(job.Reads(), step.reads);
        EXPECT_EQ(job.CurKm(), step.kmNo);
        EXPECT_EQ(job.Target(), step.printer ? 2 : 1);
    }
    EXPECT_EQ(job.PageCount(), 3);  // 14 rows, 5 a page
    // New settings, or released rows, read again.
    job.Apply(s, job.Lists());
    (void)job.PreviewPage(preview_, 1, 2);
    EXPECT_EQ(job.Reads(), 4);
    job.CloseZbQueries();
    EXPECT_FALSE(job.HasRows());
    (void)job.PreviewPage(preview_, 1, 2);
    EXPECT_EQ(job.Reads(), 5);
    // Accounts and pages outside the run draw nothing.
    for (const auto& [km, pg] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 4}}) {
        EXPECT_TRUE(job.PreviewPage(preview_, km, pg).IsEmpty()) << km << "/" << pg;
        EXPECT_EQ(job.PrintPage(out, km, pg), SheetRunResult::Nothing) << km << "/" << pg;
    }
}

TEST_F(ZbPrintJobTest, PrintingEveryAccountPausesBetweenEveryTwoPagesAndSkipsAnEmptyOne) {
    ZbPrintJob job;
    ZbPrintSettings s = Run(LedgerPrintKind::DetailLedger);
    s.lnsPerPg = 5;
    s.pause = true;
    // 1001: 14 rows on 3 pages; 1999 has no rows; 6602002: its rows on pages of its own.
    job.Apply(s, Accounts(LedgerPrintKind::DetailLedger, {"1001", "1999", "6602002"},
                          {"库存现金", "无此科目", "办公费"}));
    RecordingSheetOutput out;
    EXPECT_EQ(job.PrintZbPage(out), SheetRunResult::Printed);
    const int lastPages = job.PageCount();
    ASSERT_GT(lastPages, 0);
    ASSERT_EQ(int(out.sheets.size()), 3 + lastPages);
    EXPECT_EQ(out.finished, 1);
    // Two pauses inside 1001, one after it, one after the empty account, and those of 6602002.
    EXPECT_EQ(messages_.Count(), 2 + 1 + 1 + (lastPages - 1));
    for (const QString& text : messages_.Texts()) {
        EXPECT_EQ(text, kPageBreakPauseMsg);
    }
    EXPECT_TRUE(out.sheets[0].FindText(QStringLiteral("第1/3页")));
    EXPECT_TRUE(out.sheets[3].FindText(QStringLiteral("科目：6602002   办公费")));
    // One account's pages: pauses only between them; the empty account sends nothing at all.
    messages_.Clear();
    RecordingSheetOutput one;
    EXPECT_EQ(job.PrintZbPages(one, 1), SheetRunResult::Printed);
    EXPECT_EQ(one.sheets.size(), 3u);
    EXPECT_EQ(messages_.Count(), 2);
    RecordingSheetOutput none;
    EXPECT_EQ(job.PrintZbPages(none, 2), SheetRunResult::Nothing);
    EXPECT_EQ(job.PrintPage(none, 2, 1), SheetRunResult::Nothing);
    EXPECT_TRUE(none.sheets.empty());
    EXPECT_EQ(none.finished, 0);
    // The preview shows its no-data line.
    EXPECT_TRUE(Shown(job, 2, 1).contains(QStringLiteral("【科目：1999   无此科目】没有数据！")));
    EXPECT_EQ(job.PageCount(), 0);
    // A printer that refuses stops the run.
    RecordingSheetOutput refusing;
    refusing.refuseAll = true;
    EXPECT_EQ(job.PrintZbPage(refusing), SheetRunResult::Failed);
}

TEST_F(ZbPrintJobTest, ALedgerThatCannotBeReadIsToldOnceAndDrawsNothing) {
    ZbPrintJob job;
    ZbPrintSettings s = Run(LedgerPrintKind::DetailLedger);
    s.dbName = QStringLiteral("cw404.mdb");
    job.Apply(s,
              Accounts(LedgerPrintKind::DetailLedger, {"1001", "1122"}, {"库存现金", "应收账款"}));
    EXPECT_TRUE(job.PreviewPage(preview_, 1, 1).IsEmpty());
    ASSERT_EQ(messages_.Count(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(
        QStringLiteral("【科目：1001   库存现金】的账簿数据读取失败，不能打印！")))
        << messages_.LastText().toStdString();
    EXPECT_EQ(job.PageCount(), 0);
    // Paging within it says nothing more; printing every account tells each one once.
    (void)job.PreviewPage(preview_, 1, 1);
    EXPECT_EQ(messages_.Count(), 1);
    RecordingSheetOutput out;
    EXPECT_EQ(job.PrintZbPage(out), SheetRunResult::Nothing);
    EXPECT_TRUE(out.sheets.empty());
    EXPECT_EQ(messages_.Count(), 2);
    EXPECT_TRUE(messages_.LastText().contains(QStringLiteral("科目：1122   应收账款")));
}

TEST(ZbPrintZoomTest, ZoomToFontSize) {
    const struct {
        int zoom;
        int size;
    } cases[] = {{100, 9}, {70, 6}, {80, 7}, {90, 8}, {110, 10}, {130, 12}, {150, 14}, {155, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZbFontSizeOfZoom(c.zoom), c.size) << c.zoom;
    }
}

}  // namespace
