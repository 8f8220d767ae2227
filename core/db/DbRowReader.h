#pragma once
// Reading the rows of a statement one at a time without keeping them, for a caller that turns a
// large result into a compact form of its own (a ledger of a hundred thousand rows read into a
// few numbers a row).  DbQuery (through OpenQuery) keeps every row instead.
//
// The statement runs as OpenQuery runs it: the values bound by position to the parameters of the
// saved queries it reads, then to its own "?" placeholders.  ReadRows takes a connection of the
// layer on the database named by its bare file name (under SysDataDir) or a full path;
// ReadRowsInConn runs on a connection the caller holds, seeing its open transaction.

#include <functional>
#include <string_view>

#include <QString>
#include <QVariantList>

class DbConnection;
struct sqlite3_stmt;

// The current row of a statement being read; valid only inside the call that hands it over.
class DbRow {
public:
    explicit DbRow(sqlite3_stmt* stmt) : stmt_(stmt) {}

    int ColumnCount() const;
    // The column of `name` (letters a to z in any case), the first of equal names; -1 for none.
    int ColumnIndex(const QString& name) const;

    bool IsNull(int col) const;
    // The kind of value SQLite holds: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or
    // SQLITE_NULL.
    int Type(int col) const;
    // The value as SQLite converts it: Null gives 0, a text its leading number.
    qint64 Int(int col) const;
    double Double(int col) const;
    // The value as UTF-8 text (empty for Null), valid until the next row.
    std::string_view Utf8(int col) const;
    // The value as text (empty for Null).
    QString Text(int col) const;

private:
    sqlite3_stmt* stmt_;
};

// Runs `sql` with `params` on the database and calls `row` for each row, in the statement's
// order.  `start` is called once before the rows, with the columns known.  False, with the reason
// in `*error`, when the database cannot be opened or the statement fails, possibly after some rows
// were handed over: the caller then drops what it took from them.
[[nodiscard]] bool ReadRows(const QString& dbFile, const QString& sql, const QVariantList& params,
                            const std::function<void(const DbRow&)>& start,
                            const std::function<void(const DbRow&)>& row, QString* error = nullptr);

// As ReadRows, for a statement that passes once over much of the file (a month's balances of the
// whole chart, say): while it runs, the connection keeps at most `cacheKb` KiB of the file's pages
// (and sorts in about as much before it spills to a temporary file), its own limit again
// afterwards.  A pass that reads each page once gains nothing from keeping them.
[[nodiscard]] bool ReadRowsSparingCache(const QString& dbFile, int cacheKb, const QString& sql,
                                        const QVariantList& params,
                                        const std::function<void(const DbRow&)>& start,
                                        const std::function<void(const DbRow&)>& row,
                                        QString* error = nullptr);

// As ReadRows, on the caller's open connection; `onRow` returns false to stop reading (still a
// success).  Also false when the connection is closed or its database file was replaced.
[[nodiscard]] bool ReadRowsInConn(DbConnection& conn, const QString& sql,
                                  const QVariantList& params,
                                  const std::function<bool(const DbRow&)>& onRow,
                                  QString* error = nullptr);

// The data version of the caller's open connection (PRAGMA data_version): it changes whenever
// another connection commits a write to the database, never for the connection's own writes.
// False, with the reason, as ReadRowsInConn.
[[nodiscard]] bool ReadDataVersion(DbConnection& conn, qint64* version, QString* error = nullptr);
