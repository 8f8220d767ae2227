#include "accountsets/chart/FzkmCopy.h"

#include <set>
#include <utility>

#include <QVariantList>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

QString FzkmCopyRefusal(const FzkmCopyRequest& request) {
    if (request.fromDb.trimmed().isEmpty()) {
        return QStringLiteral("请先选择一个有效的账套！");
    }
    if (request.fromDb == request.toDb) {
        return QStringLiteral("不能选择自身账套！");
    }
    if (request.onlyWithBalance &&
        (request.year.trimmed().isEmpty() || request.month.trimmed().isEmpty())) {
        return QStringLiteral("请输入年、月");
    }
    return QString();
}

QString FzkmCopyDoneText(int count) {
    return QStringLiteral("导入完毕！ 共导入 [ ") + QString::number(count) +
           QStringLiteral(" ] 个辅助科目");
}

bool CopyFzkmFromOtherZt(const FzkmCopyRequest& request, int* count, QString* error,
                         const std::function<void(int total)>& started,
                         const std::function<void()>& step) {
    *count = 0;
    std::unique_ptr<DbQuery> source;
    if (!OpenQuery(source, request.fromDb, QStringLiteral("select * from fzkmGL"))) {
        *error = source->ErrorText();
        return false;
    }
    std::set<qint64> withBalance;
    if (request.onlyWithBalance) {
        std::unique_ptr<DbQuery> balances;
        if (!OpenQuery(balances, request.fromDb,
                       QStringLiteral("select year,month,kjdm,fzdm1,slYE,jeYE from jdy_ym_kmfz5"),
                       {QStringLiteral("0"), QStringLiteral("z"), request.year.trimmed(),
                        request.month.trimmed()})) {
            *error = balances->ErrorText();
            return false;
        }
        for (balances->First(); !balances->Eof(); balances->Next()) {
            if (balances->AsDouble(QStringLiteral("slYE")) != 0 ||
                balances->AsDouble(QStringLiteral("jeYE")) != 0) {
                withBalance.insert(balances->AsInt64(QStringLiteral("fzdm1")));
            }
        }
    }

    DbConnection conn;
    if (!conn.Open(GetDbFullName(request.toDb))) {
        *error = conn.ErrorText();
        return false;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        *error = tx.ErrorText();
        return false;
    }
    std::unique_ptr<DbQuery> existing;
    std::unique_ptr<DbQuery> shape;
    if (!OpenQueryInConn(existing, conn, QStringLiteral("select id,bh,mc from fzkmGL")) ||
        !OpenQueryInConn(shape, conn, QStringLiteral("select * from fzkmGL where 0"))) {
        *error = (existing->IsOpen() ? shape : existing)->ErrorText();
        return false;
    }
    std::set<std::pair<qint64, QString>> have;
    for (existing->First(); !existing->Eof(); existing->Next()) {
        have.emplace(existing->AsInt64(QStringLiteral("bh")),
                     existing->AsString(QStringLiteral("mc")));
    }
    // The columns both tables have, matched without regard to case; the target's spelling is
    // used.  Names come from the two schemas, never from the operator.
    QStringList targetColumns;
    QList<int> sourceIndexes;
    for (const QString& name : shape->FieldNames()) {
        const int index = source->FieldIndex(name);
        if (index >= 0 && name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0) {
            targetColumns << DbSchema::QuoteIdentifier(name);
            sourceIndexes << index;
        }
    }
    const QString insert =
        QStringLiteral("INSERT INTO fzkmGL (") + targetColumns.join(QStringLiteral(", ")) +
        QStringLiteral(") VALUES (") +
        QStringList(targetColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
        QStringLiteral(")");
    if (started) {
        started(source->RecordCount());
    }
    for (source->First(); !source->Eof(); source->Next()) {
        const qint64 bh = source->AsInt64(QStringLiteral("bh"));
        const QString mc = source->AsString(QStringLiteral("mc"));
        const bool skip = have.count({bh, mc}) > 0 ||
                          (request.onlyWithBalance &&
                           withBalance.count(source->AsInt64(QStringLiteral("ID"))) == 0);
        if (!skip) {
            QVariantList values;
            for (int index : sourceIndexes) {
                values << source->Record().Value(index);
            }
            if (!conn.Exec(insert, values, error)) {
                return false;
            }
            ++*count;
        }
        if (step) {
            step();
        }
    }
    if (!tx.Commit()) {
        *error = tx.ErrorText();
        *count = 0;
        return false;
    }
    return true;
}
