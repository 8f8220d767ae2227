/*
 * Turns the text of a formula call into a result by way of a fixed table of names. CalcFunction
 * chains the two steps: ReadFormulaCall splits the text into a name and arguments, and
 * DispatchFormulaCall finds the route of that name, lets Call run the matching method of
 * FormulaFunctions and turns its value into a status and a text. Many names share one method and
 * differ only in the mode and kind of their route. The table does not change once built; state
 * between calls lives in the caller's context, into which the flow routes write their mode.
 */
#include "reports/FormulaDispatcher.h"

#include <cmath>
#include <exception>

#include <QHash>

#include "reports/FormulaArguments.h"
#include "reports/FormulaNumber.h"

namespace {

// The family function a name stands for.
enum class Fn {
    Dwmc,
    Dwmc2,
    Dwzg,
    Dwkj,
    Year,
    Month,
    Day,
    YM,
    YMD,
    YM1M2,
    YQ,
    Km,
    Cw,
    // Serves the JF and the DF names alike; the kind of the route tells them apart, 0 for JF1 and
    // JF2, 1 for DF1 and DF2.
    JfDf,
    Ye,
    OneFz,
    KjTextSeries,
    KjAmountSeries,
    FzTextSeries,
    FzAmountSeries,
    Fz2TextSeries,
    Fz2AmountSeries,
    KmFlow,
    CashIn,
    CashOut,
};

// A name's function and the fixed values passed with it: the period mode (JF/DF/YE, the flow
// modes) and the side or kind.
struct Route {
    // A 0 in mode or kind can be a real value, such as the JF side, or mere filler for a function
    // that takes none; the case in Call decides which.
    Fn fn = Fn::Dwmc;
    int mode = 0;
    int kind = 0;
};

// ReadFormulaCall raises a to z before the lookup, so a row spelled with a lower-case Latin letter
// would not be matched by a call.
struct NameRow {
    const char* name;  // UTF-8, Latin letters in upper case
    Fn fn;
    int mode;
    int kind;
};

// The vocabulary of the formula language.
const NameRow kNames[] = {
    // basic and account functions
    {"DWMC", Fn::Dwmc, 0, 0},
    {"单位", Fn::Dwmc, 0, 0},
    {"单位名称", Fn::Dwmc, 0, 0},
    {"DWMC2", Fn::Dwmc2, 0, 0},
    {"单位2", Fn::Dwmc2, 0, 0},
    {"单位名称2", Fn::Dwmc2, 0, 0},
    {"DWZG", Fn::Dwzg, 0, 0},
    {"主管", Fn::Dwzg, 0, 0},
    {"单位主管", Fn::Dwzg, 0, 0},
    {"DWKJ", Fn::Dwkj, 0, 0},
    {"会计主管", Fn::Dwkj, 0, 0},
    {"会计", Fn::Dwkj, 0, 0},
    {"单位会计", Fn::Dwkj, 0, 0},
    {"YEAR", Fn::Year, 0, 0},
    {"年", Fn::Year, 0, 0},
    {"MONTH", Fn::Month, 0, 0},
    {"月", Fn::Month, 0, 0},
    {"DAY", Fn::Day, 0, 0},
    {"日", Fn::Day, 0, 0},
    {"YM", Fn::YM, 0, 0},
    {"年月", Fn::YM, 0, 0},
    {"YMD", Fn::YMD, 0, 0},
    {"年月日", Fn::YMD, 0, 0},
    {"YM1M2", Fn::YM1M2, 0, 0},
    {"起止月", Fn::YM1M2, 0, 0},
    {"YQ", Fn::YQ, 0, 0},
    {"季度", Fn::YQ, 0, 0},
    {"KM", Fn::Km, 0, 0},
    {"KJKM", Fn::Km, 0, 0},
    {"科目", Fn::Km, 0, 0},
    {"会计科目", Fn::Km, 0, 0},
    {"CW", Fn::Cw, 0, 0},
    {"TAVRIX", Fn::Cw, 0, 0},
    {"计算", Fn::Cw, 0, 0},
    {"财务", Fn::Cw, 0, 0},
    {"JF1", Fn::JfDf, 3, 0},
    {"指定月借方", Fn::JfDf, 3, 0},
    {"JF2", Fn::JfDf, 4, 0},
    {"移动月借方", Fn::JfDf, 4, 0},
    {"DF1", Fn::JfDf, 3, 1},
    {"指定月贷方", Fn::JfDf, 3, 1},
    {"DF2", Fn::JfDf, 4, 1},
    {"移动月贷方", Fn::JfDf, 4, 1},
    {"YE1", Fn::Ye, 3, 0},
    {"指定月余额", Fn::Ye, 3, 0},
    {"YE2", Fn::Ye, 4, 0},
    {"移动月余额", Fn::Ye, 4, 0},
    // single auxiliary-item functions
    {"辅助金额", Fn::OneFz, 0, 0},
    {"辅助数量", Fn::OneFz, 0, 1},
    {"辅助单价", Fn::OneFz, 0, 2},
    // account series functions
    {"会计科目代码序列", Fn::KjTextSeries, 0, 1},
    {"会计科目名称序列", Fn::KjTextSeries, 0, 2},
    {"会计科目方向序列", Fn::KjTextSeries, 0, 3},
    {"会计科目金额序列", Fn::KjAmountSeries, 0, 0},
    // auxiliary-item series functions, first form, each with its 横向 twin
    {"辅助科目名称序列", Fn::FzTextSeries, 0, 1},
    {"辅助科目名称横向序列", Fn::FzTextSeries, 0, 1},
    {"辅助科目备注序列", Fn::FzTextSeries, 0, 2},
    {"辅助科目备注横向序列", Fn::FzTextSeries, 0, 2},
    {"辅助科目计量单位序列", Fn::FzTextSeries, 0, 3},
    {"辅助科目计量单位横向序列", Fn::FzTextSeries, 0, 3},
    {"辅助科目金额序列", Fn::FzAmountSeries, 0, 0},
    {"辅助科目金额横向序列", Fn::FzAmountSeries, 0, 0},
    {"辅助科目数量序列", Fn::FzAmountSeries, 0, 1},
    {"辅助科目数量横向序列", Fn::FzAmountSeries, 0, 1},
    {"辅助科目单价序列", Fn::FzAmountSeries, 0, 2},
    {"辅助科目单价横向序列", Fn::FzAmountSeries, 0, 2},
    // second form
    {"辅助科目名称序列2", Fn::Fz2TextSeries, 0, 1},
    {"辅助科目名称横向序列2", Fn::Fz2TextSeries, 0, 1},
    {"辅助科目备注序列2", Fn::Fz2TextSeries, 0, 2},
    {"辅助科目备注横向序列2", Fn::Fz2TextSeries, 0, 2},
    {"辅助科目计量单位序列2", Fn::Fz2TextSeries, 0, 3},
    {"辅助科目计量单位横向序列2", Fn::Fz2TextSeries, 0, 3},
    {"辅助科目金额序列2", Fn::Fz2AmountSeries, 0, 0},
    {"辅助科目金额横向序列2", Fn::Fz2AmountSeries, 0, 0},
    {"辅助科目数量序列2", Fn::Fz2AmountSeries, 0, 1},
    {"辅助科目数量横向序列2", Fn::Fz2AmountSeries, 0, 1},
    {"辅助科目单价序列2", Fn::Fz2AmountSeries, 0, 2},
    {"辅助科目单价横向序列2", Fn::Fz2AmountSeries, 0, 2},
    // account-flow functions
    {"FLOW_THIS_YM", Fn::KmFlow, 11, 0},
    {"本月科目流动", Fn::KmFlow, 11, 0},
    {"本年本月科目流动", Fn::KmFlow, 11, 0},
    {"FLOW_THIS_YM1M2", Fn::KmFlow, 12, 0},
    {"科目流动", Fn::KmFlow, 12, 0},
    {"本年起止月科目流动", Fn::KmFlow, 12, 0},
    {"FLOW_THIS_Y1M", Fn::KmFlow, 13, 0},
    {"本年累计科目流动", Fn::KmFlow, 13, 0},
    {"本年一月至本月科目流动", Fn::KmFlow, 13, 0},
    {"本年本季度科目流动", Fn::KmFlow, 14, 0},
    {"FLOW_LAST_YM", Fn::KmFlow, 21, 0},
    {"上年本月科目流动", Fn::KmFlow, 21, 0},
    {"FLOW_LAST_YM1M2", Fn::KmFlow, 22, 0},
    {"上年同期科目流动", Fn::KmFlow, 22, 0},
    {"上年起止月科目流动", Fn::KmFlow, 22, 0},
    {"上年一月至本月科目流动", Fn::KmFlow, 23, 0},
    {"上年本季度科目流动", Fn::KmFlow, 24, 0},
    {"FLOW_LAST_Y", Fn::KmFlow, 25, 0},
    {"上年全年科目流动", Fn::KmFlow, 25, 0},
    // cash-flow functions: inflow
    {"CASHIN_THIS_YM", Fn::CashIn, 11, 0},
    {"本年本月流入", Fn::CashIn, 11, 0},
    {"本年本月现金流入", Fn::CashIn, 11, 0},
    {"CASHIN", Fn::CashIn, 12, 0},
    {"IN", Fn::CashIn, 12, 0},
    {"CASHIN_THIS_YM1M2", Fn::CashIn, 12, 0},
    {"流入", Fn::CashIn, 12, 0},
    {"现金流入", Fn::CashIn, 12, 0},
    {"本年起止月流入", Fn::CashIn, 12, 0},
    {"本年起止月现金流入", Fn::CashIn, 12, 0},
    {"CASHIN_THIS_Y1M", Fn::CashIn, 13, 0},
    {"本年累计流入", Fn::CashIn, 13, 0},
    {"本年累计现金流入", Fn::CashIn, 13, 0},
    {"本年一月至本月流入", Fn::CashIn, 13, 0},
    {"本年一月至本月现金流入", Fn::CashIn, 13, 0},
    {"本年本季度流入", Fn::CashIn, 14, 0},
    {"本年本季度现金流入", Fn::CashIn, 14, 0},
    {"CASHIN_THIS_YM0", Fn::CashIn, 16, 0},
    {"本年上月流入", Fn::CashIn, 16, 0},
    {"本年上月现金流入", Fn::CashIn, 16, 0},
    {"CASHIN_LAST_YM", Fn::CashIn, 21, 0},
    {"上年本月流入", Fn::CashIn, 21, 0},
    {"上年本月现金流入", Fn::CashIn, 21, 0},
    {"CASHIN_LAST_YM1M2", Fn::CashIn, 22, 0},
    {"上年同期流入", Fn::CashIn, 22, 0},
    {"上年同期现金流入", Fn::CashIn, 22, 0},
    {"上年起止月流入", Fn::CashIn, 22, 0},
    {"上年起止月现金流入", Fn::CashIn, 22, 0},
    {"上年累计流入", Fn::CashIn, 23, 0},
    {"上年累计现金流入", Fn::CashIn, 23, 0},
    {"上年一月至本月流入", Fn::CashIn, 23, 0},
    {"上年一月至本月现金流入", Fn::CashIn, 23, 0},
    {"上年本季度流入", Fn::CashIn, 24, 0},
    {"上年本季度现金流入", Fn::CashIn, 24, 0},
    {"CASHIN_LAST_Y", Fn::CashIn, 25, 0},
    {"上年全年流入", Fn::CashIn, 25, 0},
    {"上年全年现金流入", Fn::CashIn, 25, 0},
    // cash-flow functions: outflow
    {"CASHOUT_THIS_YM", Fn::CashOut, 11, 0},
    {"本年本月流出", Fn::CashOut, 11, 0},
    {"本年本月现金流出", Fn::CashOut, 11, 0},
    {"CASHOUT", Fn::CashOut, 12, 0},
    {"OUT", Fn::CashOut, 12, 0},
    {"CASHOUT_THIS_YM1M2", Fn::CashOut, 12, 0},
    {"流出", Fn::CashOut, 12, 0},
    {"现金流出", Fn::CashOut, 12, 0},
    {"本年起止月流出", Fn::CashOut, 12, 0},
    {"本年起止月现金流出", Fn::CashOut, 12, 0},
    {"CASHOUT_THIS_Y1M", Fn::CashOut, 13, 0},
    {"本年累计流出", Fn::CashOut, 13, 0},
    {"本年累计现金流出", Fn::CashOut, 13, 0},
    {"本年一月至本月流出", Fn::CashOut, 13, 0},
    {"本年一月至本月现金流出", Fn::CashOut, 13, 0},
    {"本年本季度流出", Fn::CashOut, 14, 0},
    {"本年本季度现金流出", Fn::CashOut, 14, 0},
    {"CASHOUT_THIS_YM0", Fn::CashOut, 16, 0},
    {"本年上月流出", Fn::CashOut, 16, 0},
    {"本年上月现金流出", Fn::CashOut, 16, 0},
    {"CASHOUT_LAST_YM", Fn::CashOut, 21, 0},
    {"上年本月流出", Fn::CashOut, 21, 0},
    {"上年本月现金流出", Fn::CashOut, 21, 0},
    {"CASHOUT_LAST_YM1M2", Fn::CashOut, 22, 0},
    {"上年同期流出", Fn::CashOut, 22, 0},
    {"上年同期现金流出", Fn::CashOut, 22, 0},
    {"上年起止月流出", Fn::CashOut, 22, 0},
    {"上年起止月现金流出", Fn::CashOut, 22, 0},
    {"上年累计流出", Fn::CashOut, 23, 0},
    {"上年累计现金流出", Fn::CashOut, 23, 0},
    {"上年一月至本月流出", Fn::CashOut, 23, 0},
    {"上年一月至本月现金流出", Fn::CashOut, 23, 0},
    {"上年本季度流出", Fn::CashOut, 24, 0},
    {"上年本季度现金流出", Fn::CashOut, 24, 0},
    {"CASHOUT_LAST_Y", Fn::CashOut, 25, 0},
    {"上年全年流出", Fn::CashOut, 25, 0},
    {"上年全年现金流出", Fn::CashOut, 25, 0},
};

// Built at the first use. C++ runs the initialisation of a local static once even when several
// threads arrive together, and afterwards the table is only read.
const QHash<QString, Route>& NameTable() {
    static const QHash<QString, Route> table = [] {
        QHash<QString, Route> t;
        for (const NameRow& row : kNames) {
            // QHash::insert replaces the value of an equal key, so names have to stay unique: of
            // two rows with one name, the later would win.
            t.insert(QString::fromUtf8(row.name), Route{row.fn, row.mode, row.kind});
        }
        return t;
    }();
    return table;
}

// Argument `i` (from 1); the empty text when the call does not give it.
QString Arg(const QStringList& args, int i) {
    // `i` must be at least 1. Thanks to the empty text, Call can name every argument a method
    // takes without counting those given: a(3) of a call with two arguments is empty.
    return i <= args.size() ? args.at(i - 1) : QString();
}

// Hands the arguments over by position and ignores surplus ones, so YEAR(1,2) passes only 1. Mode
// and kind are cast to the enums of the methods without a check, so kNames must hold only numbers
// that those enums define.
FunctionValue Call(const Route& route, const QStringList& args, ReportFormulaContext& context,
                   FormulaFunctions& f) {
    const auto a = [&](int i) { return Arg(args, i); };
    switch (route.fn) {
        case Fn::Dwmc:
            return f.FunDwmc(context);
        case Fn::Dwmc2:
            return f.FunDwmc2(context);
        case Fn::Dwzg:
            return f.FunDwzg(context);
        case Fn::Dwkj:
            return f.FunDwkj(context);
        case Fn::Year:
            return f.FunYear(context, a(1));
        case Fn::Month:
            return f.FunMonth(context, a(1));
        case Fn::Day:
            return f.FunDay(context, a(1));
        case Fn::YM:
            return f.FunYM(context, a(1), a(2));
        case Fn::YMD:
            return f.FunYMD(context);
        case Fn::YM1M2:
            return f.FunYM1M2(context);
        case Fn::YQ:
            return f.FunYQ(context);
        case Fn::Km:
            return f.FunKm(context, a(1), a(2));
        case Fn::Cw:
            return f.FunCw(context, a(1), a(2), a(3));
        case Fn::JfDf:
            // DF2 arrives here as mode 4 and side 1, JF1 as mode 3 and side 0.
            return f.FunJfDf(context, static_cast<MonthMode>(route.mode),
                             static_cast<EntrySide>(route.kind), a(1), a(2));
        case Fn::Ye:
            return f.FunYe(context, static_cast<MonthMode>(route.mode), a(1), a(2));
        case Fn::OneFz:
            return f.Fun1Fz(context, a(1), a(2), a(3), a(4), a(5),
                            static_cast<AmountKind>(route.kind));
        case Fn::KjTextSeries:
            // The text kinds in kNames run from 1 to 3, while the amount kinds run from 0 to 2.
            // They are cast to different enums, so a number cannot be carried over from one group
            // to the other.
            return f.FunKjTextSeries(context, a(1), static_cast<AccountTextKind>(route.kind));
        // The second and fourth arguments are accepted but not passed on: of A,B,C,D,E the method
        // gets A, C and E.
        case Fn::KjAmountSeries:
            // the walk's positional form: account, 过滤科目, 取数代号, 取数级别, 取数月份
            return f.FunKjAmountSeries(context, a(1), a(3), a(5));
        // A 横向 name has the same route as its plain twin, so the method is given the same values
        // for both.
        case Fn::FzTextSeries:
            return f.FunFzTextSeries(context, a(1), static_cast<ItemTextKind>(route.kind));
        case Fn::FzAmountSeries:
            return f.FunFzAmountSeries(context, a(1), a(2), a(3),
                                       static_cast<AmountKind>(route.kind));
        case Fn::Fz2TextSeries:
            return f.FunFz2TextSeries(context, a(1), static_cast<ItemTextKind>(route.kind));
        // The second form passes one argument more than the first form does, and its kind again
        // comes last.
        case Fn::Fz2AmountSeries:
            return f.FunFz2AmountSeries(context, a(1), a(2), a(3), a(4),
                                        static_cast<AmountKind>(route.kind));
        case Fn::KmFlow:
            // The mode travels in the context and not as a parameter, so it has to be set before
            // the method runs. Nothing here resets it afterwards.
            context.KmFlowMode = route.mode;
            return f.FunKmFlow(context, a(1), a(2));
        case Fn::CashIn:
            // Inflow and outflow share this one field, so each call has to set it anew. a(1) holds
            // all the accounts of the call, because DispatchFormulaCall has joined them.
            context.CashFlowMode = route.mode;
            return f.FunCashIn(context, a(1));
        case Fn::CashOut:
            context.CashFlowMode = route.mode;
            return f.FunCashOut(context, a(1));
    }
    // Each enumerator has a case that returns, so this only covers a value outside the enum.
    return FunctionValue::Failure();
}

}  // namespace

// Walks the characters once. Commas separate arguments, both kinds of quotes are dropped and
// blanks are kept. Quotes do not shield a comma: CASHIN("1001,1002") gives the two arguments 1001
// and 1002. KM() gives one empty argument, not none.
FormulaCall ReadFormulaCall(const QString& callText, int maxArguments) {
    FormulaCall call;
    const qsizetype open = callText.indexOf(QLatin1Char('('));
    // Blanks are not trimmed: "KM (1)" has the name "KM " with the blank, which the table does not
    // hold.
    call.name = LatinUpper(open < 0 ? callText : callText.left(open));
    QString arg;
    for (qsizetype i = open + 1; i < callText.size(); ++i) {
        const QChar c = callText[i];
        // The first closing parenthesis ends the call, even inside quotes, and what follows it is
        // ignored. Without one, the end of the text ends the call.
        if (c == QLatin1Char(')')) {
            break;
        }
        if (c == QLatin1Char(',')) {
            call.args << arg;
            arg.clear();
            // With a limit of 2, F(1,2) passes, since its comma leaves one argument stored;
            // F(1,2,3) stops at the second comma with two stored, and the rest is not read.
            if (call.args.size() >= maxArguments) {
                call.tooManyArguments = true;  // this "," starts one argument too many
                return call;
            }
        } else if (c != QLatin1Char('"') && c != QLatin1Char('\'')) {
            arg += c;
        }
    }
    // The last argument has no comma after it and is stored here. A trailing comma therefore adds
    // an empty one: F(1,) gives 1 and the empty text.
    call.args << arg;
    return call;
}

// Compares the name as given, so "km" is not found while "KM" is; a name typed by a user has to go
// through LatinUpper first.
bool IsFormulaFunctionName(const QString& name) {
    return NameTable().contains(name);
}

// The argument count is tested before the name, so an unknown name with too many arguments gives
// TooManyArguments and not the empty result.
CallResult DispatchFormulaCall(const FormulaCall& call, ReportFormulaContext& context,
                               FormulaFunctions& functions) {
    if (call.tooManyArguments) {
        return {CallStatus::TooManyArguments, QString()};
    }
    const auto found = NameTable().constFind(call.name);
    if (found == NameTable().constEnd()) {
        return {};  // a name the language does not have: the empty text
    }
    QStringList args = call.args;
    // The cash methods take their accounts as one text. CASHIN(1001,,1002) has the arguments 1001,
    // empty and 1002, which become "1001,1002".
    if (found->fn == Fn::CashIn || found->fn == Fn::CashOut) {
        // the call's accounts joined into one list, empty arguments skipped
        QStringList codes;
        for (const QString& arg : call.args) {
            if (!arg.isEmpty()) {
                codes << arg;
            }
        }
        // Replaces the whole list, so a(1) in Call sees all the accounts. When none is given, the
        // list still has one element, the empty text.
        args = QStringList{codes.join(QLatin1Char(','))};
    }
    FunctionValue value;
    // No exception of a method gets past this point: it ends as the same Failure that a method can
    // return itself. Changes already made to the context, such as the flow mode, remain.
    try {
        value = Call(*found, args, context, functions);
    } catch (const std::exception&) {
        value = FunctionValue::Failure();
    } catch (...) {
        value = FunctionValue::Failure();
    }
    switch (value.kind) {
        case FunctionValue::Kind::Number:
            // NaN and infinity, which a floating-point division by zero can give, count as a
            // failed call, so they do not reach a report as text.
            if (!std::isfinite(value.number)) {
                return {CallStatus::FamilyFailed, QString()};
            }
            return {CallStatus::Ok, GeneralNumberText(value.number)};
        case FunctionValue::Kind::Text:
            return {CallStatus::Ok, value.text};
        case FunctionValue::Kind::Failure:
            // Leaves the switch for the shared return below, which gives the same result as a
            // number that is not finite.
            break;
    }
    return {CallStatus::FamilyFailed, QString()};
}

// Relies on the default argument limit of ReadFormulaCall; a caller that needs another limit has
// to run the two steps itself.
CallResult CalcFunction(const QString& callText, ReportFormulaContext& context,
                        FormulaFunctions& functions) {
    return DispatchFormulaCall(ReadFormulaCall(callText), context, functions);
}
