#include "core/text/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

}  // namespace

NumberPrefix ReadNumberPrefix(const QString& text) {
    NumberPrefix read;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    std::string number;
    if (i < n && IsSign(text.at(i))) {
        number += static_cast<char>(text.at(i).unicode());
        ++i;
    }
    while (i < n && (IsDigit(text.at(i)) || (text.at(i) == QLatin1Char('.') && !read.point))) {
        read.point = read.point || text.at(i) == QLatin1Char('.');
        read.digits = read.digits || IsDigit(text.at(i));
        number += static_cast<char>(text.at(i).unicode());
        ++i;
    }
    if (read.digits && i < n &&
        (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && IsSign(text.at(j))) {
            exponent += static_cast<char>(text.at(j).unicode());
            ++j;
        }
        const qsizetype firstDigit = j;
        while (j < n && IsDigit(text.at(j))) {
            exponent += static_cast<char>(text.at(j).unicode());
            ++j;
        }
        if (j > firstDigit) {
            number += exponent;
            i = j;
        }
    }
    read.end = i;
    if (read.digits) {
        read.value = std::strtod(number.c_str(), nullptr);
    }
    return read;
}

std::optional<double> TextToFloat(const QString& text) {
    const NumberPrefix read = ReadNumberPrefix(text);
    if (!read.digits && !read.point) {
        return std::nullopt;
    }
    qsizetype i = read.end;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    if (i != text.size() || !std::isfinite(read.value)) {
        return std::nullopt;
    }
    return read.value == 0.0 ? 0.0 : read.value;  // a lone point reads as 0, "-0" as 0
}

SignificantDigits Significant15(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const std::string text(buffer);
    SignificantDigits out;
    out.negative = text[0] == '-';
    const size_t ePos = text.find('e');
    for (size_t i = out.negative ? 1 : 0; i < ePos; ++i) {
        if (text[i] != '.') {
            out.digits += text[i];
        }
    }
    out.exponent = std::atoi(text.c_str() + ePos + 1);
    return out;
}

QString GeneralFormatText(double value, int lowestPlainPower) {
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    const SignificantDigits significant = Significant15(value);
    std::string digits = significant.digits;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int exponent = significant.exponent;
    std::string out = significant.negative ? "-" : "";
    if (exponent < lowestPlainPower || exponent >= 15) {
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

QString FloatToText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    return GeneralFormatText(value, -5);
}
