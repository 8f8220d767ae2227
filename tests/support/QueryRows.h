#pragma once
// The rows of an open query as text, for comparing what a table holds in one line: each row's
// values in field order, joined by "|".

#include <QLatin1Char>
#include <QStringList>

#include "core/db/DbQuery.h"

namespace TestSupport {

// Reads `q` from its first row to its end.
inline QStringList JoinedRows(DbQuery& q) {
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i) {
            values << q.Record().Value(i).toString();
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace TestSupport
