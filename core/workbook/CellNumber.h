#pragma once
// Numbers as workbook cells hold them and as text shows them.  One rule decides, for every
// writer of the workbook layer, whether a text is written as a number: the text must read
// completely as a decimal number, so codes and identifiers keep their exact text.

#include <QString>

namespace Xlsx {

struct DecimalText {
    double value = 0;
    int decimals = 0;      // digits after the point as written ("12.50" has 2)
    bool grouped = false;  // written with "," between thousands ("1,234.5")
};

// True when `text`, blanks around it aside, is a decimal number: an optional sign, digits
// (optionally grouped by "," in threes), optionally "." and at least one digit.  Not a number,
// so kept as text: a leading zero before further digits ("007", a code), more than 15
// significant digits (an account or identity number a double would change; every digit of the
// whole part counts, so a whole number of 16 or more digits stays text), exponents, "." at
// either end, and anything else.  `out` may be null.
bool ParseDecimalText(const QString& text, DecimalText* out = nullptr);

// A number as a sheet's General format shows it: up to 15 significant digits, "." before the
// decimals, no thousands separator, no trailing zeros ("1234.5", "-0.25", "1E+20" only for
// very large or very small values).
QString FormatGeneralNumber(double value);

}  // namespace Xlsx
