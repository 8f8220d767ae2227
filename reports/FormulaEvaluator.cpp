#include "reports/FormulaEvaluator.h"

#include <cmath>
#include <utility>

#include <QHash>

#include "core/text/GbkText.h"
#include "reports/FormulaDispatcher.h"
#include "reports/FormulaNumber.h"

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool IsExp(QChar c) {
    return c == QLatin1Char('E') || c == QLatin1Char('e');
}

// Control characters (C0, DEL, C1) and the line and paragraph separators.
bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

// Folds the pair `a` `b` into the one character `keep` (`a` or `b`) until the pair no longer
// occurs, as replacing it again and again does, in one pass.
QString FoldPair(const QString& t, QChar a, QChar b, QChar keep) {
    QString out;
    out.reserve(t.size());
    for (const QChar c : t) {
        if (c == b && !out.isEmpty() && out.back() == a) {
            if (keep == a) {
                continue;  // "++" is "+", "-+" is "-"
            }
            while (!out.isEmpty() && out.back() == a) {
                out.chop(1);  // "+-" is "-"
            }
        }
        out += c;
    }
    return out;
}

double Apply(QChar op, double a, double b) {
    switch (op.unicode()) {
        case u'+':
            return a + b;
        case u'-':
            return a - b;
        case u'*':
            return a * b;
        default:
            return b == 0.0 ? 0.0 : a / b;  // a division by exactly 0 gives 0
    }
}

// ---- "*" and "/" ----

// Left to right, each product or quotient replaces its operands in the text reduced so far
// (`out`).  Every operator before the one being reduced has been reduced already, so going on
// after the result is the same as scanning the new text again from its start, and the text is
// read once.
FormulaStep MulDivImpl(QStringView text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;  // text[i..] is not yet copied to out
    for (;;) {
        qsizetype op = -1;
        for (qsizetype j = i; j < text.size(); ++j) {
            const QChar c = text[j];
            if ((c == QLatin1Char('*') || c == QLatin1Char('/')) && out.size() + (j - i) >= 1) {
                op = j;
                break;
            }
        }
        if (op < 0) {
            out += text.mid(i);
            return {true, out};
        }
        out += text.mid(i, op - i);
        const auto asItStands = [&] {
            QString t = out;
            t += text.mid(op);
            return t;
        };
        const qsizetype start = LeftOperandStart(out, out.size());
        const FormulaNumberRead right = ReadFormulaNumberAt(text, op + 1);
        const FormulaNumberRead left = ReadWholeFormulaNumber(QStringView(out).mid(start));
        if (start == out.size() || left.length == 0 || right.length == 0) {
            return {true, asItStands()};
        }
        const double result = Apply(text[op], left.value, right.value);
        if (!left.finite || !right.finite || !std::isfinite(result)) {
            return {false, asItStands()};
        }
        out.truncate(start);
        out += GeneralNumberText(result);
        i = op + 1 + right.length;
    }
}

// ---- "+" and "-" ----

// The stretch between two neighbouring operators may take part in a sum: only digits, points
// and blanks (or nothing), or one number in exponent form with blanks around it.
bool IsNumberStretch(QStringView s) {
    bool simple = true;
    for (const QChar c : s) {
        if (!IsDigit(c) && c != QLatin1Char('.') && c != QLatin1Char(' ')) {
            simple = false;
            break;
        }
    }
    if (simple) {
        return true;
    }
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) {
        ++i;
    }
    const qsizetype length = PlainNumberLength(s, i);
    if (length == 0) {
        return false;
    }
    i += length;
    while (i < s.size() && s[i] == QLatin1Char(' ')) {
        ++i;
    }
    return i == s.size();
}

std::vector<qsizetype> Operators(QStringView t, qsizetype begin, qsizetype end) {
    std::vector<qsizetype> ops;
    for (qsizetype i = begin; i < end; ++i) {
        if (IsSign(t[i]) && !IsExponentSign(t, i)) {
            ops.push_back(i);
        }
    }
    return ops;
}

// The reduction as it is defined, operator by operator: the first operator whose neighbouring
// stretches are numbers is reduced and the scan starts again.  Used for a run of unusual shape
// only (blanks, empty stretches, malformed numbers).  False when an operand or a result lies
// beyond the range of a double.
bool AddSubRescan(QString& t) {
    for (;;) {
        const std::vector<qsizetype> ops = Operators(t, 0, t.size());
        bool reduced = false;
        for (std::size_t k = 0; k < ops.size() && !reduced; ++k) {
            const qsizetype p = ops[k];
            if (p < 1) {
                continue;  // operators are scanned from the second character on
            }
            const qsizetype prev = k > 0 ? ops[k - 1] : -1;
            const qsizetype next = k + 1 < ops.size() ? ops[k + 1] : t.size();
            const QStringView leftStretch = QStringView(t).mid(prev + 1, p - prev - 1);
            const QStringView rightStretch = QStringView(t).mid(p + 1, next - p - 1);
            if (leftStretch.isEmpty() || !IsNumberStretch(leftStretch) ||
                !IsNumberStretch(rightStretch)) {
                continue;
            }
            // A "-" before the left operand belongs to it.
            const bool leftNegative = prev >= 0 && t[prev] == QLatin1Char('-');
            const qsizetype leftStart = leftNegative ? prev : prev + 1;
            const FormulaNumberRead left =
                ReadWholeFormulaNumber(QStringView(t).mid(leftStart, p - leftStart));
            const FormulaNumberRead right = ReadFormulaNumberAt(t, p + 1);
            if (left.length == 0 || right.length == 0) {
                continue;
            }
            const double result = Apply(t[p], left.value, right.value);
            if (!left.finite || !right.finite || !std::isfinite(result)) {
                return false;
            }
            QString written = GeneralNumberText(result);
            qsizetype from = leftStart;
            if (leftStart > 0) {
                // The result brings its own sign: make it fit the text before it.
                const bool plusBefore = !leftNegative && t[leftStart - 1] == QLatin1Char('+');
                if (written == QLatin1String("0")) {
                    written.clear();
                    if (plusBefore) {
                        --from;
                    }
                } else if (written.startsWith(QLatin1Char('-'))) {
                    if (plusBefore) {
                        --from;
                    }
                } else if (leftNegative) {
                    written.prepend(QLatin1Char('+'));
                }
            }
            t.replace(from, p + 1 + right.length - from, written);
            reduced = true;
        }
        if (!reduced) {
            return true;
        }
    }
}

enum class RunOutcome { Reduced, Unusual, Failed };

// A run of the common shape: numbers without blanks joined by operators.  Reduces it from left to
// right as the rescan would, in one pass.  `ctx` holds the run with the character before it
// (`lb`) and after it (`rb`) when there is one; those stop every operand and make the operator
// next to them stay.
RunOutcome AddSubChain(const QString& ctx, bool lb, bool rb, const std::vector<qsizetype>& ops,
                       QString* body) {
    const qsizetype begin = lb ? 1 : 0;
    const qsizetype end = ctx.size() - (rb ? 1 : 0);
    for (qsizetype i = begin; i < end; ++i) {
        if (ctx[i] == QLatin1Char(' ')) {
            return RunOutcome::Unusual;
        }
    }
    const qsizetype m = static_cast<qsizetype>(ops.size());
    const auto segStart = [&](qsizetype k) { return k == 0 ? begin : ops[k - 1] + 1; };
    const auto segEnd = [&](qsizetype k) { return k < m ? ops[k] : end; };
    const auto isPlain = [&](qsizetype k) {
        const qsizetype length = segEnd(k) - segStart(k);
        return length > 0 && PlainNumberLength(ctx, segStart(k)) == length;
    };
    const auto segText = [&](qsizetype k) { return ctx.mid(segStart(k), segEnd(k) - segStart(k)); };
    const auto value = [](const QString& number) { return ReadWholeFormulaNumber(number); };

    // The operator before the right barrier never takes part.
    const qsizetype lastNumber = rb ? m - 1 : m;
    for (qsizetype k = 1; k <= lastNumber; ++k) {
        if (!isPlain(k)) {
            return RunOutcome::Unusual;
        }
    }
    const bool headNumber = !lb && ops.front() > begin;
    if (headNumber && !isPlain(0)) {
        return RunOutcome::Unusual;
    }
    if (lb && IsExp(ctx[ops.front() - 1])) {
        // "9E-.2+0": once a result with a leading digit follows, the sign turns into the sign of
        // an exponent; the rescan follows that.
        return RunOutcome::Unusual;
    }
    const qsizetype firstFold = headNumber ? 0 : 1;  // else the first operator is a sign
    const qsizetype lastFold = lastNumber - 1;
    if (lastFold < firstFold) {
        *body = ctx.mid(begin, end - begin);
        return RunOutcome::Reduced;
    }

    // The run is prefix + state + what is left: the state is a number standing first (plain), a
    // sign and a number after the prefix, or nothing after a sum of 0 (then the next operator
    // becomes the sign).
    enum class State { Plain, Signed, Pending };
    State state = headNumber ? State::Plain : State::Signed;
    QString prefix = lb ? segText(0) : QString();
    QString acc = headNumber ? segText(0) : QString();
    QChar sign = headNumber ? QChar() : ctx[ops.front()];
    QString number = headNumber ? QString() : segText(1);
    const bool nothingBefore = !lb;  // the sign stands first in the whole text

    for (qsizetype k = firstFold; k <= lastFold; ++k) {
        const QChar op = ctx[ops[k]];
        const QString right = segText(k + 1);
        if (state == State::Pending) {
            sign = op;
            number = right;
            state = State::Signed;
            continue;
        }
        const FormulaNumberRead b = value(right);
        double a = 0.0;
        bool finite = b.finite;
        if (state == State::Plain) {
            const FormulaNumberRead read = value(acc);
            a = read.value;
            finite = finite && read.finite;
        } else {
            const FormulaNumberRead read = value(number);
            a = sign == QLatin1Char('-') ? -read.value : read.value;
            finite = finite && read.finite;
        }
        const double result = Apply(op, a, b.value);
        if (!finite || !std::isfinite(result)) {
            return RunOutcome::Failed;
        }
        const QString written = GeneralNumberText(result);
        if (state == State::Plain || (sign == QLatin1Char('-') && nothingBefore)) {
            acc = written;  // nothing stands before the left operand: the result as it is
            state = State::Plain;
        } else if (written == QLatin1String("0")) {
            state = State::Pending;
        } else if (written.startsWith(QLatin1Char('-'))) {
            sign = QLatin1Char('-');
            number = written.mid(1);
        } else {
            sign = QLatin1Char('+');
            number = written;
        }
    }
    QString out = prefix;
    if (state == State::Plain) {
        out += acc;
    } else if (state == State::Signed) {
        out += sign;
        out += number;
    }
    if (rb) {
        out += QStringView(ctx).mid(ops.back(), end - ops.back());
    }
    *body = out;
    return RunOutcome::Reduced;
}

// Characters that belong to no number and are no operator: no operand reaches across one, and
// an operator whose neighbouring stretch holds one stays.  The text is cut at them into runs
// that reduce independently of each other.
bool IsBarrier(QChar c) {
    return !IsDigit(c) && c != QLatin1Char('.') && c != QLatin1Char(' ') && !IsSign(c) && !IsExp(c);
}

FormulaStep AddSubImpl(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (IsBarrier(text[i])) {
            out += text[i];
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && !IsBarrier(text[j])) {
            ++j;
        }
        const bool lb = i > 0;
        const bool rb = j < text.size();
        const qsizetype from = lb ? i - 1 : i;
        const QString ctx = text.mid(from, (rb ? j + 1 : j) - from);
        const std::vector<qsizetype> ops = Operators(ctx, lb ? 1 : 0, ctx.size() - (rb ? 1 : 0));
        if (ops.empty()) {
            out += QStringView(text).mid(i, j - i);
            i = j;
            continue;
        }
        QString body;
        const RunOutcome outcome = AddSubChain(ctx, lb, rb, ops, &body);
        if (outcome == RunOutcome::Failed) {
            return {false, text};
        }
        if (outcome == RunOutcome::Unusual) {
            QString run = ctx;
            if (!AddSubRescan(run)) {
                return {false, text};
            }
            body = run.mid(lb ? 1 : 0, run.size() - (lb ? 1 : 0) - (rb ? 1 : 0));
        }
        out += body;
        i = j;
    }
    return {true, out};
}

// Multiplication and division, then (when they succeeded) addition and subtraction.
FormulaStep Reduce(const QString& text) {
    const FormulaStep step = MulDivImpl(text);
    if (!step.ok) {
        return step;
    }
    return AddSubImpl(step.text);
}

// ---- brackets ----

// The bracket loop takes the last "(" and the first ")" after it, again and again, until it
// meets a "(" without a ")" left for it or an empty pair.  Reducing one pair never changes what
// another pair holds, so the loop is worked in two passes: a scan from the right finds where it
// stops, then the pairs right of that point are reduced innermost first from the left, each
// exactly as the loop reduces it.
FormulaStep ArithmeticImpl(const QString& text) {
    const qsizetype n = text.size();
    qsizetype stop = -1;
    qsizetype waiting = 0;  // ")" seen from the right and not yet taken by a "("
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (text[i] == QLatin1Char(')')) {
            ++waiting;
        } else if (text[i] == QLatin1Char('(')) {
            if (waiting == 0 || (i + 1 < n && text[i + 1] == QLatin1Char(')'))) {
                stop = i;
                break;
            }
            --waiting;
        }
    }
    struct Open {
        QString before;  // the text of the enclosing level up to this "("
        bool free;       // the "(" stands first or after ( * + - /
    };
    std::vector<Open> opens;
    QString current = text.left(stop + 1);
    for (qsizetype i = stop + 1; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(')) {
            const bool free = i == 0 || QStringView(u"(*+-/").contains(text[i - 1]);
            opens.push_back({std::move(current), free});
            current = QString();
        } else if (c == QLatin1Char(')') && !opens.empty()) {
            const FormulaStep inner = Reduce(current);
            if (!inner.ok) {
                return {false, text};
            }
            Open open = std::move(opens.back());
            opens.pop_back();
            current = std::move(open.before);
            if (open.free && IsFormulaNumber(inner.text)) {
                current += inner.text;
            } else {
                // A call's arguments or a bracket of text: it stays a bracket, and no later
                // step takes it again.
                current += QLatin1Char('(');
                current += inner.text;
                current += QLatin1Char(')');
            }
        } else {
            current += c;
        }
    }
    if (stop >= 0 || waiting > 0) {
        return {true, current};
    }
    const FormulaStep whole = Reduce(current);
    return whole.ok ? whole : FormulaStep{false, text};
}

}  // namespace

QString CutFormulaText(const QString& text) {
    return Gbk::CutToBytes(text, kFormulaMaxBytes);
}

QString NormalizeFormula(const QString& formula) {
    QString t;
    t.reserve(formula.size());
    for (const QChar c : formula) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\u3000' || IsControl(c)) {
            continue;
        }
        char16_t to = u;
        switch (u) {
            case u'[':
            case u'{':
            case u'（':
                to = u'(';
                break;
            case u']':
            case u'}':
            case u'）':
                to = u')';
                break;
            case u'，':
                to = u',';
                break;
            case u'“':
            case u'”':
                to = u'"';
                break;
            case u'‘':
            case u'’':
                to = u'\'';
                break;
            case u'＋':
                to = u'+';
                break;
            case u'－':
                to = u'-';
                break;
            case u'×':
                to = u'*';
                break;
            default:
                if (u >= 0xFF10 && u <= 0xFF19) {
                    to = char16_t(u'0' + (u - 0xFF10));
                }
        }
        t += QChar(to);
    }
    static const char kFolds[][3] = {{'+', '+', '+'}, {'-', '-', '-'}, {'+', '-', '-'},
                                     {'-', '+', '-'}, {'*', '*', '*'}, {'/', '/', '/'}};
    for (const auto& fold : kFolds) {
        t = FoldPair(t, QLatin1Char(fold[0]), QLatin1Char(fold[1]), QLatin1Char(fold[2]));
    }
    return t;
}

QString CheckFormula(const QString& text) {
    qsizetype depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        }
    }
    if (depth != 0) {
        return kFormulaErrBrackets;
    }
    static const char* const kPairs[] = {"(*", "(/", "*)", "/)", "+)", "-)", "+*", "+/",
                                         "-*", "-/", "*+", "*-", "*/", "/+", "/-", "/*"};
    for (const char* pair : kPairs) {
        if (text.contains(QLatin1String(pair))) {
            return kFormulaErrPairs;
        }
    }
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char(')')) {
            continue;
        }
        const QChar next = text[i + 1];
        if (!QStringView(u")*+-/").contains(next)) {
            // the whole character, also one beyond the Basic Multilingual Plane
            const qsizetype length =
                next.isHighSurrogate() && i + 2 < text.size() && text[i + 2].isLowSurrogate() ? 2
                                                                                              : 1;
            return kFormulaErrAfterBracket + QLatin1Char(')') + text.mid(i + 1, length);
        }
    }
    return {};
}

std::vector<FormulaCallSpan> FindFormulaCalls(const QString& text) {
    std::vector<FormulaCallSpan> calls;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (IsDigit(c) || QStringView(u"()*+-./").contains(c)) {
            ++i;
            continue;
        }
        if (const qsizetype exponent = ExponentLengthAt(text, i)) {
            i += exponent;  // the exponent of a number such as 1E-5 is no call
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char(')'), i);
        const qsizetype end = close < 0 ? n : close + 1;
        calls.push_back({i, end - i});
        i = end;
    }
    return calls;
}

FormulaStep CalcFunctionsInText(const QString& text, ReportFormulaContext& context,
                                FormulaFunctions& functions) {
    const std::vector<FormulaCallSpan> spans = FindFormulaCalls(text);
    if (spans.size() > static_cast<std::size_t>(kFormulaMaxCalls)) {
        return {false, text};
    }
    // Identical call texts (letter case ignored) are read and evaluated once.
    QHash<QString, int> known;
    std::vector<FormulaCall> calls;
    std::vector<int> callOf;
    callOf.reserve(spans.size());
    for (const FormulaCallSpan& span : spans) {
        const QString callText = text.mid(span.start, span.length);
        const QString key = callText.toCaseFolded();
        auto found = known.constFind(key);
        if (found == known.constEnd()) {
            FormulaCall call = ReadFormulaCall(callText);
            if (call.tooManyArguments) {
                return {false, text};
            }
            found = known.insert(key, static_cast<int>(calls.size()));
            calls.push_back(std::move(call));
        }
        callOf.push_back(*found);
    }
    std::vector<QString> values;
    values.reserve(calls.size());
    for (const FormulaCall& call : calls) {
        const CallResult result = DispatchFormulaCall(call, context, functions);
        if (result.status != CallStatus::Ok) {
            return {true, kFormulaFunctionFailed};
        }
        values.push_back(result.value);
    }
    // Each call is replaced where the scan found it, never inside a longer name.
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        out += QStringView(text).mid(at, spans[k].start - at);
        out += values[static_cast<std::size_t>(callOf[k])];
        at = spans[k].start + spans[k].length;
    }
    out += QStringView(text).mid(at);
    return {true, out};
}

FormulaStep CalcArithmetic(const QString& text) {
    return ArithmeticImpl(text);
}

FormulaStep CalcMulDiv(const QString& text) {
    return MulDivImpl(text);
}

FormulaStep CalcAddSub(const QString& text) {
    if (text.isEmpty()) {
        return {true, text};
    }
    return AddSubImpl(text);
}

FormulaResult CalcFormula(const QString& formula, ReportFormulaContext& context,
                          FormulaFunctions& functions) {
    FormulaResult result;
    const QString normalized = NormalizeFormula(formula);
    if (normalized.isEmpty()) {
        return result;
    }
    const QString check = CheckFormula(normalized);
    if (!check.isEmpty()) {
        result.ok = false;
        result.errText = check;
        return result;
    }
    const auto fail = [&](const QString& errText) {
        result.ok = false;
        result.errText = errText;
        return result;
    };
    // The arithmetic that involves no function value, as (2*3) in CW(1001,6)+(2*3).
    const FormulaStep first = ArithmeticImpl(normalized);
    if (!first.ok) {
        return fail(kFormulaErrArithmetic);
    }
    result.value = first.text;
    const FormulaStep calls = CalcFunctionsInText(first.text, context, functions);
    if (!calls.ok) {
        return fail(kFormulaErrFunctions);
    }
    result.value = calls.text;
    const FormulaStep second = ArithmeticImpl(calls.text);
    if (!second.ok) {
        return fail(kFormulaErrArithmetic);
    }
    result.value = second.text;
    return result;
}
