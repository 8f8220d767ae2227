#pragma once
// Numbers as the operator types them and as messages and calculators write them back.
//
// TextToFloat reads a whole text the way the field checks and the decimal grid sort read
// numbers: a number as ReadNumberPrefix reads it (the calculator's value reader reads the same),
// then optional blanks, nothing else.  An empty text is no number; a lone point (with or without
// a sign) reads as 0; thousands separators are not accepted.
// FloatToText writes a double in general format with 15 significant digits.

#include <optional>
#include <string>

#include <QString>

// The number at the start of a text as both readers take it: optional blanks, an optional sign,
// digits with at most one point ".", and an exponent ("E" or "e", an optional sign, at least one
// digit) when it follows a mantissa with a digit; an "E" without digits is not read.
struct NumberPrefix {
    qsizetype end = 0;    // index of the first character not read
    bool digits = false;  // the mantissa has a digit
    bool point = false;   // the mantissa has the point
    double value = 0.0;   // the value read (0 without digits; infinite beyond a double's range)
};
NumberPrefix ReadNumberPrefix(const QString& text);

// The value of `text`, or nothing when the whole text is not a number (or lies beyond the
// range of a double).
std::optional<double> TextToFloat(const QString& text);

// A finite `value` to 15 significant digits, as "%.14e" writes it: the sign, the digits
// d1 d2 ... d15 and the power of ten of d1 (value = +/- d1.d2...d15 x 10^exponent).  Money is
// rounded and numbers are written from these digits, so binary noise never shows.
struct SignificantDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};
SignificantDigits Significant15(double value);

// A finite `value` in general format: at most 15 significant digits, no trailing zeros, a point
// only when needed, no grouping, a leading "-" for negative values, "0" for zero (also -0);
// exponent form ("1E-6", "1.5E20") when the magnitude is below 10^lowestPlainPower or the value
// has more than 15 digits before the point.
QString GeneralFormatText(double value, int lowestPlainPower);

// `value` in general format with exponent form below 0.00001 (GeneralFormatText); "NAN", "INF"
// and "-INF" for the values that are no finite number.
QString FloatToText(double value);
