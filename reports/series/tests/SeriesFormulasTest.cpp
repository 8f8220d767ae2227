// The series evaluators over a recording stand-in for the families and lists the test gives: the
// rewriting of the named and positional arguments, the ordinary calls evaluated once, the walk
// with its row failures, limits and progress, and the formula-level failures.

#include <gtest/gtest.h>

#include "reports/FormulaEvaluator.h"
#include "reports/series/SeriesFormulas.h"
#include "reports/tests/RecordingFunctions.h"

namespace {

// Answers the evaluators' list questions from fields a test can change and keeps what was asked.
// The lists come back whole whatever the filter, so a filter is checked through lastFilter or
// asked, not through the rows that result.
class FakeLists : public SeriesLists {
public:
    std::vector<QString> accounts{"1001", "1002", "1002001"};
    // The ids are out of numeric order on purpose of no sorting: the walk takes them as listed, so
    // the first row belongs to item 3, then 1, then 2.
    QStringList items{"3", "1", "2"};
    int kind = 1;
    AccountSeriesFilter lastFilter;
    struct ItemAsk {
        int form = 0;
        QStringList codes;
        int years = 0;
        int kind = 0;
    };
    // One entry for each SeriesItems call, in call order, so its size also shows how often an
    // evaluator asked for the list.
    std::vector<ItemAsk> asked;
    QStringList kindAsked;

    std::vector<QString> SeriesAccounts(const AccountSeriesFilter& filter) override {
        lastFilter = filter;
        return accounts;
    }
    int SeriesItemKind(const QString& code) override {
        kindAsked << code;
        // 9999 stands for an account without an item kind; 0 makes the evaluator go on to the next
        // piece, or give one empty value when no piece settles the kind.
        return code == u"9999" ? 0 : kind;
    }
    QStringList SeriesItems(int form, const QStringList& codes, int years, int k) override {
        asked.push_back({form, codes, years, k});
        return items;
    }
};

// Keeps what the walk reports. The maximum starts at -1, so a walk that never called Begin differs
// from one that announced 0 rows.
class RecordingProgress : public SeriesProgress {
public:
    int maximum = -1;
    QString caption;
    int steps = 0;
    void Begin(int m, const QString& c) override {
        maximum = m;
        caption = c;
    }
    void Step() override { ++steps; }
};

// Holds the inputs of an evaluator call. GoogleTest builds a new fixture for each test, so changed
// lists and recorded calls do not carry over; within one test the records pile up until
// functions.calls is cleared.
class SeriesFormulasTest : public ::testing::Test {
protected:
    ReportFormulaContext context;
    RecordingFunctions functions;
    FakeLists lists;

    // Turns the recorded calls into text in the order they were made, so one comparison checks the
    // functions, their arguments and their sequence.
    QStringList Calls() const {
        QStringList out;
        for (const RecordedCall& c : functions.calls) {
            out << Describe(c);
        }
        return out;
    }
};

// Checks both results of the rewriting: the positional text and the filter for the account list. A
// 0 in the text can simply mean "not given", so byCode and byLevel tell whether a filter applies.
// In the amount series the defaults (0,6,0,0) stand for account, fetch code, level and month
// shift, in that order.
TEST(SeriesArgsTest, AccountSeriesRewriting) {
    struct Case {
        const char* piece;
        const char* positional;
        bool byCode;
        const char* code;
        bool byLevel;
        int level;
    };
    const Case cases[] = {
        {"会计科目代码序列()", "会计科目代码序列(0,0)", false, "", false, 0},
        {"会计科目名称序列(过滤科目=1002)", "会计科目名称序列(1002,0)", true, "1002", false, 0},
        {"会计科目金额序列()", "会计科目金额序列(0,6,0,0)", false, "", false, 0},
        {"会计科目金额序列(过滤科目=5602,取数级别=2,取数代号=2,取数月份=-1)",
         "会计科目金额序列(5602,2,2,-1)", true, "5602", true, 2},
        // 科目代码= acts as 过滤科目=; unknown keys and a key without "=" are dropped.
        {"会计科目代码序列(科目代码=2221,foo=1,1002)", "会计科目代码序列(2221,0)", true, "2221",
         false, 0},
        {"会计科目方向序列(取数级别=1)", "会计科目方向序列(0,1)", false, "", true, 1},
    };
    for (const Case& c : cases) {
        const KjSeriesPiece p = ApplyKjSeriesArgs(QString::fromUtf8(c.piece));
        EXPECT_EQ(p.piece, QString::fromUtf8(c.positional)) << c.piece;
        EXPECT_EQ(p.filter.byCode, c.byCode) << c.piece;
        EXPECT_EQ(p.filter.code, QString::fromUtf8(c.code)) << c.piece;
        EXPECT_EQ(p.filter.byLevel, c.byLevel) << c.piece;
        EXPECT_EQ(p.filter.level, c.level) << c.piece;
    }
    // The marker becomes the first argument, and a comma follows it only when the call already had
    // arguments.
    EXPECT_EQ(InsertSeriesItemMarker("会计科目代码序列()"), "会计科目代码序列(此处转为真实辅助ID)");
    EXPECT_EQ(InsertSeriesItemMarker("X序列(0,6)"), "X序列(此处转为真实辅助ID,0,6)");
}

// Here "before" is the row limit in force ahead of the piece. It survives only a limit that is not
// a number: "abc" gives 2000 after 2000 and 40 after 40. A limit that is missing, 0, negative or
// too large gives 3000, and 50 stays 50. Codes after the limit form the filter, with empty ones
// dropped; the leading account of an amount series is not one of them.
TEST(SeriesArgsTest, FirstFormRowLimitsAndCodes) {
    struct Case {
        const char* piece;
        int before;
        int limit;
        const char* positional;
        const char* codes;
    };
    const Case cases[] = {
        {"辅助科目名称序列(户头)", 2000, 3000, "辅助科目名称序列(户头,3000)", ""},
        {"辅助科目名称序列(户头,0)", 2000, 3000, "辅助科目名称序列(户头,3000)", ""},
        {"辅助科目名称序列(户头,99999)", 2000, 3000, "辅助科目名称序列(户头,3000)", ""},
        {"辅助科目名称序列(户头,-4)", 2000, 3000, "辅助科目名称序列(户头,3000)", ""},
        {"辅助科目名称序列(户头,abc)", 2000, 2000, "辅助科目名称序列(户头,2000)", ""},
        {"辅助科目名称序列(户头,abc)", 40, 40, "辅助科目名称序列(户头,40)", ""},
        {"辅助科目名称序列(户头,50,1122,,1123)", 2000, 50, "辅助科目名称序列(户头,50,1122,1123)",
         "1122,1123"},
        {"辅助科目金额序列(1122,6)", 2000, 3000, "辅助科目金额序列(1122,6,3000)", ""},
        {"辅助科目单价序列(1403,2,10,1403)", 2000, 10, "辅助科目单价序列(1403,2,10,1403)", "1403"},
    };
    for (const Case& c : cases) {
        const FzSeriesPiece p = ApplyFzSeriesArgs(QString::fromUtf8(c.piece), c.before);
        EXPECT_FALSE(p.tooFewArguments) << c.piece;
        EXPECT_EQ(p.rowLimit, c.limit) << c.piece;
        EXPECT_EQ(p.piece, QString::fromUtf8(c.positional)) << c.piece;
        EXPECT_EQ(p.codes.join(','), QString::fromUtf8(c.codes)) << c.piece;
    }
    // The amount and quantity series need an account and a fetch code, while a text series passes
    // this check even with empty parentheses.
    EXPECT_TRUE(ApplyFzSeriesArgs("辅助科目金额序列(1122)", 2000).tooFewArguments);
    EXPECT_TRUE(ApplyFzSeriesArgs("辅助科目数量序列()", 2000).tooFewArguments);
    EXPECT_FALSE(ApplyFzSeriesArgs("辅助科目备注序列()", 2000).tooFewArguments);
}

// Filter, row limit and years leave the call text, which keeps just the account, fetch code and
// month shift of a figure series. A limit is read from its leading digits, so "12abc" gives 12;
// unlike in the first form, "abc" gives 3000 and not an earlier limit. Years end up between 0 and
// 2: -5 and "x" give 0, 9 gives 2, and a missing key gives 2. Codes are split at 或 and cut after
// the fifteenth.
TEST(SeriesArgsTest, SecondFormDefaultsLimitsCodesAndYears) {
    struct Case {
        const char* piece;
        const char* positional;
        int limit;
        const char* codes;
        int years;
    };
    const Case cases[] = {
        {"辅助科目金额序列2()", "辅助科目金额序列2(z,6,0)", 3000, "", 2},
        {"辅助科目名称序列2(过滤科目=1121或1231)", "辅助科目名称序列2()", 3000, "1121,1231", 2},
        {"辅助科目金额序列2(过滤科目=1121或1231,取数科目=1121,取数代号=2,取数月份=-1)",
         "辅助科目金额序列2(1121,2,-1)", 3000, "1121,1231", 2},
        {"辅助科目数量序列2(取数科目代码=1403,过滤行数=25)", "辅助科目数量序列2(1403,6,0)", 25, "",
         2},
        {"辅助科目名称序列2(过滤行数=12abc)", "辅助科目名称序列2()", 12, "", 2},
        {"辅助科目名称序列2(过滤行数=abc)", "辅助科目名称序列2()", 3000, "", 2},
        {"辅助科目名称序列2(过滤行数=-5)", "辅助科目名称序列2()", 3000, "", 2},
        {"辅助科目名称序列2(过滤行数=99999999999999)", "辅助科目名称序列2()", 3000, "", 2},
        {"辅助科目名称序列2(过滤年份=-5)", "辅助科目名称序列2()", 3000, "", 0},
        {"辅助科目名称序列2(过滤年份=1)", "辅助科目名称序列2()", 3000, "", 1},
        {"辅助科目名称序列2(过滤年份=9)", "辅助科目名称序列2()", 3000, "", 2},
        {"辅助科目名称序列2(过滤年份=x)", "辅助科目名称序列2()", 3000, "", 0},
        {"辅助科目名称序列2(过滤科目=1或2或3或4或5或6或7或8或9或10或11或12或13或14或15或16或17)",
         "辅助科目名称序列2()", 3000, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", 2},
        {"辅助科目名称序列2(过滤科目=1'或%或_)", "辅助科目名称序列2()", 3000, "1',%,_", 2},
    };
    for (const Case& c : cases) {
        const Fz2SeriesPiece p = ApplyFz2SeriesArgs(QString::fromUtf8(c.piece));
        EXPECT_EQ(p.piece, QString::fromUtf8(c.positional)) << c.piece;
        EXPECT_EQ(p.rowLimit, c.limit) << c.piece;
        EXPECT_EQ(p.codes.join(','), QString::fromUtf8(c.codes)) << c.piece;
        EXPECT_EQ(p.years, c.years) << c.piece;
    }
}

TEST_F(SeriesFormulasTest, AccountWalkPutsEachCodeIntoTheCallsAndEvaluatesOrdinaryCallsOnce) {
    RecordingProgress progress;
    // CW gives 4 and a row call gives its own account code as a number, so each result shows which
    // code reached the call: 1002 gives 250.5 + 4 = 254.5.
    functions.answer = [](const RecordedCall& call, const ReportFormulaContext&) {
        if (call.function == u"FunCw") {
            return FunctionValue::Number(4);
        }
        return FunctionValue::Number(call.args[0].toDouble());
    };
    const SeriesResult r =
        CalcKjSeriesFormula("会计科目金额序列(取数代号＝2) / cw(1001,6) + cw(1001,6)", 3001,
                            context, functions, lists, &progress);
    ASSERT_TRUE(r.ok) << r.errText.toStdString();
    // 1001/4+4, 1002/4+4, 1002001/4+4
    EXPECT_EQ(r.values, QStringList({"254.25", "254.5", "250504.25"}));
    // The two equal CW calls leave one record, ahead of the first row. The row calls carry the
    // account, fetch code and month shift, but not the filter or level.
    EXPECT_EQ(Calls(),
              QStringList({"FunCw(1001|6|)", "FunKjAmountSeries(1001|2|0)",
                           "FunKjAmountSeries(1002|2|0)", "FunKjAmountSeries(1002001|2|0)"}));
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(progress.steps, 3);
    // The caption shows the formula after normalising: cw is now upper case, while the full-width
    // equals sign and the blanks are kept.
    EXPECT_EQ(progress.caption,
              "↑　正在提取：会计科目金额序列(取数代号＝2) / CW(1001,6) + CW(1001,6)");
    EXPECT_FALSE(lists.lastFilter.byCode);

    // The room bounds the walk; an empty list gives no value.
    EXPECT_EQ(CalcKjSeriesFormula("会计科目代码序列()", 2, context, functions, lists).Count(), 2);
    // With no accounts the series has no values at all, whereas the item series give one empty
    // value for an empty list.
    lists.accounts.clear();
    const SeriesResult none =
        CalcKjSeriesFormula("会计科目代码序列()", 3001, context, functions, lists);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(SeriesFormulasTest, ARowThatFailsFailsAloneAndAFailedOrdinaryCallStandsInEveryRow) {
    // The answers depend on the item id in the first argument. The list order 3, 1, 2 gives 5 * 10
    // = 50, then a failed call, then 1e308 * 10, which exceeds the range of a double. The good row
    // ahead of the two failures keeps its value.
    functions.answer = [](const RecordedCall& call, const ReportFormulaContext&) {
        if (call.function == u"FunCw") {
            return FunctionValue::Failure();
        }
        if (call.args[0] == u"1") {
            return FunctionValue::Failure();
        }
        if (call.args[0] == u"2") {
            return FunctionValue::Number(1e308);
        }
        return FunctionValue::Number(5);
    };
    const SeriesResult r =
        CalcFzSeriesFormula("辅助科目金额序列(1122,6)*10", 3001, context, functions, lists);
    EXPECT_EQ(r.values, QStringList({"50", kFormulaFunctionFailed, kFormulaErrArithmetic}));

    const SeriesResult withCw =
        CalcFzSeriesFormula("辅助科目名称序列(户头)+CW(1122,6)", 3001, context, functions, lists);
    ASSERT_EQ(withCw.Count(), 3);
    // The marker is looked for anywhere in the value, so the check holds whatever the row's own
    // series call adds to it.
    for (const QString& v : withCw.values) {
        EXPECT_TRUE(v.contains(kFormulaFunctionFailed)) << v.toStdString();
    }
    // CW was evaluated once for the whole walk.
    int cw = 0;
    for (const RecordedCall& c : functions.calls) {
        cw += c.function == u"FunCw" ? 1 : 0;
    }
    EXPECT_EQ(cw, 1);
}

TEST_F(SeriesFormulasTest, FirstFormKindLimitAndCodes) {
    // Five items against a limit of 2 in the formula and a room of 3001, so it is the formula's
    // limit that ends the walk.
    lists.items = QStringList{"1", "2", "3", "4", "5"};
    const SeriesResult r =
        CalcFzSeriesFormula("辅助科目名称序列(户头,2,1122,1123)", 3001, context, functions, lists);
    EXPECT_EQ(r.Count(), 2);
    ASSERT_EQ(lists.asked.size(), 1u);
    EXPECT_EQ(lists.asked[0].form, 1);
    EXPECT_EQ(lists.asked[0].codes, QStringList({"1122", "1123"}));
    EXPECT_EQ(lists.asked[0].years, 2);
    EXPECT_EQ(lists.asked[0].kind, 1);
    EXPECT_EQ(Calls(), QStringList({"FunFzTextSeries(1) [1]", "FunFzTextSeries(2) [1]"}));

    // The kind of an amount series comes from its account; the first piece that settles it wins.
    functions.calls.clear();
    // A kind other than the default 1 proves that the value passed to SeriesItems came from the
    // account lookup. 9999 settles nothing, so 5001 is asked next and gives 5; the 9999 piece is
    // still evaluated with its own account.
    lists.kind = 5;
    CalcFzSeriesFormula("辅助科目金额序列(9999,6)+辅助科目数量序列(5001,6)", 3001, context,
                        functions, lists);
    EXPECT_EQ(lists.kindAsked, QStringList({"9999", "5001"}));
    EXPECT_EQ(lists.asked.back().kind, 5);
    EXPECT_EQ(functions.calls.front().args, QStringList({"1", "9999", "6"}));

    // No kind, or no item: one empty value.
    for (const char* formula : {"辅助科目名称序列(其他)", "辅助科目金额序列(9999,6)"}) {
        const SeriesResult empty =
            CalcFzSeriesFormula(QString::fromUtf8(formula), 3001, context, functions, lists);
        EXPECT_TRUE(empty.ok) << formula;
        EXPECT_EQ(empty.values, QStringList({QString()})) << formula;
    }
    lists.items.clear();
    // Here the kind is known and the list is empty, which ends in the same single empty value as
    // an unknown kind.
    EXPECT_EQ(CalcFzSeriesFormula("辅助科目名称序列(户头)", 3001, context, functions, lists).values,
              QStringList({QString()}));
}

TEST_F(SeriesFormulasTest, SecondFormPassesTheLastCallsFilterAndTheItemIdsAsArguments) {
    lists.items = QStringList{"7", "8"};
    // Only the second call sets a row limit, and its 1 cuts the two items to one row. The item id
    // then goes in front of the rewritten arguments: 7, 1121, 2, -1.
    const SeriesResult r = CalcFz2SeriesFormula(
        "辅助科目名称序列2(过滤科目=1121或1231,过滤年份=1)+辅助科目金额序列2(过滤科目=1121或1231,"
        "取数科目=1121,取数代号=2,取数月份=-1,过滤年份=1,过滤行数=1)",
        3001, context, functions, lists);
    ASSERT_TRUE(r.ok) << r.errText.toStdString();
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(lists.asked.back().form, 2);
    EXPECT_EQ(lists.asked.back().codes, QStringList({"1121", "1231"}));
    EXPECT_EQ(lists.asked.back().years, 1);
    EXPECT_EQ(Calls(),
              QStringList({"FunFz2TextSeries(7) [1]", "FunFz2AmountSeries(7|1121|2|-1) [0]"}));
    // An id holding "," or ")" stays one argument.
    lists.items = QStringList{"1,2)"};
    functions.calls.clear();
    CalcFz2SeriesFormula("辅助科目金额序列2()", 3001, context, functions, lists);
    // Had the id been put into the formula text before the arguments were split, its comma would
    // have made two arguments and its parenthesis would have closed the call early.
    EXPECT_EQ(functions.calls.front().args, QStringList({"1,2)", "z", "6", "0"}));
    lists.items.clear();
    EXPECT_EQ(CalcFz2SeriesFormula("辅助科目金额序列2(过滤年份=0)", 3001, context, functions, lists)
                  .values,
              QStringList({QString()}));
}

// These failures refuse the whole formula: ok is false, a message is set and there are no values.
// A failing row, by contrast, leaves its marker among the values. A null errText in the table
// stands for kFormulaErrPairs.
TEST_F(SeriesFormulasTest, FormulaLevelFailures) {
    struct Case {
        const char* formula;
        const char* errText;
    };
    const Case cases[] = {
        {"会计科目代码序列(", "括号不匹配"},
        {"会计科目代码序列()+*2", nullptr},  // the pair message
        {"会计科目金额序列(取数代号=6)+1E999*10", "（四则运算出现错误）"},
    };
    for (const Case& c : cases) {
        const SeriesResult r =
            CalcKjSeriesFormula(QString::fromUtf8(c.formula), 3001, context, functions, lists);
        EXPECT_FALSE(r.ok) << c.formula;
        if (c.errText) {
            EXPECT_EQ(r.errText, QString::fromUtf8(c.errText)) << c.formula;
        } else {
            EXPECT_EQ(r.errText, kFormulaErrPairs) << c.formula;
        }
        EXPECT_EQ(r.Count(), 0) << c.formula;
    }
    // A room of 0 is an input error with its own message, not an empty success.
    EXPECT_EQ(CalcKjSeriesFormula("会计科目代码序列()", 0, context, functions, lists).errText,
              "（传入错误！）");
    EXPECT_EQ(
        CalcFzSeriesFormula("辅助科目金额序列(1122)", 3001, context, functions, lists).errText,
        "参数太少");
    // More than 100 calls: refused before any call.
    QString many = "会计科目代码序列()";
    // The series call and 100 times A() make 101 calls, one over the limit.
    for (int i = 0; i < 100; ++i) {
        many += "+A()";
    }
    // Earlier cases may have recorded calls, so the list is emptied first; otherwise the check
    // that nothing was called would prove nothing.
    functions.calls.clear();
    EXPECT_EQ(CalcKjSeriesFormula(many, 3001, context, functions, lists).errText,
              kFormulaErrFunctions);
    EXPECT_TRUE(functions.calls.empty());
    // A blank formula: success, no value.
    const SeriesResult blank = CalcFz2SeriesFormula("  　", 3001, context, functions, lists);
    // The formula holds ordinary blanks and a full-width one, and both kinds count as blank.
    EXPECT_TRUE(blank.ok);
    EXPECT_EQ(blank.Count(), 0);
}

}  // namespace
