#pragma once
// The month sums of an account set (pzYjGL) held against its voucher lines (pzGL), as the tests
// of every path that writes lines check them: per year, month, code (letter case aside) and item,
// the lines added up by SQL's GROUP BY and sum() against the month sums as the readers add them
// up.  Amounts must agree to the cent and quantities to 0.0001, a Null where the lines give Null,
// the number of lines exactly; every stored sum must have lines and carry its key as the lines
// give it.  The result names each difference; empty when they agree.

#include <cmath>
#include <map>
#include <memory>

#include <QString>
#include <QStringList>

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace TestSupport {

namespace MonthSumsDetail {

struct Figures {
    qlonglong lines = 0;
    QVariant values[4];  // jfSL, jfJE, dfSL, dfJE
};

inline QString KeyText(DbQuery& q) {
    QStringList parts;
    for (int c = 0; c < 4; ++c) {
        const QVariant v = q.ValueAt(q.RecNo(), c);
        // The code compares with A to Z as a to z, as the code columns do.
        parts << (v.isNull() ? QStringLiteral("NULL")
                  : c == 2   ? v.toString().toLower()
                             : v.toString());
    }
    return parts.join(u'|');
}

inline bool ReadFigures(const QString& db, const QString& sql, std::map<QString, Figures>* out,
                        QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, sql)) {
        *error = q->ErrorText();
        return false;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        Figures f;
        f.lines = q->ValueAt(q->RecNo(), 4).toLongLong();
        for (int c = 0; c < 4; ++c) {
            f.values[c] = q->ValueAt(q->RecNo(), 5 + c);
        }
        const QString key = KeyText(*q);
        if (out->count(key) != 0) {
            *error = QStringLiteral("key %1 twice").arg(key);
            return false;
        }
        (*out)[key] = f;
    }
    return true;
}

}  // namespace MonthSumsDetail

inline QStringList MonthSumsDifferences(const QString& db) {
    using namespace MonthSumsDetail;
    QStringList differences;
    QString error;
    std::map<QString, Figures> lines;
    std::map<QString, Figures> sums;
    if (!ReadFigures(db,
                     QStringLiteral("SELECT year, month, kjdm, fzdm1, count(*), sum(jfSL), "
                                    "sum(jfJE), sum(dfSL), sum(dfJE) FROM pzGL "
                                    "GROUP BY year, month, kjdm, fzdm1"),
                     &lines, &error) ||
        !ReadFigures(db,
                     QStringLiteral("SELECT year, month, kjdm, fzdm1, sum(lines), "
                                    "iif(sum(jfSLn) > 0, sum(jfSL4) / 10000.0, NULL), "
                                    "iif(sum(jfJEn) > 0, sum(jfJE4) / 10000.0, NULL), "
                                    "iif(sum(dfSLn) > 0, sum(dfSL4) / 10000.0, NULL), "
                                    "iif(sum(dfJEn) > 0, sum(dfJE4) / 10000.0, NULL) FROM pzYjGL "
                                    "GROUP BY keyYear, keyMonth, keyKjdm, keyFzdm1"),
                     &sums, &error)) {
        return {QStringLiteral("unreadable: ") + error};
    }
    static const char* const kNames[] = {"jfSL", "jfJE", "dfSL", "dfJE"};
    for (const auto& [key, f] : lines) {
        const auto found = sums.find(key);
        if (found == sums.end()) {
            differences << QStringLiteral("%1: no month sum").arg(key);
            continue;
        }
        const Figures& s = found->second;
        if (s.lines != f.lines) {
            differences
                << QStringLiteral("%1: %2 lines, month sum %3").arg(key).arg(f.lines).arg(s.lines);
        }
        for (int c = 0; c < 4; ++c) {
            const bool quantity = c % 2 == 0;
            const QVariant& a = f.values[c];
            const QVariant& b = s.values[c];
            if (a.isNull() != b.isNull() ||
                (!a.isNull() &&
                 std::fabs(a.toDouble() - b.toDouble()) >= (quantity ? 0.00005 : 0.005))) {
                differences << QStringLiteral("%1 %2: lines %3, month sum %4")
                                   .arg(key, QLatin1String(kNames[c]),
                                        a.isNull() ? QStringLiteral("NULL") : a.toString(),
                                        b.isNull() ? QStringLiteral("NULL") : b.toString());
            }
        }
    }
    for (const auto& [key, s] : sums) {
        if (lines.count(key) == 0) {
            differences << QStringLiteral("%1: a month sum without lines").arg(key);
        }
    }
    // Each row stands for lines and is found by its key.
    const int bad =
        GetSqlRecordCount(db,
                          QStringLiteral("SELECT 1 FROM pzYjGL WHERE lines <= 0 "
                                         "OR keyYear IS NOT coalesce(year, -9e999) "
                                         "OR keyMonth IS NOT coalesce(month, -9e999) "
                                         "OR keyKjdm IS NOT coalesce(kjdm, x'') COLLATE BINARY "
                                         "OR keyFzdm1 IS NOT coalesce(fzdm1, -9e999)"),
                          {}, &error);
    if (bad != 0 || !error.isEmpty()) {
        differences << QStringLiteral("%1 month sums without lines or with a wrong key %2")
                           .arg(bad)
                           .arg(error);
    }
    return differences;
}

}  // namespace TestSupport
