#pragma once
// What every benchmark program times with: the clock, milliseconds since a moment, the median of
// the runs and the run of the median, and the way out when a step fails.  Header only.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QFile>
#include <QString>

namespace BenchTiming {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void Fail(const QString& what) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(what));
    std::exit(1);
}

inline double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The run whose time is the median of `times` (not empty): the parts printed beside a median are
// those of that run, so that they add up to it.
inline size_t MedianRun(const std::vector<double>& times) {
    std::vector<size_t> order(times.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    return order[order.size() / 2];
}

}  // namespace BenchTiming

// What the process and the machine show beside a figure: the load and this process's memory.
namespace BenchProcess {

// The machine's one-minute load average.
inline double LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// Resident memory now ("VmRSS:") or at its peak ("VmHWM:"), in MiB.
inline double MemoryMiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ')[0].toDouble() /
                   1024.0;
        }
    }
    return 0;
}

// Starts the peak ("VmHWM:") afresh from the memory resident now.
inline void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

}  // namespace BenchProcess
