#include "reports/FormulaEvaluator.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/text/GbkText.h"
#include "reports/tests/RecordingFunctions.h"
#include "tests/support/QtPrinters.h"

namespace {

// Families that answer like a small set of books in June 2024: the year and month texts, the
// company, and CW / the flow functions by their arguments and modes.
FunctionValue BookAnswer(const RecordedCall& call, const ReportFormulaContext& c) {
    const QString& f = call.function;
    // Only a first argument of 1 gives the bare year. With no argument value(0) is an empty text,
    // so 年() answers 2024年, and the formula (2+3)*年() ends as 5*2024 with the 年 still behind it:
    // 10120年.
    if (f == QLatin1String("FunYear")) {
        const QString year = QString::number(c.FormulaYear);
        return FunctionValue::Text(call.args.value(0).trimmed() == QLatin1String("1")
                                       ? year
                                       : year + QStringLiteral("年"));
    }
    if (f == QLatin1String("FunDwkj")) {
        return FunctionValue::Text(QStringLiteral("张三"));
    }
    // Account 1001 answers 100.5 and every other account 20, so an expected value tells which
    // account was read: CW(1001,6)+6 gives 106.5, while CW(1002,6) brings 20.
    if (f == QLatin1String("FunCw")) {
        return FunctionValue::Number(call.args.value(0) == QLatin1String("1001") ? 100.5 : 20);
    }
    // The two answers differ by mode, so a sum of 15 can only come from one call in mode 12 and
    // one in another mode. The cash family below does the same with 1 and 2, which add up to 3.
    if (f == QLatin1String("FunKmFlow")) {
        return FunctionValue::Number(call.fixed == QLatin1String("12") ? 10 : 5);
    }
    if (f == QLatin1String("FunCashIn")) {
        return FunctionValue::Number(call.fixed == QLatin1String("12") ? 1 : 2);
    }
    return FunctionValue::Number(1);
}

// One evaluation with its own context and its own record of calls. Each table case makes a new
// one, because the recorded calls pile up in functions and a shared object would spoil the counts.
// A test may replace functions.answer before it calls Calc.
struct FormulaRun {
    ReportFormulaContext context;
    RecordingFunctions functions;
    FormulaRun() {
        context.FormulaYear = 2024;
        context.FormulaMonth = 6;
        functions.answer = BookAnswer;
    }
    FormulaResult Calc(const QString& formula) { return CalcFormula(formula, context, functions); }
};

TEST(FormulaEvaluator, EdgeCasesOfTheLanguage) {
    const QString pairs = kFormulaErrPairs;
    // Some values show the order of work. 1/3 is rounded to 0.333333333333333 before it is
    // multiplied, so 1/3*3 gives 0.999999999999999 and not 1. A division by zero counts as 0 and
    // the calculation goes on, so 10/0+1 gives 1. Text that is no formula can still succeed: 1)+(2
    // comes back unchanged, and the unknown name abc leaves an empty value.
    const struct {
        const char* label;
        const char* formula;
        bool ok;
        const char* value;
        QString errText;
    } cases[] = {
        {"full-width digits", "１２３", true, "123", {}},
        {"brackets first", "(1+2)*3", true, "9", {}},
        {"minus before a bracket", "-(3)", true, "-3", {}},
        {"negative bracket as right operand", "2*(0-3)", true, "-6", {}},
        {"doubled minus folds to one", "5--3", true, "2", {}},
        {"plus minus", "5+-3", true, "2", {}},
        {"division by zero", "10/0", true, "0", {}},
        {"division by zero then a sum", "10/0+1", true, "1", {}},
        {"every step rounds to 15 digits", "1/3*3", true, "0.999999999999999", {}},
        {"binary noise never shows", "0.1+0.2", true, "0.3", {}},
        {"left to right", "6/2*3", true, "9", {}},
        {"closing before opening stays", "1)+(2", true, "1)+(2", {}},
        {"empty pair stops the first pass", "(2+3)*年()", true, "10120年", {}},
        {"the call's arguments stay", "CW(1001,6)+(2*3)", true, "106.5", {}},
        {"bracket followed by a comma", "辅助金额(1122,A(B),6)", false, "",
         kFormulaErrAfterBracket + QStringLiteral("),")},
        {"unbalanced", "(1+2", false, "", kFormulaErrBrackets},
        {"illegal pair", "1+*2", false, "", pairs},
        {"unknown name", "abc", true, "", {}},
        {"small quotient in exponent form", "1/100000", true, "1E-5", {}},
        {"smallest plain value", "0.0001*1", true, "0.0001", {}},
        {"empty", "", true, "", {}},
        {"blank", " 　 ", true, "", {}},
        {"line breaks are dropped", "1\r\n+\t2", true, "3", {}},
        {"full-width operators", "（１＋２）×３－[４]", true, "5", {}},
        {"empty pair alone", "()", true, "()", {}},
        {"bracket before a letter", "(1)A", false, "",
         kFormulaErrAfterBracket + QStringLiteral(")A")},
        {"overflow of a product", "1E308*10", false, "", kFormulaErrArithmetic},
        {"overflow of a sum", "1E308+1E308", false, "", kFormulaErrArithmetic},
        {"operand beyond range", "2*1E999", false, "", kFormulaErrArithmetic},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const FormulaResult r = run.Calc(QString::fromUtf8(c.formula));
        EXPECT_EQ(r.ok, c.ok) << c.label;
        EXPECT_EQ(r.errText, c.errText) << c.label;
        // A value is compared only on success; the empty value in the failing rows is a filler.
        // The message is compared in both cases, so a success must also leave errText empty.
        if (c.ok) {
            EXPECT_EQ(r.value, QString::fromUtf8(c.value)) << c.label;
        }
    }
}

TEST(FormulaEvaluator, FirstPassLeavesTheCallAndItsArguments) {
    // CalcArithmetic runs without any function family, so this shows the text before calls are
    // answered: 2*3 is worked out and its brackets go, while the brackets of CW and the arguments
    // in them stay.
    EXPECT_EQ(CalcArithmetic(QStringLiteral("CW(1001,6)+(2*3)")).text,
              QStringLiteral("CW(1001,6)+6"));
    FormulaRun run;
    EXPECT_EQ(run.Calc(QStringLiteral("CW(1001,6)+(2*3)")).value, QStringLiteral("106.5"));
    // This has to be an ASSERT: the next check reads calls[0], which does not exist if no call was
    // recorded.
    ASSERT_EQ(run.functions.calls.size(), 1u);
    // The record has three arguments although the formula writes two; the third arrives as an
    // empty text.
    EXPECT_EQ(run.functions.calls[0],
              (RecordedCall{QStringLiteral("FunCw"), {"1001", "6", ""}, QString()}));
}

TEST(FormulaEvaluator, AddSubKeepsTheSignOfTheTextBefore) {
    // A sign belongs to the number behind it. In x-2+5 the numbers are -2 and +5, so the result is
    // x+3, not x-7. A sum of zero vanishes together with its sign, as x+2-2 gives x, but +2-2+5
    // keeps the plus of its last number. In X1E-5+1 the numbers are -5 and +1, which gives X1E-4.
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"100--50", "150"},
        {"100+-50", "50"},
        {"-5+3", "-2"},
        {"2*x+3+4", "2*x+7"},
        {"x-2+5", "x+3"},
        {"x+2-2", "x"},
        {"x-2+2", "x"},
        {"x+2-5", "x-3"},
        {"x-5+2", "x-3"},
        {"x-0+0", "x"},
        {"x+0-0", "x"},
        {"+2-2+5", "+5"},
        {"1-2-3-4", "-8"},
        {"x+1", "x+1"},
        {"", ""},
        {"1E-5+1", "1.00001"},
        {"-2+5", "3"},
        {"-2+2+7", "7"},
        {"+2-5", "-3"},
        // inside a name the "E" is no exponent: its sign stays an operator
        {"X1E-5+1", "X1E-4"},
    };
    for (const auto& c : cases) {
        const FormulaStep step = CalcAddSub(QString::fromUtf8(c.text));
        EXPECT_TRUE(step.ok) << c.text;
        EXPECT_EQ(step.text, QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(FormulaEvaluator, MulDivStopsAtTheFirstOperatorWithoutTwoNumbers) {
    // Work goes from left to right and ends at the first product without a number on both sides.
    // In 2*3*x*4*5 the start becomes 6, then 6*x stops the step, so 4*5 is left as written. Sums
    // are not touched: 1-2*3 gives 1-6.
    const struct {
        const char* text;
        const char* value;
        bool ok;
    } cases[] = {
        {"2*3*4", "24", true},    {"1-2*3", "1-6", true},
        {"x*2*3", "x*2*3", true}, {"2*3*x*4*5", "6*x*4*5", true},
        {"2*-3", "-6", true},     {"2*1E-5", "2E-5", true},
        {"1E-5*2", "2E-5", true}, {"1E308*10", "1E308*10", false},
        {"7/0*2", "0", true},     {"-2*3", "-6", true},
        {"*2", "*2", true},
    };
    for (const auto& c : cases) {
        const FormulaStep step = CalcMulDiv(QString::fromUtf8(c.text));
        EXPECT_EQ(step.ok, c.ok) << c.text;
        // The text is compared for the failing case too: 1E308*10 overflows and must come back
        // unchanged.
        EXPECT_EQ(step.text, QString::fromUtf8(c.value)) << c.text;
    }
}

// A value in exponent form, as the general format writes one, takes part in the arithmetic
// like any number and is never read as a call.
TEST(FormulaEvaluator, ExponentFormTakesPartInTheArithmetic) {
    // Rounding to 15 digits explains the last row: 1500000000000001 has 16 digits, so the added 1
    // is lost and 1.5E15 remains. In the rows with brackets, 1/100000 first becomes 1E-5 and then
    // meets the 20 of CW(1002,6): 1E-5*20 is 0.0002.
    const struct {
        const char* formula;
        const char* value;
    } cases[] = {
        {"1E-5+1", "1.00001"},
        {"2*1E-5", "2E-5"},
        {"1E-5*3-1E-5", "2E-5"},
        {"(1/100000)+CW(1002,6)", "20.00001"},
        {"(1/100000)*CW(1002,6)", "0.0002"},
        {"CW(1002,6)*(1/100000)+1", "1.0002"},
        {"1.5E15+1", "1.5E15"},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const FormulaResult r = run.Calc(QString::fromUtf8(c.formula));
        EXPECT_TRUE(r.ok) << c.formula;
        EXPECT_EQ(r.value, QString::fromUtf8(c.value)) << c.formula;
    }
}

// A call text that ends a longer name is replaced only where it stands.
TEST(FormulaEvaluator, EachCallIsReplacedWhereItStands) {
    // 科目流动(4103,6001) is also the end of the longer call beside it. Replacing it by a plain text
    // search would cut into the longer name, so both orders are tried. The results 10+5 and 5+10
    // are both 15.
    const struct {
        const char* formula;
        const char* value;
    } cases[] = {
        {"科目流动(4103,6001)+上年起止月科目流动(4103,6001)", "15"},
        {"上年起止月科目流动(4103,6001)+科目流动(4103,6001)", "15"},
        {"流入(1001)+本年本月流入(1001)", "3"},
        {"会计()+单位会计()", "张三+张三"},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const FormulaResult r = run.Calc(QString::fromUtf8(c.formula));
        EXPECT_TRUE(r.ok) << c.formula;
        EXPECT_EQ(r.value, QString::fromUtf8(c.value)) << c.formula;
        // Both 会计 calls answer the same name, so the value alone could not show whether each was
        // asked. Two recorded calls prove that the shorter name was not merged with the longer
        // one.
        EXPECT_EQ(run.functions.calls.size(), 2u) << c.formula;
    }
}

TEST(FormulaEvaluator, IdenticalCallsAreEvaluatedOnce) {
    FormulaRun run;
    const FormulaResult r = run.Calc(QStringLiteral("cw(1001,6)+CW(1001,6)*2"));
    // The one answer is used in both places: 100.5 + 100.5*2 = 301.5. The calls differ in the case
    // of their letters and still count as the same call.
    EXPECT_EQ(r.value, QStringLiteral("301.5"));
    EXPECT_EQ(run.functions.calls.size(), 1u);
}

TEST(FormulaEvaluator, AFailingFamilyMakesTheValueAnErrorText) {
    FormulaRun run;
    run.functions.answer = [](const RecordedCall& call, const ReportFormulaContext&) {
        return call.function == QLatin1String("FunKm") ? FunctionValue::Failure()
                                                       : FunctionValue::Number(1);
    };
    const FormulaResult r = run.Calc(QStringLiteral("CW(1001,6)+KM(1002)"));
    // A failing family is not a failing formula: ok stays true, errText stays empty, and the error
    // text takes the place of the whole value, including the part that CW had answered.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, kFormulaFunctionFailed);
    EXPECT_TRUE(r.errText.isEmpty());
}

TEST(FormulaEvaluator, NoNaNOrInfinityEntersAFormula) {
    // The first two rows test what a family returns, and there the error text is the value and the
    // +1 is dropped. The last two bring finite numbers whose result is out of range: 1e300*1e300
    // and 1.7e308+1.7e308 both exceed the largest double, which is an arithmetic error with ok
    // false.
    const struct {
        const char* label;
        double number;
        const char* formula;
        bool ok;
        const char* value;
    } cases[] = {
        {"NaN", std::nan(""), "CW(1001,6)+1", true, "函数计算出错！"},
        {"infinity", std::numeric_limits<double>::infinity(), "CW(1001,6)", true, "函数计算出错！"},
        {"product beyond range", 1e300, "CW(1001,6)*CW(1001,6)", false, ""},
        {"sum beyond range", 1.7e308, "CW(1001,6)+CW(1001,6)", false, ""},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const double number = c.number;
        run.functions.answer = [number](const RecordedCall&, const ReportFormulaContext&) {
            return FunctionValue::Number(number);
        };
        const FormulaResult r = run.Calc(QString::fromUtf8(c.formula));
        EXPECT_EQ(r.ok, c.ok) << c.label;
        if (c.ok) {
            EXPECT_EQ(r.value, QString::fromUtf8(c.value)) << c.label;
        } else {
            EXPECT_EQ(r.errText, kFormulaErrArithmetic) << c.label;
        }
    }
}

// A line break that a function value brings stays a line break: it is never taken for a kept
// bracket.
TEST(FormulaEvaluator, LineBreaksOfAValueStayAsTheyAre) {
    FormulaRun run;
    run.functions.answer = [](const RecordedCall&, const ReportFormulaContext&) {
        return FunctionValue::Text(QStringLiteral("a\nb\r"));
    };
    const FormulaResult r = run.Calc(QStringLiteral("(KM(1001))+1"));
    EXPECT_TRUE(r.ok);
    // The bracket holds text and not a number, so neither it nor the +1 can be worked out, and
    // both stay around the inserted value.
    EXPECT_EQ(r.value, QStringLiteral("(a\nb\r)+1"));
}

TEST(FormulaEvaluator, LimitsOfCallsAndArguments) {
    // The account codes differ, from 1000 upwards, because identical calls are evaluated once.
    // With equal codes the 501 calls would shrink to a single one and never reach the limit.
    const auto calls = [](int n) -> QString {
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            parts << QStringLiteral("CW(%1,6)").arg(1000 + i);
        }
        return parts.join(QLatin1Char('+'));
    };
    // Builds one CW call with n arguments, the numbers from 0 to n-1, so that only the argument
    // count is put to the test.
    const auto args = [](int n) -> QString {
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            parts << QString::number(i);
        }
        return QStringLiteral("CW(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    };
    const struct {
        const char* label;
        QString formula;
        bool ok;
        // A formula over a limit expects 0 here, even when a good call stands in front. The limits
        // therefore have to be checked for the whole formula before the first family is asked.
        size_t familyCalls;
    } cases[] = {
        {"500 calls", calls(500), true, 500},
        {"501 calls", calls(501), false, 0},
        {"200 arguments", args(200), true, 1},
        {"201 arguments", args(201), false, 0},
        {"201 arguments after a good call", QStringLiteral("CW(1001,6)+") + args(201), false, 0},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const FormulaResult r = run.Calc(c.formula);
        EXPECT_EQ(r.ok, c.ok) << c.label;
        EXPECT_EQ(r.errText, c.ok ? QString() : kFormulaErrFunctions) << c.label;
        EXPECT_EQ(run.functions.calls.size(), c.familyCalls) << c.label;
    }
}

TEST(FormulaEvaluator, HostileShapesGiveAMessageOrAValue) {
    // Brackets nested 10,000 deep must neither exhaust the stack nor change the result. Around x,
    // the expected value lacks the x and one closing bracket: x) is taken as a call of an unknown
    // name and leaves nothing, so 9,999 closing brackets remain.
    const QString deep =
        QString(10000, QLatin1Char('(')) + QStringLiteral("1+2") + QString(10000, QLatin1Char(')'));
    const QString deepText =
        QString(10000, QLatin1Char('(')) + QStringLiteral("x") + QString(10000, QLatin1Char(')'));
    const struct {
        const char* label;
        QString formula;
        bool ok;
        QString value;
    } cases[] = {
        {"10,000 nested brackets", deep, true, QStringLiteral("3")},
        {"10,000 nested brackets around text", deepText, true,
         QString(10000, QLatin1Char('(')) + QString(9999, QLatin1Char(')'))},
        {"10,000 opening brackets", QString(10000, QLatin1Char('(')), false, {}},
        {"brackets only", QStringLiteral("(())"), true, QStringLiteral("(())")},
        {"a lone surrogate is a call of no name", QString(QChar(0xD800)) + QStringLiteral("+1"),
         true, QString()},
        {"a lone surrogate after a bracket", QStringLiteral("(1)") + QChar(0xDC00), false, {}},
        {"controls only", QStringLiteral("\x01\x02\x7f"), true, QString()},
        {"nested call", QStringLiteral("CW(KM(1001),1)"), false, {}},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const FormulaResult r = run.Calc(c.formula);
        EXPECT_EQ(r.ok, c.ok) << c.label;
        // Failing rows are judged by ok alone; this table does not say which message they give.
        if (c.ok) {
            EXPECT_EQ(r.value, c.value) << c.label;
        }
    }
}

TEST(FormulaEvaluator, CallTextsDoNotNest) {
    const QString text = QStringLiteral("CW(KM(1001),1)+JF1(1001,3)*2-1E-5+年");
    QStringList found;
    // A call ends at the first closing bracket, so the outer CW stops behind 1001 and the rest,
    // ",1)", becomes a span of its own. The E in 1E-5 starts no call, while 年 is one without
    // brackets.
    for (const FormulaCallSpan& span : FindFormulaCalls(text)) {
        found << text.mid(span.start, span.length);
    }
    EXPECT_EQ(found, (QStringList{"CW(KM(1001)", ",1)", "JF1(1001,3)", "年"}));
}

TEST(FormulaEvaluator, NormalizeAndCheck) {
    // Runs of one sign shrink to a single sign, and +- becomes a minus. The two minus signs that
    // 1+-+-2 gets this way are not folded again, hence 1--2. Blanks and line breaks go without a
    // trace, so 1 2 and 3 join to 123. The last row holds signs that are not translated.
    const struct {
        const char* text;
        const char* normalized;
    } cases[] = {
        {"[1]+{2}", "(1)+(2)"},    {"1++2", "1+2"},   {"1---2", "1-2"},
        {"1+-+-2", "1--2"},        {"1-+2", "1-2"},   {"2**3//4", "2*3/4"},
        {"“A”，‘B’", "\"A\",'B'"}, {"1 2\n3", "123"}, {"÷／＊", "÷／＊"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeFormula(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized))
            << c.text;
    }
    // The message carries the closing bracket and the character behind it, so the text shows the
    // user where the formula is wrong. An empty result means that the text passed.
    EXPECT_EQ(CheckFormula(QStringLiteral("A(x),B")),
              kFormulaErrAfterBracket + QStringLiteral("),"));
    EXPECT_EQ(CheckFormula(QStringLiteral("(1)年")),
              kFormulaErrAfterBracket + QStringLiteral(")年"));
    // Brackets are only compared by number here, not by order, so a text that closes before it
    // opens passes.
    EXPECT_EQ(CheckFormula(QStringLiteral("1)+(2")), QString());
    EXPECT_EQ(CheckFormula(QString()), QString());
}

TEST(FormulaEvaluator, CallersCutTheFormulaTo1000Bytes) {
    // Each 年 takes two bytes in GBK, so 1000 bytes hold 500 of them. With an "a" in front, 499 fit
    // and make 999 bytes; the next one would need bytes 1000 and 1001 and is left out whole, which
    // again gives 500 characters.
    const QString chinese = QString(600, QChar(u'年'));
    const struct {
        const char* label;
        QString text;
        int chars;
    } cases[] = {
        {"Chinese", chinese, 500},
        {"ASCII", QString(1500, QLatin1Char('1')), 1000},
        {"no half character", QStringLiteral("a") + chinese, 500},
        {"short", QStringLiteral("CW(1001,6)"), 10},
    };
    for (const auto& c : cases) {
        const QString cut = CutFormulaText(c.text);
        EXPECT_EQ(cut.size(), c.chars) << c.label;
        // At most and not equal, because a cut in front of a two-byte character can end one byte
        // short of the limit.
        EXPECT_LE(Gbk::ByteLength(cut), kFormulaMaxBytes) << c.label;
        EXPECT_TRUE(c.text.startsWith(cut)) << c.label;
    }
}

}  // namespace
