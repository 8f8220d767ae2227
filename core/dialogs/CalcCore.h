#pragma once
// The evaluator of the line calculator: each line the operator types is a number or an
// expression with + - * / and brackets; each line gets a result, and the sum of all lines is
// sent back into the amount or quantity field the calculator was opened from.  Pure functions of
// their text arguments; nothing here touches a window.
//
// A line is normalised first (blanks dropped, full-width digits, brackets, plus, minus and the
// times sign mapped, doubled signs folded: "5--3" is 5-3), then checked (brackets balanced, no
// operator pairs such as "*-", nothing but an operator after ")"), then reduced innermost
// brackets first, "*" and "/" before "+" and "-", left to right.  Intermediate results are
// written with 15 significant digits (FloatToText).
//
// Line breaks and other control characters typed or pasted into a line are removed with the
// blanks: they never belong to an expression.  Evaluation is linear in the length of the line
// (it runs on every key release), except that a bracket whose contents do not reduce to a number
// is read again by each bracket around it.
//
// Unlike a bare reduction, a division by zero and a line that does not reduce to a number are
// errors: the total then carries an error text and nothing is sent.

#include <QString>
#include <QStringList>

// Error texts of CalcLineValue.
inline const QString kCalcErrBrackets = QStringLiteral("括号不匹配");
inline const QString kCalcErrArithmetic = QStringLiteral("四则运算出现错误");
inline const QString kCalcErrDivisionByZero = QStringLiteral("除数为零");
inline const QString kCalcErrNotANumber = QStringLiteral("算式无法算出数值");
// Shown when a send is refused because the total has an error.
inline const QString kCalcMsgCannotSend =
    QStringLiteral("输入区的输入有误，导致计算结果有误，无法送数，请检查！");
// Shown when the final result (edited by hand) is not a number.
inline const QString kCalcMsgResultNotANumber =
    QStringLiteral("最终结果不是数值，无法送数，请检查！");

enum class CalcStatus {
    Ok,
    Unreduced,        // a product or quotient beyond the range of a double was left as text
    DivisionByZero,   // a quotient with a divisor of 0
    ArithmeticError,  // an operand, sum or difference beyond the range of a double
};

struct CalcLineResult {
    bool ok = true;
    QString value;  // the result text; on failure the normalised (or reduced) text
    QString error;  // empty on success
};

// Evaluates one line.  An empty (or blank) line succeeds with an empty value.  Fails with the
// check's error text, with kCalcErrArithmetic, kCalcErrDivisionByZero, or kCalcErrNotANumber when
// the reduced text is not a number (then `value` holds the reduced text).
CalcLineResult CalcLineValue(const QString& line);

// Blanks, ideographic spaces, line breaks and control characters dropped, full-width and bracket
// characters mapped, doubled signs folded in the fixed order ++, --, +-, -+, **, //.
QString NormalizeCalcLine(const QString& text);

// Empty when the normalised text passes the checks, else the error text.
QString CheckCalcLine(const QString& text);

struct CalcStep {
    QString text;
    CalcStatus status = CalcStatus::Ok;
};

// Reduces brackets from the innermost (last) one outwards, then the rest.  A bracket whose
// contents are not a number, or that follows a digit or a letter, stays as it is.
CalcStep CalcLineBrackets(const QString& text);
// Reduces every "*" and "/" from left to right while both operands are numbers.
CalcStep CalcLineMulDiv(const QString& text);
// Reduces every "+" and "-" between plain numbers from left to right.
CalcStep CalcLineAddSub(const QString& text);

// The value reader: reads a number from the start of `text` (optional blanks, an optional sign,
// digits with at most one point, an optional exponent).  `stop` is 0 when the whole text was
// read, else the position (from 1) of the first character that does not fit.
struct CalcRead {
    double value = 0.0;
    int stop = 1;
    bool overflow = false;
};
CalcRead CalcReadValue(const QString& text);
// True when the whole text reads as a number.
bool CalcIsNumber(const QString& text);

// The calculator's lines after a key: each line's result text (an unfinished trailing operator
// dropped) and the total of all lines with its error text.
struct CalcSheet {
    QStringList results;
    QString totalValue;
    QString totalError;
};
CalcSheet CalcRecalculate(const QStringList& inputs);

// What 送数 writes for the final result `finalText`: mode 0 rounds to 2 decimals (an amount),
// mode 1 to 4 (a quantity).  `write` is false when the result is empty (nothing is written) or
// not a number (then `error` holds the message to show).
struct CalcSend {
    bool write = false;
    QString text;
    QString error;
};
CalcSend CalcSendValue(const QString& finalText, int mode);
