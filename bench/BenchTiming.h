#pragma once
// What every benchmark program times with: the clock, milliseconds since a moment, the median of
// the runs, and the way out when a step fails.  Header only.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

}  // namespace BenchTiming
