#pragma once
// One SQL statement prepared on a connection of the database layer (internal to the layer).
//
// Preparing does what every statement of the layer needs (once per text and connection: a
// read-only statement, and one that inserts, changes or deletes rows, is kept prepared on its
// connection, DbConnectionPool.h): "left(" and "right("
// become calls of the registered functions (SqlText.h); the saved queries that the statement reads
// are found (SQLite tells which tables and views a statement reads while it prepares it); and the
// caller's values are bound by position, first to the parameters of those saved queries (merged as
// SavedQueries.h describes, in the order the statement names them; qp() reads them while the
// statement runs) and then to the statement's own "?" placeholders.  Values beyond those needed
// are ignored; too few is an error.

#include <utility>
#include <vector>

#include <QString>
#include <QVariant>

#include "core/db/DbConnectionPool.h"

struct sqlite3_stmt;

namespace DbDetail {

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares the one statement of `sql` and binds `values`.  False, with the reason in
    // `*error`, for a syntax or schema error, a text holding more than one statement or none,
    // too few values, or a value that does not convert to its parameter's type.
    [[nodiscard]] bool Prepare(ConnectionState& state, const QString& sql,
                               const QVariantList& values, QString* error);

    sqlite3_stmt* Handle() const { return stmt_; }
    const std::vector<Read>& Reads() const { return reads_; }
    // The statement's text as given to SQLite (for messages).
    const QString& Sql() const { return sql_; }

    // sqlite3_step; the result code.
    int Step();
    // True when SQLite had to prepare the statement again while it ran because the schema
    // changed since it was kept: what was found out about it may be out of date.  The caller runs
    // it again; it is then prepared anew.  A statement SQLite compiled again for another reason
    // (preparing any statement with the layer's watch on what it reads expires every statement
    // kept on the connection) ran the same program on the same schema: its rows stand.
    bool Reprepared() const;
    // The error text of the last failed step, with the statement.
    QString StepError() const;

    // Finalizes the statement and clears the connection's parameter values.
    void Finish();

private:
    // SQLite compiled the statement again since it was prepared or kept.
    bool Recompiled() const;
    bool PrepareOnce(ConnectionState& state, const QString& sql, const QVariantList& values,
                     QString* error, bool useKept);
    // Takes the statement out of the connection's kept statements (Finish then finalizes it).
    void Forget();

    ConnectionState* state_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;  // stmt_ belongs to the connection's kept statements
    bool kept_ = false;    // it was found among them (not prepared by this call)
    int reprepares_ = 0;
    int schemaVersion_ = -1;  // the schema version it was prepared at
    std::vector<Read> reads_;
    QString sql_;
};

// Runs every statement of a script in order; saved queries with parameters cannot be read from
// a script.  Stops at the first failure: false with the reason (statements before it stay run).
[[nodiscard]] bool ExecScript(ConnectionState& state, const QString& script, QString* error);

// The objects that "SELECT * FROM <name>" reads, with their innermost views.
[[nodiscard]] bool CollectReads(ConnectionState& state, const QString& sql,
                                std::vector<Read>* reads, QString* error);

// The authorizer every connection of the layer keeps installed (user data: its ConnectionState):
// while a statement is prepared it collects the objects the statement reads into the state's
// `collecting`, and it allows everything.
int ReadsAuthorizer(void* data, int action, const char* arg3, const char* arg4,
                    const char* database, const char* view);

// Binds one value to a "?" placeholder (1-based): null, whole numbers, booleans (as 0 and 1),
// doubles, texts and byte arrays; anything else as its text.
int BindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

// The value of one result column as a QVariant: integer (qlonglong), double, text, bytes or null.
QVariant ColumnValue(sqlite3_stmt* stmt, int column);

// "语句执行出错：<SQLite's message>" followed by the statement on its own line.
QString SqlError(const QString& message, const QString& sql);

}  // namespace DbDetail
