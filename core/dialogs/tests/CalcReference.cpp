// The evaluator as it stood before it was made linear in the line length, kept as the reference
// that the linear one must agree with on every line (see CalcCoreTest, AgreesWithReference).
#include "core/dialogs/tests/CalcReference.h"

#include <cmath>

#include <QRegularExpression>

#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace calcref {

namespace {

// Marks of a bracket that stays unreduced, so the bracket loop does not visit it again; no line
// contains them (blanks and control characters never reach the evaluator unmapped).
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

// The start of the number that ends just before `end` (an unsigned number, exponent included);
// `end` when no number ends there.
qsizetype LeftOperandStart(const QString& t, qsizetype end) {
    static const QRegularExpression number(
        QStringLiteral(R"((?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)"));
    const QString before = t.left(end);
    const QRegularExpressionMatch m = number.match(before);
    return m.hasMatch() ? m.capturedStart() : end;
}

// The right operand: what the value reader takes from the text after the operator.
QString RightOperand(const QString& t, qsizetype operatorAt) {
    const QString rest = t.mid(operatorAt + 1);
    const CalcRead read = RefCalcReadValue(rest);
    return read.stop == 0 ? rest : rest.left(read.stop - 1);
}

struct Fault {
    CalcStatus status;
};

// The value of an operand already known to be a number; an operand beyond the range of a double
// is a fault of the whole line.
double OperandValue(const QString& operand) {
    const CalcRead read = RefCalcReadValue(operand);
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

}  // namespace

CalcRead RefCalcReadValue(const QString& text) {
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

bool RefCalcIsNumber(const QString& text) {
    return !text.isEmpty() && RefCalcReadValue(text).stop == 0;
}

QString RefNormalizeCalcLine(const QString& text) {
    static const struct {
        char16_t from;
        char16_t to;  // 0: dropped
    } kMap[] = {
        {u' ', 0},     {u'\u3000', 0}, {u'[', u'('},  {u']', u')'},  {u'{', u'('},  {u'}', u')'},
        {u'，', u','}, {u'“', u'"'},   {u'”', u'"'},  {u'‘', u'\''}, {u'’', u'\''}, {u'（', u'('},
        {u'）', u')'}, {u'＋', u'+'},  {u'－', u'-'}, {u'×', u'*'},
    };
    QString t = text;
    for (const auto& m : kMap) {
        if (m.to == 0) {
            t.remove(QChar(m.from));
        } else {
            t.replace(QChar(m.from), QChar(m.to));
        }
    }
    for (char16_t d = 0; d < 10; ++d) {
        t.replace(QChar(char16_t(0xFF10 + d)), QChar(char16_t(u'0' + d)));
    }
    static const struct {
        const char* pair;
        const char* single;
    } kFolds[] = {{"++", "+"}, {"--", "-"}, {"+-", "-"}, {"-+", "-"}, {"**", "*"}, {"//", "/"}};
    for (const auto& fold : kFolds) {
        const QString pair = QLatin1String(fold.pair);
        while (t.contains(pair)) {
            t.replace(pair, QLatin1String(fold.single));
        }
    }
    return t;
}

QString RefCheckCalcLine(const QString& text) {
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

CalcStep MulDivImpl(const QString& text) {
    QString t = text;
    for (;;) {
        qsizetype op = -1;
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (t.at(i) == QLatin1Char('*') || t.at(i) == QLatin1Char('/')) {
                op = i;
                break;
            }
        }
        if (op < 0) {
            return {t, CalcStatus::Ok};
        }
        const qsizetype start = LeftOperandStart(t, op);
        const QString left = t.mid(start, op - start);
        const QString right = RightOperand(t, op);
        if (!RefCalcIsNumber(left) || !RefCalcIsNumber(right)) {
            return {t, CalcStatus::Ok};
        }
        const double a = OperandValue(left);
        const double b = OperandValue(right);
        double result = 0.0;
        if (t.at(op) == QLatin1Char('*')) {
            result = a * b;
        } else {
            if (b == 0.0) {
                return {t, CalcStatus::DivisionByZero};
            }
            result = a / b;
        }
        if (!std::isfinite(result)) {
            return {t, CalcStatus::Unreduced};
        }
        t.replace(start, op + 1 + right.size() - start, FloatToText(result));
    }
}

CalcStep AddSubImpl(const QString& text) {
    QString t = text;
    if (t.isEmpty()) {
        return {t, CalcStatus::Ok};
    }
    bool reduced = true;
    while (reduced) {
        reduced = false;
        for (qsizetype p = 1; p < t.size(); ++p) {
            if (!IsSign(t.at(p)) || IsExponentSign(t, p)) {
                continue;
            }
            // The characters up to the neighbouring operators must all belong to numbers.
            bool plain = true;
            for (qsizetype q = p - 1; q >= 0 && !(IsSign(t.at(q)) && !IsExponentSign(t, q)); --q) {
                plain = plain && (IsNumberChar(t.at(q)) || IsExponentSign(t, q));
            }
            for (qsizetype r = p + 1; r < t.size() && !(IsSign(t.at(r)) && !IsExponentSign(t, r));
                 ++r) {
                plain = plain && (IsNumberChar(t.at(r)) || IsExponentSign(t, r));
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
            if (!RefCalcIsNumber(left) || !RefCalcIsNumber(right)) {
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
    return {t, CalcStatus::Ok};
}

CalcStep BracketsImpl(const QString& text) {
    QString t = text;
    CalcStatus status = CalcStatus::Ok;
    for (;;) {
        const qsizetype open = t.lastIndexOf(QLatin1Char('('));
        if (open < 0) {
            if (!t.contains(QLatin1Char(')'))) {
                const CalcStep step = Reduce(t);
                t = step.text;
                status = step.status;
            }
            break;
        }
        const qsizetype close = t.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0 || close == open + 1) {
            break;
        }
        const CalcStep inner = Reduce(t.mid(open + 1, close - open - 1));
        if (inner.status == CalcStatus::DivisionByZero) {
            return {text, inner.status};
        }
        const bool free = open == 0 || QStringLiteral("(*+-/").contains(t.at(open - 1));
        const QString replacement =
            RefCalcIsNumber(inner.text) && free ? inner.text : kOpenMark + inner.text + kCloseMark;
        t.replace(open, close - open + 1, replacement);
    }
    if (status == CalcStatus::DivisionByZero) {
        return {text, status};
    }
    t.replace(kCloseMark, QLatin1Char(')'));
    t.replace(kOpenMark, QLatin1Char('('));
    return {t, status};
}

}  // namespace

CalcStep RefCalcLineMulDiv(const QString& text) {
    try {
        return MulDivImpl(text);
    } catch (const Fault& fault) {
        return {text, fault.status};
    }
}

CalcStep RefCalcLineAddSub(const QString& text) {
    try {
        return AddSubImpl(text);
    } catch (const Fault& fault) {
        return {text, fault.status};
    }
}

CalcStep RefCalcLineBrackets(const QString& text) {
    try {
        return BracketsImpl(text);
    } catch (const Fault& fault) {
        return {text, fault.status};
    }
}

CalcLineResult RefCalcLineValue(const QString& line) {
    CalcLineResult result;
    const QString normalized = RefNormalizeCalcLine(line);
    if (normalized.isEmpty()) {
        return result;
    }
    result.value = normalized;
    const QString error = RefCheckCalcLine(normalized);
    if (!error.isEmpty()) {
        result.ok = false;
        result.error = error;
        return result;
    }
    const CalcStep step = RefCalcLineBrackets(normalized);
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
    if (!RefCalcIsNumber(step.text)) {
        result.ok = false;
        result.error = kCalcErrNotANumber;
    }
    return result;
}

CalcSheet RefCalcRecalculate(const QStringList& inputs) {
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
        QString value = RefCalcLineValue(trimmed).value;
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
    const CalcLineResult sum = RefCalcLineValue(total);
    sheet.totalValue = sum.value;
    sheet.totalError = sum.error;
    return sheet;
}

CalcSend RefCalcSendValue(const QString& finalText, int mode) {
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
}  // namespace calcref
