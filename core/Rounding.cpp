/*
 * Rounds a number by its decimal digits, taken at fifteen significant places, instead of by its
 * binary value. RoundTo does the work, with exact halves going to the even digit; ToCents and
 * FormatNumber both call it and so treat halves alike.
 */
#include "core/Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// 2.675 to two places: keep is 3, the kept digits are "267", the next is 5 with only zeros behind
// it, and 7 is odd, so the result is 2.68. 2.665 stays at 2.66 because 6 is even.
double RoundTo(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0) {
        return value == 0.0 ? 0.0 : value;
    }
    if (decimals < 0) {
        decimals = 0;
    }
    // Fifteen significant digits: "d.dddddddddddddde+XX".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const std::string text(buffer);
    const bool negative = text[0] == '-';
    const size_t start = negative ? 1 : 0;
    const size_t ePos = text.find('e');
    std::string digits;
    for (size_t i = start; i < ePos; ++i) {
        if (text[i] != '.') {
            digits += text[i];
        }
    }
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    // The value is 0.d1d2...d15 x 10^(exponent + 1); keep the digits up to `decimals` places.
    const int keep = exponent + 1 + decimals;
    if (keep >= static_cast<int>(digits.size())) {
        return std::strtod(buffer, nullptr);
    }
    // Even the first digit lies too far right to matter: 0.0004 to two places has keep -1. With
    // keep 0 rounding up is still possible, as 0.006 gives 0.01.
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
        // The carry runs left through the nines: "999" from 9.995 becomes "000" and gets a 1 in
        // front, which is 10.00.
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
    // A small negative such as -0.001 ends as "-0e-2"; this removes the sign.
    return rounded == 0.0 ? 0.0 : rounded;
}

// The product can fall just short of a whole number (1.15 * 100 gives 114.99999999999999), so
// llround is needed where a plain cast would lose a cent.
std::int64_t ToCents(double amount) {
    return static_cast<std::int64_t>(std::llround(RoundTo(amount, 2) * 100.0));
}

// `width` is a minimum, and longer text is not cut: -1234.5 with width 10 and two decimals gives "
// -1,234.50".
QString FormatNumber(double value, int width, int decimals) {
    double rounded = RoundTo(value, decimals);
    if (rounded == 0.0) {
        rounded = 0.0;  // never "-0.00"
    }
    QString plain = QString::number(std::fabs(rounded), 'f', decimals);
    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point);
    // Going from right to left keeps the remaining positions valid after each insertion.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
        whole.insert(i, u',');
    }
    QString shown = (rounded < 0 ? QStringLiteral("-") : QString()) + whole + fraction;
    if (shown.size() < width) {
        shown = QString(width - shown.size(), u' ') + shown;
    }
    return shown;
}
