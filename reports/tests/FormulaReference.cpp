/*
 * Turns a formula into its result by rewriting one string in stages. RefCalcFormula normalizes the
 * text, checks it, runs the arithmetic, replaces function calls by their values and runs the
 * arithmetic again; a failing stage ends the run. RefCalcArithmetic works through the brackets
 * from the inside out and passes their contents to RefCalcMulDiv and then RefCalcAddSub, which
 * write results back as text through GeneralNumberText. The predicates at the top decide what
 * counts as a number, and the later scans all build on them.
 */
#include "reports/tests/FormulaReference.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "reports/FormulaDispatcher.h"
#include "reports/FormulaNumber.h"

namespace formularef {

namespace {

// Kept brackets while the bracket loop runs; never part of a test's formula.
const QChar kOpenMark(0xFDD0);
// Neither mark is a number or name character, so operand scans stop at a kept bracket just as they
// do at a real one.
const QChar kCloseMark(0xFDD1);

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool IsSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}
bool IsExp(QChar c) {
    return c == QLatin1Char('E') || c == QLatin1Char('e');
}
// Digits and the point count as name characters too, so a number cannot begin in the middle of
// another. Surrogates count because a QChar holds only half of such a character and cannot be
// classified alone.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c.isSurrogate();
}
// A character that may belong to a number somewhere.
bool IsNumberish(QChar c) {
    return IsDigit(c) || c == QLatin1Char('.') || IsExp(c) || IsSign(c);
}

// digits with at most one point, at least one digit
bool IsMantissa(const QString& s) {
    int points = 0;
    int digits = 0;
    for (const QChar c : s) {
        if (IsDigit(c)) {
            ++digits;
        } else if (c == QLatin1Char('.')) {
            ++points;
        } else {
            return false;
        }
    }
    // "5." and ".5" pass; "." fails for want of a digit and "1.2.3" for its second point.
    return digits > 0 && points <= 1;
}

// a mantissa, "E", an optional sign and digits
bool IsExpNumber(const QString& s) {
    // The first E splits the text, so a second one lands among the digits and is refused: "1E5E2"
    // is no number.
    qsizetype e = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (IsExp(s[i])) {
            e = i;
            break;
        }
    }
    if (e < 0 || !IsMantissa(s.left(e))) {
        return false;
    }
    QString rest = s.mid(e + 1);
    if (!rest.isEmpty() && IsSign(rest[0])) {
        rest = rest.mid(1);
    }
    if (rest.isEmpty()) {
        return false;
    }
    for (const QChar c : rest) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// What the decimal reader accepts as a whole text.
bool IsDecimal(const QString& s) {
    // Blanks are allowed before the sign only; one after the sign or at the end makes the text
    // fail.
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) {
        ++i;
    }
    if (i < s.size() && IsSign(s[i])) {
        ++i;
    }
    const QString rest = s.mid(i);
    return IsMantissa(rest) || IsExpNumber(rest);
}

// Blanks " " around the text removed (no other white space).
QString TrimBlanks(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) {
        ++b;
    }
    while (e > b && s[e - 1] == QLatin1Char(' ')) {
        --e;
    }
    return s.mid(b, e - b);
}

// Callers pass text that IsDecimal or the operand scans have accepted, since strtod by itself
// would also take forms such as "inf". A number too large, such as "1E999", comes back as
// infinity, which the callers test for.
double Value(const QString& decimal) {
    return std::strtod(TrimBlanks(decimal).toStdString().c_str(), nullptr);
}

// A mantissa ends just before `end` that begins a number of its own.
bool FreeMantissaEndsAt(const QString& t, qsizetype end) {
    qsizetype w = end;
    while (w > 0 && (IsDigit(t[w - 1]) || t[w - 1] == QLatin1Char('.'))) {
        --w;
    }
    // Within the run, a later start has a digit or point before it, which is a name character, so
    // in effect the whole run must be the mantissa. "1.2.1" before an E therefore gives false, and
    // so does the "1" in "X1E5".
    for (qsizetype s = w; s < end; ++s) {
        if (IsMantissa(t.mid(s, end - s)) && (s == 0 || !IsNameChar(t[s - 1]))) {
            return true;
        }
    }
    return false;
}

// A sign at i needs at least a digit and an E before it, hence i >= 2, and a digit after it.
// "1E-5" holds at 2; in "X1E-5" the minus stays an operator.
bool IsExpSign(const QString& t, qsizetype i) {
    return IsSign(t[i]) && i >= 2 && IsExp(t[i - 1]) && i + 1 < t.size() && IsDigit(t[i + 1]) &&
           FreeMantissaEndsAt(t, i - 1);
}

bool IsOperator(const QString& t, qsizetype i) {
    return IsSign(t[i]) && !IsExpSign(t, i);
}

// The longest text before `p` that reads as a left operand.
qsizetype LeftStart(const QString& t, qsizetype p) {
    qsizetype w = p;
    while (w > 0 && IsNumberish(t[w - 1])) {
        --w;
    }
    // The leftmost start is tried first, so the first match is the longest. Only the exponent form
    // needs a free start: for "X1E-5*2" the candidate "1E-5" is refused after the X, and the plain
    // "5" is taken. A sign is never part of the result; p itself means no operand.
    for (qsizetype s = w; s < p; ++s) {
        const QString candidate = t.mid(s, p - s);
        if (IsExpNumber(candidate) && (s == 0 || !IsNameChar(t[s - 1]))) {
            return s;
        }
        if (IsMantissa(candidate)) {
            return s;
        }
    }
    return p;
}

// The length of the longest text from `from` that the decimal reader accepts.
qsizetype RightLength(const QString& t, qsizetype from) {
    qsizetype w = from;
    while (w < t.size() && (IsNumberish(t[w]) || t[w] == QLatin1Char(' '))) {
        ++w;
    }
    // The end moves back from the farthest candidate: "3+4" fails, "3+" fails, "3" gives 1. A
    // leading sign is accepted here, so "-3" after an operator is read whole.
    for (qsizetype e = w; e > from; --e) {
        if (IsDecimal(t.mid(from, e - from))) {
            return e - from;
        }
    }
    return 0;
}

// A loose filter on the text between two operators. An empty text passes, which is what lets a
// signed right operand through, and so does "1.2.3"; IsDecimal and RightLength make the strict
// decision later.
bool IsStretch(const QString& s) {
    bool simple = true;
    for (const QChar c : s) {
        simple = simple && (IsDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(' '));
    }
    return simple || IsExpNumber(TrimBlanks(s));
}

double Apply(QChar op, double a, double b) {
    if (op == QLatin1Char('+')) {
        return a + b;
    }
    if (op == QLatin1Char('-')) {
        return a - b;
    }
    if (op == QLatin1Char('*')) {
        return a * b;
    }
    // Division by zero counts as 0 and not as a failure, so "5/0+1" becomes "0+1" and then "1".
    return b == 0 ? 0 : a / b;
}

bool IsFiniteNumber(const QString& s) {
    return IsDecimal(s) && std::isfinite(Value(s));
}

// Products must be gone before sums are taken, or "2+3*4" would lose its precedence. A failed
// product step is returned without trying the sums.
FormulaStep Reduce(const QString& text) {
    const FormulaStep step = RefCalcMulDiv(text);
    return step.ok ? RefCalcAddSub(step.text) : step;
}

bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

}  // namespace

QString RefNormalizeFormula(const QString& formula) {
    QString t;
    // Blanks go first, so that signs separated only by blanks, as in "+ +", are neighbours when
    // the folds run.
    for (const QChar c : formula) {
        if (c != QLatin1Char(' ') && c != QChar(0x3000) && !IsControl(c)) {
            t += c;
        }
    }
    const char16_t* const maps[][2] = {
        {u"[", u"("},  {u"{", u"("},  {u"]", u")"},  {u"}", u")"}, {u"，", u","},
        {u"“", u"\""}, {u"”", u"\""}, {u"‘", u"'"},  {u"’", u"'"}, {u"（", u"("},
        {u"）", u")"}, {u"＋", u"+"}, {u"－", u"-"}, {u"×", u"*"},
    };
    for (const auto& m : maps) {
        t.replace(QString::fromUtf16(m[0]), QString::fromUtf16(m[1]));
    }
    for (int d = 0; d < 10; ++d) {
        t.replace(QChar(0xFF10 + d), QChar(u'0' + d));
    }
    const char* const folds[][2] = {{"++", "+"}, {"--", "-"}, {"+-", "-"},
                                    {"-+", "-"}, {"**", "*"}, {"//", "/"}};
    // The pairs are folded in table order and an earlier pair is not visited again: "+--+" goes
    // through "+-+" and "-+" to "-", while "-+-" ends as "--". Changing the order changes results.
    for (const auto& f : folds) {
        while (t.contains(QLatin1String(f[0]))) {
            t.replace(QLatin1String(f[0]), QLatin1String(f[1]));
        }
    }
    return t;
}

QString RefCheckFormula(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    // Only the counts are compared, not the nesting: "1)+(2" passes this check, and
    // RefCalcArithmetic later leaves it as it stands.
    if (text.count(QLatin1Char('(')) != text.count(QLatin1Char(')'))) {
        return kFormulaErrBrackets;
    }
    for (const char* pair : {"(*", "(/", "*)", "/)", "+)", "-)", "+*", "+/", "-*", "-/", "*+", "*-",
                             "*/", "/+", "/-", "/*"}) {
        if (text.contains(QLatin1String(pair))) {
            return kFormulaErrPairs;
        }
    }
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char(')') && !QStringLiteral(")*+-/").contains(text[i + 1])) {
            QString next = text.mid(i + 1, 1);
            // A character outside the basic plane takes two units; both go into the message so
            // that it does not end in half a character.
            if (text[i + 1].isHighSurrogate() && i + 2 < text.size() &&
                text[i + 2].isLowSurrogate()) {
                next = text.mid(i + 1, 2);
            }
            return kFormulaErrAfterBracket + QStringLiteral(")") + next;
        }
    }
    return {};
}

FormulaStep RefCalcMulDiv(const QString& text) {
    QString t = text;
    for (bool again = true; again;) {
        again = false;
        // An operator at 0 can have no left operand, so the scan starts at 1. After each
        // replacement it starts over: "2*3*4" becomes "6*4", then "24".
        for (qsizetype p = 1; p < t.size(); ++p) {
            if (t[p] != QLatin1Char('*') && t[p] != QLatin1Char('/')) {
                continue;
            }
            const qsizetype s = LeftStart(t, p);
            const qsizetype r = RightLength(t, p + 1);
            // A missing operand ends the whole step, not just this operator: "a*2+3*4" is returned
            // unchanged, its second product included.
            if (s == p || r == 0) {
                return {true, t};
            }
            const double a = Value(t.mid(s, p - s));
            const double b = Value(t.mid(p + 1, r));
            const double result = Apply(t[p], a, b);
            if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(result)) {
                return {false, t};
            }
            // The result is rounded to its written form before the next step uses it, so "1/3*3"
            // becomes "0.333333333333333*3" and then "0.999999999999999".
            t.replace(s, p + 1 + r - s, GeneralNumberText(result));
            again = true;
            break;
        }
    }
    return {true, t};
}

FormulaStep RefCalcAddSub(const QString& text) {
    QString t = text;
    for (bool again = true; again;) {
        again = false;
        for (qsizetype p = 1; p < t.size() && !again; ++p) {
            if (!IsOperator(t, p)) {
                continue;
            }
            // The operators on either side bound the two stretches. Exponent signs are not
            // operators, so "1E-5" stays in one stretch.
            qsizetype prev = p - 1;
            while (prev >= 0 && !IsOperator(t, prev)) {
                --prev;
            }
            qsizetype next = p + 1;
            while (next < t.size() && !IsOperator(t, next)) {
                ++next;
            }
            const QString leftStretch = t.mid(prev + 1, p - prev - 1);
            const QString rightStretch = t.mid(p + 1, next - p - 1);
            // Unlike in RefCalcMulDiv, an operator that cannot be worked out is skipped and the
            // scan goes on: "a+3+4" passes over the first plus and gives "a+7".
            if (leftStretch.isEmpty() || !IsStretch(leftStretch) || !IsStretch(rightStretch)) {
                continue;
            }
            // A minus before the left number belongs to its value, otherwise "a-3+5" would add 3
            // and 5.
            const bool leftNegative = prev >= 0 && t[prev] == QLatin1Char('-');
            const qsizetype leftStart = leftNegative ? prev : prev + 1;
            const QString leftText = t.mid(leftStart, p - leftStart);
            // The right operand may carry its own sign. In "3--5", left behind by "3-(0-5)", the
            // right stretch is empty, "-5" is read here and the result is 8.
            const qsizetype r = RightLength(t, p + 1);
            if (!IsDecimal(leftText) || r == 0) {
                continue;
            }
            const double a = Value(leftText);
            const double b = Value(t.mid(p + 1, r));
            const double result = Apply(t[p], a, b);
            if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(result)) {
                return {false, text};
            }
            QString written = GeneralNumberText(result);
            qsizetype from = leftStart;
            // With text before the number, the result must still join on to it: "a+3-3" gives "a",
            // "a+3-5" gives "a-2" with the plus dropped, and "a-3+5" gives "a+2" with a plus put
            // in.
            if (leftStart > 0) {
                const bool plusBefore = !leftNegative && t[leftStart - 1] == QLatin1Char('+');
                if (result == 0) {
                    written.clear();
                    from -= plusBefore ? 1 : 0;
                } else if (result < 0) {
                    from -= plusBefore ? 1 : 0;
                } else if (leftNegative) {
                    written = QStringLiteral("+") + written;
                }
            }
            t.replace(from, p + 1 + r - from, written);
            again = true;
        }
    }
    return {true, t};
}

FormulaStep RefCalcArithmetic(const QString& text) {
    QString t = text;
    for (;;) {
        // The last opening bracket has no other one after it, so its content up to the next ")" is
        // free of brackets.
        const qsizetype open = t.lastIndexOf(QLatin1Char('('));
        if (open < 0) {
            if (!t.contains(QLatin1Char(')'))) {
                const FormulaStep whole = Reduce(t);
                if (!whole.ok) {
                    return {false, text};
                }
                t = whole.text;
            }
            break;
        }
        const qsizetype close = t.indexOf(QLatin1Char(')'), open + 1);
        // An empty or unclosed bracket stops the loop for the whole text: in "(1+2)*F()" the last
        // bracket is empty, so "(1+2)" stays too.
        if (close < 0 || close == open + 1) {
            break;
        }
        const FormulaStep inner = Reduce(t.mid(open + 1, close - open - 1));
        if (!inner.ok) {
            return {false, text};
        }
        // Brackets are dropped only around a finite number that follows nothing or an operator or
        // bracket. After a name they are kept, so "X(1+2)" becomes "X(3)", and marking them keeps
        // lastIndexOf from finding the same pair again.
        const bool free = open == 0 || QStringLiteral("(*+-/").contains(t[open - 1]);
        if (free && IsFiniteNumber(inner.text)) {
            t.replace(open, close - open + 1, inner.text);
        } else {
            t.replace(open, close - open + 1, kOpenMark + inner.text + kCloseMark);
        }
    }
    t.replace(kOpenMark, QLatin1Char('('));
    t.replace(kCloseMark, QLatin1Char(')'));
    return {true, t};
}

std::vector<FormulaCallSpan> RefFindFormulaCalls(const QString& text) {
    std::vector<FormulaCallSpan> calls;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (IsDigit(c) || QStringLiteral("()*+-./").contains(c)) {
            ++i;
            continue;
        }
        // The E of a number must not open a call: in "1E5+F(2)" the scan jumps from 1 to 3, and
        // the only span starts at F, with length 4.
        if (IsExp(c) && FreeMantissaEndsAt(text, i)) {
            qsizetype j = i + 1;
            if (j < text.size() && IsSign(text[j])) {
                ++j;
            }
            qsizetype k = j;
            while (k < text.size() && IsDigit(text[k])) {
                ++k;
            }
            if (k > j) {
                i = k;
                continue;
            }
        }
        // A call runs to the first ")" or, without one, to the end of the text, so "X+1" is a
        // single span.
        const qsizetype close = text.indexOf(QLatin1Char(')'), i);
        const qsizetype end = close < 0 ? text.size() : close + 1;
        calls.push_back({i, end - i});
        i = end;
    }
    return calls;
}

FormulaStep RefCalcFunctionsInText(const QString& text, ReportFormulaContext& context,
                                   FormulaFunctions& functions) {
    const std::vector<FormulaCallSpan> spans = RefFindFormulaCalls(text);
    // The limit counts repeated calls as well, before duplicates are merged.
    if (spans.size() > 500) {
        return {false, text};
    }
    QStringList distinct;  // the call texts, first occurrence of each (case ignored)
    for (const FormulaCallSpan& span : spans) {
        const QString call = text.mid(span.start, span.length);
        bool seen = false;
        for (const QString& d : distinct) {
            seen = seen || d.toCaseFolded() == call.toCaseFolded();
        }
        if (!seen) {
            // Argument counts are checked for the distinct calls before any function runs, so this
            // failure leaves no calls behind.
            if (ReadFormulaCall(call).tooManyArguments) {
                return {false, text};
            }
            distinct << call;
        }
    }
    QStringList values;
    for (const QString& call : distinct) {
        const CallResult result = CalcFunction(call, context, functions);
        if (result.status != CallStatus::Ok) {
            // A failed function replaces the whole text by the fixed message and still reports ok,
            // so RefCalcFormula carries on with that text.
            return {true, kFormulaFunctionFailed};
        }
        values << result.value;
    }
    QString t = text;
    // Going from the last span to the first keeps the earlier offsets valid while values of other
    // lengths are put in. The call is read from the untouched text, and an inserted value is not
    // searched for calls.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        const QString call = text.mid(span->start, span->length);
        for (qsizetype d = 0; d < distinct.size(); ++d) {
            if (distinct[d].toCaseFolded() == call.toCaseFolded()) {
                t.replace(span->start, span->length, values[d]);
                break;
            }
        }
    }
    return {true, t};
}

FormulaResult RefCalcFormula(const QString& formula, ReportFormulaContext& context,
                             FormulaFunctions& functions) {
    FormulaResult result;
    const QString t = RefNormalizeFormula(formula);
    if (t.isEmpty()) {
        return result;
    }
    const QString check = RefCheckFormula(t);
    if (!check.isEmpty()) {
        return {false, QString(), check};
    }
    // This pass works out the arguments before the functions see them. With a call that gives 5,
    // "2*X(1+1)" becomes "2*X(2)", then "2*5", and the second pass gives "10".
    const FormulaStep first = RefCalcArithmetic(t);
    if (!first.ok) {
        return {false, first.text, kFormulaErrArithmetic};
    }
    const FormulaStep calls = RefCalcFunctionsInText(first.text, context, functions);
    if (!calls.ok) {
        return {false, calls.text, kFormulaErrFunctions};
    }
    const FormulaStep second = RefCalcArithmetic(calls.text);
    if (!second.ok) {
        return {false, calls.text, kFormulaErrArithmetic};
    }
    return {true, second.text, QString()};
}

}  // namespace formularef
