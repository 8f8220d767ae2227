#include "accountsets/KjkmChart.h"

#include "core/DbQuery.h"
#include "core/MyDBUtils.h"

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

bool KjdmUsed(const QString& dbFile, const KjgsRule& rule, const QString& code, int mode,
              QString* error) {
    QString condition;
    QVariantList params;
    if (mode == -2) {
        condition = QStringLiteral("substr(kjdm, 1, ?) = ?");
        params << static_cast<int>(code.size()) << code;
    } else {
        condition = QStringLiteral("kjdm = ?");
        params << (mode == 1 ? GetUpperKjdm(rule, code, 1) : code);
    }
    for (const char* table : {"pzGL", "yeGL"}) {
        QString why;
        const int rows = GetSqlRecordCount(
            dbFile,
            QStringLiteral("select kjdm from ") + QString::fromLatin1(table) +
                QStringLiteral(" where ") + condition + QStringLiteral(" limit 1"),
            params, &why);
        if (!why.isEmpty()) {
            if (error) {
                *error = why;
            }
            return true;
        }
        if (rows > 0) {
            return true;
        }
    }
    return false;
}
