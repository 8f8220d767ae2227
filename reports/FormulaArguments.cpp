/*
 * Turns the text arguments of formulas into numbers and account-code prefixes, and supplies text
 * and quarter helpers. The functions keep no state, and bad numbers or months come back as 0
 * rather than as an error, so a caller must treat 0 as "not usable" where that matters.
 */
#include "reports/FormulaArguments.h"

#include <limits>

int WholeNumberArgument(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size()) {
        return 0;
    }
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') {
            return 0;
        }
        value = value * 10 + (c - u'0');
        // The limit is one above the largest int because the sign is applied later and
        // "-2147483648" must pass. Testing at each digit also keeps long input from overflowing 64
        // bits.
        if (value > qint64{std::numeric_limits<int>::max()} + 1) {
            return 0;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}

QString AccountCodePrefix(const QString& code) {
    QString c = code.trimmed();
    if (c.endsWith(u'*')) {
        // Only one star goes: "1002**" becomes "1002*", and "*" becomes empty.
        c.chop(1);
    }
    return c;
}

namespace {

// The code point at `i` (a surrogate pair read as one) and how many UTF-16 units it takes.
char32_t CodePointAt(QStringView s, qsizetype i, qsizetype* units) {
    const QChar c = s[i];
    // An unpaired surrogate counts as one unit, so the comparing loop always moves on.
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

char32_t FoldAscii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

}  // namespace

int CompareNoCase(QStringView a, QStringView b) {
    // UTF-8 byte order is the order of code points, so comparing code points (A-Z folded) is
    // comparing the bytes SQLite compares.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        qsizetype ua = 1;
        qsizetype ub = 1;
        const char32_t ca = FoldAscii(CodePointAt(a, i, &ua));
        const char32_t cb = FoldAscii(CodePointAt(b, j, &ub));
        // Comparing UTF-16 units would place a surrogate pair (from D800) before U+FF21, although
        // its code point is higher.
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        i += ua;
        j += ub;
    }
    // When one text begins the other, the shorter sorts first.
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

int QuarterStartMonth(int month) {
    if (month < 1 || month > 12) {
        return 0;
    }
    // Integer division drops the place within the quarter: month 8 gives 7 / 3 = 2, then 2 * 3 + 1
    // = 7.
    return (month - 1) / 3 * 3 + 1;
}

QString LatinUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        // Letters outside a to z stay as they are, so the length never changes; a full Unicode
        // upper-casing would turn "ß" into "SS".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - u'a' + u'A');
        }
    }
    return out;
}
