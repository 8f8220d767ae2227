// 辅助金额, 辅助数量, 辅助单价 on the shared test set: the item found by its name (exactly, or by
// the beginning of its name with a fifth argument, blanks aside), the fetch codes read as for the
// item series, and the voucher sums of accounts with an attribute only.

#include "reports/series/tests/ItemFormulaFixture.h"

namespace {

using SingleItemTest = ItemFormulaFixture;

TEST_F(SingleItemTest, FindsTheItemByItsName) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    struct Case {
        const char* formula;
        const char* value;
    };
    const Case cases[] = {
        // "A" alone, or every name that begins with it.
        {"辅助金额(1122,A,2)", "10"},
        {"辅助金额(1122,A,2,0,1)", "30"},
        // Blanks in the formula and in the item's name do not count.
        {"辅助金额(1122,西北 公司,2)", "30"},
        {"辅助金额(1122, 西北公司 ,2)", "30"},
        {"辅助金额(1122,西北,2)", "0"},
        // The empty name: the rows without an item (fzdm1 0, even beside an item row 0 of the
        // set), or (prefix) the whole account.
        {"辅助金额(1001,,6)", "8300"},
        {"辅助金额(1122,,6)", "0"},
        {"辅助金额(1122,,6,0,1)", "25601.56"},
        // Quantity and unit price of the stock item.
        {"辅助数量(1403001,螺纹钢,6)", "8.5"},
        {"辅助单价(1403001,螺纹钢,2)", "33.3333"},
        {"辅助单价(1403,螺纹钢,6)", "2582.3529"},
        // Sign rules and month shifts of the item series.
        {"辅助金额(1122,华南公司,306)", "5"},
        {"辅助金额(1122,零星客户,306)", "0"},
        {"辅助金额(1122,华南公司,206)", "-5"},
        {"辅助金额(1403,螺纹钢,6,15)", "17950"},
        {"辅助金额(1403,螺纹钢,6,-3)", "36200"},
        {"辅助金额(1403,螺纹钢,7,3)", "40000"},
        // The voucher sums hold only lines of accounts with an attribute: the 7 on 1122 without
        // it counts in the balances (code 2) and not in the sums (32).
        {"辅助金额(1122,华东公司,2)", "7"},
        {"辅助金额(1122,华东公司,32)", "0"},
        {"辅助金额(1122,A,32)", "10"},
        {"辅助金额(1122,华东公司,33)", "0"},
        // Codes beyond the table fail, whatever the books hold; an empty code or "*" gives 0.
        {"辅助金额(1122,A,18)", "函数计算出错！"},
        {"辅助金额(9999,无此,40)", "函数计算出错！"},
        {"辅助金额(,A,2)", "0"},
        {"辅助金额(1122*,A,2)", "10"},
        {"辅助金额(1122,A,2)+辅助金额(1122,A1,2)*2", "50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(run, QString::fromUtf8(c.formula)), QString::fromUtf8(c.value)) << c.formula;
    }
    EXPECT_EQ(Eval(run, "辅助金额(1122,,6,0,1)"), Eval(run, "CW(1122,6)"));
    // The series sums hold every line: the 7 counts there.
    EXPECT_EQ(Fz(run, "辅助科目金额序列(1122,32,4)").values, QStringList({"10", "20", "0", "7"}));
}

TEST_F(SingleItemTest, LastYearsFiguresAndQuarterSums) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 6)));
    // Last year's debit from January to June: the 10000 the opening row carries and April's
    // 11300; the quarter of last year (April to June).
    EXPECT_EQ(Eval(run, "辅助金额(1122,华东公司,10)"), "21300");
    EXPECT_EQ(Eval(run, "辅助金额(1122,华东公司,62)"), "11300");
    EXPECT_EQ(Eval(run, "辅助金额(1122,华东公司,63)"), "5000");
    // Credit of 1602 from January to June: 3000 carried by the opening row, 4000 + 1000 in April.
    EXPECT_EQ(Eval(run, "辅助金额(1602,,11,0,1)"), "8000");
}

}  // namespace
