#include "core/workbook/CellNumber.h"

#include <algorithm>
#include <cmath>

namespace Xlsx {

bool ParseDecimalText(const QString& text, DecimalText* out) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    QString digits;  // the plain digits, integer part then fraction
    int intDigits = 0;
    int groupLen = 0;  // digits since the last ","
    bool grouped = false;
    bool firstGroup = true;
    while (i < n) {
        const QChar c = t[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            digits += c;
            ++intDigits;
            ++groupLen;
            if (grouped && groupLen > 3) {
                return false;
            }
        } else if (c == u',') {
            // a group separator needs 1 to 3 digits before the first "," and exactly 3 after
            if (groupLen == 0 || (firstGroup ? groupLen > 3 : groupLen != 3)) {
                return false;
            }
            grouped = true;
            firstGroup = false;
            groupLen = 0;
        } else {
            break;
        }
        ++i;
    }
    if (intDigits == 0 || (grouped && groupLen != 3)) {
        return false;
    }
    if (intDigits > 1 && digits[0] == u'0') {
        return false;
    }
    int decimals = 0;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
            digits += t[i];
            ++decimals;
            ++i;
        }
        if (decimals == 0) {
            return false;
        }
    }
    if (i != n) {
        return false;
    }
    // significant digits: from the first non-zero digit to the last non-zero decimal, but
    // every digit of the whole part counts: an identifier of 16 or more digits stays text
    // even when it ends in zeros ("6222021200000010")
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == u'0') {
        ++lead;
    }
    qsizetype trail = digits.size();
    while (trail > intDigits && trail > lead && digits[trail - 1] == u'0') {
        --trail;
    }
    if (trail - lead > 15) {
        return false;
    }
    QString plain;
    plain.reserve(digits.size() + 2);
    plain += digits.left(intDigits);
    if (decimals > 0) {
        plain += u'.';
        plain += digits.mid(intDigits);
    }
    bool ok = false;
    double value = plain.toDouble(&ok);
    if (!ok) {
        return false;
    }
    if (out) {
        out->value = negative ? -value : value;
        if (out->value == 0) {
            out->value = 0;  // no negative zero
        }
        out->decimals = decimals;
        out->grouped = grouped;
    }
    return true;
}

QString FormatGeneralNumber(double value) {
    if (value == 0 || !std::isfinite(value)) {
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    }
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-9) {
        QString text = QString::number(value, 'E', 14);
        // trim the mantissa's trailing zeros: "1.00000000000000E+20" -> "1E+20"
        const qsizetype e = text.indexOf(u'E');
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        if (mantissa.contains(u'.')) {
            while (mantissa.endsWith(u'0')) {
                mantissa.chop(1);
            }
            if (mantissa.endsWith(u'.')) {
                mantissa.chop(1);
            }
        }
        const bool negativeExp = exponent.startsWith(u'-');
        exponent.remove(0, 1);
        while (exponent.size() > 2 && exponent.startsWith(u'0')) {
            exponent.remove(0, 1);
        }
        return mantissa + (negativeExp ? QStringLiteral("E-") : QStringLiteral("E+")) + exponent;
    }
    // 15 significant digits in fixed notation
    const int intDigits =
        magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    int decimals = 15 - intDigits;
    if (magnitude < 1) {
        // leading zeros after the point do not count as significant
        decimals = 15 + static_cast<int>(std::ceil(-std::log10(magnitude))) - 1;
    }
    decimals = std::max(0, std::min(decimals, 30));
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    if (text == QStringLiteral("-0")) {
        return QStringLiteral("0");
    }
    return text;
}

}  // namespace Xlsx
