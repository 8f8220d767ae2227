#pragma once
// Numbers inside report formulas: the general format in which the evaluator and the families
// write every number into a formula, and the readers that take numbers back out of formula
// text.
//
// The general format has at most 15 significant digits, "." as the point whatever the locale,
// no thousands separator, no trailing zeros and a point only where a fraction exists; from 10^15
// up and below 0.0001 it takes exponent form ("1E-5", "1.5E15", "-2.5E-7").  This differs from
// FloatToText (exponent only below 0.00001) and from the workbook layer's number text ("1E+20").
//
// A number in exponent form (digits with at most one point, "E" or "e", an optional sign,
// digits) is one number wherever it stands, unless its digits follow a letter, a digit of
// another script, "_" or "." (then the "E" belongs to a name, such as YE1 or a code like A1E5):
// the sign after its "E" is no operator.

#include <QString>
#include <QStringView>

// `value` in the general format; "0" for zero (also -0).  Empty for NaN and infinity, which the
// evaluator never writes.
QString GeneralNumberText(double value);

// A number read at a position of a formula text.
struct FormulaNumberRead {
    qsizetype length = 0;  // characters read; 0 when no number starts there
    double value = 0.0;
    bool finite = true;  // false: the number is beyond the range of a double
};

// Reads a number starting at `from` as the decimal reader does: blanks, an optional sign, digits
// with at most one point (at least one digit) and an optional exponent.  Reads only as far as
// the number goes, so the cost is the number's length.
FormulaNumberRead ReadFormulaNumberAt(QStringView text, qsizetype from);

// Reads a whole text as one number (blanks before it allowed, nothing after it).  `length` is 0
// when the text is not a number.
FormulaNumberRead ReadWholeFormulaNumber(QStringView text);

// True when the whole text reads as a number within the range of a double.
bool IsFormulaNumber(QStringView text);

// The length of an unsigned number at `from`: digits with at most one point and at least one
// digit, then an optional exponent; 0 when none starts there.  No blank and no sign.
qsizetype PlainNumberLength(QStringView text, qsizetype from);

// True when the "+" or "-" at `i` is the sign of an exponent ("1E-5"), not an operator.
bool IsExponentSign(QStringView text, qsizetype i);

// The start of the left operand of an operator at `end`: a number in exponent form ending there,
// else the run of digits with at most one point before it (no sign, no blank).  `end` when no
// number ends there.
qsizetype LeftOperandStart(QStringView text, qsizetype end);

// When the "E" or "e" at `i` begins the exponent of a number in exponent form, the length of the
// exponent ("E", its sign and its digits); else 0.
qsizetype ExponentLengthAt(QStringView text, qsizetype i);
