#include "core/text/Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/NumberText.h"

double RoundTo(double value, int decimals) {
    // Where the value scaled to whole units of the last place lies clearly away from a half, the
    // shown digits and the binary value round the same way, and the whole number of units over
    // the power of ten (both exact, the division correctly rounded) is the decimal result the
    // digits give.  Ties, near-ties and values of 14 digits or more take the digit-by-digit rule.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    if (decimals >= 0 && decimals <= 10 && std::isfinite(value) && value != 0.0) {
        const double scaled = value * kPowers[decimals];
        const double magnitude = std::fabs(scaled);
        if (magnitude < 1e14) {
            const double fraction = magnitude - std::floor(magnitude);
            if (std::fabs(fraction - 0.5) > magnitude * 1e-13 + 1e-9) {
                const double units = std::round(scaled);
                return units == 0.0 ? 0.0 : units / kPowers[decimals];
            }
        }
    }
    return RoundToByDigits(value, decimals);
}

double RoundToByDigits(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0) {
        return value == 0.0 ? 0.0 : value;
    }
    if (decimals < 0) {
        decimals = 0;
    }
    const SignificantDigits significant = Significant15(value);
    const bool negative = significant.negative;
    const std::string& digits = significant.digits;
    const int exponent = significant.exponent;
    // The value is 0.d1d2...d15 x 10^(exponent + 1); keep the digits up to `decimals` places.
    const int keep = exponent + 1 + decimals;
    if (keep >= static_cast<int>(digits.size())) {
        // nothing to round away: the value as its 15 digits give it
        const std::string whole = (negative ? "-" : "") + digits + "e" +
                                  std::to_string(exponent - static_cast<int>(digits.size()) + 1);
        return std::strtod(whole.c_str(), nullptr);
    }
    if (keep < 0) {
        return 0.0;
    }
    std::string kept = digits.substr(0, static_cast<size_t>(keep));
    const char next = digits[static_cast<size_t>(keep)];
    const bool restZero =
        digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) == std::string::npos;
    bool up = false;
    if (next > '5') {
        up = true;
    } else if (next == '5') {
        if (!restZero) {
            up = true;
        } else {
            const int last = kept.empty() ? 0 : kept.back() - '0';
            up = (last % 2) == 1;
        }
    }
    if (kept.empty()) {
        kept = "0";
    }
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') {
            kept[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<size_t>(i)];
        }
    }
    const std::string result = (negative ? "-" : "") + kept + "e" + std::to_string(-decimals);
    const double rounded = std::strtod(result.c_str(), nullptr);
    return rounded == 0.0 ? 0.0 : rounded;
}

std::int64_t ToCents(double amount) {
    return static_cast<std::int64_t>(std::llround(RoundTo(amount, 2) * 100.0));
}

QString FormatNumber(double value, int width, int decimals) {
    double rounded = RoundTo(value, decimals);
    if (rounded == 0.0) {
        rounded = 0.0;  // never "-0.00"
    }
    QString plain = QString::number(std::fabs(rounded), 'f', decimals);
    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
        whole.insert(i, u',');
    }
    QString shown = (rounded < 0 ? QStringLiteral("-") : QString()) + whole + fraction;
    if (shown.size() < width) {
        shown = QString(width - shown.size(), u' ') + shown;
    }
    return shown;
}
