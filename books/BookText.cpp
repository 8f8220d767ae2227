#include "books/BookText.h"

#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace BookText {

QString PlainNumber(double value, int decimals) {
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
    const std::optional<double> value = TextToFloat(trimmed);
    return value ? FormatN(*value, width, decimals) : trimmed;
}

bool EqualCents(double a, double b) {
    return SameCents(a, b);
}

QString KmEntry(const QString& code, const QString& name, int padLen) {
    return code.leftJustified(padLen, u' ', true) + name;
}

QString KmEntryCode(const QString& entry, int padLen) {
    return entry.left(padLen).trimmed();
}

QString KmEntryName(const QString& entry, int padLen) {
    return entry.mid(padLen, 100).trimmed();
}

QString FzEntry(const QString& name, const QString& id) {
    return name + QString(50, u' ') + id;
}

QString FzEntryName(const QString& entry) {
    return entry.left(50).trimmed();
}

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
