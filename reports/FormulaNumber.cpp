#include "reports/FormulaNumber.h"

#include <cmath>

#include "core/text/NumberText.h"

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

// A character that makes the digits after it part of a name rather than a number: a letter
// (Chinese included), a digit of any script, "_", a point (a second point before the digits) or
// half of a character beyond the Basic Multilingual Plane.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c.isSurrogate();
}

// The start of the mantissa (digits with at most one point and at least one digit) that ends
// just before `end`, reading back as far as it goes; `end` when none ends there.
qsizetype MantissaStart(QStringView t, qsizetype end) {
    qsizetype i = end;
    bool point = false;
    bool digit = false;
    while (i > 0) {
        const QChar c = t[i - 1];
        if (IsDigit(c)) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        --i;
    }
    return digit ? i : end;
}

// The mantissa ending at `end` that begins a number of its own (nothing of a name before it).
bool FreeMantissaEndsAt(QStringView t, qsizetype end) {
    const qsizetype m = MantissaStart(t, end);
    return m < end && (m == 0 || !IsNameChar(t[m - 1]));
}

}  // namespace

QString GeneralNumberText(double value) {
    return std::isfinite(value) ? GeneralFormatText(value, -4) : QString();
}

FormulaNumberRead ReadFormulaNumberAt(QStringView text, qsizetype from) {
    // The stretch the decimal reader may take: blanks, a sign, then digits, points, exponent
    // letters and the signs right after them.  The reader then decides exactly.
    const qsizetype n = text.size();
    qsizetype end = from;
    while (end < n && text[end] == QLatin1Char(' ')) {
        ++end;
    }
    if (end < n && IsSign(text[end])) {
        ++end;
    }
    while (end < n) {
        const QChar c = text[end];
        if (IsDigit(c) || c == QLatin1Char('.') || IsExp(c) ||
            (IsSign(c) && end > from && IsExp(text[end - 1]))) {
            ++end;
        } else {
            break;
        }
    }
    FormulaNumberRead read;
    if (end == from) {
        return read;
    }
    const NumberPrefix prefix = ReadNumberPrefix(text.mid(from, end - from).toString());
    if (!prefix.digits) {
        return read;
    }
    read.length = prefix.end;
    read.value = prefix.value;
    read.finite = std::isfinite(prefix.value);
    return read;
}

FormulaNumberRead ReadWholeFormulaNumber(QStringView text) {
    FormulaNumberRead read = ReadFormulaNumberAt(text, 0);
    if (read.length != text.size()) {
        return {};
    }
    return read;
}

bool IsFormulaNumber(QStringView text) {
    const FormulaNumberRead read = ReadWholeFormulaNumber(text);
    return read.length > 0 && read.finite;
}

qsizetype PlainNumberLength(QStringView text, qsizetype from) {
    const qsizetype n = text.size();
    qsizetype i = from;
    bool point = false;
    bool digit = false;
    while (i < n) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (!digit) {
        return 0;
    }
    if (i < n && IsExp(text[i])) {
        qsizetype j = i + 1;
        if (j < n && IsSign(text[j])) {
            ++j;
        }
        const qsizetype firstDigit = j;
        while (j < n && IsDigit(text[j])) {
            ++j;
        }
        if (j > firstDigit) {
            i = j;
        }
    }
    return i - from;
}

bool IsExponentSign(QStringView text, qsizetype i) {
    return i >= 2 && i + 1 < text.size() && IsSign(text[i]) && IsExp(text[i - 1]) &&
           IsDigit(text[i + 1]) && FreeMantissaEndsAt(text, i - 1);
}

qsizetype LeftOperandStart(QStringView text, qsizetype end) {
    qsizetype d = end;
    while (d > 0 && IsDigit(text[d - 1])) {
        --d;
    }
    if (d < end && d > 0) {
        qsizetype e = d;
        if (IsSign(text[e - 1])) {
            --e;
        }
        if (e > 0 && IsExp(text[e - 1]) && FreeMantissaEndsAt(text, e - 1)) {
            return MantissaStart(text, e - 1);
        }
    }
    return MantissaStart(text, end);
}

qsizetype ExponentLengthAt(QStringView text, qsizetype i) {
    if (i >= text.size() || !IsExp(text[i]) || !FreeMantissaEndsAt(text, i)) {
        return 0;
    }
    qsizetype j = i + 1;
    if (j < text.size() && IsSign(text[j])) {
        ++j;
    }
    const qsizetype firstDigit = j;
    while (j < text.size() && IsDigit(text[j])) {
        ++j;
    }
    return j > firstDigit ? j - i : 0;
}
