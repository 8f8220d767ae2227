// The auxiliary-item series on the shared test set, through the run as a report calls it: which
// items each form lists and in which order, their texts, and their figures by fetch code, month
// shift and sign rule.

#include "reports/series/tests/ItemFormulaFixture.h"

namespace {

using ItemSeriesTest = ItemFormulaFixture;

const QStringList kCustomers{"A",      "A1",       "北方钢铁厂", "华东公司",    "华南公司",
                             "旧客户", "零星客户", "西北 公司",  "中行美元账户"};

TEST_F(ItemSeriesTest, FirstFormListsTheItemsOfOneKindUsedInTwoYears) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    // By search code: item 0 never, the item used only in 2023 (旧客户) too.
    EXPECT_EQ(Fz(run, "辅助科目名称序列(户头)").values, kCustomers);
    EXPECT_EQ(Fz(run, "辅助科目名称序列(户头,3)").values, kCustomers.mid(0, 3));
    EXPECT_EQ(Fz(run, "辅助科目备注序列(户头,9,1122)").values,
              QStringList({"", "", "", "", "", "", "西北区"}));
    EXPECT_EQ(Fz(run, "辅助科目计量单位序列(实物)").values, QStringList({"吨"}));
    EXPECT_EQ(Fz(run, "辅助科目名称序列(固定资产,0,1601)").values, QStringList({"办公楼", "货车"}));
    // A code of SQL's special characters selects only itself.
    EXPECT_EQ(Fz(run, "辅助科目名称序列(户头,0,11%)").values, QStringList({QString()}));
    EXPECT_EQ(Fz(run, "辅助科目名称序列(户头,0,1_22)").values, QStringList({QString()}));
    EXPECT_EQ(Fz(run, "辅助科目名称序列(户头,0,1'22)").values, QStringList({QString()}));
    // No kind: one empty value.
    EXPECT_EQ(Fz(run, "辅助科目名称序列(其他)").values, QStringList({QString()}));
    // The text of an id that is not in the list.
    EXPECT_EQ(run.FunFzTextSeries(run.Context(), "999", ItemTextKind::Name).text, "");
    EXPECT_EQ(run.FunFzTextSeries(run.Context(), "x", ItemTextKind::Name).text, "");

    // In January the items of the year before are listed.
    ReportFormulaRun january;
    ASSERT_TRUE(january.Open(Context(2024, 1)));
    EXPECT_TRUE(Fz(january, "辅助科目名称序列(户头)").values.contains("旧客户"));
}

TEST_F(ItemSeriesTest, FirstFormFiguresBySignRulePeriodAndPrice) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    // The kind of 1122 (户头); 华东公司 25534.56 + 7 (a line without the attribute counts here).
    EXPECT_EQ(Fz(run, "辅助科目金额序列(1122,6)").values,
              QStringList({"10", "20", "0", "25541.56", "-5", "0", "5", "30", "0"}));
    EXPECT_EQ(Fz(run, "辅助科目金额序列(1122*,306)").values,
              QStringList({"0", "0", "0", "0", "5", "0", "0", "0", "0"}));
    EXPECT_EQ(Fz(run, "辅助科目金额序列(1122,206)").values,
              QStringList({"0", "0", "0", "0", "-5", "0", "0", "0", "0"}));
    EXPECT_EQ(Fz(run, "辅助科目金额序列(1122,32,2)").values, QStringList({"10", "20"}));
    // Stock: 100.00 over 3 tons this month; the balance 21950 over 8.5 tons.
    EXPECT_EQ(Fz(run, "辅助科目单价序列(1403001,2)").values, QStringList({"33.3333"}));
    EXPECT_EQ(Fz(run, "辅助科目数量序列(1403,6)").values, QStringList({"8.5"}));
    EXPECT_EQ(Fz(run, "辅助科目单价序列(1403,6)").values, QStringList({"2582.3529"}));
    EXPECT_EQ(Fz(run, "辅助科目单价序列(1403,3)").values, QStringList({"0"}));  // no quantity
    // A fetch code outside the table fails every row, whatever the books hold; too few arguments.
    EXPECT_EQ(Fz(run, "辅助科目金额序列(1122,18,2)").values,
              QStringList(2, kFormulaFunctionFailed));
    EXPECT_EQ(Fz(run, "辅助科目金额序列(1122)").errText, "参数太少");
}

TEST_F(ItemSeriesTest, FirstFormOtherPeriods) {
    // Code 13 in the start month reads the balance of the opening row.
    ReportFormulaRun start;
    ASSERT_TRUE(start.Open(Context(2023, 4)));
    const SeriesResult opening =
        Fz(start, "辅助科目名称序列(户头,2,1122)+辅助科目金额序列(1122,13,2,1122)");
    EXPECT_EQ(opening.values, QStringList({"华东公司+18000", "华南公司+15000"}));

    ReportFormulaRun january;
    ASSERT_TRUE(january.Open(Context(2024, 1)));
    const QString names = "辅助科目名称序列(户头,4,1122)";
    EXPECT_EQ(Fz(january, names).values, QStringList({"A", "A1", "华东公司", "华南公司"}));
    // In a later January 13 reads the year opening; 14 and 15 last December.
    EXPECT_EQ(Fz(january, "辅助科目金额序列(1122,13,4,1122)").values,
              QStringList({"0", "0", "25534.56", "0"}));
    EXPECT_EQ(Fz(january, "辅助科目金额序列(1122,14,4,1122)").values,
              QStringList({"0", "0", "1234.56", "0"}));
    EXPECT_EQ(Fz(january, "辅助科目金额序列(1122,15,4,1122)").values,
              QStringList({"0", "0", "0", "15000"}));
    // 12 (the end of January last year: the year opening) and 14 in one formula.
    EXPECT_EQ(
        Fz(january, "辅助科目金额序列(1122,12,4,1122)-辅助科目金额序列(1122,14,4,1122)").values,
        QStringList({"0", "0", "18765.44", "15000"}));
}

TEST_F(ItemSeriesTest, SecondFormYearsShiftsAndEveryAccount) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    // One year: an item with only an opening row of 2024 is listed, the item of 2023 is not.
    const QStringList thisYear = Fz2(run, "辅助科目名称序列2(过滤年份=1)").values;
    EXPECT_TRUE(thisYear.contains("财务部"));
    EXPECT_TRUE(thisYear.contains("北方钢铁厂"));
    EXPECT_FALSE(thisYear.contains("旧客户"));
    EXPECT_FALSE(thisYear.contains("无名"));
    EXPECT_TRUE(Fz2(run, "辅助科目名称序列2()").values.contains("旧客户"));
    EXPECT_EQ(Fz2(run, "辅助科目金额序列2(过滤年份=0)").values, QStringList({QString()}));
    EXPECT_EQ(Fz2(run, "辅助科目名称序列2(过滤科目=9999)").values, QStringList({QString()}));

    // Names and amounts with one 过滤科目 line up; "z" sums every account of the item.
    EXPECT_EQ(Fz2(run, "辅助科目名称序列2(过滤科目=1601)").values, QStringList({"办公楼", "货车"}));
    EXPECT_EQ(Fz2(run, "辅助科目金额序列2(过滤科目=1601,取数代号=1)").values,
              QStringList({"1008000", "235000"}));
    EXPECT_EQ(Fz2(run, "辅助科目金额序列2(过滤科目=1601,取数科目=1602,取数代号=1)").values,
              QStringList({"8000", "35000"}));

    // Month shifts of code 6 on the stock item: 15 acts as 12, "x" as none, -3 reaches last
    // December; code 7 ignores the shift.
    struct Case {
        const char* shift;
        const char* code;
        const char* value;
    };
    const Case cases[] = {{"12", "6", "17950"}, {"15", "6", "17950"}, {"2", "6", "21850"},
                          {"x", "6", "21950"},  {"0", "6", "21950"},  {"-3", "6", "36200"},
                          {"3", "7", "40000"},  {"0", "7", "40000"},  {"-1", "106", "21950"},
                          {"1", "2", "0"},      {"2", "3", "14350"}};
    for (const Case& c : cases) {
        const QString formula = QStringLiteral(
                                    "辅助科目金额序列2(过滤科目=1403,取数科目=1403,"
                                    "取数代号=%1,取数月份=%2)")
                                    .arg(QString::fromUtf8(c.code), QString::fromUtf8(c.shift));
        EXPECT_EQ(Fz2(run, formula).values, QStringList({QString::fromUtf8(c.value)}))
            << c.code << " " << c.shift;
    }

    // Shift -1 in January reads December of the year before.
    ReportFormulaRun january;
    ASSERT_TRUE(january.Open(Context(2024, 1)));
    EXPECT_EQ(Fz2(january, "辅助科目金额序列2(过滤科目=1122,取数科目=1122,取数代号=2,取数月份=-1)")
                  .values,
              QStringList({"0", "0", "1234.56", "0", "0", "0", "0"}));
}

}  // namespace

namespace {

// Bad input through every evaluator on the real run: the rules' results or messages, never a
// crash, and never more values than the room.
TEST_F(ItemSeriesTest, BadInputGivesResultsOrMessages) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    const char* const formulas[] = {
        "辅助科目名称序列2(过滤行数=abc)",
        "辅助科目名称序列2(过滤年份=-5)",
        "辅助科目金额序列2(取数月份=x)",
        "辅助科目金额序列2(取数代号=abc,取数月份=99999999999)",
        "辅助科目名称序列2(未知=1,1122)",
        "辅助科目名称序列(其他,abc,9999)",
        "辅助科目金额序列(,6)",
        "辅助科目金额序列(z,6)",
        "辅助科目单价序列(1403,2,-1,1403)",
        "会计科目金额序列(取数月份=x,取数代号=)",
        "会计科目名称序列(过滤科目=,取数级别=99999999999)",
        "会计科目代码序列(1002)",
        "会计科目金额序列(取数代号=6",
        "辅助科目名称序列2(过滤科目=9001或9002或9003或9004或9005或9006或9007或9008或9009或9010或"
        "9011或9012或9013或9014或9015或1122)",
        "辅助科目名称序列(户头)*",
        "辅助科目名称序列(此处转为真实辅助ID)",
    };
    for (const char* f : formulas) {
        const QString formula = QString::fromUtf8(f);
        for (const SeriesResult& r :
             {Fz(run, formula), Fz2(run, formula),
              CalcKjSeriesFormula(formula, 3001, run.Context(), run, run)}) {
            EXPECT_TRUE(r.ok || !r.errText.isEmpty()) << f;
            EXPECT_LE(r.Count(), 3001) << f;
        }
    }
    // More than 15 codes: the sixteenth (1122) is not among the filter's.
    EXPECT_EQ(Fz2(run, QString::fromUtf8(formulas[13])).values, QStringList({QString()}));
}

}  // namespace
