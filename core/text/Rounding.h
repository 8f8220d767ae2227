#pragma once
// The one rounding rule for money, quantities and rates, and the display of amounts.
//
// RoundTo decides on the decimal value as it is shown to 15 significant digits, so binary noise
// never tips a result: 2.675 is a tie and 0.1 + 0.2 is 0.3.  Ties go to the even digit.
// Debit and credit totals are compared as whole cents (int64), never as doubles.

#include <cstdint>

#include <QString>

// `value` rounded to `decimals` places (0 to 10); NaN and infinities come back unchanged.
double RoundTo(double value, int decimals);

// The same rule worked digit by digit on the 15 significant digits (RoundTo takes a shorter way
// where the value is clearly away from a half, with the same result).
double RoundToByDigits(double value, int decimals);

// The amount in whole cents, after rounding to two places.
std::int64_t ToCents(double amount);

// True when the two amounts are the same to the cent.
inline bool SameCents(double a, double b) {
    return ToCents(a) == ToCents(b);
}

// `value` rounded to `decimals` places with "," between thousands and "." before the decimals
// ("-1,234.50"), right-aligned in `width` characters (a longer text is not cut).
QString FormatNumber(double value, int width, int decimals);

// An amount as the grids show it: "%12.2n".
inline QString FormatAmount(double amount) {
    return FormatNumber(amount, 12, 2);
}
