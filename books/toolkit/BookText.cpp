/*
 * Turns figures into text and packs a code or id with a name into one list entry that can be split
 * again. PlainNumber has a quick path through ScaledText and leaves doubtful values to RoundTo.
 * The entry builders and their readers share fixed positions, so the widths must change together.
 */
#include "books/toolkit/BookText.h"

#include <cmath>

#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace BookText {

namespace {

// The plain text of the whole number n / 10^decimals.
QString ScaledText(qint64 n, int decimals) {
    if (n == 0) {
        return QStringLiteral("0");
    }
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = n < 0;
    quint64 u = negative ? static_cast<quint64>(-n) : static_cast<quint64>(n);
    int place = 0;
    bool any = false;  // a non-zero decimal written
    // Digits are written from the last to the first, and zeros are skipped until a non-zero
    // decimal appears: 12050 with 2 decimals gives "120.5", and 5 gives "0.05".
    for (; place < decimals; ++place) {
        const int digit = static_cast<int>(u % 10);
        u /= 10;
        if (digit != 0 || any) {
            *--p = static_cast<char>('0' + digit);
            any = true;
        }
    }
    if (any) {
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative) {
        *--p = '-';
    }
    return QString::fromLatin1(p, end - p);
}

}  // namespace

QString PlainNumber(double value, int decimals) {
    // Far from a tie the binary value and its 15-digit decimal form round alike, so the figure
    // is made from whole units of the last decimal; near a tie (and for large values) the one
    // rounding rule decides.
    static const double kScale[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    // The limits keep the index inside kScale and the scaled value near 1e13 at most, which fits
    // both qint64 and ScaledText's buffer.
    if (decimals >= 0 && decimals <= 4 && std::isfinite(value) && std::fabs(value) < 1e9) {
        const double x = value * kScale[decimals];
        const double r = std::nearbyint(x);
        const double margin = std::fabs(x) * 1e-13 + 1e-9;
        // For 2 decimals, 2.674 scales to about 267.4, 0.4 from 267, and becomes "2.67" here;
        // 2.675 lies within the margin of a tie and goes on to RoundTo.
        if (std::fabs(std::fabs(x - r) - 0.5) > margin) {
            return ScaledText(static_cast<qint64>(r), decimals);
        }
    }
    const double rounded = RoundTo(value, decimals);
    if (rounded == 0.0) {
        return QStringLiteral("0");  // never "-0"
    }
    return FloatToText(rounded);
}

QString GeneralNumber(double value) {
    return value == 0.0 ? QStringLiteral("0") : FloatToText(value);
}

QString FormatN(double value, int width, int decimals) {
    return FormatNumber(value, width, decimals);
}

QString CellFigure(const QString& text, int width, int decimals) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // Text that doesn't read as a number is shown trimmed but otherwise unchanged.
    const std::optional<double> value = TextToFloat(trimmed);
    return value ? FormatN(*value, width, decimals) : trimmed;
}

bool EqualCents(double a, double b) {
    return SameCents(a, b);
}

// A code longer than padLen is cut, so the name starts exactly at padLen, where KmEntryName looks
// for it.
QString KmEntry(const QString& code, const QString& name, int padLen) {
    return code.leftJustified(padLen, u' ', true) + name;
}

QString KmEntryCode(const QString& entry, int padLen) {
    return entry.left(padLen).trimmed();
}

QString KmEntryName(const QString& entry, int padLen) {
    return entry.mid(padLen, 100).trimmed();
}

// The 50 blanks keep the id out of the first 50 characters even when the name is empty; a longer
// name is cut on reading.
QString FzEntry(const QString& name, const QString& id) {
    return name + QString(50, u' ') + id;
}

QString FzEntryName(const QString& entry) {
    return entry.left(50).trimmed();
}

// Holds for ids of up to 15 characters; a 4-character id comes with 11 blanks, which the trim
// removes.
QString FzEntryId(const QString& entry) {
    return entry.right(15).trimmed();
}

bool FilterMatches(const QString& filter, std::initializer_list<QString> fields) {
    if (filter.isEmpty()) {
        return true;
    }
    for (const QString& field : fields) {
        if (field.contains(filter, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace BookText
