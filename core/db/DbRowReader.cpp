/*
 * Runs a statement and hands its rows one at a time to a callback while SQLite still holds them,
 * so no row is kept here. The pooled readers meet in ReadPooled, which borrows a connection, may
 * lower its page cache for the read, and gives the connection back. Reads on a caller's own
 * connection skip that step. Both paths end in Walk, which prepares, steps and reports failures.
 * DbRow is a thin view of the statement's current row and must not be kept past the callback.
 */
#include "core/db/DbRowReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbStatement.h"
#include "core/db/MyDBUtils.h"

int DbRow::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

// Scans the column names on each call, so a caller with many rows does better to look up its
// indexes once, in `start`.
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

// Ask this or Type before Int, Double, Text or Utf8 on the same column: once SQLite has converted
// a value, the type it reports is undefined.
bool DbRow::IsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

int DbRow::Type(int col) const {
    return sqlite3_column_type(stmt_, col);
}

qint64 DbRow::Int(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

double DbRow::Double(int col) const {
    return sqlite3_column_double(stmt_, col);
}

QString DbRow::Text(int col) const {
    const std::string_view text = Utf8(col);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view DbRow::Utf8(int col) const {
    // The text is fetched before its length, because fetching may convert the value to UTF-8 and
    // the byte count must be that of the converted text.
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

// Steps the statement on the connection, handing each row to `onRow` until it returns false.
bool Walk(DbDetail::ConnectionState& state, const QString& sql, const QVariantList& params,
          const std::function<void(const DbRow&)>& start,
          const std::function<bool(const DbRow&)>& onRow, QString* error) {
    if (!DbDetail::SameFileOnDisk(state)) {
        return Fail(error,
                    QStringLiteral("数据库文件 %1 已被替换或删除，请重新打开").arg(state.path));
    }
    // One restart at most: only the first pass looks for a re-prepared statement, and the second
    // reads on to its result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DbDetail::Statement statement;
        QString why;
        if (!statement.Prepare(state, sql, params, &why)) {
            return Fail(error, why);
        }
        int rc = statement.Step();
        // A statement kept prepared from before a change of the schema is prepared again when it
        // first steps; what was found out about it is then read afresh, before any row is seen.
        if (attempt == 0 && statement.Reprepared()) {
            statement.Finish();
            continue;
        }
        const DbRow row(statement.Handle());
        // Called after the first step whatever that step returned, so `start` also runs for an
        // empty result or one whose first step failed.
        if (start) {
            start(row);
        }
        while (rc == SQLITE_ROW) {
            // A callback that has seen enough ends the read as a success; the remaining rows are
            // never stepped.
            if (!onRow(row)) {
                return true;
            }
            rc = statement.Step();
        }
        if (rc != SQLITE_DONE) {
            return Fail(error, statement.StepError());
        }
        return true;
    }
    return Fail(error, QStringLiteral("数据库结构在读取时改变"));
}

// The connection's page-cache limit (PRAGMA cache_size: pages, or KiB when negative); nothing
// when it cannot be read.
std::optional<sqlite3_int64> CacheSize(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<sqlite3_int64> size;
    if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        size = sqlite3_column_int64(stmt, 0);
    }
    // Also reached when the prepare failed and `stmt` is still null, which sqlite3_finalize
    // accepts as a no-op.
    sqlite3_finalize(stmt);
    return size;
}

bool SetCacheSize(sqlite3* db, sqlite3_int64 size) {
    const std::string sql = "PRAGMA cache_size = " + std::to_string(size);
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ReadPooled(const QString& dbFile, std::optional<int> cacheKb, const QString& sql,
                const QVariantList& params, const std::function<void(const DbRow&)>& start,
                const std::function<void(const DbRow&)>& row, QString* error) {
    const QString full = GetDbFullName(dbFile);
    QString why;
    DbDetail::StatePtr state = DbDetail::Acquire(full, &why);
    if (!state) {
        return Fail(error, why);
    }
    // The connection's own limit, given back after the read (also after a failure).
    std::optional<sqlite3_int64> ownCache;
    if (cacheKb) {
        ownCache = CacheSize(state->db);
        if (ownCache && !SetCacheSize(state->db, -static_cast<sqlite3_int64>(*cacheKb))) {
            ownCache.reset();
        }
    }
    // The pooled readers offer no early stop, so the wrapper answers true for each row.
    const bool ok = Walk(
        *state, sql, params, start,
        [&row](const DbRow& r) {
            row(r);
            return true;
        },
        error);
    if (ownCache) {
        // Must come before Release, or the next borrower of this connection could inherit the
        // small limit.
        SetCacheSize(state->db, *ownCache);
    }
    DbDetail::Release(std::move(state));
    return ok;
}

}  // namespace

bool ReadRows(const QString& dbFile, const QString& sql, const QVariantList& params,
              const std::function<void(const DbRow&)>& start,
              const std::function<void(const DbRow&)>& row, QString* error) {
    return ReadPooled(dbFile, std::nullopt, sql, params, start, row, error);
}

bool ReadRowsSparingCache(const QString& dbFile, int cacheKb, const QString& sql,
                          const QVariantList& params,
                          const std::function<void(const DbRow&)>& start,
                          const std::function<void(const DbRow&)>& row, QString* error) {
    // Keeps the value at 1 KiB or more: a negative argument would turn positive when negated in
    // ReadPooled, and SQLite would then count pages instead of KiB.
    return ReadPooled(dbFile, std::max(cacheKb, 1), sql, params, start, row, error);
}

bool ReadRowsInConn(DbConnection& conn, const QString& sql, const QVariantList& params,
                    const std::function<bool(const DbRow&)>& onRow, QString* error) {
    if (!conn.IsOpen()) {
        return Fail(error, QStringLiteral("数据库连接没有打开"));
    }
    // No `start` here; Walk skips an empty one.
    return Walk(*conn.State(), sql, params, nullptr, onRow, error);
}

bool ReadDataVersion(DbConnection& conn, qint64* version, QString* error) {
    return ReadRowsInConn(
        conn, QStringLiteral("PRAGMA data_version"), {},
        [version](const DbRow& row) {
            *version = row.Int(0);
            return true;
        },
        error);
}
