// The line calculator's evaluation of one long line, as it runs on every key release: the time
// of CalcRecalculate for lines of 10,000, 100,000 and 1,000,000 characters of several shapes
// (a chain of sums, products and quotients, brackets, a pasted text with line breaks, a line
// with a stretch that is no number), and for comparison the rescanning evaluator used before, on
// the shorter lines only.
//
//   bench_calc

#include <chrono>
#include <cstdio>
#include <functional>

#include <QString>
#include <QStringList>

#include "core/dialogs/CalcCore.h"
#include "core/dialogs/tests/CalcReference.h"

namespace {

using Clock = std::chrono::steady_clock;

// A line of about `length` characters built by repeating `piece`, with `first` in front.
QString Line(const QString& first, const QString& piece, qsizetype length) {
    QString line = first;
    while (line.size() + piece.size() <= length) {
        line += piece;
    }
    return line;
}

double Time(const std::function<CalcSheet(const QStringList&)>& recalc, const QString& line,
            QString* total) {
    const auto start = Clock::now();
    const CalcSheet sheet = recalc({line});
    *total = sheet.totalValue.left(24);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const struct {
        const char* name;
        QString first;
        QString piece;
    } shapes[] = {
        {"sums", QStringLiteral("1"), QStringLiteral("+12.5-3")},
        {"mixed", QStringLiteral("1"), QStringLiteral("+2*3-4/5")},
        {"brackets", QStringLiteral("0"), QStringLiteral("+(600-10*2)*0.01")},
        {"negatives", QStringLiteral("0"), QStringLiteral("+2*(1-3)")},
        {"line breaks", QStringLiteral("1"), QStringLiteral("+1\r\n")},
        {"unreduced", QStringLiteral("x"), QStringLiteral("+1")},
        {"unreduced pieces", QStringLiteral("1"), QStringLiteral("+2(3)-4")},
    };
    const std::function<CalcSheet(const QStringList&)> linear = CalcRecalculate;
    const std::function<CalcSheet(const QStringList&)> before = calcref::RefCalcRecalculate;
    std::printf("%-16s %10s %12s %12s  %s\n", "shape", "chars", "now (s)", "before (s)", "total");
    for (const auto& shape : shapes) {
        for (const qsizetype length : {10'000, 100'000, 1'000'000}) {
            const QString line = Line(shape.first, shape.piece, length);
            QString total;
            const double now = Time(linear, line, &total);
            QString old;
            const bool timeBefore = length <= 100'000;
            const double then = timeBefore ? Time(before, line, &old) : 0.0;
            std::printf("%-16s %10lld %12.4f %12s  %s\n", shape.name,
                        static_cast<long long>(line.size()), now,
                        timeBefore ? QByteArray::number(then, 'f', 4).constData() : "-",
                        total.toUtf8().constData());
        }
    }
    return 0;
}
