#pragma once
// A query: the rows of one SELECT, read into memory when it opens.  Every window and routine that
// reads the books holds its rows in one of these: the login window its operators (urGL), a
// chooser its account sets (ztGL), a ledger the rows of a saved query.  It is opened by
// OpenQuery (MyDBUtils.h) or OpenQueryInConn, kept in the caller's variable
// (std::unique_ptr<DbQuery>) and released by CloseQuery.
//
// What it offers:
// - the exact row count, and a cursor moved by First, Next, Prior, Last; Eof is true after the
//   last row (and on an empty result), Bof before the first;
// - the fields of the current row by name, without regard to letter case, as QVariant (an
//   integer as qlonglong, a double, a text, or null) or typed (AsString, AsInt, AsInt64,
//   AsDouble, AsBool; null reads as "", 0, 0.0, false);
// - an in-memory filter by a C++ predicate over a row, and a stable sort by fields, both over the
//   rows already read (nothing is queried again; a filter never becomes SQL text);
// - Locate, which moves the cursor to the first shown row with a given value or predicate;
// - editing: Edit the current row or Append a new one, SetValue, then Post writes it at once with
//   bound values (an INSERT or an UPDATE of exactly that one row) and reads the written row back;
//   Delete removes the current row from the table.
//
// Which rows can be edited: a query whose result columns all come from one table that the
// statement reads itself (not through a view); columns that are expressions are read-only.  The
// row written is found by its key: the fields given to SetKeyFields, else the table's primary
// key, else a unique index, when the result holds all their columns; else by the values of all
// its columns as read.  A write that finds no row (another program changed or deleted it) or
// more than one fails and changes nothing.
//
// Failures never pass as success: a query that cannot be opened stays in the caller's variable,
// closed, with the reason in ErrorText(); a Post or Delete that fails returns false with the
// reason and leaves both the table and the rows in memory as they were (a failed Post keeps the
// pending values, so the caller may correct them or Cancel).
//
// Asking for a field the result does not have, or SetValue outside Edit/Append, is a programming
// error and throws (std::out_of_range, std::logic_error): it must never read as an empty value.
// A field of no current row (an empty result, the cursor at Eof or Bof) reads as null.

#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "core/db/DbRowStore.h"

class DbConnection;
class DbQuery;

namespace DbDetail {
struct ConnectionState;
}

// One row of a query, for filter predicates, sorting and reading rows other than the current one.
class DbRecord {
public:
    DbRecord() = default;
    DbRecord(const DbQuery* query, int row) : query_(query), row_(row) {}

    // False for "no row" (the cursor at Eof or Bof).
    bool IsValid() const { return query_ != nullptr && row_ >= 0; }

    QVariant Value(const QString& field) const;  // throws std::out_of_range for an unknown field
    QVariant Value(int fieldIndex) const;
    bool IsNull(const QString& field) const;
    QString AsString(const QString& field) const;
    int AsInt(const QString& field) const;
    qint64 AsInt64(const QString& field) const;
    double AsDouble(const QString& field) const;
    bool AsBool(const QString& field) const;

private:
    const DbQuery* query_ = nullptr;
    int row_ = -1;  // index among all rows read, -1 for none
};

class DbQuery {
public:
    enum class State {
        Closed,  // never opened, failed to open, or closed
        Browse,  // open; the cursor moves over the shown rows
        Edit,    // the current row has pending values (Edit)
        Insert,  // a new row has pending values (Append)
    };
    using RowPredicate = std::function<bool(const DbRecord&)>;
    struct SortKey {
        QString field;
        bool descending = false;
    };
    struct LocateOptions {
        bool caseInsensitive = false;  // texts compare without regard to the case of A to Z
        bool partialKey = false;       // a text matches when it begins with the value sought
    };

    DbQuery();
    ~DbQuery();
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;

    // ---- opening ----
    // Runs `sql` on the database file `fullName` with a connection of its own and reads every
    // row; `params` are bound by position (saved-query parameters first, then "?" placeholders;
    // values beyond those needed are ignored).  Edits are later written with a connection of
    // their own too.  False, with ErrorText(), when the file cannot be opened or the statement
    // fails; the query is then closed and holds no row.
    [[nodiscard]] bool Open(const QString& fullName, const QString& sql,
                            const QVariantList& params = {});
    // The same on a connection the caller holds (it sees the connection's open transaction);
    // edits are written through that connection while it is open.
    [[nodiscard]] bool Open(DbConnection& conn, const QString& sql,
                            const QVariantList& params = {});
    // Runs the same statement with the same values again; filter and sort are kept and applied
    // to the new rows, the cursor goes to the first row.
    [[nodiscard]] bool Requery();
    // Drops the rows and pending edits.
    void Close();

    bool IsOpen() const { return state_ != State::Closed; }
    State CurrentState() const { return state_; }
    const QString& ErrorText() const { return error_; }
    const QString& Sql() const { return sql_; }
    const QString& FileName() const { return fileName_; }
    const QVariantList& Params() const { return params_; }

    // ---- fields ----
    int FieldCount() const { return static_cast<int>(names_.size()); }
    QString FieldName(int index) const;
    // Index of the field (any letter case), -1 when the result has none; the first of equal names.
    int FieldIndex(const QString& name) const;
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    QStringList FieldNames() const;

    // ---- rows and cursor (over the rows the filter shows, in sort order) ----
    int RecordCount() const { return static_cast<int>(visible_.size()); }
    bool IsEmpty() const { return visible_.empty(); }
    // 1-based number of the current row among the shown rows; 0 when there is none.
    int RecNo() const;
    void First();
    void Last();
    void Next();   // past the last row: Eof
    void Prior();  // before the first row: Bof
    bool Eof() const;
    bool Bof() const;
    // Moves to the shown row `recNo` (1-based); false, cursor unchanged, when there is none.
    bool MoveTo(int recNo);

    DbRecord Record() const;             // the current row (invalid when none)
    DbRecord RecordAt(int recNo) const;  // a shown row, 1-based (invalid when none)
    QVariant ValueAt(int recNo, int fieldIndex) const;

    // Fields of the current row; during Edit or Append the pending values.
    QVariant Value(const QString& field) const;
    bool IsNull(const QString& field) const;
    QString AsString(const QString& field) const;
    int AsInt(const QString& field) const;
    qint64 AsInt64(const QString& field) const;
    double AsDouble(const QString& field) const;
    bool AsBool(const QString& field) const;

    // ---- filter and sort (in memory; a pending edit is cancelled first) ----
    // Shows only the rows for which `predicate` is true; the cursor goes to the first of them.
    void SetFilter(RowPredicate predicate);
    void ClearFilter();
    bool IsFiltered() const { return static_cast<bool>(filter_); }
    // Orders the rows by the fields (stable: equal rows keep their order) as SQLite orders them
    // with the GBK collation: nulls first, then numbers by value (integers and reals exactly),
    // then texts in GBK order (DbFunctions::CompareGbk), then blobs byte by byte.  The cursor
    // stays on its row.  Throws std::out_of_range for an unknown field.
    void SortBy(const std::vector<SortKey>& keys);
    void SortBy(const QString& field, bool descending = false) {
        SortBy({SortKey{field, descending}});
    }
    void ClearSort();  // back to the order of the statement

    // Moves to the first shown row whose field equals `value` (numbers by value, texts as the
    // options say); false, cursor unchanged, when none does.
    bool Locate(const QString& field, const QVariant& value) {
        return Locate(field, value, LocateOptions());
    }
    bool Locate(const QString& field, const QVariant& value, LocateOptions options);
    bool Locate(const RowPredicate& predicate);

    // ---- editing ----
    // The fields that identify a row of the table when it is written (see above).
    void SetKeyFields(const QStringList& fields);
    // True when the rows can be edited (see above).
    bool CanModify() const { return !baseTable_.isEmpty(); }
    // The table that edits are written to; empty when the query cannot be edited.
    const QString& BaseTable() const { return baseTable_; }

    // Starts editing the current row; false (with ErrorText()) when there is no current row or
    // the query cannot be edited.  During Edit the row's values are those being edited.
    [[nodiscard]] bool Edit();
    // Starts a new row (all fields null: the table's defaults apply to those not set); false
    // when the query cannot be edited.
    [[nodiscard]] bool Append();
    // Sets a pending value.  Throws std::logic_error outside Edit/Append.
    void SetValue(const QString& field, const QVariant& value);
    // Writes the pending values: the new row is inserted (and shown after the last row, current),
    // or the edited row is updated, with only the fields that were set; then the row is read back
    // from the table (defaults, new key).  True with nothing to do in Browse.  False with
    // ErrorText() and nothing changed (see above).
    [[nodiscard]] bool Post();
    // Drops the pending values.
    void Cancel();
    // Deletes the current row from the table and from the rows; the cursor moves to the next
    // shown row (or the new last one).  False with ErrorText() and nothing changed.
    [[nodiscard]] bool Delete();

private:
    friend class DbRecord;
    bool OpenWith(const std::shared_ptr<DbDetail::ConnectionState>& state, const QString& sql,
                  const QVariantList& params, bool retried = false);
    bool Fail(const QString& why);
    void Rebuild(int keepRow);
    int CurrentRow() const;  // index among all rows, -1 for none
    int RequireField(const QString& name) const;
    QVariant RowValue(int row, int column) const;
    std::shared_ptr<DbDetail::ConnectionState> WriteConnection(bool* borrowed, QString* error);
    void ReturnConnection(std::shared_ptr<DbDetail::ConnectionState> state, bool borrowed);
    // The columns that find the row being written (cached); FindKeyColumns reads them.
    bool KeyColumns(DbDetail::ConnectionState& state, std::vector<int>* keys, QString* error);
    bool FindKeyColumns(DbDetail::ConnectionState& state, std::vector<int>* keys, QString* error);
    bool RunWrite(DbDetail::ConnectionState& state, const QString& sql, const QVariantList& params,
                  std::vector<QVariant>* returned, QString* error);

    State state_ = State::Closed;
    QString error_;
    QString fileName_;
    QString sql_;
    QVariantList params_;
    std::weak_ptr<DbDetail::ConnectionState> callerConn_;  // set when opened on a held connection
    std::weak_ptr<const void> callerSession_;              // alive while that connection is open
    bool onCallerConn_ = false;

    std::vector<QString> names_;
    QHash<QString, int> index_;          // lower-cased name -> first column of that name
    std::vector<QString> originColumn_;  // column of baseTable_ each field comes from, or empty
    QString baseTable_;
    QStringList keyFields_;
    // The key columns KeyColumns found for the query as open; read at the first write and kept
    // until the query is closed, opened again or given other key fields.
    std::vector<int> keyColumns_;
    bool keyColumnsKnown_ = false;

    DbDetail::RowStore rows_;   // every row read, compactly (DbRowStore.h)
    std::vector<int> visible_;  // shown rows (indices into rows_) in display order
    int cur_ = 0;               // position in visible_: -1 Bof, size() Eof

    RowPredicate filter_;
    std::vector<SortKey> sort_;

    int editRow_ = -1;  // row being edited (Edit), -1 for a new row (Insert)
    std::vector<QVariant> pending_;
    std::vector<bool> changed_;
};
