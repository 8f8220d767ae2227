#include "core/db/DbRowReader.h"

#include <sqlite3.h>

#include "core/db/DbConnectionPool.h"
#include "core/db/DbStatement.h"
#include "core/db/MyDBUtils.h"

int DbRow::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

int DbRow::ColumnIndex(const QString& name) const {
    const int count = ColumnCount();
    for (int c = 0; c < count; ++c) {
        if (name.compare(QString::fromUtf8(sqlite3_column_name(stmt_, c)), Qt::CaseInsensitive) ==
            0) {
            return c;
        }
    }
    return -1;
}

bool DbRow::IsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

qint64 DbRow::Int(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

double DbRow::Double(int col) const {
    return sqlite3_column_double(stmt_, col);
}

std::string_view DbRow::Utf8(int col) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (text == nullptr) {
        return {};
    }
    return {text, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))};
}

namespace {

bool Fail(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

bool ReadWith(DbDetail::ConnectionState& state, const QString& sql, const QVariantList& params,
              const std::function<void(const DbRow&)>& start,
              const std::function<void(const DbRow&)>& row, QString* error, bool retried) {
    if (!DbDetail::SameFileOnDisk(state)) {
        return Fail(error,
                    QStringLiteral("数据库文件 %1 已被替换或删除，请重新打开").arg(state.path));
    }
    DbDetail::Statement statement;
    QString why;
    if (!statement.Prepare(state, sql, params, &why)) {
        return Fail(error, why);
    }
    const DbRow current(statement.Handle());
    if (start) {
        start(current);
    }
    int rc = SQLITE_ROW;
    while ((rc = statement.Step()) == SQLITE_ROW) {
        row(current);
    }
    if (statement.Reprepared() && !retried) {
        // The schema changed under a statement prepared earlier: run it again, prepared anew.
        statement.Finish();
        return ReadWith(state, sql, params, start, row, error, true);
    }
    if (rc != SQLITE_DONE) {
        return Fail(error, statement.StepError());
    }
    return true;
}

}  // namespace

bool ReadRows(const QString& dbFile, const QString& sql, const QVariantList& params,
              const std::function<void(const DbRow&)>& start,
              const std::function<void(const DbRow&)>& row, QString* error) {
    const QString full = GetDbFullName(dbFile);
    QString why;
    DbDetail::StatePtr state = DbDetail::Acquire(full, &why);
    if (!state) {
        return Fail(error, why);
    }
    const bool ok = ReadWith(*state, sql, params, start, row, error, false);
    DbDetail::Release(std::move(state));
    return ok;
}
