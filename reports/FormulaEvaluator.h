#pragma once
// The report formula evaluator: turns one report formula (the text of a report cell after its
// leading "?", or the amount formula of an automatic-voucher line) into a value text.  A formula
// is arithmetic with + - * / and round brackets over decimal numbers and function calls; each
// call is answered by the dispatcher (FormulaDispatcher.h) through the function families.
//
// The evaluator works on text: every intermediate result is written back into the formula in
// the general format (FormulaNumber.h), so each operation rounds to 15 significant digits
// (0.1+0.2 gives 0.3), and whatever does not reduce (a name, a date text, arithmetic over text)
// stays in the value as written.  CalcFormula normalises the formula, checks it, evaluates the
// arithmetic that involves no function value, replaces the calls by their values and evaluates
// the arithmetic again.
//
// Beyond the plain rules:
// - line breaks and other control characters are dropped with the blanks: a formula cell wrapped
//   over two lines means the same as on one line;
// - a number in exponent form (1E-5, as the general format writes small values) is one operand
//   for every operator and is never taken for a function call;
// - each call is replaced where it stands, so a call text that is the end of a longer name
//   (科目流动( inside 上年起止月科目流动() is not replaced inside it; identical call texts
//   (letter case ignored) are evaluated once;
// - a bracket that a step keeps is held in the text as itself, so a line feed or carriage return
//   that a function value brings stays what it is;
// - an operand or a result beyond the range of a double fails the arithmetic: NaN and infinity
//   never enter a formula.
// Work is linear in the length of the formula for chains, brackets that reduce and calls; a
// bracket that holds text is read again by each bracket around it.  Callers pass at most
// kFormulaMaxBytes of formula text (CutFormulaText).

#include <vector>

#include <QString>

#include "reports/FormulaFunctions.h"
#include "reports/ReportFormulaContext.h"

// Messages of CalcFormula.
inline const QString kFormulaErrBrackets = QStringLiteral("括号不匹配");
inline const QString kFormulaErrPairs =
    QStringLiteral("非法字串：\r(*  (/  *)  /)  +)  -)  +*  +/  -*  -/  *+  *-  */  /+  /-  /*");
// Followed by ")" and the character after it.
inline const QString kFormulaErrAfterBracket = QStringLiteral("非法字串：\r");
inline const QString kFormulaErrArithmetic = QStringLiteral("四则运算出现错误");
inline const QString kFormulaErrFunctions = QStringLiteral("函数计算出现错误");
// The value of a formula one of whose calls failed in its family.
inline const QString kFormulaFunctionFailed = QStringLiteral("函数计算出错！");

// At most this many function calls in one formula; more fail the function step.
inline constexpr int kFormulaMaxCalls = 500;
// Callers pass at most this many bytes (GBK, a Chinese character 2) of formula text.
inline constexpr int kFormulaMaxBytes = 1000;

// The formula text a caller passes: the first kFormulaMaxBytes GBK bytes of `text`, never
// cutting a character.
QString CutFormulaText(const QString& text);

struct FormulaResult {
    bool ok = true;
    QString value;    // the result (empty for an empty formula); on failure the text reached
    QString errText;  // empty on success, else one of the messages above
};

// Evaluates one ordinary formula.  An empty or blank formula succeeds with an empty value.
// Fails with kFormulaErrBrackets, kFormulaErrPairs, kFormulaErrAfterBracket + ")" + character,
// kFormulaErrArithmetic (an operand or result beyond the range of a double) or
// kFormulaErrFunctions (more than kFormulaMaxCalls calls, or a call with more than
// kFormulaMaxArguments arguments).  A call whose family fails is no failure: the value is then
// kFormulaFunctionFailed.  The dispatcher writes the flow modes into `context`.
FormulaResult CalcFormula(const QString& formula, ReportFormulaContext& context,
                          FormulaFunctions& functions);

// Drops blanks (" ", "　") and control characters; maps "[" "{" "（" to "(", "]" "}" "）" to ")",
// "，" to ",", “ ” to ", ‘ ’ to ', "＋" to "+", "－" to "-", "×" to "*" and the full-width
// digits to digits; then folds "++" to "+", "--" to "-", "+-" to "-", "-+" to "-", "**" to "*"
// and "//" to "/", in this order, each until the pair no longer occurs.
QString NormalizeFormula(const QString& formula);

// Empty when the text passes the syntax check, else the message: brackets that do not add up to
// zero, one of the 16 illegal operator pairs, or a ")" followed by anything but ) * + - /.
QString CheckFormula(const QString& text);

// One call in a formula text: where it starts and how long it is.
struct FormulaCallSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The call texts of a formula, left to right: a call starts at the first character that is not
// a digit, one of ( ) * + - . / or the exponent of a number in exponent form, and runs through
// the next ")" (to the end of the text when none follows); the scan goes on after it.  Calls
// therefore never nest: in CW(KM(1001),1) the call is CW(KM(1001).
std::vector<FormulaCallSpan> FindFormulaCalls(const QString& text);

struct FormulaStep {
    bool ok = true;
    QString text;  // the text reduced so far; on failure the text before the failing operation
};

// Replaces every call of the text by its value.  When a call's family fails the whole text
// becomes kFormulaFunctionFailed (still ok).  Fails (ok false, text unchanged) with more than
// kFormulaMaxCalls calls or a call with more than kFormulaMaxArguments arguments; then no family
// is called.
FormulaStep CalcFunctionsInText(const QString& text, ReportFormulaContext& context,
                                FormulaFunctions& functions);

// Evaluates the brackets, innermost (last) first, and then the whole text, wherever operands are
// numbers.  A bracket whose contents do not reduce to a number, or that follows anything but
// ( * + - / or the start, stays a bracket.  Stops, leaving the rest as it is, at a "(" without a
// ")" after it or an empty pair "()", and before evaluating the whole text while a ")" is left
// over.  Fails when a product, quotient, sum or difference fails.
FormulaStep CalcArithmetic(const QString& text);

// Evaluates "*" and "/" from left to right on a text without brackets: the left operand is the
// number just before the operator (digits and point, or a number in exponent form; a sign before
// it stays in the text), the right operand the number just after it (it may carry a sign).  At
// the first operator without two numbers it stops and keeps the rest as it is.  x/0 gives 0.
// Fails when an operand or the result lies beyond the range of a double.
FormulaStep CalcMulDiv(const QString& text);

// Evaluates "+" and "-" on a text without brackets, after CalcMulDiv: an operator is taken when
// the stretches to the neighbouring operators on both sides hold only digits, points and blanks
// (or are one number in exponent form); a "-" before the left operand belongs to it and the right
// operand may carry a sign.  The result is written with its sign made to fit the text before it:
// 2*x+3+4 gives 2*x+7, x-2+5 gives x+3, x+2-2 and x-2+2 give x.  Fails when an operand or the
// result lies beyond the range of a double.
FormulaStep CalcAddSub(const QString& text);
