/*
 * Checks how a function call written in a report formula is read, matched to a family function and
 * turned into a value text. The real families are replaced by a recorder, so a case compares which
 * function was reached, with which arguments and which fixed values, and no account set is opened.
 * Most cases go through CalcFunction, which takes one call text; two go through CalcFormula, which
 * normalises and evaluates a whole formula first; the argument limit is also tested on
 * ReadFormulaCall alone. Flow modes travel through the report context rather than the argument
 * list, so cases sharing one context depend on the order of their calls.
 */
#include "reports/FormulaDispatcher.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "reports/FormulaEvaluator.h"
#include "reports/tests/RecordingFunctions.h"
#include "tests/support/QtPrinters.h"

namespace {

// One context and one recorder, used together for the calls of a case. Both keep their state
// between calls: the recorder appends to its list and flow calls leave their mode in the context.
// A case that expects exactly one recorded call therefore needs a new FormulaRun.
struct FormulaRun {
    ReportFormulaContext context;
    RecordingFunctions functions;
    // The name gives CompanyNameWithoutBrackets something to read back through the context.
    FormulaRun() { context.FormulaDwmc = QStringLiteral("华新贸易有限公司"); }
    CallResult Call(const QString& callText) { return CalcFunction(callText, context, functions); }
};

// Which of the arguments a1..a5 a name passes on.
enum Pass { None, A1, A12, A123, A135, A1234, A12345, Joined };

// Turns a Pass into the argument list the recorder should hold when a call is written with a1 to
// a5. Joined is a list of one text with commas inside it, not five texts, because the cash-flow
// functions take their account codes as a single argument. A135 leaves out a2 and a4, so the kept
// arguments move up to places 1 to 3.
QStringList Passed(Pass pass) {
    switch (pass) {
        case None:
            return {};
        case A1:
            return {"a1"};
        case A12:
            return {"a1", "a2"};
        case A123:
            return {"a1", "a2", "a3"};
        case A135:
            return {"a1", "a3", "a5"};
        case A1234:
            return {"a1", "a2", "a3", "a4"};
        case A12345:
            return {"a1", "a2", "a3", "a4", "a5"};
        case Joined:
            return {"a1,a2,a3,a4,a5"};
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {};
}

// The name table of the formula language, typed from the design: every name, the function it
// reaches, the arguments passed on and the fixed values (mode and side, kind, or the flow mode
// the function finds in the context).
TEST(FormulaDispatcher, EveryNameReachesItsFunction) {
    // Names listed with the same function, pass and fixed value are synonyms. A name added to the
    // dispatcher is not covered until it gets a row here.
    const struct {
        const char* name;
        const char* function;
        Pass pass;
        // Compared as text, with several values joined by a comma: "3,1" for FunJfDf is mode 3 and
        // side 1, the credit side, where "3,0" is the debit side. It is empty for a function that
        // takes no fixed value.
        const char* fixed;
    } rows[] = {
        // basic and account functions
        {"DWMC", "FunDwmc", None, ""},
        {"单位", "FunDwmc", None, ""},
        {"单位名称", "FunDwmc", None, ""},
        {"DWMC2", "FunDwmc2", None, ""},
        {"单位2", "FunDwmc2", None, ""},
        {"单位名称2", "FunDwmc2", None, ""},
        {"DWZG", "FunDwzg", None, ""},
        {"主管", "FunDwzg", None, ""},
        {"单位主管", "FunDwzg", None, ""},
        {"DWKJ", "FunDwkj", None, ""},
        {"会计主管", "FunDwkj", None, ""},
        {"会计", "FunDwkj", None, ""},
        {"单位会计", "FunDwkj", None, ""},
        {"YEAR", "FunYear", A1, ""},
        {"年", "FunYear", A1, ""},
        {"MONTH", "FunMonth", A1, ""},
        {"月", "FunMonth", A1, ""},
        {"DAY", "FunDay", A1, ""},
        {"日", "FunDay", A1, ""},
        {"YM", "FunYM", A12, ""},
        {"年月", "FunYM", A12, ""},
        {"YMD", "FunYMD", None, ""},
        {"年月日", "FunYMD", None, ""},
        {"YM1M2", "FunYM1M2", None, ""},
        {"起止月", "FunYM1M2", None, ""},
        {"YQ", "FunYQ", None, ""},
        {"季度", "FunYQ", None, ""},
        {"KM", "FunKm", A12, ""},
        {"KJKM", "FunKm", A12, ""},
        {"科目", "FunKm", A12, ""},
        {"会计科目", "FunKm", A12, ""},
        {"CW", "FunCw", A123, ""},
        {"TAVRIX", "FunCw", A123, ""},
        {"计算", "FunCw", A123, ""},
        {"财务", "FunCw", A123, ""},
        {"JF1", "FunJfDf", A12, "3,0"},
        {"指定月借方", "FunJfDf", A12, "3,0"},
        {"JF2", "FunJfDf", A12, "4,0"},
        {"移动月借方", "FunJfDf", A12, "4,0"},
        {"DF1", "FunJfDf", A12, "3,1"},
        {"指定月贷方", "FunJfDf", A12, "3,1"},
        {"DF2", "FunJfDf", A12, "4,1"},
        {"移动月贷方", "FunJfDf", A12, "4,1"},
        {"YE1", "FunYe", A12, "3"},
        {"指定月余额", "FunYe", A12, "3"},
        {"YE2", "FunYe", A12, "4"},
        {"移动月余额", "FunYe", A12, "4"},
        // single auxiliary-item functions
        {"辅助金额", "Fun1Fz", A12345, "0"},
        {"辅助数量", "Fun1Fz", A12345, "1"},
        {"辅助单价", "Fun1Fz", A12345, "2"},
        // account series functions
        {"会计科目代码序列", "FunKjTextSeries", A1, "1"},
        {"会计科目名称序列", "FunKjTextSeries", A1, "2"},
        {"会计科目方向序列", "FunKjTextSeries", A1, "3"},
        {"会计科目金额序列", "FunKjAmountSeries", A135, ""},
        // auxiliary-item series functions
        {"辅助科目名称序列", "FunFzTextSeries", A1, "1"},
        {"辅助科目名称横向序列", "FunFzTextSeries", A1, "1"},
        {"辅助科目备注序列", "FunFzTextSeries", A1, "2"},
        {"辅助科目备注横向序列", "FunFzTextSeries", A1, "2"},
        {"辅助科目计量单位序列", "FunFzTextSeries", A1, "3"},
        {"辅助科目计量单位横向序列", "FunFzTextSeries", A1, "3"},
        {"辅助科目金额序列", "FunFzAmountSeries", A123, "0"},
        {"辅助科目金额横向序列", "FunFzAmountSeries", A123, "0"},
        {"辅助科目数量序列", "FunFzAmountSeries", A123, "1"},
        {"辅助科目数量横向序列", "FunFzAmountSeries", A123, "1"},
        {"辅助科目单价序列", "FunFzAmountSeries", A123, "2"},
        {"辅助科目单价横向序列", "FunFzAmountSeries", A123, "2"},
        {"辅助科目名称序列2", "FunFz2TextSeries", A1, "1"},
        {"辅助科目名称横向序列2", "FunFz2TextSeries", A1, "1"},
        {"辅助科目备注序列2", "FunFz2TextSeries", A1, "2"},
        {"辅助科目备注横向序列2", "FunFz2TextSeries", A1, "2"},
        {"辅助科目计量单位序列2", "FunFz2TextSeries", A1, "3"},
        {"辅助科目计量单位横向序列2", "FunFz2TextSeries", A1, "3"},
        {"辅助科目金额序列2", "FunFz2AmountSeries", A1234, "0"},
        {"辅助科目金额横向序列2", "FunFz2AmountSeries", A1234, "0"},
        {"辅助科目数量序列2", "FunFz2AmountSeries", A1234, "1"},
        {"辅助科目数量横向序列2", "FunFz2AmountSeries", A1234, "1"},
        {"辅助科目单价序列2", "FunFz2AmountSeries", A1234, "2"},
        {"辅助科目单价横向序列2", "FunFz2AmountSeries", A1234, "2"},
        // account-flow functions
        {"FLOW_THIS_YM", "FunKmFlow", A12, "11"},
        {"本月科目流动", "FunKmFlow", A12, "11"},
        {"本年本月科目流动", "FunKmFlow", A12, "11"},
        {"FLOW_THIS_YM1M2", "FunKmFlow", A12, "12"},
        {"科目流动", "FunKmFlow", A12, "12"},
        {"本年起止月科目流动", "FunKmFlow", A12, "12"},
        {"FLOW_THIS_Y1M", "FunKmFlow", A12, "13"},
        {"本年累计科目流动", "FunKmFlow", A12, "13"},
        {"本年一月至本月科目流动", "FunKmFlow", A12, "13"},
        {"本年本季度科目流动", "FunKmFlow", A12, "14"},
        {"FLOW_LAST_YM", "FunKmFlow", A12, "21"},
        {"上年本月科目流动", "FunKmFlow", A12, "21"},
        {"FLOW_LAST_YM1M2", "FunKmFlow", A12, "22"},
        {"上年同期科目流动", "FunKmFlow", A12, "22"},
        {"上年起止月科目流动", "FunKmFlow", A12, "22"},
        {"上年一月至本月科目流动", "FunKmFlow", A12, "23"},
        {"上年本季度科目流动", "FunKmFlow", A12, "24"},
        {"FLOW_LAST_Y", "FunKmFlow", A12, "25"},
        {"上年全年科目流动", "FunKmFlow", A12, "25"},
        // cash-flow functions, inflow
        {"CASHIN_THIS_YM", "FunCashIn", Joined, "11"},
        {"本年本月流入", "FunCashIn", Joined, "11"},
        {"本年本月现金流入", "FunCashIn", Joined, "11"},
        {"CASHIN", "FunCashIn", Joined, "12"},
        {"CASHIN_THIS_YM1M2", "FunCashIn", Joined, "12"},
        {"流入", "FunCashIn", Joined, "12"},
        {"现金流入", "FunCashIn", Joined, "12"},
        {"本年起止月流入", "FunCashIn", Joined, "12"},
        {"本年起止月现金流入", "FunCashIn", Joined, "12"},
        {"IN", "FunCashIn", Joined, "12"},  // decided: IN acts as CASHIN
        {"CASHIN_THIS_Y1M", "FunCashIn", Joined, "13"},
        {"本年累计流入", "FunCashIn", Joined, "13"},
        {"本年累计现金流入", "FunCashIn", Joined, "13"},
        {"本年一月至本月流入", "FunCashIn", Joined, "13"},
        {"本年一月至本月现金流入", "FunCashIn", Joined, "13"},
        {"本年本季度流入", "FunCashIn", Joined, "14"},
        {"本年本季度现金流入", "FunCashIn", Joined, "14"},
        {"CASHIN_THIS_YM0", "FunCashIn", Joined, "16"},
        {"本年上月流入", "FunCashIn", Joined, "16"},
        {"本年上月现金流入", "FunCashIn", Joined, "16"},
        {"CASHIN_LAST_YM", "FunCashIn", Joined, "21"},
        {"上年本月流入", "FunCashIn", Joined, "21"},
        {"上年本月现金流入", "FunCashIn", Joined, "21"},
        {"CASHIN_LAST_YM1M2", "FunCashIn", Joined, "22"},
        {"上年同期流入", "FunCashIn", Joined, "22"},
        {"上年同期现金流入", "FunCashIn", Joined, "22"},
        {"上年起止月流入", "FunCashIn", Joined, "22"},
        {"上年起止月现金流入", "FunCashIn", Joined, "22"},
        {"上年累计流入", "FunCashIn", Joined, "23"},
        {"上年累计现金流入", "FunCashIn", Joined, "23"},
        {"上年一月至本月流入", "FunCashIn", Joined, "23"},
        {"上年一月至本月现金流入", "FunCashIn", Joined, "23"},
        {"上年本季度流入", "FunCashIn", Joined, "24"},
        {"上年本季度现金流入", "FunCashIn", Joined, "24"},
        {"CASHIN_LAST_Y", "FunCashIn", Joined, "25"},
        {"上年全年流入", "FunCashIn", Joined, "25"},
        {"上年全年现金流入", "FunCashIn", Joined, "25"},
        // cash-flow functions, outflow
        {"CASHOUT_THIS_YM", "FunCashOut", Joined, "11"},
        {"本年本月流出", "FunCashOut", Joined, "11"},
        {"本年本月现金流出", "FunCashOut", Joined, "11"},
        {"CASHOUT", "FunCashOut", Joined, "12"},
        {"CASHOUT_THIS_YM1M2", "FunCashOut", Joined, "12"},
        {"流出", "FunCashOut", Joined, "12"},
        {"现金流出", "FunCashOut", Joined, "12"},
        {"本年起止月流出", "FunCashOut", Joined, "12"},
        {"本年起止月现金流出", "FunCashOut", Joined, "12"},
        {"OUT", "FunCashOut", Joined, "12"},  // decided: OUT acts as CASHOUT
        {"CASHOUT_THIS_Y1M", "FunCashOut", Joined, "13"},
        {"本年累计流出", "FunCashOut", Joined, "13"},
        {"本年累计现金流出", "FunCashOut", Joined, "13"},
        {"本年一月至本月流出", "FunCashOut", Joined, "13"},
        {"本年一月至本月现金流出", "FunCashOut", Joined, "13"},
        {"本年本季度流出", "FunCashOut", Joined, "14"},
        {"本年本季度现金流出", "FunCashOut", Joined, "14"},
        {"CASHOUT_THIS_YM0", "FunCashOut", Joined, "16"},
        {"本年上月流出", "FunCashOut", Joined, "16"},
        {"本年上月现金流出", "FunCashOut", Joined, "16"},
        {"CASHOUT_LAST_YM", "FunCashOut", Joined, "21"},
        {"上年本月流出", "FunCashOut", Joined, "21"},
        {"上年本月现金流出", "FunCashOut", Joined, "21"},
        {"CASHOUT_LAST_YM1M2", "FunCashOut", Joined, "22"},
        {"上年同期流出", "FunCashOut", Joined, "22"},
        {"上年同期现金流出", "FunCashOut", Joined, "22"},
        {"上年起止月流出", "FunCashOut", Joined, "22"},
        {"上年起止月现金流出", "FunCashOut", Joined, "22"},
        {"上年累计流出", "FunCashOut", Joined, "23"},
        {"上年累计现金流出", "FunCashOut", Joined, "23"},
        {"上年一月至本月流出", "FunCashOut", Joined, "23"},
        {"上年一月至本月现金流出", "FunCashOut", Joined, "23"},
        {"上年本季度流出", "FunCashOut", Joined, "24"},
        {"上年本季度现金流出", "FunCashOut", Joined, "24"},
        {"CASHOUT_LAST_Y", "FunCashOut", Joined, "25"},
        {"上年全年流出", "FunCashOut", Joined, "25"},
        {"上年全年现金流出", "FunCashOut", Joined, "25"},
    };
    for (const auto& row : rows) {
        // A new run for each row keeps the call count at one and stops a flow mode left by an
        // earlier row from satisfying a later one.
        FormulaRun run;
        const QString name = QString::fromUtf8(row.name);
        // Every name gets the same five distinct arguments, even one that takes none, so a
        // dropped, swapped or surplus argument shows in the recorded list. For 会计科目金额序列 the record
        // must be a1, a3, a5.
        const CallResult result = run.Call(name + QStringLiteral("(a1,a2,a3,a4,a5)"));
        EXPECT_EQ(result.status, CallStatus::Ok) << row.name;
        // The recorder answers the number 1 when no answer is set, which arrives here as the text
        // "1".
        EXPECT_EQ(result.value, QStringLiteral("1")) << row.name;
        // An ASSERT leaves the whole test, so calls[0] below is not read from an empty list; the
        // rows after a failing one are then not checked.
        ASSERT_EQ(run.functions.calls.size(), 1u) << row.name;
        const RecordedCall expected{QString::fromLatin1(row.function), Passed(row.pass),
                                    QString::fromLatin1(row.fixed)};
        EXPECT_EQ(run.functions.calls[0], expected)
            << row.name << ": " << Describe(run.functions.calls[0]).toStdString();
        // Latin names are the same name in lower case
        if (name.at(0).isLetter() && name.at(0).unicode() < 0x80) {
            // Chinese characters count as letters for QChar too, so it is the bound 0x80 that
            // limits this second pass to Latin names. It needs its own run because the first one
            // already holds a call.
            FormulaRun lower;
            lower.Call(name.toLower() + QStringLiteral("(a1,a2,a3,a4,a5)"));
            ASSERT_EQ(lower.functions.calls.size(), 1u) << row.name;
            EXPECT_EQ(lower.functions.calls[0], expected) << row.name;
        }
    }
}

// Covers the reading of the call text: letter case, quotes, blanks, brackets and missing
// arguments. The text goes straight to CalcFunction, without the normalising that CalcFormula does
// first, which is why the blanks in "KM( 1001 ,1)" survive.
TEST(FormulaDispatcher, CallsAsWrittenInFormulas) {
    const struct {
        const char* label;
        const char* call;
        const char* function;
        // The length follows the function, not the text: CW takes three arguments, so "CW(1001,6)"
        // is passed on as 1001, 6 and an empty text. A joined function gets one text even for
        // "CASHIN()", and that text is empty.
        QStringList args;
        const char* fixed;
    } cases[] = {
        {"lower case", "cw(1001,6)", "FunCw", {"1001", "6", ""}, ""},
        {"upper case", "CW(1001,6)", "FunCw", {"1001", "6", ""}, ""},
        {"empty arguments skipped in the join",
         "本年本月现金流入(1001,,1002)",
         "FunCashIn",
         {"1001,1002"},
         "11"},
        {"no arguments", "CASHIN()", "FunCashIn", {""}, "12"},
        {"a signed argument", "YM(-1,1)", "FunYM", {"-1", "1"}, ""},
        {"single quotes dropped", "KM('1001')", "FunKm", {"1001", ""}, ""},
        {"double quotes dropped", "KM(\"10\"01\",'2')", "FunKm", {"1001", "2"}, ""},
        {"the first bracket ends the list", "CW(1001,6),7)", "FunCw", {"1001", "6", ""}, ""},
        {"no closing bracket", "KM(1001", "FunKm", {"1001", ""}, ""},
        {"blanks are kept", "KM( 1001 ,1)", "FunKm", {" 1001 ", "1"}, ""},
        {"without brackets the whole text is argument 1", "年", "FunYear", {"年"}, ""},
        {"mixed case flow name", "Flow_Last_Y(1122,6001)", "FunKmFlow", {"1122", "6001"}, "25"},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const CallResult result = run.Call(QString::fromUtf8(c.call));
        EXPECT_EQ(result.status, CallStatus::Ok) << c.label;
        ASSERT_EQ(run.functions.calls.size(), 1u) << c.label;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(run.functions.calls[0], (RecordedCall{QString::fromLatin1(c.function), c.args,
                                                        QString::fromLatin1(c.fixed)}))
            << c.label << ": " << Describe(run.functions.calls[0]).toStdString();
    }
}

// The same kind of call through CalcFormula. Normalising removes the blank between the commas,
// which leaves an empty argument, and the join skips empty ones: "1001, ,1002" becomes
// "1001,1002".
TEST(FormulaDispatcher, BlankArgumentsVanishAfterNormalisation) {
    FormulaRun run;
    const FormulaResult r =
        CalcFormula(QStringLiteral("本年本月现金流入(1001, ,1002)"), run.context, run.functions);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(run.functions.calls.size(), 1u);
    EXPECT_EQ(run.functions.calls[0],
              (RecordedCall{QStringLiteral("FunCashIn"), {"1001,1002"}, QStringLiteral("11")}));
    EXPECT_EQ(run.context.CashFlowMode, 11);  // the mode stays until the next flow call
}

// Four flow calls in one formula share one context, so each mode must be stored just before its
// own function runs. Storing them all ahead of evaluation would show every cash-flow function the
// last cash mode.
TEST(FormulaDispatcher, EachFlowCallFindsItsOwnMode) {
    FormulaRun run;
    const FormulaResult r = CalcFormula(
        QStringLiteral("上年全年流出(1001)+科目流动(1,2)+本年上月流入(1002)+上年本月科目流动(3,4)"),
        run.context, run.functions);
    // Each of the four calls is answered with 1, so the sum is 4.
    EXPECT_EQ(r.value, QStringLiteral("4"));
    QStringList seen;
    for (const RecordedCall& call : run.functions.calls) {
        // For a flow call the fixed value is the mode the function found in the context at the
        // moment it ran, not the one left at the end.
        seen << call.function + QLatin1Char(' ') + call.fixed;
    }
    // The order also shows that the calls are evaluated from left to right.
    EXPECT_EQ(seen, (QStringList{"FunCashOut 25", "FunKmFlow 12", "FunCashIn 16", "FunKmFlow 21"}));
    // Cash flow and account flow keep separate modes. The last cash call is the third one, with
    // 16, and the account-flow call after it sets KmFlowMode to 21 without touching this value.
    EXPECT_EQ(run.context.CashFlowMode, 16);
    EXPECT_EQ(run.context.KmFlowMode, 21);
}

// A name alone is a complete call. The text comes from the context handed to the function, so this
// also shows that the caller's context reaches it.
TEST(FormulaDispatcher, CompanyNameWithoutBrackets) {
    FormulaRun run;
    // Replaces the recorder's default answer of 1.
    run.functions.answer = [](const RecordedCall&, const ReportFormulaContext& c) {
        return FunctionValue::Text(c.FormulaDwmc);
    };
    const CallResult result = run.Call(QStringLiteral("单位名称"));
    EXPECT_EQ(result.status, CallStatus::Ok);
    EXPECT_EQ(result.value, QStringLiteral("华新贸易有限公司"));
}

// An unknown name is not an error at this level: the status stays Ok, the value is empty and no
// family function runs. The texts include full-width letters, which are not mapped here, a blank
// inside the name, a missing name and a near miss of CASHIN.
TEST(FormulaDispatcher, UnknownNamesGiveTheEmptyText) {
    for (const char* call : {"FOO(1)", "ｃｗ(1001,6)", "CW 1(1)", "", "(1)", "CASH_IN(1)"}) {
        FormulaRun run;
        const CallResult result = run.Call(QString::fromUtf8(call));
        EXPECT_EQ(result.status, CallStatus::Ok) << call;
        EXPECT_TRUE(result.value.isEmpty()) << call;
        EXPECT_TRUE(run.functions.calls.empty()) << call;
    }
}

// How a function's answer becomes the value text. Numbers are written with at most 15 significant
// digits, so 0.1 + 0.2, stored as 0.30000000000000004, gives "0.3"; 0.00001 takes the exponent
// form and negative zero loses its sign. Texts pass through with their blanks and full stops. A
// failure, a number that is not finite and an exception all end as FamilyFailed with an empty
// value.
TEST(FormulaDispatcher, AnswersBecomeValueTexts) {
    const struct {
        const char* label;
        FunctionValue answer;
        // When set, the answer of the row is not used. The exception row still carries a valid
        // number, so FamilyFailed can come only from the throw.
        bool throws;
        CallStatus status;
        const char* value;
    } cases[] = {
        {"number", FunctionValue::Number(1234.5), false, CallStatus::Ok, "1234.5"},
        {"small number", FunctionValue::Number(0.00001), false, CallStatus::Ok, "1E-5"},
        {"negative zero", FunctionValue::Number(-0.0), false, CallStatus::Ok, "0"},
        {"rounded to 15 digits", FunctionValue::Number(0.1 + 0.2), false, CallStatus::Ok, "0.3"},
        {"text unchanged", FunctionValue::Text(QStringLiteral(" 2024年5月. ")), false,
         CallStatus::Ok, " 2024年5月. "},
        {"failure", FunctionValue::Failure(), false, CallStatus::FamilyFailed, ""},
        {"NaN", FunctionValue::Number(std::nan("")), false, CallStatus::FamilyFailed, ""},
        {"infinity", FunctionValue::Number(-std::numeric_limits<double>::infinity()), false,
         CallStatus::FamilyFailed, ""},
        {"exception", FunctionValue::Number(1), true, CallStatus::FamilyFailed, ""},
    };
    for (const auto& c : cases) {
        FormulaRun run;
        const FunctionValue answer = c.answer;
        const bool throws = c.throws;
        run.functions.answer = [answer, throws](const RecordedCall&, const ReportFormulaContext&) {
            if (throws) {
                // The exception must be caught inside CalcFunction; if it escaped, the test would
                // fail before the status could be compared.
                throw std::runtime_error("no dataset");
            }
            return answer;
        };
        const CallResult result = run.Call(QStringLiteral("CW(1001,6)"));
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_EQ(result.value, QString::fromUtf8(c.value)) << c.label;
    }
}

// The limit is 200 arguments unless the caller passes another one, and it is inclusive: 200 are
// accepted and 201 are refused.
TEST(FormulaDispatcher, ArgumentLimit) {
    // Builds a CASHIN call with the n arguments 0 to n-1, so call(3) is "CASHIN(0,1,2)".
    const auto call = [](int n) -> QString {
        QStringList args;
        for (int i = 0; i < n; ++i) {
            args << QString::number(i);
        }
        return QStringLiteral("CASHIN(") + args.join(QLatin1Char(',')) + QLatin1Char(')');
    };
    const FormulaCall at = ReadFormulaCall(call(200));
    EXPECT_FALSE(at.tooManyArguments);
    EXPECT_EQ(at.args.size(), 200);
    EXPECT_TRUE(ReadFormulaCall(call(201)).tooManyArguments);
    // An explicit limit replaces the default: three arguments against a limit of 2.
    EXPECT_TRUE(ReadFormulaCall(QStringLiteral("A(1,2,3)"), 2).tooManyArguments);
    // Only what stands inside the brackets counts. The list ends at the first closing bracket with
    // two arguments, so the 3 and 4 after it do not exceed the limit.
    EXPECT_FALSE(ReadFormulaCall(QStringLiteral("A(1,2),3,4"), 2).tooManyArguments);
    FormulaRun run;
    EXPECT_EQ(run.Call(call(201)).status, CallStatus::TooManyArguments);
    // The call is refused before dispatch, so the function is not run on a shortened list.
    EXPECT_TRUE(run.functions.calls.empty());
}

}  // namespace
