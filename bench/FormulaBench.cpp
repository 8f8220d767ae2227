// The report formula evaluator: CalcFormula on formulas of 1,000, 10,000 and 100,000 characters
// of three shapes (a chain 1+2*3-4/5..., nested brackets, calls answered by a stand-in for the
// function families: as many as fit in half the text, at most 500), with the factor from one
// length to the next; then a typical cell (two calls, under 100 characters).  For comparison the
// literal evaluator of the tests (every step rewrites the text and scans it again) on the formulas
// of 1,000 characters (at 10,000 it already takes seconds).
//
//   bench_formula

#include <chrono>
#include <cstdio>
#include <functional>

#include <QString>

#include "reports/FormulaEvaluator.h"
#include "reports/tests/FormulaReference.h"
#include "reports/tests/RecordingFunctions.h"

namespace {

using Clock = std::chrono::steady_clock;
using Evaluate =
    std::function<FormulaResult(const QString&, ReportFormulaContext&, FormulaFunctions&)>;

QString Chain(qsizetype length) {
    QString t = QStringLiteral("1");
    while (t.size() + 8 <= length) {
        t += QStringLiteral("+2*3-4/5");
    }
    return t;
}

// ((((1*3-4)/5*3-4)/5 ...: every bracket reduces to a number.
QString Nested(qsizetype length) {
    const qsizetype depth = (length - 1) / 8;
    QString t = QString(depth, QLatin1Char('('));
    t += QLatin1Char('1');
    for (qsizetype i = 0; i < depth; ++i) {
        t += QStringLiteral("*3-4)/5");
    }
    return t;
}

// Calls with arguments of their own in the first half, a chain in the second.
QString Calls(qsizetype length, int* count) {
    QString t;
    *count = 0;
    while (*count < kFormulaMaxCalls && t.size() + 12 <= length / 2) {
        t += QStringLiteral("CW(%1,6)+").arg(1000 + *count);
        ++*count;
    }
    t += QLatin1Char('1');
    while (t.size() + 8 <= length) {
        t += QStringLiteral("+2*3-4/5");
    }
    return t;
}

// Mean seconds of one evaluation, repeated for at least 0.2 s.
double Time(const Evaluate& evaluate, const QString& formula, QString* value) {
    ReportFormulaContext context;
    RecordingFunctions functions;
    functions.answer = [](const RecordedCall&, const ReportFormulaContext&) {
        return FunctionValue::Number(2.5);
    };
    int runs = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        functions.calls.clear();
        const FormulaResult r = evaluate(formula, context, functions);
        *value = r.ok ? r.value.left(18) : r.errText;
        ++runs;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.2);
    return elapsed / runs;
}

}  // namespace

int main() {
    const Evaluate evaluator = CalcFormula;
    const Evaluate literal = formularef::RefCalcFormula;
    std::printf("%-10s %8s %6s %12s %8s %12s  %s\n", "shape", "chars", "calls", "time (ms)",
                "factor", "literal (ms)", "value");
    for (const char* shape : {"chain", "nested", "calls"}) {
        double previous = 0;
        for (const qsizetype length : {1'000, 10'000, 100'000}) {
            int calls = 0;
            const QString formula = shape[0] == 'c' && shape[1] == 'h' ? Chain(length)
                                    : shape[0] == 'n'                  ? Nested(length)
                                                                       : Calls(length, &calls);
            QString value;
            const double now = Time(evaluator, formula, &value);
            QString literalValue;
            const bool timeLiteral = length <= 1'000;
            const double then = timeLiteral ? Time(literal, formula, &literalValue) : 0;
            std::printf("%-10s %8lld %6d %12.3f %8s %12s  %s%s\n", shape,
                        static_cast<long long>(formula.size()), calls, now * 1e3,
                        previous > 0 ? QByteArray::number(now / previous, 'f', 1).constData() : "-",
                        timeLiteral ? QByteArray::number(then * 1e3, 'f', 3).constData() : "-",
                        value.toUtf8().constData(),
                        timeLiteral && literalValue != value ? "  (literal differs!)" : "");
            previous = now;
        }
    }
    const QString cell = QStringLiteral("CW(1001,6)-CW(1002,6)+(2*3)/100");
    QString value;
    const double typical = Time(evaluator, cell, &value);
    std::printf("\ntypical cell \"%s\" (%lld chars, 2 calls): %.2f us, value %s\n",
                cell.toUtf8().constData(), static_cast<long long>(cell.size()), typical * 1e6,
                value.toUtf8().constData());
    return 0;
}
