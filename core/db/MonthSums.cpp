#include "core/db/MonthSums.h"

#include <QStringList>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"

namespace {

const char* const kSummed[] = {"jfSL", "jfJE", "dfSL", "dfJE"};

// The month sums as the lines give them, one row per key as the triggers keep them (each
// spelling of a code apart), in the columns of pzYjGL.
QString SumsOfLinesSql() {
    QStringList sums;
    QStringList counts;
    for (const char* c : kSummed) {
        const QString column = QString::fromLatin1(c);
        sums << QStringLiteral("coalesce(sum(%1), 0) AS %2")
                    .arg(DbSchema::TenThousandthsSql(column), column + u'4');
        counts << QStringLiteral("count(%1) AS %2").arg(column, column + u'n');
    }
    return QStringLiteral(
               "SELECT year, month, kjdm COLLATE BINARY AS kjdm, fzdm1, "
               "count(*) AS lines, %1, %2 FROM pzGL "
               "GROUP BY year, month, kjdm COLLATE BINARY, fzdm1")
        .arg(sums.join(QStringLiteral(", ")), counts.join(QStringLiteral(", ")));
}

QString StoredSumsSql() {
    QStringList columns;
    for (const char* c : kSummed) {
        columns << QString::fromLatin1(c) + u'4';
    }
    for (const char* c : kSummed) {
        columns << QString::fromLatin1(c) + u'n';
    }
    return QStringLiteral(
               "SELECT year, month, kjdm COLLATE BINARY AS kjdm, fzdm1, lines, %1 "
               "FROM pzYjGL")
        .arg(columns.join(QStringLiteral(", ")));
}

bool SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

bool Refill(DbConnection& conn, QString* error) {
    return conn.Exec(QStringLiteral("DELETE FROM pzYjGL"), {}, error) &&
           conn.Exec(QStringLiteral("INSERT INTO pzYjGL (year, month, kjdm, fzdm1, lines, jfSL4, "
                                    "jfJE4, dfSL4, dfJE4, jfSLn, jfJEn, dfSLn, dfJEn) ") +
                         SumsOfLinesSql(),
                     {}, error);
}

}  // namespace

bool RebuildMonthSums(DbConnection& conn, QString* error) {
    if (!conn.InTransaction()) {
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            return SetError(error, tx.ErrorText());
        }
        if (!Refill(conn, error)) {
            return false;
        }
        return tx.Commit() || SetError(error, tx.ErrorText());
    }
    // Inside the caller's transaction: a savepoint undoes a half-done refill alone.
    if (!conn.Exec(QStringLiteral("SAVEPOINT rebuild_month_sums"), {}, error)) {
        return false;
    }
    if (!Refill(conn, error)) {
        (void)conn.Exec(QStringLiteral("ROLLBACK TO rebuild_month_sums"));
        (void)conn.Exec(QStringLiteral("RELEASE rebuild_month_sums"));
        return false;
    }
    return conn.Exec(QStringLiteral("RELEASE rebuild_month_sums"), {}, error);
}

bool CountMonthSumsDifferingFromLines(DbConnection& conn, int* differing, QString* error) {
    *differing = 0;
    const QString stored = StoredSumsSql();
    const QString lines = SumsOfLinesSql();
    DbQuery q;
    if (!q.Open(conn, QStringLiteral("SELECT count(*) AS n FROM (SELECT * FROM (%1 EXCEPT %2) "
                                     "UNION ALL SELECT * FROM (%2 EXCEPT %1))")
                          .arg(stored, lines))) {
        return SetError(error, q.ErrorText());
    }
    *differing = q.AsInt(QStringLiteral("n"));
    return true;
}
