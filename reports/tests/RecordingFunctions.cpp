/*
 * Stands in for the report functions in tests: each call is noted with its name and arguments, and
 * no report data is looked up. The Fun methods do nothing but pass their parameters to Record,
 * which appends an entry to calls and then lets answer supply the value, or returns the number 1
 * when answer is not set. Text parameters go into args in the order of the signature; modes and
 * kinds, which are not text, go into fixed as numbers. Describe turns an entry into one line that
 * a test can compare.
 */
#include "reports/tests/RecordingFunctions.h"

// Arguments are joined by "|" and the fixed part follows in brackets only when there is one: code
// "1001", month "3" and mode 0 passed to FunYe read "FunYe(1001|3) [0]". Empty arguments keep
// their place, so two of them show as "(|)", but a single empty one looks the same as none; args
// itself tells those apart.
QString Describe(const RecordedCall& call) {
    QString text =
        call.function + QLatin1Char('(') + call.args.join(QLatin1Char('|')) + QLatin1Char(')');
    if (!call.fixed.isEmpty()) {
        text += QStringLiteral(" [") + call.fixed + QLatin1Char(']');
    }
    return text;
}

FunctionValue RecordingFunctions::Record(const ReportFormulaContext& c, const char* function,
                                         QStringList args, QString fixed) {
    // The entry is stored before answer runs, so answer sees the current call as the last one in
    // calls. args and fixed are moved from here, which is why the stored entry is handed on and
    // not the parameters.
    calls.push_back({QString::fromLatin1(function), std::move(args), std::move(fixed)});
    return answer ? answer(calls.back(), c) : FunctionValue::Number(1);
}

namespace {
// Gives the plain decimal form, so expected texts hold the numeric value of an enumerator and
// change if the enumerators are reordered.
QString N(int value) {
    return QString::number(value);
}
}  // namespace

// Without parameters the argument list is empty and Describe gives "FunDwmc()".
FunctionValue RecordingFunctions::FunDwmc(const ReportFormulaContext& c) {
    return Record(c, "FunDwmc", {});
}
FunctionValue RecordingFunctions::FunDwmc2(const ReportFormulaContext& c) {
    return Record(c, "FunDwmc2", {});
}
FunctionValue RecordingFunctions::FunDwzg(const ReportFormulaContext& c) {
    return Record(c, "FunDwzg", {});
}
FunctionValue RecordingFunctions::FunDwkj(const ReportFormulaContext& c) {
    return Record(c, "FunDwkj", {});
}
// The argument is kept exactly as received, neither trimmed nor converted, so a test sees what the
// caller passed, an empty text included.
FunctionValue RecordingFunctions::FunYear(const ReportFormulaContext& c, const QString& arg) {
    return Record(c, "FunYear", {arg});
}
FunctionValue RecordingFunctions::FunMonth(const ReportFormulaContext& c, const QString& arg) {
    return Record(c, "FunMonth", {arg});
}
FunctionValue RecordingFunctions::FunDay(const ReportFormulaContext& c, const QString& arg) {
    return Record(c, "FunDay", {arg});
}
// Both texts are recorded even when empty, so the flag is found at index 1 whatever the shift
// holds.
FunctionValue RecordingFunctions::FunYM(const ReportFormulaContext& c, const QString& shift,
                                        const QString& flag) {
    return Record(c, "FunYM", {shift, flag});
}
FunctionValue RecordingFunctions::FunYMD(const ReportFormulaContext& c) {
    return Record(c, "FunYMD", {});
}
FunctionValue RecordingFunctions::FunYM1M2(const ReportFormulaContext& c) {
    return Record(c, "FunYM1M2", {});
}
FunctionValue RecordingFunctions::FunYQ(const ReportFormulaContext& c) {
    return Record(c, "FunYQ", {});
}
FunctionValue RecordingFunctions::FunKm(const ReportFormulaContext& c, const QString& code,
                                        const QString& level) {
    return Record(c, "FunKm", {code, level});
}
// The order is code, fetch code, shift; tests that index args rely on it.
FunctionValue RecordingFunctions::FunCw(const ReportFormulaContext& c, const QString& code,
                                        const QString& fetchCode, const QString& shift) {
    return Record(c, "FunCw", {code, fetchCode, shift});
}
// Two enumerators share the fixed part, mode first and then side, split by a comma: values 1 and 0
// give "1,0". The comma keeps them distinct from the "|" between arguments.
FunctionValue RecordingFunctions::FunJfDf(const ReportFormulaContext& c, MonthMode mode,
                                          EntrySide side, const QString& code,
                                          const QString& monthArg) {
    return Record(c, "FunJfDf", {code, monthArg},
                  N(static_cast<int>(mode)) + QLatin1Char(',') + N(static_cast<int>(side)));
}
FunctionValue RecordingFunctions::FunYe(const ReportFormulaContext& c, MonthMode mode,
                                        const QString& code, const QString& monthArg) {
    return Record(c, "FunYe", {code, monthArg}, N(static_cast<int>(mode)));
}
// Five texts go into args and the amount kind goes into fixed, though it comes last in the
// signature. Code that picks an argument by index therefore finds matchMode at 4 and no kind after
// it.
FunctionValue RecordingFunctions::Fun1Fz(const ReportFormulaContext& c, const QString& accountCode,
                                         const QString& itemName, const QString& fetchCode,
                                         const QString& monthShift, const QString& matchMode,
                                         AmountKind what) {
    return Record(c, "Fun1Fz", {accountCode, itemName, fetchCode, monthShift, matchMode},
                  N(static_cast<int>(what)));
}
FunctionValue RecordingFunctions::FunKjTextSeries(const ReportFormulaContext& c,
                                                  const QString& code, AccountTextKind what) {
    return Record(c, "FunKjTextSeries", {code}, N(static_cast<int>(what)));
}
FunctionValue RecordingFunctions::FunKjAmountSeries(const ReportFormulaContext& c,
                                                    const QString& code, const QString& fetchCode,
                                                    const QString& shift) {
    return Record(c, "FunKjAmountSeries", {code, fetchCode, shift});
}
// FunFz2TextSeries records the same argument and the same kind, so only the function name
// separates the two in a recorded list.
FunctionValue RecordingFunctions::FunFzTextSeries(const ReportFormulaContext& c,
                                                  const QString& itemId, ItemTextKind what) {
    return Record(c, "FunFzTextSeries", {itemId}, N(static_cast<int>(what)));
}
FunctionValue RecordingFunctions::FunFzAmountSeries(const ReportFormulaContext& c,
                                                    const QString& itemId,
                                                    const QString& accountCode,
                                                    const QString& fetchCode, AmountKind what) {
    return Record(c, "FunFzAmountSeries", {itemId, accountCode, fetchCode},
                  N(static_cast<int>(what)));
}
FunctionValue RecordingFunctions::FunFz2TextSeries(const ReportFormulaContext& c,
                                                   const QString& itemId, ItemTextKind what) {
    return Record(c, "FunFz2TextSeries", {itemId}, N(static_cast<int>(what)));
}
// This one has a month shift that FunFzAmountSeries lacks, so its entry holds four arguments where
// that one holds three; the first three have the same order in both.
FunctionValue RecordingFunctions::FunFz2AmountSeries(const ReportFormulaContext& c,
                                                     const QString& itemId,
                                                     const QString& accountCode,
                                                     const QString& fetchCode,
                                                     const QString& monthShift, AmountKind what) {
    return Record(c, "FunFz2AmountSeries", {itemId, accountCode, fetchCode, monthShift},
                  N(static_cast<int>(what)));
}
// The mode is not a parameter here but is read from the context. Its value is written down at the
// moment of the call, so changing the context afterwards does not alter the entry.
FunctionValue RecordingFunctions::FunCashIn(const ReportFormulaContext& c, const QString& codes) {
    return Record(c, "FunCashIn", {codes}, N(c.CashFlowMode));
}
FunctionValue RecordingFunctions::FunCashOut(const ReportFormulaContext& c, const QString& codes) {
    return Record(c, "FunCashOut", {codes}, N(c.CashFlowMode));
}
// Here the fixed part comes from KmFlowMode, not from the CashFlowMode used by the two cash
// functions; a test has to set the one that matches the function.
FunctionValue RecordingFunctions::FunKmFlow(const ReportFormulaContext& c, const QString& fromCode,
                                            const QString& toCode) {
    return Record(c, "FunKmFlow", {fromCode, toCode}, N(c.KmFlowMode));
}
