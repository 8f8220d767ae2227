#include "core/dialogs/CalcCore.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace {

// Marks of a bracket that stays unreduced, so the bracket loop does not visit it again.  Line
// breaks and other control characters are removed from every line before it is reduced, so no
// line carries them of its own (a pasted "\n1+1\r" is the line 1+1).
const QChar kOpenMark = QChar(u'\n');
const QChar kCloseMark = QChar(u'\r');

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool IsExp(QChar c) {
    return c == QLatin1Char('e') || c == QLatin1Char('E');
}

// Line breaks and control characters: never belong to an expression.
bool IsControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A sign at `i` that belongs to an exponent ("1E-6"), not an operator.
bool IsExponentSign(const QString& t, qsizetype i) {
    return i >= 2 && IsSign(t.at(i)) && IsExp(t.at(i - 1)) &&
           (IsDigit(t.at(i - 2)) || t.at(i - 2) == QLatin1Char('.')) && i + 1 < t.size() &&
           IsDigit(t.at(i + 1));
}

// Characters that may stand between two "+"/"-" operators for them to qualify.
bool IsNumberChar(QChar c) {
    return IsDigit(c) || c == QLatin1Char(' ') || c == QLatin1Char('.') || IsExp(c);
}

// The start of the mantissa (digits with at most one point: "12", "12.", "12.5", ".5") that
// ends just before `end`, taking the earliest start; `end` when none ends there.
qsizetype MantissaStart(const QString& t, qsizetype end) {
    qsizetype i = end;
    bool point = false;
    while (i > 0) {
        const QChar c = t.at(i - 1);
        if (IsDigit(c)) {
            --i;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            --i;
        } else {
            break;
        }
    }
    if (i == end) {
        return end;
    }
    if (t.at(i) == QLatin1Char('.') && (i + 1 == end || !IsDigit(t.at(i + 1)))) {
        return end;  // a lone point
    }
    return i;
}

// The start of the unsigned number (mantissa and optional exponent) that ends just before `end`;
// `end` when no number ends there.  Reads backwards over the number alone, so its cost is the
// length of the number, never of the text before it.
qsizetype LeftOperandStart(const QString& t, qsizetype end) {
    qsizetype d = end;
    while (d > 0 && IsDigit(t.at(d - 1))) {
        --d;
    }
    if (d < end && d > 0) {
        qsizetype e = d;
        if (IsSign(t.at(e - 1))) {
            --e;
        }
        if (e > 0 && IsExp(t.at(e - 1))) {
            const qsizetype m = MantissaStart(t, e - 1);
            if (m < e - 1) {
                return m;
            }
        }
    }
    return MantissaStart(t, end);
}

// The end of the span in which the value reader may read a number starting at `from`: blanks, a
// sign, digits, points, exponent letters and exponent signs.  Bounds every read to the operand.
qsizetype NumberSpanEnd(const QString& t, qsizetype from) {
    qsizetype i = from;
    while (i < t.size() && t.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    if (i < t.size() && IsSign(t.at(i))) {
        ++i;
    }
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (IsDigit(c) || c == QLatin1Char('.') || IsExp(c) || (IsSign(c) && IsExp(t.at(i - 1)))) {
            ++i;
        } else {
            break;
        }
    }
    return i;
}

// The right operand: what the value reader takes from the text after the operator at
// `operatorAt`.
QString RightOperand(const QString& t, qsizetype operatorAt) {
    const qsizetype from = operatorAt + 1;
    const QString span = t.mid(from, NumberSpanEnd(t, from) - from);
    return span.left(ReadNumberPrefix(span).end);
}

struct Fault {
    CalcStatus status;
};

// The value of an operand already known to be a number; an operand beyond the range of a double
// is a fault of the whole line.
double OperandValue(const QString& operand) {
    const CalcRead read = CalcReadValue(operand);
    if (read.overflow) {
        throw Fault{CalcStatus::ArithmeticError};
    }
    return read.value;
}

CalcStep MulDivImpl(const QString& text);
CalcStep AddSubImpl(const QString& text);
CalcStep BracketsImpl(const QString& text);

// Multiplication and division, then (when they succeeded) addition and subtraction.
CalcStep Reduce(const QString& text) {
    CalcStep step = MulDivImpl(text);
    if (step.status == CalcStatus::Ok) {
        step = AddSubImpl(step.text);
    }
    return step;
}

// Folds the pair `a` `b` into the one character `keep` (`a` or `b`) until the pair no longer
// occurs, as repeating the replacement does, in one pass.
QString FoldPair(const QString& t, QChar a, QChar b, QChar keep) {
    QString out;
    out.reserve(t.size());
    for (const QChar c : t) {
        if (c == b && !out.isEmpty() && out.back() == a) {
            if (keep == a) {
                continue;  // "-+" is "-", "++" is "+"
            }
            while (!out.isEmpty() && out.back() == a) {
                out.chop(1);  // "+-" is "-"
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

CalcRead CalcReadValue(const QString& text) {
    const NumberPrefix number = ReadNumberPrefix(text);
    CalcRead read;
    if (!number.digits) {
        read.stop = static_cast<int>(number.end) + 1;  // no digit: never read as a number
        return read;
    }
    read.value = number.value;
    read.overflow = !std::isfinite(read.value);
    read.stop = number.end == text.size() ? 0 : static_cast<int>(number.end) + 1;
    return read;
}

bool CalcIsNumber(const QString& text) {
    return !text.isEmpty() && CalcReadValue(text).stop == 0;
}

QString NormalizeCalcLine(const QString& text) {
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\u3000' || IsControl(c)) {
            continue;  // blanks, and line breaks pasted into the line, are dropped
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
    // "++" -> "+", "--" -> "-", "+-" -> "-", "-+" -> "-", "**" -> "*", "//" -> "/", in this order.
    static const char kFolds[][3] = {{'+', '+', '+'}, {'-', '-', '-'}, {'+', '-', '-'},
                                     {'-', '+', '-'}, {'*', '*', '*'}, {'/', '/', '/'}};
    for (const auto& fold : kFolds) {
        t = FoldPair(t, QLatin1Char(fold[0]), QLatin1Char(fold[1]), QLatin1Char(fold[2]));
    }
    return t;
}

QString CheckCalcLine(const QString& text) {
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        }
    }
    if (depth != 0) {
        return kCalcErrBrackets;
    }
    static const char* const kPairs[] = {"(*", "(/", "*)", "/)", "+)", "-)", "+*", "+/",
                                         "-*", "-/", "*+", "*-", "*/", "/+", "/-", "/*"};
    for (const char* pair : kPairs) {
        if (text.contains(QLatin1String(pair))) {
            return QStringLiteral(
                "非法字串：\r(*  (/  *)  /)  +)  -)  +*  +/  -*  -/  *+  *-  "
                "*/  /+  /-  /*");
        }
    }
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(')')) {
            continue;
        }
        const QChar next = text.at(i + 1);
        if (next != QLatin1Char(')') && next != QLatin1Char('*') && next != QLatin1Char('+') &&
            next != QLatin1Char('-') && next != QLatin1Char('/')) {
            return QStringLiteral("非法字串：\r)") + next;
        }
    }
    return {};
}

namespace {

// Left to right, each product or quotient replaces its operands in the text reduced so far
// (`out`); the rest of the text is read once, so the work is linear in the length of the text.
CalcStep MulDivImpl(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;  // text[i..] is not yet copied to out
    for (;;) {
        qsizetype op = -1;
        for (qsizetype j = i; j < text.size(); ++j) {
            const QChar c = text.at(j);
            if ((c == QLatin1Char('*') || c == QLatin1Char('/')) && out.size() + (j - i) >= 1) {
                op = j;
                break;
            }
        }
        if (op < 0) {
            out += QStringView(text).mid(i);
            return {out, CalcStatus::Ok};
        }
        out += QStringView(text).mid(i, op - i);
        i = op;
        const qsizetype start = LeftOperandStart(out, out.size());
        const QString left = out.mid(start);
        const QString right = RightOperand(text, op);
        const auto reached = [&] {
            QString r = out;
            r += QStringView(text).mid(op);
            return r;
        };
        if (!CalcIsNumber(left) || !CalcIsNumber(right)) {
            return {reached(), CalcStatus::Ok};
        }
        const double a = OperandValue(left);
        const double b = OperandValue(right);
        double result = 0.0;
        if (text.at(op) == QLatin1Char('*')) {
            result = a * b;
        } else {
            if (b == 0.0) {
                return {reached(), CalcStatus::DivisionByZero};
            }
            result = a / b;
        }
        if (!std::isfinite(result)) {
            return {reached(), CalcStatus::Unreduced};
        }
        out.truncate(start);
        out += FloatToText(result);
        i = op + 1 + right.size();
    }
}

// The length of the unsigned number at `from` as the value reader reads it (digits with at
// most one point, at least one digit, an optional exponent); 0 when none starts there.
qsizetype PlainNumberLength(const QString& t, qsizetype from) {
    if (from >= t.size() || IsSign(t.at(from)) || t.at(from) == QLatin1Char(' ')) {
        return 0;
    }
    const qsizetype end = NumberSpanEnd(t, from);
    const NumberPrefix read = ReadNumberPrefix(t.mid(from, end - from));
    return read.digits ? read.end : 0;
}

// The length of the operand after an operator at `from`: an optional sign and an unsigned number
// ("1+-6", left by a bracket or a product); 0 when no number starts there.
qsizetype SignedNumberLength(const QString& t, qsizetype from) {
    const qsizetype sign = from < t.size() && IsSign(t.at(from)) ? 1 : 0;
    const qsizetype len = PlainNumberLength(t, from + sign);
    return len == 0 ? 0 : sign + len;
}

// A text that is nothing but numbers joined by "+" and "-" (an optional leading "-", a number
// after an operator may carry its own sign): the operators are reduced from left to right, each
// partial result written and read back as the general reduction below does it.  Nothing when the
// text has any other shape.
std::optional<QString> AddSubChain(const QString& t) {
    const qsizetype i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype len = PlainNumberLength(t, i);
    if (len == 0) {
        return std::nullopt;
    }
    // Check the whole shape before computing anything.
    qsizetype j = i + len;
    while (j < t.size()) {
        const qsizetype next = IsSign(t.at(j)) ? SignedNumberLength(t, j + 1) : 0;
        if (next == 0) {
            return std::nullopt;
        }
        j += 1 + next;
    }
    QString acc = t.left(i + len);
    j = i + len;
    while (j < t.size()) {
        const qsizetype next = SignedNumberLength(t, j + 1);
        const double a = OperandValue(acc);
        const double b = OperandValue(t.mid(j + 1, next));
        const double result = t.at(j) == QLatin1Char('+') ? a + b : a - b;
        if (!std::isfinite(result)) {
            throw Fault{CalcStatus::ArithmeticError};
        }
        acc = FloatToText(result);
        j += 1 + next;
    }
    return acc;
}

// A number after an operator of a chain standing after a stretch that is no number ("x+1-3"): the
// first operator there never qualifies, so each result is written back with its sign in place
// of that operator, and a result of 0 leaves nothing (the next operator then stands first).
// Nothing when the text between `begin` and `end` has any other shape.
std::optional<QString> AddSubBlockedChain(const QString& t, qsizetype begin, qsizetype end) {
    std::vector<qsizetype> ops;
    for (qsizetype i = begin; i < end; ++i) {
        if (IsSign(t.at(i)) && !IsExponentSign(t, i)) {
            ops.push_back(i);
        }
    }
    if (ops.size() < 2) {
        return t.mid(begin, end - begin);  // no operator can qualify
    }
    const QString head = t.mid(begin, ops.front() - begin);
    if (head.size() >= 2 && IsExp(head.back()) &&
        (IsDigit(head.at(head.size() - 2)) || head.at(head.size() - 2) == QLatin1Char('.'))) {
        return std::nullopt;  // a sign after it may become the sign of an exponent
    }
    std::vector<QString> numbers;  // the number after each operator
    for (std::size_t k = 0; k < ops.size(); ++k) {
        const qsizetype from = ops[k] + 1;
        const qsizetype to = k + 1 < ops.size() ? ops[k + 1] : end;
        if (to == from || PlainNumberLength(t, from) != to - from) {
            return std::nullopt;
        }
        numbers.push_back(t.mid(from, to - from));
    }
    QChar sign = t.at(ops.front());
    QString value = numbers.front();
    bool active = true;
    for (std::size_t k = 1; k < ops.size(); ++k) {
        if (!active) {
            sign = t.at(ops[k]);
            value = numbers[k];
            active = true;
            continue;
        }
        const double a = OperandValue(sign == QLatin1Char('-') ? QLatin1Char('-') + value : value);
        const double b = OperandValue(numbers[k]);
        const double result = t.at(ops[k]) == QLatin1Char('+') ? a + b : a - b;
        if (!std::isfinite(result)) {
            throw Fault{CalcStatus::ArithmeticError};
        }
        if (result == 0) {
            active = false;
            continue;
        }
        const QString written = FloatToText(result);
        sign = written.startsWith(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('+');
        value = written.startsWith(QLatin1Char('-')) ? written.mid(1) : written;
    }
    return active ? head + sign + value : head;
}

// Characters that belong neither to a number nor are a sign: no operand reaches across them, and
// an operator next to a stretch holding one never qualifies.
bool IsBarrier(QChar c) {
    return !IsNumberChar(c) && !IsSign(c);
}

QString AddSubRescan(QString t);

// One run of number characters and signs, `t` holding it with the barrier before it (`lb`) and
// after it (`rb`) when there is one.  The runs are independent of each other: no operand or
// operator check reaches across a barrier.
QString AddSubPiece(const QString& t, bool lb, bool rb) {
    const qsizetype begin = lb ? 1 : 0;
    const qsizetype end = rb ? t.size() - 1 : t.size();
    // With a barrier after the run, its last operator never qualifies: the reduction stops there.
    qsizetype stop = end;
    if (rb) {
        stop = begin;
        for (qsizetype i = end - 1; i >= begin; --i) {
            if (IsSign(t.at(i)) && !IsExponentSign(t, i)) {
                stop = i;
                break;
            }
        }
        if (stop > begin && IsSign(t.at(stop - 1))) {
            return AddSubRescan(t);  // the operator before it reads across it
        }
    }
    std::optional<QString> reduced;
    if (lb) {
        reduced = AddSubBlockedChain(t, begin, stop);
    } else if (stop > begin) {
        reduced = AddSubChain(t.left(stop));
    } else {
        reduced = QString();
    }
    if (!reduced) {
        return AddSubRescan(t);
    }
    return t.left(begin) + *reduced + t.mid(stop);
}

CalcStep AddSubImpl(const QString& text) {
    if (text.isEmpty()) {
        return {text, CalcStatus::Ok};
    }
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (IsBarrier(text.at(i))) {
            out += text.at(i);
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && !IsBarrier(text.at(j))) {
            ++j;
        }
        const bool lb = i > 0;
        const bool rb = j < text.size();
        const qsizetype from = lb ? i - 1 : i;
        const QString piece = AddSubPiece(text.mid(from, (rb ? j + 1 : j) - from), lb, rb);
        out += QStringView(piece).mid(lb ? 1 : 0, piece.size() - (lb ? 1 : 0) - (rb ? 1 : 0));
        i = j;
    }
    return {out, CalcStatus::Ok};
}

// The reduction as it is defined: the first operator whose neighbours are plain numbers is
// reduced, and the scan starts again.  Used for runs of unusual shape only.
QString AddSubRescan(QString t) {
    bool reduced = true;
    while (reduced) {
        reduced = false;
        for (qsizetype p = 1; p < t.size(); ++p) {
            if (!IsSign(t.at(p)) || IsExponentSign(t, p)) {
                continue;
            }
            // The characters up to the neighbouring operators must all belong to numbers.
            bool plain = true;
            for (qsizetype q = p - 1;
                 plain && q >= 0 && !(IsSign(t.at(q)) && !IsExponentSign(t, q)); --q) {
                plain = IsNumberChar(t.at(q)) || IsExponentSign(t, q);
            }
            for (qsizetype r = p + 1;
                 plain && r < t.size() && !(IsSign(t.at(r)) && !IsExponentSign(t, r)); ++r) {
                plain = IsNumberChar(t.at(r)) || IsExponentSign(t, r);
            }
            if (!plain) {
                continue;
            }
            qsizetype start = LeftOperandStart(t, p);
            if (start > 0 && t.at(start - 1) == QLatin1Char('-')) {
                --start;  // a minus before the left operand belongs to it
            }
            const QString left = t.mid(start, p - start);
            const QString right = RightOperand(t, p);
            if (!CalcIsNumber(left) || !CalcIsNumber(right)) {
                continue;
            }
            const double a = OperandValue(left);
            const double b = OperandValue(right);
            const double result = t.at(p) == QLatin1Char('+') ? a + b : a - b;
            if (!std::isfinite(result)) {
                throw Fault{CalcStatus::ArithmeticError};
            }
            const bool leftNegative = left.startsWith(QLatin1Char('-'));
            QString written = FloatToText(result);
            qsizetype from = start;
            if (start > 0) {
                // Reconcile the sign with the character before the left operand.
                const bool plusBefore = t.at(start - 1) == QLatin1Char('+');
                if (result < 0 && !leftNegative && plusBefore) {
                    --from;  // "+" and "-7" become "-7"
                } else if (result > 0 && leftNegative) {
                    written = QLatin1Char('+') + written;
                } else if (result == 0) {
                    if (!leftNegative && plusBefore) {
                        --from;
                    }
                    written.clear();
                }
            }
            t.replace(from, p + 1 + right.size() - from, written);
            reduced = true;
            break;
        }
    }
    return t;
}

// The innermost bracket is reduced first, the last "(" before the others.  The text is read once
// from the right: every ")" opens a frame that gathers (in reverse) what stands between it and
// its "("; at the "(" the frame is reduced and its result joins the enclosing frame.  Everything
// left of the "(" being reduced is still the text as it came.
CalcStep BracketsImpl(const QString& text) {
    std::vector<QString> frames(1);  // frames.front(): outside every bracket; all reversed
    const auto reversed = [](const QString& s) {
        QString r = s;
        std::reverse(r.begin(), r.end());
        return r;
    };
    // The text as it stands when the loop stops before reducing everything.
    const auto assemble = [&](qsizetype keptLeft) {
        QString t = text.left(keptLeft);
        for (std::size_t f = frames.size(); f-- > 0;) {
            t += reversed(frames[f]);
            if (f > 0) {
                t += QLatin1Char(')');
            }
        }
        return t;
    };
    QString t;
    CalcStatus status = CalcStatus::Ok;
    qsizetype i = text.size() - 1;
    bool stopped = false;
    for (; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(')')) {
            frames.emplace_back();
        } else if (c == QLatin1Char('(')) {
            if (frames.size() == 1 || frames.back().isEmpty()) {
                // No ")" after the last "(", or empty brackets: stop here.
                t = assemble(i + 1);
                stopped = true;
                break;
            }
            const CalcStep inner = Reduce(reversed(frames.back()));
            frames.pop_back();
            if (inner.status == CalcStatus::DivisionByZero) {
                return {text, inner.status};
            }
            const bool free = i == 0 || QStringLiteral("(*+-/").contains(text.at(i - 1));
            const QString replacement =
                CalcIsNumber(inner.text) && free ? inner.text : kOpenMark + inner.text + kCloseMark;
            frames.back() += reversed(replacement);
        } else {
            frames.back() += c;
        }
    }
    if (!stopped) {
        if (frames.size() > 1) {
            t = assemble(0);  // a ")" is left without its "("
        } else {
            const CalcStep step = Reduce(reversed(frames.front()));
            t = step.text;
            status = step.status;
        }
    }
    if (status == CalcStatus::DivisionByZero) {
        return {text, status};
    }
    t.replace(kCloseMark, QLatin1Char(')'));
    t.replace(kOpenMark, QLatin1Char('('));
    return {t, status};
}

}  // namespace

CalcStep CalcLineMulDiv(const QString& text) {
    try {
        return MulDivImpl(text);
    } catch (const Fault& fault) {
        return {text, fault.status};
    }
}

CalcStep CalcLineAddSub(const QString& text) {
    try {
        return AddSubImpl(text);
    } catch (const Fault& fault) {
        return {text, fault.status};
    }
}

CalcStep CalcLineBrackets(const QString& text) {
    try {
        return BracketsImpl(text);
    } catch (const Fault& fault) {
        return {text, fault.status};
    }
}

CalcLineResult CalcLineValue(const QString& line) {
    CalcLineResult result;
    const QString normalized = NormalizeCalcLine(line);
    if (normalized.isEmpty()) {
        return result;
    }
    result.value = normalized;
    const QString error = CheckCalcLine(normalized);
    if (!error.isEmpty()) {
        result.ok = false;
        result.error = error;
        return result;
    }
    const CalcStep step = CalcLineBrackets(normalized);
    if (step.status == CalcStatus::ArithmeticError) {
        result.ok = false;
        result.error = kCalcErrArithmetic;
        return result;
    }
    if (step.status == CalcStatus::DivisionByZero) {
        result.ok = false;
        result.error = kCalcErrDivisionByZero;
        return result;
    }
    result.value = step.text;
    if (!CalcIsNumber(step.text)) {
        result.ok = false;
        result.error = kCalcErrNotANumber;
    }
    return result;
}

CalcSheet CalcRecalculate(const QStringList& inputs) {
    CalcSheet sheet;
    for (const QString& input : inputs) {
        qsizetype b = 0;
        qsizetype e = input.size();
        while (b < e && input.at(b).unicode() <= u' ') {
            ++b;
        }
        while (e > b && input.at(e - 1).unicode() <= u' ') {
            --e;
        }
        const QString trimmed = input.mid(b, e - b);
        if (trimmed.isEmpty()) {
            sheet.results << QString();
            continue;
        }
        QString value = CalcLineValue(trimmed).value;
        if (!value.isEmpty() && QStringLiteral("+-*/").contains(value.back())) {
            value.chop(1);
        }
        sheet.results << value;
    }
    QString total;
    for (qsizetype row = 0; row < sheet.results.size(); ++row) {
        if (sheet.results.at(row).isEmpty()) {
            continue;
        }
        total += sheet.results.at(row);
        if (row != sheet.results.size() - 1) {
            total += QLatin1Char('+');
        }
    }
    if (total.endsWith(QLatin1Char('+'))) {
        total.chop(1);
    }
    const CalcLineResult sum = CalcLineValue(total);
    sheet.totalValue = sum.value;
    sheet.totalError = sum.error;
    return sheet;
}

CalcSend CalcSendValue(const QString& finalText, int mode) {
    CalcSend send;
    if (finalText.isEmpty()) {
        return send;
    }
    const std::optional<double> value = TextToFloat(finalText);
    if (!value) {
        send.error = kCalcMsgResultNotANumber;
        return send;
    }
    send.write = true;
    send.text = FloatToText(RoundTo(*value, mode == 1 ? 4 : 2));
    return send;
}
