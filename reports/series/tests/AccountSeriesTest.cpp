// The account series on the shared test set, through the run as a report calls it: the codes,
// the names indented by level, the balance sides and the amounts of the accounts the formula's
// filter keeps, every amount what CW gives for the account.

#include "reports/series/SeriesFormulas.h"
#include "reports/tests/FormulaBooksFixture.h"

namespace {

class AccountSeriesTest : public FormulaBooksFixture {
protected:
    SeriesResult Kj(ReportFormulaRun& run, const QString& formula) {
        return CalcKjSeriesFormula(formula, 3001, run.Context(), run, run);
    }
    static inline const QStringList kChart{
        "1001",    "1002",       "1002001",    "1002002", "1002002001", "1122",
        "1403",    "1403001",    "1601",       "1602",    "2202",       "2221",
        "2221001", "2221001001", "2221001002", "4001",    "5001",       "5001001",
        "6001",    "6602",       "6602001",    "6602002"};
};

TEST_F(AccountSeriesTest, CodesNamesAndSidesOfTheFilteredChart) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    const SeriesResult codes = Kj(run, "会计科目代码序列()");
    ASSERT_TRUE(codes.ok) << codes.errText.toStdString();
    EXPECT_EQ(codes.values, kChart);

    // Below 1002 only, the level-3 name after four blanks.
    const SeriesResult names = Kj(run, "会计科目名称序列(过滤科目=1002)");
    EXPECT_EQ(names.values, QStringList({"  工商银行", "  外币存款", "    中国银行美元户"}));
    // The text function answers only for accounts the last walk's filter kept.
    EXPECT_EQ(run.FunKjTextSeries(run.Context(), "1001", AccountTextKind::Code).text, "");
    EXPECT_EQ(run.FunKjTextSeries(run.Context(), "1002001", AccountTextKind::Code).text, "1002001");
    // 科目代码= stands for 过滤科目=; a level keeps the accounts down to it.
    EXPECT_EQ(Kj(run, "会计科目代码序列(科目代码=2221)").values,
              QStringList({"2221001", "2221001001", "2221001002"}));
    EXPECT_EQ(Kj(run, "会计科目代码序列(过滤科目=2221,取数级别=2)").values,
              QStringList({"2221001"}));
    EXPECT_EQ(Kj(run, "会计科目名称序列(取数级别=1)").Count(), 12);

    const SeriesResult sides = Kj(run, "会计科目方向序列()");
    ASSERT_EQ(sides.Count(), kChart.size());
    EXPECT_EQ(sides.values[kChart.indexOf("1001")], "借方");
    EXPECT_EQ(sides.values[kChart.indexOf("1602")], "贷方");
    EXPECT_EQ(sides.values[kChart.indexOf("2221001001")], "借方");

    // A filter that keeps nothing: no value, success.  A code of SQL's special characters is
    // only itself.
    for (const char* formula :
         {"会计科目代码序列(过滤科目=9999)", "会计科目代码序列(过滤科目=10%)",
          "会计科目代码序列(过滤科目=1'0)", "会计科目代码序列(取数级别=abc)"}) {
        const SeriesResult r = Kj(run, QString::fromUtf8(formula));
        EXPECT_TRUE(r.ok) << formula;
        EXPECT_EQ(r.Count(), 0) << formula;
    }
}

TEST_F(AccountSeriesTest, AmountsAreWhatCwGivesAndParentsSumTheirChildren) {
    ReportFormulaRun run;
    ASSERT_TRUE(run.Open(Context(2024, 3)));
    const SeriesResult balances = Kj(run, "会计科目金额序列()");
    ASSERT_EQ(balances.Count(), kChart.size());
    for (int i = 0; i < kChart.size(); ++i) {
        EXPECT_EQ(balances.values[i], Eval(run, "CW(" + kChart[i] + ",6)"))
            << kChart[i].toStdString();
    }
    // 1002001: 99700 - 2000; 1002002001: 81400.
    EXPECT_EQ(balances.values[kChart.indexOf("1002")], "179100");
    EXPECT_EQ(balances.values[kChart.indexOf("1002002")], "81400");

    // Two periods in one formula: last year's opening (7) and the start of the month (13), each
    // its own; the defaults written in full give the same.
    const SeriesResult two =
        Kj(run, "会计科目金额序列(取数代号=7)+会计科目金额序列(取数代号＝13,取数月份=0)");
    ASSERT_EQ(two.Count(), kChart.size());
    EXPECT_EQ(two.values[0], "13300");  // 1001: 5000 + (6300 + 2000)
    for (int i = 0; i < kChart.size(); ++i) {
        EXPECT_EQ(two.values[i], Eval(run, "CW(" + kChart[i] + ",7)+CW(" + kChart[i] + ",13)"))
            << kChart[i].toStdString();
    }
    // A month shift and a share of a total, the total evaluated once.
    const SeriesResult share =
        Kj(run, "会计科目金额序列(过滤科目=1002,取数代号=3,取数月份=-2)/CW(1002,3,-2)*100");
    EXPECT_EQ(share.values, QStringList({"100", "0", "0"}));
    // A fetch code outside the table fails every row, as CW fails.
    const SeriesResult outside = Kj(run, "会计科目金额序列(过滤科目=1002,取数代号=18)");
    EXPECT_EQ(outside.values, QStringList(3, kFormulaFunctionFailed));
}

}  // namespace

namespace {

// A run that was never opened, or whose database is missing, reads nothing: the series walk no
// account and one empty item value, the item figures are 0.
TEST_F(AccountSeriesTest, ARunWithoutBooksGivesEmptySeries) {
    ReportFormulaRun closed;
    ReportFormulaRun missing;
    ReportFormulaContext context = Context(2024, 3);
    context.FormulaDbFile = QStringLiteral("nothere.mdb");
    EXPECT_FALSE(missing.Open(context));
    for (ReportFormulaRun* run : {&closed, &missing}) {
        EXPECT_EQ(Kj(*run, "会计科目代码序列()").Count(), 0);
        EXPECT_EQ(
            CalcFzSeriesFormula("辅助科目名称序列(户头)", 3001, run->Context(), *run, *run).values,
            QStringList({QString()}));
        EXPECT_EQ(
            CalcFz2SeriesFormula("辅助科目金额序列2()", 3001, run->Context(), *run, *run).values,
            QStringList({QString()}));
        EXPECT_EQ(Eval(*run, "辅助金额(1122,华东公司,6)"), "0");
    }
}

}  // namespace
