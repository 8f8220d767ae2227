#include "accountsets/chart/KjkmChart.h"

#include <string>

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

// Runs `body` and brings the chart back to the row that was current before.
template <typename Body>
auto KeepingCurrentRow(DbQuery& chart, Body body) {
    const int recNo = chart.RecNo();
    auto result = body();
    if (recNo > 0) {
        chart.MoveTo(recNo);
    }
    return result;
}

// The least text above every text that begins with `prefix` in the order of a COLLATE NOCASE
// column (ASCII capitals compare as small letters, everything else by code point), so that
// "col >= prefix AND col < bound" selects exactly the values beginning with `prefix`, in either
// case, through the column's index.  Empty when there is no such bound (an empty prefix, or one
// of nothing but the highest character): the range then has no upper end.
QString NocaseUpperBound(const QString& prefix) {
    std::u32string points;
    for (const uint point : prefix.toUcs4()) {
        points.push_back(point >= U'A' && point <= U'Z' ? point + (U'a' - U'A') : point);
    }
    while (!points.empty()) {
        char32_t next = points.back() + 1;
        if (next >= U'A' && next <= U'Z') {
            next = U'[';  // capitals sort as small letters: nothing lies between '@' and '['
        } else if (next >= 0xD800 && next <= 0xDFFF) {
            next = 0xE000;
        }
        if (next <= 0x10FFFF) {
            points.back() = next;
            return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
        }
        points.pop_back();
    }
    return QString();
}

bool HasLongerCode(const DbQuery& chart, const QString& code) {
    for (int recNo = 1; recNo <= chart.RecordCount(); ++recNo) {
        const QString dm = chart.RecordAt(recNo).AsString(QStringLiteral("dm")).trimmed();
        if (dm.size() > code.size() && dm.startsWith(code)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool RefreshKjkmMj(DbQuery& chart, const QString& code) {
    return KeepingCurrentRow(chart, [&] {
        const bool leaf = !HasLongerCode(chart, code);
        if (!chart.Locate([&](const DbRecord& r) {
                return r.AsString(QStringLiteral("dm")).trimmed() == code;
            })) {
            return true;
        }
        if (chart.AsBool(QStringLiteral("mj")) == leaf) {
            return true;
        }
        if (!chart.Edit()) {
            return false;
        }
        chart.SetValue(QStringLiteral("mj"), leaf);
        if (!chart.Post()) {
            chart.Cancel();
            return false;
        }
        return true;
    });
}

bool RefreshKjkmMjTree(DbQuery& chart, const KjgsRule& rule, const QString& code) {
    const QString top = GetUpperKjdm(rule, code, 2);
    QStringList codes;
    for (int recNo = 1; recNo <= chart.RecordCount(); ++recNo) {
        const QString dm = chart.RecordAt(recNo).AsString(QStringLiteral("dm")).trimmed();
        if (dm.startsWith(top)) {
            codes << dm;
        }
    }
    for (const QString& dm : codes) {
        if (!RefreshKjkmMj(chart, dm)) {
            return false;
        }
    }
    return true;
}

bool KjdmExistsInChart(DbQuery& chart, const KjgsRule& rule, const QString& code, int mode) {
    const QString wanted = mode == 1 ? GetUpperKjdm(rule, code, 1) : code;
    for (int recNo = 1; recNo <= chart.RecordCount(); ++recNo) {
        if (chart.RecordAt(recNo).AsString(QStringLiteral("dm")).trimmed() == wanted) {
            return true;
        }
    }
    return false;
}

QString KjdmBeginsWithSql(const QString& column, const QString& code, QVariantList* params) {
    QString condition = column + QStringLiteral(" >= ?");
    *params << code;
    const QString bound = NocaseUpperBound(code);
    if (!bound.isEmpty()) {
        condition += QStringLiteral(" and ") + column + QStringLiteral(" < ?");
        *params << bound;
    }
    return condition;
}

bool KjdmUsed(const QString& dbFile, const KjgsRule& rule, const QString& code, int mode,
              QString* error) {
    // kjdm is a COLLATE NOCASE column: "code or any code below it" is the range of the codes
    // beginning with `code`, which the kjdm indexes answer without reading every row.
    QString condition;
    QVariantList params;
    if (mode == -2) {
        condition = KjdmBeginsWithSql(QStringLiteral("kjdm"), code, &params);
    } else {
        condition = QStringLiteral("kjdm = ?");
        params << (mode == 1 ? GetUpperKjdm(rule, code, 1) : code);
    }
    QString why;
    const int rows =
        GetSqlRecordCount(dbFile,
                          QStringLiteral("select 1 where exists (select 1 from pzGL where ") +
                              condition + QStringLiteral(") or exists (select 1 from yeGL where ") +
                              condition + QStringLiteral(")"),
                          params + params, &why);
    if (!why.isEmpty()) {
        if (error) {
            *error = why;
        }
        return true;
    }
    return rows > 0;
}
