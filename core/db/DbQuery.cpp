/*
 * Runs a statement to its end, copies the result rows into memory and lets the statement and a
 * borrowed connection go, so browsing, filtering and sorting work on the copy. rows_ keeps the
 * records as fetched; visible_ lists the row numbers that pass the filter, in sort order; cur_ is
 * a position in visible_, not a row number. Edit or Append opens a buffer (pending_, changed_),
 * SetValue fills it, and Post writes it and stores what the database returned. Moving the cursor
 * drops a buffer not yet posted. A failed opening closes the query; a failed write leaves result
 * and buffer as they were.
 */
#include "core/db/DbQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFunctions.h"
#include "core/db/DbSchema.h"
#include "core/db/DbStatement.h"

namespace {

// An invalid variant (no such row or field) and a valid one that holds null count alike, so the
// conversions below need one test only.
bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString ToStr(const QVariant& v) {
    if (IsNullValue(v)) {
        return {};
    }
    // Fifteen significant digits hide the binary remainder of a sum: 0.1 + 0.2 gives "0.3", not
    // "0.30000000000000004", and 2.0 gives "2".
    if (v.typeId() == QMetaType::Double) {
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

qint64 ToInt64(const QVariant& v) {
    if (IsNullValue(v)) {
        return 0;
    }
    // Rounds to the nearest whole number, halves away from zero (2.5 gives 3, -2.5 gives -3);
    // infinity and NaN give 0.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return std::isfinite(d) ? static_cast<qint64>(std::llround(d)) : 0;
    }
    // Text is read as a whole number first, because going through a double would lose digits above
    // 2^53. Only then is it tried as a fraction: "12.6" gives 13, "abc" gives 0.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString text = v.toString().trimmed();
        const qint64 n = text.toLongLong(&ok);
        if (ok) {
            return n;
        }
        const double d = text.toDouble(&ok);
        return ok && std::isfinite(d) ? static_cast<qint64>(std::llround(d)) : 0;
    }
    return v.toLongLong();
}

double ToDouble(const QVariant& v) {
    if (IsNullValue(v)) {
        return 0.0;
    }
    // Surrounding blanks are ignored; text that is no number counts as 0.0.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return v.toDouble();
}

bool ToBool(const QVariant& v) {
    if (IsNullValue(v)) {
        return false;
    }
    // Numeric text follows its value ("0.0" is false, "2" is true). Of other text only "true" and
    // "yes", in either case, are true, so "on" is false.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok) {
            return d != 0.0;
        }
        return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
               text.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
    }
    return ToDouble(v) != 0.0;
}

// Compares table and column names without regard to case, since a statement or key list may spell
// them differently from the schema.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- DbRecord ----------------------------------------------------------------------------------

QVariant DbRecord::Value(const QString& field) const {
    if (query_ == nullptr) {
        return QVariant();
    }
    // The name is looked up before the row is tested, so a misspelled field throws even on an
    // empty result instead of passing for null. Only a record without a query skips the lookup.
    const int index = query_->RequireField(field);
    return row_ >= 0 ? query_->RowValue(row_, index) : QVariant();
}

// Unlike the lookup by name this one does not throw: an index out of range gives an invalid
// variant, which the conversions treat as null.
QVariant DbRecord::Value(int fieldIndex) const {
    if (!IsValid() || fieldIndex < 0 || fieldIndex >= query_->FieldCount()) {
        return QVariant();
    }
    return query_->RowValue(row_, fieldIndex);
}

bool DbRecord::IsNull(const QString& field) const {
    return IsNullValue(Value(field));
}
QString DbRecord::AsString(const QString& field) const {
    return ToStr(Value(field));
}
int DbRecord::AsInt(const QString& field) const {
    return static_cast<int>(ToInt64(Value(field)));
}
qint64 DbRecord::AsInt64(const QString& field) const {
    return ToInt64(Value(field));
}
double DbRecord::AsDouble(const QString& field) const {
    return ToDouble(Value(field));
}
bool DbRecord::AsBool(const QString& field) const {
    return ToBool(Value(field));
}

// ---- DbQuery: opening --------------------------------------------------------------------------

DbQuery::DbQuery() = default;
DbQuery::~DbQuery() = default;

// Filter, sorting and key fields belong to the former statement and go with it. The connection is
// borrowed only for this call: OpenWith reads the whole result, so it can be released whether the
// opening succeeded or not.
bool DbQuery::Open(const QString& fullName, const QString& sql, const QVariantList& params) {
    filter_ = nullptr;
    sort_.clear();
    keyFields_.clear();
    callerConn_.reset();
    callerSession_.reset();
    onCallerConn_ = false;
    fileName_ = fullName;
    QString why;
    DbDetail::StatePtr state = DbDetail::Acquire(fullName, &why);
    if (!state) {
        // The statement is kept although nothing was opened, so that Requery can try the same one
        // again, for instance once a lock is gone.
        Close();
        sql_ = sql;
        params_ = params;
        return Fail(why);
    }
    const bool ok = OpenWith(state, sql, params);
    DbDetail::Release(std::move(state));
    return ok;
}

// Works on the caller's connection without keeping it alive: the query holds weak references to
// its state and session, and Requery and the writes test them each time.
bool DbQuery::Open(DbConnection& conn, const QString& sql, const QVariantList& params) {
    filter_ = nullptr;
    sort_.clear();
    keyFields_.clear();
    callerConn_ = conn.State();
    callerSession_ = conn.Session();
    // Set before the test for an open connection, so that after a failure here Requery does not
    // turn to a pooled connection of the same file.
    onCallerConn_ = true;
    fileName_ = conn.FileName();
    if (!conn.IsOpen()) {
        Close();
        sql_ = sql;
        params_ = params;
        return Fail(QStringLiteral("数据库连接没有打开"));
    }
    return OpenWith(conn.State(), sql, params);
}

// Runs the kept statement again with the same parameters. Filter, sorting and key fields stay in
// force, as Rebuild applies them to the new rows; the cursor goes to the first visible record.
bool DbQuery::Requery() {
    if (sql_.isEmpty()) {
        return Fail(QStringLiteral("查询没有语句"));
    }
    if (onCallerConn_) {
        // Both references must be alive: the state object may outlast the session the caller
        // opened, and then it must not be used any more.
        DbDetail::StatePtr state = callerSession_.expired() ? nullptr : callerConn_.lock();
        if (!state) {
            return Fail(QStringLiteral("查询所用的数据库连接已关闭"));
        }
        return OpenWith(state, sql_, params_);
    }
    QString why;
    DbDetail::StatePtr state = DbDetail::Acquire(fileName_, &why);
    if (!state) {
        Close();
        return Fail(why);
    }
    const bool ok = OpenWith(state, sql_, params_);
    DbDetail::Release(std::move(state));
    return ok;
}

bool DbQuery::OpenWith(const DbDetail::StatePtr& state, const QString& sql,
                       const QVariantList& params, bool retried) {
    // Close must come first and must leave sql_ and params_ alone, because Requery passes these
    // very members by reference.
    Close();
    sql_ = sql;
    params_ = params;
    // A connection goes on working on the file it opened even when that was deleted or replaced,
    // so without this test the query would read a vanished copy.
    if (!DbDetail::SameFileOnDisk(*state)) {
        return Fail(QStringLiteral("数据库文件 %1 已被替换或删除，请重新打开").arg(state->path));
    }
    DbDetail::Statement statement;
    QString why;
    if (!statement.Prepare(*state, sql, params, &why)) {
        return Fail(why);
    }
    sqlite3_stmt* stmt = statement.Handle();
    const int columns = sqlite3_column_count(stmt);
    QString table;
    bool oneTable = true;
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        names_.push_back(name);
        // SQLite names an origin only for a plain table column. For "SELECT id, price * 2 AS p
        // FROM t" originColumn_ becomes {"id", ""}: the empty entry marks a computed field, which
        // Post refuses to set.
        const char* origin = sqlite3_column_origin_name(stmt, c);
        const char* originTable = sqlite3_column_table_name(stmt, c);
        QString column;
        if (origin && originTable) {
            const QString t = QString::fromUtf8(originTable);
            if (table.isEmpty()) {
                table = t;
            } else if (!SameName(table, t)) {
                // Columns from two tables leave baseTable_ empty, as no single table could take
                // the write.
                oneTable = false;
            }
            column = QString::fromUtf8(origin);
        }
        originColumn_.push_back(column);
    }
    // The first of equal names wins.
    index_.clear();
    // Runs backwards so that a lower index overwrites a higher one: with "id" at 0 and again at 3,
    // the name ends at 0. The field at 3 can then be reached by its index only.
    for (int c = columns - 1; c >= 0; --c) {
        index_.insert(names_[static_cast<size_t>(c)].toLower(), c);
    }

    rows_.Reset(columns);
    int rc = SQLITE_ROW;
    while ((rc = statement.Step()) == SQLITE_ROW) {
        rows_.AppendFromStatement(stmt);
    }
    // Names and origins were read before the first step, so they may not fit a statement that was
    // prepared anew during it. The test stands before that of rc, so a failed run is repeated too;
    // `retried` limits this to one repetition.
    if (statement.Reprepared() && !retried) {
        // The schema changed under a statement prepared earlier: run it again, prepared anew.
        statement.Finish();
        return OpenWith(state, sql, params, true);
    }
    if (rc != SQLITE_DONE) {
        why = statement.StepError();
        return Fail(why);
    }
    // Origin names see through a view to the table beneath it, so they cannot tell the two apart.
    // The list of reads can: only a table read directly, not through a view, becomes the base
    // table.
    bool readsTableItself = false;
    for (const DbDetail::Read& r : statement.Reads()) {
        readsTableItself = readsTableItself || (r.view.isEmpty() && SameName(r.object, table));
    }
    if (oneTable && !table.isEmpty() && readsTableItself) {
        baseTable_ = table;
    }
    statement.Finish();
    state_ = State::Browse;
    error_.clear();
    Rebuild(-1);
    return true;
}

// Drops the result and all that was derived from it, the found key columns included. Statement,
// parameters, file name, filter, sorting and key fields stay, because Requery needs them.
void DbQuery::Close() {
    state_ = State::Closed;
    names_.clear();
    index_.clear();
    originColumn_.clear();
    baseTable_.clear();
    keyColumns_.clear();
    keyColumnsKnown_ = false;
    rows_.Clear();
    visible_.clear();
    cur_ = 0;
    editRow_ = -1;
    pending_.clear();
    changed_.clear();
}

// Used where an opening fails, since it closes the query. Edit, Append, Post and Delete set error_
// themselves instead, so that the result stays usable.
bool DbQuery::Fail(const QString& why) {
    QString kept = why;
    Close();
    error_ = kept;
    return false;
}

// ---- fields ------------------------------------------------------------------------------------

QString DbQuery::FieldName(int index) const {
    return index >= 0 && index < FieldCount() ? names_[static_cast<size_t>(index)] : QString();
}

// Gives -1 for an unknown name; index_ holds the names in lower case, so the case of `name` does
// not matter.
int DbQuery::FieldIndex(const QString& name) const {
    return index_.value(name.toLower(), -1);
}

QStringList DbQuery::FieldNames() const {
    QStringList list;
    for (const QString& n : names_) {
        list << n;
    }
    return list;
}

// For callers that name a field in code: an unknown one is a mistake in the program, so it throws,
// with the statement in the message, rather than returning an error.
int DbQuery::RequireField(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0) {
        throw std::out_of_range("DbQuery: no field \"" + name.toStdString() + "\" in \"" +
                                sql_.toStdString() + "\"");
    }
    return index;
}

QVariant DbQuery::RowValue(int row, int column) const {
    return rows_.Value(row, column);
}

// ---- rows and cursor ---------------------------------------------------------------------------

int DbQuery::CurrentRow() const {
    // cur_ may stand one place outside the list at either end: -1 after Prior on the first record,
    // the list's size after Next on the last. Both give -1. With visible_ {4, 0, 2} and cur_ 1 the
    // stored row is 0.
    if (cur_ < 0 || cur_ >= static_cast<int>(visible_.size())) {
        return -1;
    }
    return visible_[static_cast<size_t>(cur_)];
}

int DbQuery::RecNo() const {
    return CurrentRow() >= 0 ? cur_ + 1 : 0;
}

void DbQuery::First() {
    Cancel();
    cur_ = 0;
}

void DbQuery::Last() {
    Cancel();
    cur_ = visible_.empty() ? 0 : static_cast<int>(visible_.size()) - 1;
}

// Stops one past the last record, where Eof turns true, so a loop of First, Eof and Next sees each
// visible record once.
void DbQuery::Next() {
    Cancel();
    if (cur_ < static_cast<int>(visible_.size())) {
        ++cur_;
    }
}

void DbQuery::Prior() {
    Cancel();
    if (cur_ >= 0) {
        --cur_;
    }
    // An empty list has no place before its first record; cur_ goes back to 0, where First and
    // Last leave it too.
    if (visible_.empty()) {
        cur_ = 0;
    }
}

bool DbQuery::Eof() const {
    return visible_.empty() || cur_ >= static_cast<int>(visible_.size());
}

bool DbQuery::Bof() const {
    return visible_.empty() || cur_ < 0;
}

bool DbQuery::MoveTo(int recNo) {
    // A number out of range leaves both the cursor and an open edit untouched, hence the test
    // before Cancel.
    if (recNo < 1 || recNo > RecordCount()) {
        return false;
    }
    Cancel();
    cur_ = recNo - 1;
    return true;
}

// The record refers to a row of this query and holds no values itself. It shows the stored row,
// not the buffer of an open edit, and is good only until the result is reopened or Delete
// renumbers the rows.
DbRecord DbQuery::Record() const {
    return DbRecord(this, CurrentRow());
}

DbRecord DbQuery::RecordAt(int recNo) const {
    if (recNo < 1 || recNo > RecordCount()) {
        return DbRecord(this, -1);
    }
    return DbRecord(this, visible_[static_cast<size_t>(recNo - 1)]);
}

QVariant DbQuery::ValueAt(int recNo, int fieldIndex) const {
    return RecordAt(recNo).Value(fieldIndex);
}

QVariant DbQuery::Value(const QString& field) const {
    const int index = RequireField(field);
    // During Edit or Append the buffer is read, so a caller sees the values it has just set.
    if (state_ == State::Edit || state_ == State::Insert) {
        return pending_[static_cast<size_t>(index)];
    }
    return RowValue(CurrentRow(), index);
}

bool DbQuery::IsNull(const QString& field) const {
    return IsNullValue(Value(field));
}
QString DbQuery::AsString(const QString& field) const {
    return ToStr(Value(field));
}
int DbQuery::AsInt(const QString& field) const {
    return static_cast<int>(ToInt64(Value(field)));
}
qint64 DbQuery::AsInt64(const QString& field) const {
    return ToInt64(Value(field));
}
double DbQuery::AsDouble(const QString& field) const {
    return ToDouble(Value(field));
}
bool DbQuery::AsBool(const QString& field) const {
    return ToBool(Value(field));
}

// ---- filter and sort ---------------------------------------------------------------------------

void DbQuery::Rebuild(int keepRow) {
    // Makes visible_ anew: all row numbers, sorted, then filtered. Quantities 5, 2, 5, 1 sorted
    // descending give the order {0, 2, 1, 3}; a filter for more than 1 leaves {0, 2, 1}. The
    // stored rows themselves do not move.
    std::vector<int> order(static_cast<size_t>(rows_.Count()));
    std::iota(order.begin(), order.end(), 0);
    if (!sort_.empty()) {
        std::vector<std::pair<int, bool>> keys;
        for (const SortKey& k : sort_) {
            keys.emplace_back(FieldIndex(k.field), k.descending);
        }
        // The stable sort keeps records with equal keys in the order the database delivered them.
        // Equal rows must compare as false in both directions, so descending tests c > 0 instead
        // of negating the ascending answer.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (const auto& [column, descending] : keys) {
                const int c = rows_.Compare(a, b, column);
                if (c != 0) {
                    return descending ? c > 0 : c < 0;
                }
            }
            return false;
        });
    }
    visible_.clear();
    for (const int row : order) {
        // The filter runs while visible_ is half built, so a predicate must judge by the record it
        // gets, not by the query's cursor or record count.
        if (!filter_ || filter_(DbRecord(this, row))) {
            visible_.push_back(row);
        }
    }
    cur_ = 0;
    // keepRow is a stored row number, so the cursor follows its record to the new place. When the
    // filter hides that record, or with -1, it goes to the first.
    if (keepRow >= 0) {
        const auto it = std::find(visible_.begin(), visible_.end(), keepRow);
        if (it != visible_.end()) {
            cur_ = static_cast<int>(it - visible_.begin());
        }
    }
}

// Starts again at the first record, since the current one may no longer pass; ClearFilter can keep
// its record, as none disappears there.
void DbQuery::SetFilter(RowPredicate predicate) {
    Cancel();
    filter_ = std::move(predicate);
    Rebuild(-1);
}

void DbQuery::ClearFilter() {
    Cancel();
    const int row = CurrentRow();
    filter_ = nullptr;
    Rebuild(row);
}

void DbQuery::SortBy(const std::vector<SortKey>& keys) {
    // All names are checked before anything changes, so an unknown field throws with sorting,
    // cursor and open edit intact. An empty list of keys brings back the fetched order.
    for (const SortKey& k : keys) {
        RequireField(k.field);
    }
    Cancel();
    const int row = CurrentRow();
    sort_ = keys;
    Rebuild(row);
}

void DbQuery::ClearSort() {
    Cancel();
    const int row = CurrentRow();
    sort_.clear();
    Rebuild(row);
}

bool DbQuery::Locate(const QString& field, const QVariant& value, LocateOptions options) {
    const int column = RequireField(field);
    const Qt::CaseSensitivity cs =
        options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return Locate([&](const DbRecord& r) {
        const QVariant v = r.Value(column);
        // Null is found only by seeking null; it does not match an empty text or 0.
        if (IsNullValue(v) || IsNullValue(value)) {
            return IsNullValue(v) && IsNullValue(value);
        }
        // Two numbers are compared by value, so 2 finds 2.0, and partialKey plays no part. If
        // either side is text, both are compared as text: with partialKey "12" finds the number
        // 12.5.
        if (DbDetail::IsNumberValue(v) && DbDetail::IsNumberValue(value)) {
            return DbDetail::CompareValues(v, value) == 0;
        }
        const QString have = ToStr(v);
        const QString sought = ToStr(value);
        return options.partialKey ? have.startsWith(sought, cs) : have.compare(sought, cs) == 0;
    });
}

// Searches from the first visible record, not from the cursor. Without a match the cursor and an
// open edit stay as they are, because Cancel comes only after a hit.
bool DbQuery::Locate(const RowPredicate& predicate) {
    for (size_t pos = 0; pos < visible_.size(); ++pos) {
        if (predicate(DbRecord(this, visible_[pos]))) {
            Cancel();
            cur_ = static_cast<int>(pos);
            return true;
        }
    }
    return false;
}

// ---- editing -----------------------------------------------------------------------------------

void DbQuery::SetKeyFields(const QStringList& fields) {
    // Only remembers the names; FindKeyColumns checks them at the next write that needs them. The
    // columns found so far are forgotten, or that write would still use the old key.
    keyFields_ = fields;
    keyColumns_.clear();
    keyColumnsKnown_ = false;
}

bool DbQuery::Edit() {
    if (state_ == State::Closed) {
        error_ = QStringLiteral("查询没有打开");
        return false;
    }
    if (state_ != State::Browse) {
        error_ = QStringLiteral("请先保存或放弃正在编辑的记录");
        return false;
    }
    if (!CanModify()) {
        error_ = QStringLiteral("该查询的记录不能修改");
        return false;
    }
    const int row = CurrentRow();
    if (row < 0) {
        error_ = QStringLiteral("没有当前记录");
        return false;
    }
    // The buffer is a copy and the stored row keeps the values as read, by which Post finds the
    // record in the table. changed_ limits the UPDATE to the fields set.
    editRow_ = row;
    pending_ = rows_.Row(row);
    changed_.assign(names_.size(), false);
    state_ = State::Edit;
    return true;
}

bool DbQuery::Append() {
    if (state_ == State::Closed) {
        error_ = QStringLiteral("查询没有打开");
        return false;
    }
    if (state_ != State::Browse) {
        error_ = QStringLiteral("请先保存或放弃正在编辑的记录");
        return false;
    }
    if (!CanModify()) {
        error_ = QStringLiteral("该查询的记录不能修改");
        return false;
    }
    // Neither rows_ nor the cursor changes before Post, so Cancel leads back to the former record.
    // Fields left unset are not named in the INSERT and get the table's defaults.
    editRow_ = -1;
    pending_.assign(names_.size(), QVariant());
    changed_.assign(names_.size(), false);
    state_ = State::Insert;
    return true;
}

void DbQuery::SetValue(const QString& field, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert) {
        throw std::logic_error("DbQuery::SetValue outside Edit or Append (field \"" +
                               field.toStdString() + "\")");
    }
    const int index = RequireField(field);
    pending_[static_cast<size_t>(index)] = value;
    // Marks the field as set even when the value equals the old one, so Post writes it all the
    // same.
    changed_[static_cast<size_t>(index)] = true;
}

// Harmless in Browse and on a closed query, which stays closed; so the cursor methods can call it
// without a test.
void DbQuery::Cancel() {
    if (state_ == State::Edit || state_ == State::Insert) {
        state_ = State::Browse;
    }
    editRow_ = -1;
    pending_.clear();
    changed_.clear();
}

DbDetail::StatePtr DbQuery::WriteConnection(bool* borrowed, QString* error) {
    *borrowed = false;
    // A query opened on the caller's connection writes there too, so the write is part of a
    // transaction the caller has open on it. Otherwise a connection is borrowed for this one
    // write, and `borrowed` tells ReturnConnection to give it back.
    if (onCallerConn_) {
        DbDetail::StatePtr state = callerSession_.expired() ? nullptr : callerConn_.lock();
        if (!state) {
            *error = QStringLiteral("查询所用的数据库连接已关闭");
            return nullptr;
        }
        if (!DbDetail::SameFileOnDisk(*state)) {
            *error = QStringLiteral("数据库文件 %1 已被替换或删除，请重新打开").arg(state->path);
            return nullptr;
        }
        return state;
    }
    DbDetail::StatePtr state = DbDetail::Acquire(fileName_, error);
    *borrowed = state != nullptr;
    return state;
}

// The caller's connection was never borrowed, so it must not be handed to the pool.
void DbQuery::ReturnConnection(DbDetail::StatePtr state, bool borrowed) {
    if (borrowed) {
        DbDetail::Release(std::move(state));
    }
}

bool DbQuery::KeyColumns(DbDetail::ConnectionState& state, std::vector<int>* keys, QString* error) {
    if (keyColumnsKnown_) {
        *keys = keyColumns_;
        return true;
    }
    if (!FindKeyColumns(state, keys, error)) {
        return false;
    }
    keyColumns_ = *keys;
    keyColumnsKnown_ = true;
    return true;
}

// Looks for the fields that tell a record apart, in this order: the key fields set by the caller,
// the primary key, a unique index, all table columns of the result. With id as primary key and
// code unique, "SELECT code, name" lacks id, so code (field 0) becomes the key.
bool DbQuery::FindKeyColumns(DbDetail::ConnectionState& state, std::vector<int>* keys,
                             QString* error) {
    keys->clear();
    auto columnOf = [&](const QString& tableColumn) {
        for (int c = 0; c < FieldCount(); ++c) {
            // Compares the column's own name, not the field name, so "SELECT id AS nr" still finds
            // id.
            if (SameName(originColumn_[static_cast<size_t>(c)], tableColumn)) {
                return c;
            }
        }
        return -1;
    };
    if (!keyFields_.isEmpty()) {
        for (const QString& field : keyFields_) {
            const int c = FieldIndex(field);
            if (c < 0 || originColumn_[static_cast<size_t>(c)].isEmpty()) {
                *error = QStringLiteral("关键字段 %1 不是表 %2 的字段").arg(field, baseTable_);
                return false;
            }
            keys->push_back(c);
        }
        return true;
    }
    auto listOf = [&](const QString& sql, const QVariantList& params, QStringList* out) {
        DbDetail::Statement statement;
        if (!statement.Prepare(state, sql, params, error)) {
            return false;
        }
        int rc = SQLITE_ROW;
        while ((rc = statement.Step()) == SQLITE_ROW) {
            *out << DbDetail::ColumnValue(statement.Handle(), 0).toString();
        }
        if (rc != SQLITE_DONE) {
            *error = statement.StepError();
            return false;
        }
        return true;
    };
    // A key counts only with all its columns in the result: half of a compound key could match
    // several records. An empty list, as for a table without a declared primary key, is no key
    // either.
    auto allPresent = [&](const QStringList& columns) {
        std::vector<int> found;
        for (const QString& column : columns) {
            const int c = columnOf(column);
            if (c < 0) {
                return false;
            }
            found.push_back(c);
        }
        *keys = found;
        return !found.empty();
    };
    QStringList primary;
    if (!listOf(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                {baseTable_}, &primary)) {
        return false;
    }
    if (allPresent(primary)) {
        return true;
    }
    QStringList uniqueIndexes;
    if (!listOf(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"),
                {baseTable_}, &uniqueIndexes)) {
        return false;
    }
    // A unique index may hold several rows with NULL, so its columns can still match more than one
    // record; RunWrite counts the rows and refuses then.
    for (const QString& index : uniqueIndexes) {
        QStringList columns;
        if (!listOf(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index},
                    &columns)) {
            return false;
        }
        if (allPresent(columns)) {
            return true;
        }
    }
    // Without a key the record is sought by all its table columns. Two rows alike in these cannot
    // be told apart, and RunWrite undoes the write.
    for (int c = 0; c < FieldCount(); ++c) {
        if (!originColumn_[static_cast<size_t>(c)].isEmpty()) {
            keys->push_back(c);
        }
    }
    return true;
}

bool DbQuery::RunWrite(DbDetail::ConnectionState& state, const QString& sql,
                       const QVariantList& params, std::vector<QVariant>* returned,
                       QString* error) {
    if (!DbDetail::PrepareToWrite(state, error)) {
        return false;
    }
    // A savepoint works inside a transaction of the caller, where undoing takes back this write
    // alone, and outside one, where it starts a transaction itself.
    if (sqlite3_exec(state.db, "SAVEPOINT dbquery_write", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = DbDetail::SqlError(DbDetail::LastError(state.db), QStringLiteral("SAVEPOINT"));
        return false;
    }
    auto undo = [&](const QString& why) {
        // ROLLBACK TO takes the changes back but leaves the savepoint standing; the RELEASE
        // removes it and so ends a transaction it had started.
        sqlite3_exec(state.db, "ROLLBACK TO dbquery_write", nullptr, nullptr, nullptr);
        sqlite3_exec(state.db, "RELEASE dbquery_write", nullptr, nullptr, nullptr);
        *error = why;
        return false;
    };
    DbDetail::Statement statement;
    QString why;
    if (!statement.Prepare(state, sql, params, &why)) {
        return undo(why);
    }
    int rows = 0;
    int rc = SQLITE_ROW;
    // The statement ends in RETURNING, which gives one row for each record written. All are
    // stepped through for the count; only the values of the first are kept.
    while ((rc = statement.Step()) == SQLITE_ROW) {
        if (++rows == 1) {
            const int columns = sqlite3_column_count(statement.Handle());
            returned->clear();
            for (int c = 0; c < columns; ++c) {
                returned->push_back(DbDetail::ColumnValue(statement.Handle(), c));
            }
        }
    }
    if (rc != SQLITE_DONE) {
        why = statement.StepError();
        statement.Finish();
        return undo(why);
    }
    statement.Finish();
    // The write is judged by its count, and none or several are taken back. None means that no
    // record has the key values as they were read; for a key of id alone, a change to another
    // column goes unnoticed here.
    if (rows == 0) {
        return undo(QStringLiteral("要修改的记录在表 %1 中已不存在（可能已被他人修改或删除）")
                        .arg(baseTable_));
    }
    if (rows > 1) {
        return undo(QStringLiteral("表 %1 中有 %2 条记录与当前记录相同，无法确定要修改哪一条")
                        .arg(baseTable_)
                        .arg(rows));
    }
    // Outside a transaction this release is the commit and can fail like one, so its result is
    // tested as well.
    if (sqlite3_exec(state.db, "RELEASE dbquery_write", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return undo(DbDetail::SqlError(DbDetail::LastError(state.db), QStringLiteral("RELEASE")));
    }
    return true;
}

bool DbQuery::Post() {
    if (state_ == State::Browse) {
        return true;
    }
    if (state_ == State::Closed) {
        error_ = QStringLiteral("查询没有打开");
        return false;
    }
    // The fields set, by the table column they come from (the last value set wins).
    QStringList setColumns;
    QVariantList setValues;
    for (size_t c = 0; c < names_.size(); ++c) {
        if (!changed_[c]) {
            continue;
        }
        const QString& column = originColumn_[c];
        if (column.isEmpty()) {
            error_ = QStringLiteral("字段 %1 是计算得出的，不能修改").arg(names_[c]);
            return false;
        }
        qsizetype at = -1;
        for (qsizetype k = 0; k < setColumns.size() && at < 0; ++k) {
            at = SameName(setColumns.at(k), column) ? k : -1;
        }
        // Two fields may come from the same column, which SET or INSERT should name once. The
        // field further right wins, whatever the order of the SetValue calls: with name at 0 and
        // 2, both set, the value of field 2 is written.
        if (at >= 0) {
            setValues[at] = pending_[c];
        } else {
            setColumns << column;
            setValues << pending_[c];
        }
    }
    // An UPDATE needs at least one assignment, so an edit without changes just ends. An Append
    // without values goes on, as DEFAULT VALUES can insert it.
    if (state_ == State::Edit && setColumns.isEmpty()) {
        Cancel();
        return true;
    }
    // One entry for each field, so that the returned row fits the result's columns and brings
    // generated keys and defaults along. Computed fields get NULL and stay null in the stored row
    // until Requery.
    QStringList returning;
    for (size_t c = 0; c < names_.size(); ++c) {
        returning << (originColumn_[c].isEmpty() ? QStringLiteral("NULL")
                                                 : DbSchema::QuoteIdentifier(originColumn_[c]));
    }
    bool borrowed = false;
    QString why;
    DbDetail::StatePtr state = WriteConnection(&borrowed, &why);
    if (!state) {
        error_ = why;
        return false;
    }
    const QString table = DbSchema::QuoteIdentifier(baseTable_);
    QString sql;
    QVariantList values;
    bool ok = true;
    if (state_ == State::Insert) {
        if (setColumns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList quoted;
            QStringList marks;
            for (const QString& column : setColumns) {
                quoted << DbSchema::QuoteIdentifier(column);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, quoted.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        }
        values = setValues;
    } else {
        std::vector<int> keys;
        ok = KeyColumns(*state, &keys, &why);
        if (ok) {
            QStringList assignments;
            for (const QString& column : setColumns) {
                assignments << DbSchema::QuoteIdentifier(column) + QStringLiteral(" = ?");
            }
            QStringList where;
            values = setValues;
            // The conditions use the stored values, not the buffer, so a record whose key is being
            // changed is still found. IS matches NULL too, where "=" would not. Setting qty to 7
            // for id 3 gives SET "qty" = ? WHERE "id" IS ? with the values 7, 3.
            for (const int k : keys) {
                where << DbSchema::QuoteIdentifier(originColumn_[static_cast<size_t>(k)]) +
                             QStringLiteral(" IS ?");
                values << rows_.Value(editRow_, k);
            }
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(table, assignments.join(QStringLiteral(", ")),
                           where.join(QStringLiteral(" AND ")));
        }
    }
    std::vector<QVariant> written;
    if (ok) {
        sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
        ok = RunWrite(*state, sql, values, &written, &why);
    }
    ReturnConnection(std::move(state), borrowed);
    // The state stays Edit or Insert with the buffer intact, so the caller can correct a value and
    // call Post again, or Cancel.
    if (!ok) {
        error_ = why;
        return false;
    }
    // The new record goes to the end and becomes the current one, and an edited one keeps its
    // place. Sorting and filter are not applied to either before the next Rebuild.
    if (state_ == State::Insert) {
        rows_.Append(written);
        visible_.push_back(rows_.Count() - 1);
        cur_ = static_cast<int>(visible_.size()) - 1;
    } else {
        rows_.Replace(editRow_, written);
    }
    Cancel();
    error_.clear();
    return true;
}

bool DbQuery::Delete() {
    if (state_ != State::Browse) {
        error_ = state_ == State::Closed ? QStringLiteral("查询没有打开")
                                         : QStringLiteral("请先保存或放弃正在编辑的记录");
        return false;
    }
    if (!CanModify()) {
        error_ = QStringLiteral("该查询的记录不能修改");
        return false;
    }
    const int row = CurrentRow();
    if (row < 0) {
        error_ = QStringLiteral("没有当前记录");
        return false;
    }
    bool borrowed = false;
    QString why;
    DbDetail::StatePtr state = WriteConnection(&borrowed, &why);
    if (!state) {
        error_ = why;
        return false;
    }
    std::vector<int> keys;
    bool ok = KeyColumns(*state, &keys, &why);
    if (ok) {
        QStringList where;
        QVariantList values;
        for (const int k : keys) {
            where << DbSchema::QuoteIdentifier(originColumn_[static_cast<size_t>(k)]) +
                         QStringLiteral(" IS ?");
            values << rows_.Value(row, k);
        }
        // RETURNING 1 reads nothing of the record; it only yields the row for each deletion that
        // RunWrite counts.
        const QString sql =
            QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING 1")
                .arg(DbSchema::QuoteIdentifier(baseTable_), where.join(QStringLiteral(" AND ")));
        std::vector<QVariant> returned;
        ok = RunWrite(*state, sql, values, &returned, &why);
    }
    ReturnConnection(std::move(state), borrowed);
    if (!ok) {
        error_ = why;
        return false;
    }
    // The rows behind the erased one move up, so higher numbers in visible_ drop by one. With
    // visible_ {4, 0, 2, 3} and cur_ 2, row 2 goes and {3, 0, 2} remains; cur_ now stands on the
    // record that followed.
    rows_.Erase(row);
    visible_.erase(visible_.begin() + cur_);
    for (int& v : visible_) {
        if (v > row) {
            --v;
        }
    }
    // After the last record was deleted the cursor steps back to the new last one, so that it does
    // not stand at Eof while records remain.
    if (cur_ >= static_cast<int>(visible_.size()) && !visible_.empty()) {
        cur_ = static_cast<int>(visible_.size()) - 1;
    }
    error_.clear();
    return true;
}
