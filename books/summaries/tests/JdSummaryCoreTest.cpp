// The account summary's rules on the shared test account set with its additions for balances:
// the rows of each level, the totals to the cent, the voucher and attachment counts and what a
// double click hands the detail ledger pop-up.

#include "books/summaries/JdSummaryCore.h"

#include <gtest/gtest.h>

#include "books/tests/BookQueryTestHelpers.h"
#include "tests/support/QtPrinters.h"

namespace {

using JdSummary::Level;

// The grid rows of a summary as "a|b|…" lines, those of `code` only when given.
QStringList Rows(const DbQuery& qry, Level level, const QString& code = QString()) {
    const std::vector<QString> cells = JdSummary::GridRows(qry, level);
    QStringList rows;
    for (size_t r = 0; r + JdSummary::kColCount <= cells.size(); r += JdSummary::kColCount) {
        QStringList row;
        for (size_t c = 0; c < static_cast<size_t>(JdSummary::kColCount); ++c) {
            row << cells[r + c];
        }
        if (code.isEmpty() || row[3] == code) {
            rows << row.join(u'|');
        }
    }
    return rows;
}

class JdSummaryCoreTest : public ::testing::Test {
protected:
    JdSummaryCoreTest() : set_({TestSupport::BalancesFixtureScript()}) {}
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    std::unique_ptr<DbQuery> Open(Level level, int year, int month1, int month2) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(JdSummary::OpenSummary(q, set_.Db(), level, year, month1, month2))
            << (q ? q->ErrorText().toStdString() : std::string());
        return q;
    }

    // A voucher line of 2026 (the fixture has none): month, number, attachments, account,
    // item, debit and credit amount, credit quantity.
    void Line(int month, int pzh, int fjs, const char* kjdm, int fzdm1, double jf, double df,
              double dfSl = 0) {
        set_.Exec(QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                                 "kjsx, fzdm1, jfJE, dfJE, dfSL) VALUES "
                                 "(2026, ?, 1, ?, 1, ?, 'x', ?, 0, ?, ?, ?, ?)"),
                  {month, pzh, fjs, QString::fromLatin1(kjdm), fzdm1, jf, df, dfSl});
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(JdSummaryCoreTest, EachLevelGivesItsRowsAndColumns) {
    // June 2023: cash credited 700 in three lines, the bank's two leaves, steel issued (one ton),
    // revenue, office costs; a total of 0 leaves its cell empty.
    auto first = Open(Level::FirstLevel, 2023, 6, 6);
    EXPECT_EQ(
        Rows(*first, Level::FirstLevel),
        (QStringList{"1|2023|6|1001|库存现金|||700||", "2|2023|6|1002|银行存款||7800|700||",
                     "3|2023|6|1403|原材料|||4100||", "4|2023|6|5001|生产成本||4100|||",
                     "5|2023|6|6001|主营业务收入|||7100||", "6|2023|6|6602|管理费用||700|||"}));
    auto leaf = Open(Level::Leaf, 2023, 6, 6);
    EXPECT_EQ(Rows(*leaf, Level::Leaf).mid(1, 2),
              (QStringList{"2|2023|6|1002001|银行存款  工商银行||700|||",
                           "3|2023|6|1002002001|银行存款  外币存款  中国银行美元户||7100|700||"}));
    // The item level names the account and the item and adds the quantities (one ton of steel,
    // the foreign amounts of the dollar account).
    auto item = Open(Level::Item, 2023, 6, 6);
    EXPECT_EQ(Rows(*item, Level::Item, QStringLiteral("1403001")),
              QStringList{"4|2023|6|1403001|原材料  钢材|螺纹钢||4100||1"});
    EXPECT_EQ(Rows(*item, Level::Item, QStringLiteral("1002002001")),
              QStringList{"3|2023|6|1002002001|银行存款  外币存款  中国银行美元户|中行美元账户|"
                          "7100|700|1000|100"});
    // Months 4 to 12: ordered by code, then year and month.
    auto year = Open(Level::FirstLevel, 2023, 4, 12);
    QStringList months;
    for (const QString& row : Rows(*year, Level::FirstLevel, QStringLiteral("1001"))) {
        months << row.section(u'|', 2, 2);
    }
    EXPECT_EQ(months, (QStringList{"4", "6"}));
}

TEST_F(JdSummaryCoreTest, ItemsAreOrderedByTheirNamesAsChineseNamesAre) {
    // 二号项目 (id 7) comes before 一号项目 (id 6) in pinyin order, not in the order of the
    // characters' code points or of the ids.
    Line(1, 1, 0, "5001001", 6, 10, 0);
    Line(1, 1, 0, "5001001", 7, 20, 0);
    Line(1, 1, 0, "1403001", 5, 0, 30, 0.5);
    auto item = Open(Level::Item, 2026, 1, 1);
    EXPECT_EQ(Rows(*item, Level::Item),
              (QStringList{"1|2026|1|1403001|原材料  钢材|螺纹钢||30||0.5",
                           "2|2026|1|5001001|生产成本  直接材料|二号项目|20|||",
                           "3|2026|1|5001001|生产成本  直接材料|一号项目|10|||"}));
}

TEST_F(JdSummaryCoreTest, ColumnsByLevel) {
    struct Case {
        Level level;
        bool quantities;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {Level::FirstLevel, true, {28, 40, 30, 80, 180, -1, 100, 100, -1, -1}},
        {Level::Leaf, true, {28, 40, 30, 80, 180, -1, 100, 100, -1, -1}},
        {Level::Item, true, {28, 40, 30, 80, 180, 120, 100, 100, 100, 100}},
        {Level::Item, false, {28, 40, 30, 80, 180, 120, 100, 100, -1, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JdSummary::Widths(c.level, c.quantities), c.widths);
    }
    EXPECT_EQ(JdSummary::Heads().join(u','),
              QStringLiteral("行号,年,月,科目代码,科目名称,辅助科目,借方合计,贷方合计,☆ 借方合计,"
                             "☆ 贷方合计"));
    EXPECT_EQ(JdSummary::QueryName(Level::FirstLevel), QStringLiteral("JD_YM_kmzz"));
    EXPECT_EQ(JdSummary::QueryName(Level::Item), QStringLiteral("JD_YM_kmfz1"));
}

TEST_F(JdSummaryCoreTest, CellsAreDrawnAsTheirColumnsShowThem) {
    struct Case {
        int col, row;
        const char* text;
        const char* shown;
        bool left;
    };
    const Case cases[] = {
        {6, 1, "1234567.8", "1,234,567.80", false},  // right-justified in 12 characters
        {7, 3, "0.5", "        0.50", false},
        {8, 1, "1.5", "        1.5000", false},  // 14 characters, 4 decimals
        {9, 2, "-2", "       -2.0000", false},
        {6, 1, "", "", false},                  // a total of 0 stays empty
        {6, 0, "借方合计", "借方合计", false},  // the heads as they are
        {3, 1, " 1001 ", "1001", true},
        {4, 1, "库存现金", "库存现金", true},
        {5, 1, "螺纹钢", "螺纹钢", true},
        {3, 0, "科目代码", "科目代码", false},
        {1, 1, "2023", "2023", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JdSummary::DrawnText(c.col, c.row, QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.shown));
        EXPECT_EQ(JdSummary::LeftAligned(c.col, c.row), c.left);
    }
}

TEST_F(JdSummaryCoreTest, TotalsEqualTheLinesToTheCentAtEveryLevel) {
    struct Period {
        int year, month1, month2;
    };
    const Period periods[] = {{2023, 1, 12}, {2023, 6, 9}, {2024, 1, 3}, {2025, 1, 3}};
    for (const Period& p : periods) {
        const QStringList lines =
            set_.Rows(QStringLiteral("select round(sum(jfJE) * 100), round(sum(dfJE) * 100) from "
                                     "pzGL where year = ? and month >= ? and month <= ?"),
                      {p.year, p.month1, p.month2});
        ASSERT_EQ(lines.size(), 1);
        for (Level level : {Level::FirstLevel, Level::Leaf, Level::Item}) {
            SCOPED_TRACE(QStringLiteral("%1 %2-%3 level %4")
                             .arg(p.year)
                             .arg(p.month1)
                             .arg(p.month2)
                             .arg(static_cast<int>(level))
                             .toStdString());
            auto q = Open(level, p.year, p.month1, p.month2);
            const JdSummary::Totals t = JdSummary::SumTotals(*q);
            EXPECT_EQ(QStringLiteral("%1|%2").arg(t.jfCents).arg(t.dfCents), lines[0]);
        }
    }
}

TEST_F(JdSummaryCoreTest, ColumnSumsAreExactDecimals) {
    // 0.1 + 0.2 + 0.7 added as binary fractions is 1.0000000000000002; in cents it is 1.
    Line(1, 1, 0, "1001", 0, 0.1, 0);
    Line(1, 1, 0, "1122", 0, 0.2, 0);
    Line(1, 1, 0, "6602001", 0, 0.7, 0);
    Line(1, 1, 0, "6001", 0, 0, 1);
    auto q = Open(Level::Leaf, 2026, 1, 1);
    const JdSummary::Totals t = JdSummary::SumTotals(*q);
    EXPECT_EQ(JdSummary::SumLabel(t, 6), QStringLiteral("本列合计=1"));
    EXPECT_EQ(JdSummary::SumLabel(t, 7), QStringLiteral("本列合计=1"));
    for (int col : {0, 3, 4, 5, 8, 9}) {
        EXPECT_EQ(JdSummary::SumLabel(t, col), QString()) << col;
    }
    const struct {
        qint64 cents;
        const char* text;
    } cases[] = {
        {0, "0"},           {5, "0.05"},   {50, "0.5"},  {123456, "1234.56"},
        {123450, "1234.5"}, {-7, "-0.07"}, {-100, "-1"}, {999999999999999, "9999999999999.99"}};
    for (const auto& c : cases) {
        EXPECT_EQ(JdSummary::CentsText(c.cents), QString::fromLatin1(c.text)) << c.cents;
    }
}

TEST_F(JdSummaryCoreTest, VouchersAndAttachmentsAreCountedOncePerVoucher) {
    // January: a voucher of five lines with 2 attachments; February: the same number again, 1
    // attachment; March: a voucher whose lines disagree (imported or damaged), 2 and 3.
    for (int i = 0; i < 5; ++i) {
        Line(1, 1, 2, i % 2 ? "1001" : "6001", 0, i % 2 ? 10 : 0, i % 2 ? 0 : 10);
    }
    Line(2, 1, 1, "1001", 0, 5, 0);
    Line(2, 1, 1, "6001", 0, 0, 5);
    Line(3, 1, 2, "1001", 0, 5, 0);
    Line(3, 1, 3, "6001", 0, 0, 5);
    struct Case {
        int year, month1, month2;
        bool found;
        const char* vouchers;
        const char* attachments;
    };
    const Case cases[] = {
        {2026, 1, 1, true, "1", "2"},
        {2026, 1, 2, true, "2", "3"},   // the same number in two months counts twice
        {2026, 3, 3, true, "1", "3"},   // the largest of the lines' counts
        {2023, 4, 4, true, "5", "5"},   // April 2023 of the fixture
        {2023, 5, 5, false, "0", "0"},  // no voucher in May
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2-%3").arg(c.year).arg(c.month1).arg(c.month2).toStdString());
        const JdSummary::VoucherCounts n =
            JdSummary::CountVouchers(set_.Db(), c.year, c.month1, c.month2);
        EXPECT_EQ(n.found, c.found);
        EXPECT_EQ(n.pzCount, QString::fromLatin1(c.vouchers));
        EXPECT_EQ(n.fjsCount, QString::fromLatin1(c.attachments));
    }
    // A database that cannot be read counts nothing.
    const JdSummary::VoucherCounts none =
        JdSummary::CountVouchers(SysDataDir + QStringLiteral("cw404.mdb"), 2026, 1, 12);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.pzCount, QStringLiteral("0"));
}

TEST_F(JdSummaryCoreTest, ADoubleClickOpensTheItemOrTheAccount) {
    // Two customers of one name on 1122: each row opens its own item.
    set_.Exec(
        QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, xh, py, wb) VALUES "
                       "(30, 1, '华东公司', 0, '030', 'hdgs', 'wagc')"));
    Line(1, 1, 0, "1122", 1, 100, 0);
    Line(1, 1, 0, "1122", 30, 200, 0);
    Line(1, 1, 0, "6001", 0, 0, 300);
    auto q = Open(Level::Item, 2026, 1, 1);
    ASSERT_EQ(Rows(*q, Level::Item, QStringLiteral("1122")),
              (QStringList{"1|2026|1|1122|应收账款|华东公司|100|||",
                           "2|2026|1|1122|应收账款|华东公司|200|||"}));
    auto pick = [](int col, int recNo, const char* kjdm, const char* fzmc) {
        JdSummary::RowPick p;
        p.col = col;
        p.recNo = recNo;
        p.year = QStringLiteral("2026");
        p.month = QStringLiteral("1");
        p.kjdm = QString::fromLatin1(kjdm);
        p.kjmc = QStringLiteral("应收账款");
        p.fzmc = QString::fromUtf8(fzmc);
        return p;
    };
    struct Case {
        const char* what;
        JdSummary::RowPick pick;
        Level level;
        const char* db;
        bool opens;
        bool isFz;
        const char* fzdm1;
        const char* caption;
    };
    const Case cases[] = {
        {"item of row 2", pick(5, 2, "1122", "华东公司"), Level::Item, "cw1.mdb", true, true, "30",
         "科目：:应收账款－－华东公司"},
        {"item of row 1", pick(5, 1, "1122", "华东公司"), Level::Item, "cw1.mdb", true, true, "1",
         "科目：:应收账款－－华东公司"},
        {"the name column", pick(4, 2, "1122", "华东公司"), Level::Item, "cw1.mdb", true, false, "",
         "科目：应收账款"},
        {"a row without item", pick(5, 3, "1122", ""), Level::Item, "cw1.mdb", true, false, "",
         "科目：应收账款"},
        {"leaf level", pick(5, 2, "1122", "华东公司"), Level::Leaf, "cw1.mdb", true, false, "",
         "科目：应收账款"},
        {"the empty row", pick(5, 1, "", ""), Level::Item, "cw1.mdb", false, false, "", ""},
        {"no database", pick(5, 2, "1122", "华东公司"), Level::Item, "", false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DspMxRequest> r = JdSummary::LedgerRequest(
            c.pick, c.level, q.get(), QString::fromLatin1(c.db), QStringLiteral("测试账套"));
        ASSERT_EQ(r.has_value(), c.opens);
        if (!r) {
            continue;
        }
        EXPECT_EQ(r->isFz, c.isFz);
        EXPECT_EQ(r->fzdm1, QString::fromLatin1(c.fzdm1));
        EXPECT_EQ(r->kjFzCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r->ztCaption, QStringLiteral("账套：测试账套"));
        EXPECT_EQ(QStringList({r->dbName, r->ztName, r->year, r->month, r->kjdm}).join(u'|'),
                  QStringLiteral("cw1.mdb|测试账套|2026|1|1122"));
    }
    // A row whose record no longer matches is found by its account and item name.
    EXPECT_EQ(JdSummary::ItemIdOfRow(*q, 3, QStringLiteral("1122"), QStringLiteral("华东公司")),
              QStringLiteral("1"));
    EXPECT_EQ(JdSummary::ItemIdOfRow(*q, 1, QStringLiteral("1122"), QStringLiteral("华南公司")),
              QString());
}

TEST_F(JdSummaryCoreTest, ASummaryThatCannotOpenGivesNoRows) {
    std::unique_ptr<DbQuery> q;
    EXPECT_FALSE(JdSummary::OpenSummary(q, SysDataDir + QStringLiteral("cw404.mdb"), Level::Item,
                                        2023, 1, 12));
    ASSERT_TRUE(q);
    EXPECT_TRUE(JdSummary::GridRows(*q, Level::Item).empty());
    const JdSummary::Totals t = JdSummary::SumTotals(*q);
    EXPECT_EQ(t.jfCents + t.dfCents, 0);
}

}  // namespace
