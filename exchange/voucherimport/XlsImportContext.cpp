#include "exchange/voucherimport/XlsImportContext.h"

#include <cmath>
#include <limits>

#include <QRegularExpression>
#include <QStringList>

#include "core/text/Rounding.h"
#include "core/workbook/WorkbookReader.h"

std::unique_ptr<Xlsx::WorkbookReader> OpenImportWorkbook(const QString& path,
                                                         const QString& nothingDone,
                                                         QString* message) {
    const QString lower = path.toLower();
    if (!lower.endsWith(QStringLiteral(".xls")) && !lower.endsWith(QStringLiteral(".xlsx"))) {
        *message = Xlsx::WorkbookError::NotExcelName(path).ImportText(nothingDone);
        return nullptr;
    }
    // a file that does not exist, and what is there but is no file (a folder...), are told so
    // by the reader
    Xlsx::WorkbookError error;
    std::unique_ptr<Xlsx::WorkbookReader> reader = Xlsx::OpenWorkbookReader(path, &error);
    if (!reader) {
        *message = error.ImportText(nothingDone);
    }
    return reader;
}

std::array<int, 8> KjdmLenOfRule(const QString& kjgs) {
    std::array<int, 8> lengths{};
    int sum = 0;
    for (qsizetype i = 0; i < kjgs.size() && i < 8; ++i) {
        const QChar c = kjgs.at(i);
        sum += (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        lengths[static_cast<size_t>(i)] = sum;
    }
    return lengths;
}

bool KjdmLenFitsRule(const XlsImportContext& context, const QString& kjdm) {
    const int length = static_cast<int>(kjdm.size());
    for (int level : context.kjdmLen) {
        if (level > 0 && level == length) {
            return true;
        }
    }
    return false;
}

QString NormalizedColumnName(const QString& text) {
    QString name = text.trimmed();
    name.remove(QChar(0x3000));
    return name;
}

QHash<QString, int> FindColumns(const Xlsx::WorkbookReader& reader, int lastCol,
                                const QStringList& names) {
    QHash<QString, int> found;
    for (const QString& name : names) {
        found.insert(name, 0);
    }
    for (int col = 1; col <= lastCol; ++col) {
        const QString name = NormalizedColumnName(reader.CellText(0, 1, col));
        if (found.contains(name)) {
            found[name] = col;  // the rightmost counts
        }
    }
    return found;
}

int ReadWholeNumber(const QString& text, int fallback) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    if (i >= t.size() || t.at(i) < u'0' || t.at(i) > u'9') {
        return fallback;
    }
    qint64 value = 0;
    constexpr qint64 kCap = qint64{std::numeric_limits<int>::max()} + 1;
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
        value = std::min(kCap, value * 10 + (t.at(i).unicode() - u'0'));
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

std::optional<double> ReadDecimalNumber(const QString& text, int decimals) {
    static const QRegularExpression kNumber(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0.0;
    }
    if (!kNumber.match(t).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return RoundTo(value, decimals);
}
