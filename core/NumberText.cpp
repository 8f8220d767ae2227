/*
 * Reads numbers strictly and writes them with up to fifteen significant digits. TextToFloat checks
 * the text character by character, copies what it accepts and leaves the value to strtod.
 * FloatToText lets snprintf do the rounding and then lays out the digits itself, in plain or E
 * notation. Neither of them yields a negative zero.
 */
#include "core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Spaces are allowed only at the two ends: " -1.5e3 " gives -1500, while "1 2", "1,000" and an
// empty text give nullopt.
std::optional<double> TextToFloat(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    std::string number;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        number += static_cast<char>(text.at(i).unicode());
        ++i;
    }
    bool mantissa = false;  // a digit or the point was read
    bool point = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += static_cast<char>(c.unicode());
            mantissa = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += '.';
            point = true;
            mantissa = true;
        } else {
            break;
        }
        ++i;
    }
    if (!mantissa) {
        return std::nullopt;
    }
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        number += 'e';
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            number += static_cast<char>(text.at(i).unicode());
            ++i;
        }
        bool digits = false;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            number += static_cast<char>(text.at(i).unicode());
            digits = true;
            ++i;
        }
        // An exponent needs at least one digit; strtod alone would read "1e" as 1.
        if (!digits) {
            return std::nullopt;
        }
    }
    while (i < n && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    if (i != n) {
        return std::nullopt;
    }
    // strtod does not take a lone point (with or without a sign): it reads as 0.
    if (number == "." || number == "+." || number == "-.") {
        return 0.0;
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // Too large an exponent, as in "1e999", makes strtod return infinity.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // -0.0 compares equal to 0.0, so this drops its sign.
    return value == 0.0 ? 0.0 : value;
}

QString FloatToText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    // Fifteen significant digits and the decimal exponent after rounding to them.
    char buffer[64];
    // Rounding comes before the choice of notation: 999999999999999.9 becomes 1.00000000000000e+15
    // here and is shown as "1E15".
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const std::string text(buffer);
    const bool negative = text[0] == '-';
    const size_t ePos = text.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (text[i] != '.') {
            digits += text[i];
        }
    }
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = negative ? "-" : "";
    // Plain notation covers exponents from -5 to 14: 0.00001 stays as it is, 0.000001 becomes
    // "1E-6".
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0.";
        out += std::string(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // 1500 has the digits "15" and exponent 3, so it is filled up to four places; 12.5 has
        // "125" and exponent 1, so the point goes after two.
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out += std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits);
            out += '.';
            out += digits.substr(intDigits);
        }
    }
    return QString::fromStdString(out);
}
