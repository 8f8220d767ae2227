// The ledger page layout with fake text metrics (a 汉 10 x 12 pixels at 9 points): the form of
// every kind, attribute and item flag, the tables' widths, the line geometry and the centring,
// the rows of a page with their directions, blanks and month balances, the fill-up rows, a long
// summary and a wide amount, the rules of a short last page, and an account without rows.

#include "books/ledgerprint/ZbPrintLayout.h"

#include <gtest/gtest.h>

#include "core/base/Codes.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kOpen = 0;
constexpr int kVoucher = 3;
constexpr int kMonthTotal = 8;
constexpr int kCumulative = 9;

// kjfx matters for total rows: the tests below expect 借 for 0 and 贷 for 1 even at a zero balance,
// while a voucher row with a zero balance shows 平.
ZbRow Row(int flag, int month, int day, int pzh, const QString& zy, double jf, double df, double ye,
          int kjfx = 0) {
    ZbRow r;
    r.flag = flag;
    r.month = month;
    r.day = day;
    r.pzh = pzh;
    r.zy = zy;
    r.jfje = jf;
    r.dfje = df;
    r.yeje = ye;
    r.kjfx = kjfx;
    return r;
}

class ZbPrintLayoutTest : public ::testing::Test {
protected:
    // The preview target keeps a pointer to the fixture's own metrics, so both live exactly as
    // long as one test. The page is 768 pixels wide, 8 inches at 96 pixels an inch.
    ZbPrintLayoutTest() {
        settings.dwmc = QStringLiteral("华夏机械有限公司");
        settings.year = 2024;
        preview.target = ZbTarget::Preview;
        preview.metrics = &metrics;
        preview.pageWidth = 768;
        preview.pageHeight = 1092;
        preview.ppiX = preview.ppiY = 96;
    }

    // The account of `rows` as the print job prepares it (no rows filtered out).
    ZbAccount Prepare(int form) {
        // Uses `rows` and `settings` as they stand at the call, so a test must change either one
        // before calling this. The title is fixed here; a test that needs another one, or a unit,
        // sets it on the returned account.
        ZbAccount account;
        account.title = QStringLiteral("科目：1001   库存现金");
        // Row numbers start at 1 while the vector starts at 0. The checked at() makes a request
        // for row 0 or for a row past the end throw instead of reading stray memory.
        const ZbRowAt at = [this](int n) { return rows.at(size_t(n - 1)); };
        const int count = int(rows.size());
        account.fillUp = ZbFillUpValues(count, at, form);
        account.monthBal = ZbMonthBalances(count, at);
        // The month of the last row decides how many months are left to fill up. With no rows it
        // is passed as 0, because back() on an empty vector is undefined.
        CountZbRows(&account, count, count ? rows.back().month : 0, settings);
        return account;
    }
    // The geometry is computed anew from the current settings and target on each call, so a page
    // can be compared with a geometry the test computes from the same settings. Without a target
    // the preview is used.
    PrintSheet Page(int form, const ZbAccount& account, int page,
                    const ZbTargetMeasures* target = nullptr) {
        const ZbTargetMeasures& t = target ? *target : preview;
        const ZbGeometry g = ComputeZbGeometry(form, settings, t);
        return DrawZbPage(
            settings, form, account, g, t, [this](int n) { return rows.at(size_t(n - 1)); }, page);
    }
    // The texts of a page in drawing order.
    static QStringList Texts(const PrintSheet& sheet) {
        QStringList texts;
        for (const PrintStep* step : sheet.Texts()) {
            texts << step->text;
        }
        return texts;
    }
    // The horizontal rules' y coordinates, and the lowest end of the vertical ones.
    static std::vector<int> RuleRows(const PrintSheet& sheet, int x1, int x2) {
        // Both ends must match exactly, so a rule that spans just a few columns is not counted
        // with those across the whole table. The result keeps the drawing order; tests that
        // compare whole vectors depend on that.
        std::vector<int> ys;
        for (const PrintStep& s : sheet.Steps()) {
            if (s.kind == PrintStepKind::Line && s.y == s.y2 && s.x == x1 && s.x2 == x2) {
                ys.push_back(s.y);
            }
        }
        return ys;
    }

    FakeTextMetrics metrics;
    ZbPrintSettings settings;
    ZbTargetMeasures preview;
    std::vector<ZbRow> rows;
};

TEST_F(ZbPrintLayoutTest, EveryKindAttributeAndItemFlagHasItsForm) {
    using K = LedgerPrintKind;
    // The second flag picks between forms for the same attribute: an item ledger with 5 gets form
    // 4 without it and form 7 with it, and a journal with 2 gets form 8 without it and form 5 with
    // it. The kind counts as well, since an item ledger with 2 and no second flag gets form 3, not
    // 8.
    const struct {
        K kind;
        int kmSx, fzSx, form;
        const char* title;
        int columns, tableChars;
    } cases[] = {
        {K::GeneralLedger, 0, 0, 1, "   总分类账   ", 9, 49},
        {K::DetailLedger, 4, 1, 2, "  明细分类账  ", 9, 49},
        {K::ItemLedger, 1, 0, 3, "日记账「Ⅰ式」", 9, 49},
        {K::ItemLedger, 2, 0, 3, "日记账「Ⅰ式」", 9, 49},
        {K::Journal, 1, 0, 3, "日记账「Ⅰ式」", 9, 49},
        {K::ItemLedger, 3, 0, 4, "  明细分类账  ", 9, 49},
        {K::ItemLedger, 5, 0, 4, "  明细分类账  ", 9, 49},
        {K::ItemLedger, 6, 0, 4, "  明细分类账  ", 9, 49},
        {K::ItemLedger, 7, 0, 4, "  明细分类账  ", 9, 49},
        {K::ItemLedger, 13, 0, 4, "  明细分类账  ", 9, 49},
        {K::ItemLedger, 1, 1, 5, "日记账「外币」", 15, 103},
        {K::ItemLedger, 2, 1, 5, "日记账「外币」", 15, 103},
        {K::Journal, 1, 1, 5, "日记账「外币」", 15, 103},
        {K::Journal, 2, 1, 5, "日记账「外币」", 15, 103},
        {K::ItemLedger, 4, 0, 6, "  数量明细账  ", 15, 103},
        {K::ItemLedger, 14, 1, 6, "  数量明细账  ", 15, 103},
        {K::ItemLedger, 5, 1, 7, "  外币明细账  ", 15, 103},
        {K::ItemLedger, 13, 1, 7, "  外币明细账  ", 15, 103},
        {K::Journal, 2, 0, 8, "日记账「Ⅱ式」", 12, 72},
    };
    for (const auto& c : cases) {
        // Names the kind and both flags in a failure message, as the loop would otherwise hide
        // which case broke.
        SCOPED_TRACE(testing::Message() << int(c.kind) << "/" << c.kmSx << "/" << c.fzSx);
        const int form = ZbFormOf(c.kind, c.kmSx, c.fzSx);
        EXPECT_EQ(form, c.form);
        EXPECT_EQ(ZbFormTitle(form), QString::fromUtf8(c.title));
        EXPECT_EQ(int(ZbColumnChars(form).size()), c.columns);
        EXPECT_EQ(ZbTableChars(form), c.tableChars);
        const ZbGeometry g = ComputeZbGeometry(form, settings, preview);
        // Table widths are counted in characters of 10 pixels, so 49, 72 and 103 characters give
        // 490, 720 and 1030 pixels.
        EXPECT_EQ(g.tableW, c.tableChars * 10);
        EXPECT_EQ(g.colX[2] - g.colX[1], 20);  // a column of one character and its gap
    }
}

TEST_F(ZbPrintLayoutTest, LinesMarginsAndCentring) {
    // Centred across, the top margin of 15 mm at 96 pixels an inch (56.69, cut to 56).
    ZbGeometry g = ComputeZbGeometry(1, settings, preview);
    EXPECT_EQ(g.charW, 10);
    EXPECT_EQ(g.lineH, 12);
    // Half of what the table leaves free: 768 - 490 = 278, so 139 pixels on each side.
    EXPECT_EQ(g.offX, (768 - 490) / 2);
    EXPECT_EQ(g.offY, 56);
    EXPECT_EQ(g.colX[1], g.offX);
    // 61 lines of 12 pixels make 732: two lines for each of the 25 rows of a page, and 11 more for
    // everything else.
    EXPECT_EQ(g.tableH, (2 * 25 + 11) * 12);
    // Row r fills lines 2r + 8 and 2r + 9; its texts start half a line above line 2r + 9.
    EXPECT_EQ(ZbLineY(g, 1, true, false), 56 + 10 * 12 - 6);
    EXPECT_EQ(ZbLineY(g, 6, false, true), 56 + 5 * 12);
    EXPECT_EQ(ZbLineY(g, 1, false, false), 56 - 6);
    // Margins instead of centring; on the printer they are rounded at its resolution.
    settings.centerW = false;
    settings.leftMm = 20;
    settings.centerH = true;
    // A geometry is a snapshot of the settings, so it has to be computed again after they change.
    g = ComputeZbGeometry(1, settings, preview);
    EXPECT_EQ(g.offX, 75);  // 75.59
    // The table height of 732 leaves 1092 - 732 = 360 pixels, half of them above the table.
    EXPECT_EQ(g.offY, (1092 - 61 * 12) / 2);
    ZbTargetMeasures printer = preview;
    printer.target = ZbTarget::Printer;
    printer.ppiX = printer.ppiY = 600;
    // Vertical centring must be off again, or the top margin set next would not decide offY.
    settings.centerH = false;
    settings.topMm = 15;
    g = ComputeZbGeometry(1, settings, printer);
    EXPECT_EQ(g.offX, 472);  // 472.44
    EXPECT_EQ(g.offY, 354);  // 354.33
    EXPECT_EQ(g.penWidth, 2);
}

TEST_F(ZbPrintLayoutTest, RowsShowTheirDirectionsBlanksAndMonthBalances) {
    // Needed for the balances expected in the 月计 rows below; the end of this test shows them
    // disappear without it.
    settings.zzHz = true;
    rows = {
        Row(kOpen, 1, 0, 0, QStringLiteral("上年结转"), 0, 0, 500),
        Row(kVoucher, 1, 5, 1, QStringLiteral("提取现金"), 0, 500, 0),
        Row(kMonthTotal, 1, 0, 0, QStringLiteral("月    计"), 0, 500, 0),
        Row(kCumulative, 1, 0, 0, QStringLiteral("累    计"), 0, 500, 0),
        Row(kMonthTotal, 2, 0, 0, QStringLiteral("月    计"), 0, 0, 0, 1),
        Row(kVoucher, 3, 12, 7, QStringLiteral("收到货款"), 1234.5, 0, 1234.5),
    };
    // The opening 500 is paid out by the January voucher, so January closes at zero. February has
    // just a total row and no movement of its own, and March closes at 1,234.50, which carries on
    // through December.
    ZbAccount account = Prepare(1);
    // The array is indexed by month less one, so 0 is January and 11 is December.
    EXPECT_EQ(account.monthBal[0], QStringLiteral("0.00"));
    EXPECT_EQ(account.monthBal[1], QStringLiteral("0.00"));  // February carries January's
    EXPECT_EQ(account.monthBal[2], QStringLiteral("1,234.50"));
    EXPECT_EQ(account.monthBal[11], QStringLiteral("1,234.50"));
    // Zero amounts print as blanks, yet a zero balance prints as 0.00 in voucher and 月计 rows. Row
    // 2 has no balance left and shows 平; rows 3 to 5 are totals and take 借 or 贷 from kjfx. The 累计
    // row keeps its direction but has no balance.
    const struct {
        int row;
        const char* line;  // columns 1-9 joined by "|"
    } cases[] = {
        {1, " 1| 1|||上年结转|||借|500.00"},
        {2, " 2| 1| 5|   1|提取现金||500.00|平|0.00"},
        {3, " 3| 1|||月    计||500.00|借|0.00"},  // the month's closing balance
        {4, " 4| 1|||累    计||500.00|借|"},
        {5, " 5| 2|||月    计|||贷|0.00"},
        {6, " 6| 3|12|   7|收到货款|1,234.50||借|1,234.50"},
    };
    for (const auto& c : cases) {
        const ZbRowTexts t =
            ZbRowCells(settings, 1, account, rows.at(size_t(c.row - 1)), c.row, c.row);
        QStringList cells;
        // The cell arrays are used from index 1 so that an index equals the column number; element
        // 0 is no column.
        for (int col = 1; col <= 9; ++col) {
            cells << t.text[size_t(col)];
        }
        EXPECT_EQ(cells.join(u'|'), QString::fromUtf8(c.line)) << c.row;
    }
    // Without the totals-only setting (and in the other forms) a 月计 row shows no balance.
    settings.zzHz = false;
    EXPECT_EQ(ZbRowCells(settings, 1, account, rows[2], 3, 3).text[9], QString());
    settings.zzHz = true;
    EXPECT_EQ(ZbRowCells(settings, 2, account, rows[2], 3, 3).text[9], QString());
    // Summaries of voucher rows are left-aligned, the others centred; figures right, the
    // direction centred.
    const ZbRowTexts voucher = ZbRowCells(settings, 1, account, rows[1], 2, 2);
    // The alignment codes are 0 for left, 1 for right and 2 for centred.
    EXPECT_EQ(voucher.align[5], 0);
    EXPECT_EQ(voucher.align[7], 1);
    EXPECT_EQ(voucher.align[8], 2);
    EXPECT_EQ(ZbRowCells(settings, 1, account, rows[0], 1, 1).align[5], 2);
}

TEST_F(ZbPrintLayoutTest, TheFiguresOfForms5To7AndTheBillsOfForm8TakeTheirColumns) {
    // The 1,000 at 7.1 make the 7,100 of the row, but 11,900 times 6.84033 is 81,399.93, not
    // 81,400. The expected balance is the stored one, so the test fails if a layout multiplies
    // quantity and price instead.
    ZbRow r = Row(kVoucher, 6, 8, 2, QStringLiteral("美元收款"), 7100, 0, 81400);
    r.jfsl = 1000;
    r.jfdj = 7.1;
    r.yesl = 11900;
    r.yedj = 6.84033;
    r.fzkmmc2 = QStringLiteral("华东公司");
    r.qtxx1 = QStringLiteral("转账支票");
    r.qtxx2 = QStringLiteral("ZZ001");
    rows = {r};
    const ZbAccount account = Prepare(5);
    const ZbRowTexts wide = ZbRowCells(settings, 5, account, r, 1, 1);
    // The empty first entry lets the index match the column number. Columns 6 to 8 hold the debit
    // quantity, price and amount, 9 to 11 the same for credit, 12 the direction and 13 to 15 the
    // balance. Quantities and prices show four decimals, so 6.84033 becomes 6.8403.
    const char* expected[] = {"",       " 1",       " 6", " 8", "   2", "美元收款", "1,000.0000",
                              "7.1000", "7,100.00", "",   "",   "",     "借",       "11,900.0000",
                              "6.8403", "81,400.00"};
    for (int col = 1; col <= 15; ++col) {
        EXPECT_EQ(wide.text[size_t(col)], QString::fromUtf8(expected[col])) << col;
    }
    // The same row in form 8 puts the three bill texts into columns 6 to 8, which moves the debit
    // amount to 9, the direction to 11 and the balance to 12.
    const ZbRowTexts bills = ZbRowCells(settings, 8, account, r, 1, 1);
    EXPECT_EQ(bills.text[6], QStringLiteral("华东公司"));
    EXPECT_EQ(bills.text[7], QStringLiteral("转账支票"));
    EXPECT_EQ(bills.text[8], QStringLiteral("ZZ001"));
    EXPECT_EQ(bills.text[9], QStringLiteral("7,100.00"));
    EXPECT_EQ(bills.text[11], QStringLiteral("借"));
    EXPECT_EQ(bills.text[12], QStringLiteral("81,400.00"));
}

TEST_F(ZbPrintLayoutTest, FillUpRowsRunToDecemberWithTheYearsTotals) {
    // The last month is September: its movement, then the month's totals.
    rows = {
        Row(kOpen, 1, 0, 0, QStringLiteral("上年结转"), 0, 0, 1000),
        Row(kVoucher, 9, 3, 4, QStringLiteral("销售商品"), 300, 0, 1300),
        Row(kMonthTotal, 9, 0, 0, QStringLiteral("月    计"), 300, 0, 1300),
        Row(kCumulative, 9, 0, 0, QStringLiteral("累    计"), 2500, 1200, 1300, 1),
    };
    // Rows ending in September leave October, November and December, hence 3. A range that stops
    // at November, or the setting switched off, gives none.
    const struct {
        int month2;
        bool addTo12;
        int fillUp;
    } cases[] = {{12, true, 3}, {11, true, 0}, {12, false, 0}};
    for (const auto& c : cases) {
        settings.month2 = c.month2;
        settings.addTo12LJ = c.addTo12;
        EXPECT_EQ(Prepare(2).fillUpRows, c.fillUp) << c.month2 << c.addTo12;
    }
    settings.month2 = 12;
    settings.addTo12LJ = true;
    const ZbAccount account = Prepare(2);
    // The four real rows and the three filled ones are numbered in one sequence, so rows 5 to 7
    // are the filled ones.
    EXPECT_EQ(account.rowCount, 7);
    EXPECT_EQ(account.pageCount, 1);
    // Cumulative figures and the direction of the last row, the balance of the last movement.
    for (int rowNo = 5; rowNo <= 7; ++rowNo) {
        // An empty row is passed on purpose: the texts of a fill-up row must come from the
        // account's stored fill-up values. The month follows from the row number, here 5 giving
        // October and 7 giving December.
        const ZbRowTexts t = ZbRowCells(settings, 2, account, ZbRow(), rowNo, rowNo);
        EXPECT_EQ(t.text[2], QString::number(rowNo + 5).rightJustified(2));
        EXPECT_EQ(t.text[3], QString());
        EXPECT_EQ(t.text[5], QStringLiteral("累    计"));
        EXPECT_EQ(t.text[6], QStringLiteral("2,500.00"));
        EXPECT_EQ(t.text[7], QStringLiteral("1,200.00"));
        EXPECT_EQ(t.text[8], QStringLiteral("贷"));
        EXPECT_EQ(t.text[9], QStringLiteral("1,300.00"));
    }
    const QStringList texts = Texts(Page(2, account, 1));
    // One is the real September row, the other three are the fill-up rows.
    EXPECT_EQ(texts.count(QStringLiteral("累    计")), 4);
    // Data in December: nothing to fill.
    rows.push_back(Row(kVoucher, 12, 30, 1, QStringLiteral("收款"), 10, 0, 1310));
    EXPECT_EQ(Prepare(2).fillUpRows, 0);
}

TEST_F(ZbPrintLayoutTest, FillUpBalanceComesFromTheFirstRowWhenEveryRowIsATotal) {
    // The two rows have different amounts and balances so that the source of each value shows:
    // 9.00 can come from the last row alone and 11.00 from the first alone.
    rows = {Row(kMonthTotal, 4, 0, 0, QStringLiteral("月    计"), 5, 0, 11),
            Row(kCumulative, 4, 0, 0, QStringLiteral("累    计"), 9, 0, 22)};
    const ZbFillUp f = ZbFillUpValues(
        2, [this](int n) { return rows.at(size_t(n - 1)); }, 2);
    EXPECT_EQ(f.jfje, QStringLiteral("9.00"));
    EXPECT_EQ(f.yeje, QStringLiteral("11.00"));
    EXPECT_EQ(f.direction, QStringLiteral("借"));
}

TEST_F(ZbPrintLayoutTest, TwentySixRowsMakeTwoPagesAndTheSecondIsRuledUnderItsOneRow) {
    // Fill-up rows would otherwise be able to add to the 26, since the data ends in January, and
    // the page count would no longer depend on the rows alone.
    settings.addTo12LJ = false;
    for (int i = 1; i <= 26; ++i) {
        rows.push_back(Row(kVoucher, 1, i, i, QStringLiteral("摘要%1").arg(i), i, 0, i));
    }
    const ZbAccount account = Prepare(2);
    ASSERT_EQ(account.pageCount, 2);
    const ZbGeometry g = ComputeZbGeometry(2, settings, preview);
    const int right = g.offX + g.tableW;
    const auto lineY = [&](int line) { return ZbLineY(g, line, false, true); };

    const PrintSheet first = Page(2, account, 1);
    EXPECT_TRUE(first.FindText(QStringLiteral("第1/2页")));
    // Besides the top rule there is one under the heads and one under each of the 25 rows of a
    // full page.
    EXPECT_EQ(RuleRows(first, g.offX, right).size(), 1u + 26u);  // the top rule and 26 more
    const PrintSheet second = Page(2, account, 2);
    ASSERT_TRUE(second.FindText(QStringLiteral("第2/2页")));
    EXPECT_TRUE(second.FindText(QStringLiteral("摘要26")));
    EXPECT_FALSE(second.FindText(QStringLiteral("摘要25")));
    EXPECT_EQ(RuleRows(second, g.offX, right), (std::vector<int>{lineY(6), lineY(10), lineY(12)}));
    // Every vertical rule ends under the single row.
    int verticals = 0;
    for (const PrintStep& s : second.Steps()) {
        if (s.kind == PrintStepKind::Line && s.x == s.x2) {
            ++verticals;
            EXPECT_EQ(s.y2, lineY(12));
            // The day's rule begins under the year.
            EXPECT_EQ(s.y, s.x == g.colX[3] ? lineY(8) : lineY(6));
        }
    }
    // One rule at the left edge of each of the nine columns, and one more at the right edge of the
    // table.
    EXPECT_EQ(verticals, 10);
    // The row's texts sit in the middle of lines 10 and 11; the title is centred on line 1.
    const PrintStep* summary = second.FindText(QStringLiteral("摘要26"));
    EXPECT_EQ(summary->y, lineY(11) - 6);
    EXPECT_EQ(summary->x, g.colX[5] + 10 - 3);
    const PrintStep* title = second.FindText(QStringLiteral("  明细分类账  "));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->pointSize, 17);
    EXPECT_EQ(title->y, g.offY - 6);
    // The title is centred over the 490 pixels of the table, not over the page, with its width
    // measured at its own 17 points.
    EXPECT_EQ(title->x, g.offX + (490 - metrics.TextWidth(title->text, 17)) / 2);
    // Pages the account does not have are empty.
    EXPECT_TRUE(Page(2, account, 3).IsEmpty());
    EXPECT_TRUE(Page(2, account, 0).IsEmpty());
}

TEST_F(ZbPrintLayoutTest, TheHeadsOfEachFormAndTheRulesUnderTheirGroups) {
    rows = {Row(kVoucher, 1, 1, 1, QStringLiteral("购入钢材"), 8200, 0, 8200)};
    // A rule starts lower where a head spans several columns, or it would cut through that head.
    // Column 3 lies under the year in every form here; 7 and 8, 10 and 11, and 14 and 15 lie
    // inside the debit, credit and balance groups of forms 6 and 7.
    const struct {
        int form;
        std::vector<const char*> heads;
        std::vector<int> fromLine8;  // columns whose rule begins under the heads
    } cases[] = {
        {1,
         {"行", "号", "2024年", "月", "日", "凭证", "摘    要", "借  方", "贷  方", "余  额", "或"},
         {3}},
        {6,
         {"借    方", "贷    方", "余    额", "数量", "单价", "金额"},
         {3, 7, 8, 10, 11, 14, 15}},
        {7, {"外币", "汇率", "人民币"}, {3, 7, 8, 10, 11, 14, 15}},
        {8, {"对方单位", "票据类型", "票据号码", "借  方", "余  额"}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const ZbAccount account = Prepare(c.form);
        const PrintSheet page = Page(c.form, account, 1);
        for (const char* head : c.heads) {
            EXPECT_TRUE(page.FindText(QString::fromUtf8(head))) << head;
        }
        const ZbGeometry g = ComputeZbGeometry(c.form, settings, preview);
        const int line8 = ZbLineY(g, 8, false, true);
        for (int col = 1; col <= g.columns; ++col) {
            const bool under =
                std::find(c.fromLine8.begin(), c.fromLine8.end(), col) != c.fromLine8.end();
            // Without this flag a column with no vertical rule at all would pass, because the
            // expectation in the loop would never run.
            bool found = false;
            for (const PrintStep& s : page.Steps()) {
                if (s.kind == PrintStepKind::Line && s.x == s.x2 && s.x == g.colX[col]) {
                    found = true;
                    EXPECT_EQ(s.y == line8, under) << col;
                }
            }
            EXPECT_TRUE(found) << col;
        }
        // The rule under the year, and under the group heads of forms 5-7.
        EXPECT_EQ(RuleRows(page, g.colX[2], g.colX[4]).size(), 1u);
        // This rule runs from column 6 to the left edge of column 12, the direction, and so covers
        // the debit and credit groups in one line.
        EXPECT_EQ(RuleRows(page, g.colX[6], g.colX[12]).size(), ZbHasFigures(c.form) ? 1u : 0u);
    }
}

TEST_F(ZbPrintLayoutTest, ALongSummaryTakesTwoLinesAndAWideAmountOneSmallerLine) {
    const ZbGeometry g = ComputeZbGeometry(2, settings, preview);
    // Fifteen characters are 150 pixels at 9 points and 120 at 7: wider than the 100 of 摘要.
    const QString summary = QStringLiteral("收到华东公司上月所欠货款及利息");
    PrintSheet sheet;
    // The cell starts at x 100 and y 200, with left alignment and a preferred size of 9 points.
    DrawZbCellText(sheet, metrics, g.colW[5], 100, 200, 0, summary, 9);
    ASSERT_EQ(sheet.Texts().size(), 2u);
    const PrintStep* head = sheet.Texts()[0];
    const PrintStep* rest = sheet.Texts()[1];
    // Twelve characters of 8 pixels take 96 of the 100 pixels; a thirteenth would need 104.
    EXPECT_EQ(head->text, summary.left(12));  // 12 x 8 pixels fit
    EXPECT_EQ(rest->text, summary.mid(12));
    EXPECT_EQ(head->pointSize, 7);
    // The first line starts at 195 and the second at 207, so they are 12 pixels apart.
    EXPECT_EQ(head->y, 200 + 5 - 2 - 8);
    EXPECT_EQ(rest->y, 200 + 5 + 2);
    // Amounts are right-aligned: too wide at 9 points they take the smaller size on one line,
    // even when that is still too wide.
    const struct {
        const char* amount;
        int size;
    } amounts[] = {
        {"1,234,567,890.12", 9}, {"123,456,789,012.34", 7}, {"12,345,678,901,234.56", 7}};
    // The amounts have 16, 18 and 21 characters. The first still fits the 80 pixels at 9 points,
    // the second fits at 7, and the third does not fit at either size and stays whole on one line.
    for (const auto& a : amounts) {
        PrintSheet one;
        const QString text = QString::fromUtf8(a.amount);
        DrawZbCellText(one, metrics, g.colW[9], 100, 200, 1, text, 9);
        ASSERT_EQ(one.Texts().size(), 1u) << a.amount;
        EXPECT_EQ(one.Texts()[0]->pointSize, a.size) << a.amount;
        // The right edge of the cell is the fixed point, so the third amount starts left of the
        // cell instead of running out on the right.
        EXPECT_EQ(one.Texts()[0]->x, 100 + 80 - metrics.TextWidth(text, a.size)) << a.amount;
    }
}

TEST_F(ZbPrintLayoutTest, AnAccountWithoutRowsShowsItsNoDataLineOnlyInThePreview) {
    settings.fontSize = 10;
    // `rows` is empty here, so a helper that asked for a row in spite of the count of 0 would
    // throw.
    const ZbAccount account = Prepare(2);
    EXPECT_EQ(account.pageCount, 0);
    const PrintSheet shown = Page(2, account, 1);
    // A single step means that neither heads nor rules are drawn around the message.
    ASSERT_EQ(shown.Steps().size(), 1u);
    const PrintStep& line = shown.Steps()[0];
    EXPECT_EQ(line.text, QStringLiteral("【科目：1001   库存现金】没有数据！"));
    EXPECT_EQ(line.pointSize, 15);
    const ZbGeometry g = ComputeZbGeometry(2, settings, preview);
    EXPECT_EQ(line.x, g.offX);
    EXPECT_EQ(line.y, g.offY);
    ZbTargetMeasures printer = preview;
    printer.target = ZbTarget::Printer;
    // The same account gives an empty sheet for the printer, so the message does not reach paper.
    EXPECT_TRUE(Page(2, account, 1, &printer).IsEmpty());
}

TEST_F(ZbPrintLayoutTest, ThePageNamesTheCompanyTheAccountAndTheUnit) {
    rows = {Row(kVoucher, 2, 10, 1, QStringLiteral("领用材料"), 0, 14350, 21850)};
    ZbAccount account = Prepare(6);
    // Title and unit are replaced after the account is prepared, because Prepare sets its own
    // title; the page takes them from the account when it is drawn.
    account.title = QStringLiteral("科目：1403001   钢材   螺纹钢");
    account.unit = QStringLiteral("吨");
    const PrintSheet page = Page(6, account, 1);
    const ZbGeometry g = ComputeZbGeometry(6, settings, preview);
    const PrintStep* company = page.FindText(QStringLiteral("单位：华夏机械有限公司"));
    const PrintStep* title = page.FindText(account.title);
    const PrintStep* unit = page.FindText(QStringLiteral("计量单位：吨"));
    const PrintStep* number = page.FindText(QStringLiteral("第1/1页"));
    // Stops the test here if a text is missing, since the pointers are dereferenced below.
    ASSERT_TRUE(company && title && unit && number);
    EXPECT_EQ(company->x, g.offX);
    EXPECT_EQ(company->y, ZbLineY(g, 4, false, false));
    EXPECT_EQ(title->y, ZbLineY(g, 5, false, false));
    EXPECT_EQ(unit->y, title->y);
    // The unit and the page number share a left edge 80 pixels before the right end of the table,
    // whatever their own widths.
    EXPECT_EQ(unit->x, g.offX + g.tableW - 80);
    EXPECT_EQ(number->x, unit->x);
    EXPECT_EQ(number->y, ZbLineY(g, 3, false, false));
}

}  // namespace
