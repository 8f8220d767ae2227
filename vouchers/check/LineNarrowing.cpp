#include "vouchers/check/LineNarrowing.h"

#include <QStringList>

QString LineNarrowing::LinesAmong(const QString& alias) const {
    if (all) {
        return QString();
    }
    if (None()) {
        return NoLine();
    }
    QStringList named;
    for (const qint64 id : lines) {
        named << QString::number(id);
    }
    return QStringLiteral(" AND (%1ID IN (%2))").arg(alias, named.join(u','));
}

QString LineNarrowing::VouchersAmong() const {
    if (all) {
        return QString();
    }
    if (None()) {
        return NoLine();
    }
    QStringList months;
    for (size_t i = 0; i < vouchers.size();) {
        const qint64 month = vouchers[i].first;
        QStringList numbers;
        for (; i < vouchers.size() && vouchers[i].first == month; ++i) {
            numbers << QString::number(vouchers[i].second);
        }
        months << QStringLiteral("(month = %1 AND pzh IN (%2))").arg(month).arg(numbers.join(u','));
    }
    return QStringLiteral(" AND (") + months.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}
