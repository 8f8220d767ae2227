#include "core/db/DbStatement.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/db/SqlText.h"

namespace DbDetail {
namespace {

// Prepares the first statement of `utf8` from `offset`, collecting what it reads; `*tail` is the
// offset after it.  `*stmt` stays null for a text of blanks and comments.
int PrepareOne(ConnectionState& state, const QByteArray& utf8, int offset, sqlite3_stmt** stmt,
               int* tail, std::vector<Read>* reads) {
    state.collecting = reads;
    const char* begin = utf8.constData() + offset;
    const char* rest = nullptr;
    const int rc =
        sqlite3_prepare_v2(state.db, begin, static_cast<int>(utf8.size()) - offset, stmt, &rest);
    state.collecting = nullptr;
    *tail = rest ? static_cast<int>(rest - utf8.constData()) : static_cast<int>(utf8.size());
    return rc;
}

// The saved-query parameters of a statement that reads `reads`, in binding order.
bool ViewParams(ConnectionState& state, const QByteArray& utf8, const std::vector<Read>& reads,
                SavedQueries::ParamList* params, QString* error) {
    // A saved query's qp() runs only inside a view, and SQLite names the view behind every read
    // made through one; a statement that reads no view has no saved-query parameter.
    const bool viewsInvolved =
        std::any_of(reads.begin(), reads.end(), [](const Read& r) { return !r.view.isEmpty(); });
    if (!viewsInvolved) {
        return true;
    }
    const SavedQueries::Registry* registry = CurrentRegistry(state, error);
    if (registry == nullptr) {
        return false;
    }
    if (registry->isEmpty()) {
        return true;
    }
    QStringList involved;
    for (const Read& r : reads) {
        involved << r.object.toLower();
        if (!r.view.isEmpty()) {
            involved << r.view.toLower();
        }
    }
    QStringList names;
    for (auto it = registry->constBegin(); it != registry->constEnd(); ++it) {
        if (involved.contains(it.key())) {
            names << it.key();
        }
    }
    return SavedQueries::MergeParamsInTextOrder(params, *registry, names, utf8, false, error);
}

}  // namespace

QString SqlError(const QString& message, const QString& sql) {
    return QStringLiteral("语句执行出错：") + message + u'\n' + sql.trimmed();
}

int BindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return sqlite3_bind_null(stmt, index);
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
            return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return sqlite3_bind_int64(stmt, index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(stmt, index, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
    }
}

QVariant ColumnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
        }
        default:
            return QVariant();
    }
}

Statement::~Statement() {
    Finish();
}

namespace {

constexpr size_t kKeptStatements = 24;

// The kept statement for `sql`, moved to the most recently used place; nullptr when none.
CachedStatement* FindKept(ConnectionState& state, const QString& sql) {
    auto& kept = state.statements;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].sql == sql) {
            if (i + 1 != kept.size()) {
                std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i),
                            kept.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept.end());
            }
            return &kept.back();
        }
    }
    return nullptr;
}

void Keep(ConnectionState& state, CachedStatement cached) {
    auto& kept = state.statements;
    if (kept.size() >= kKeptStatements) {
        sqlite3_finalize(kept.front().stmt);
        kept.erase(kept.begin());
    }
    kept.push_back(std::move(cached));
}

// True for a statement that inserts, changes or deletes rows (not one that changes the schema):
// kept prepared as the reads are, since a write to a table with triggers (pzGL and its month
// sums) costs far more to prepare than to run.
bool ChangesRows(const QByteArray& utf8) {
    const QByteArray start = utf8.trimmed().left(8).toUpper();
    for (const char* word : {"INSERT", "UPDATE", "DELETE", "REPLACE"}) {
        if (start.startsWith(word)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Statement::Prepare(ConnectionState& state, const QString& sql, const QVariantList& values,
                        QString* error) {
    if (PrepareOnce(state, sql, values, error, true)) {
        return true;
    }
    // A kept statement may have been prepared before the saved queries changed: when it cannot
    // be bound, it is prepared anew before the failure counts.
    return kept_ && PrepareOnce(state, sql, values, error, false);
}

bool Statement::PrepareOnce(ConnectionState& state, const QString& sql, const QVariantList& values,
                            QString* error, bool useKept) {
    Finish();
    kept_ = false;
    state_ = &state;
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        if (kept_) {
            Forget();
        }
        Finish();
        return false;
    };
    SavedQueries::ParamList params;
    QString why;
    CachedStatement* kept = useKept ? FindKept(state, sql) : nullptr;
    if (kept != nullptr) {
        kept_ = true;
        stmt_ = kept->stmt;
        cached_ = true;
        reprepares_ = kept->reprepares;
        schemaVersion_ = kept->schemaVersion;
        reads_ = kept->reads;
        params = kept->params;
        sql_ = QString::fromUtf8(sqlite3_sql(stmt_));
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    } else {
        const QByteArray utf8 = SqlText::QuoteJetFunctionNames(sql.toUtf8());
        sql_ = QString::fromUtf8(utf8);
        int tail = 0;
        const int rc = PrepareOne(state, utf8, 0, &stmt_, &tail, &reads_);
        if (rc != SQLITE_OK) {
            return fail(SqlError(LastError(state.db), sql_));
        }
        if (stmt_ == nullptr) {
            return fail(QStringLiteral("语句为空"));
        }
        if (!SqlText::IsBlank(utf8.mid(tail))) {
            return fail(SqlError(QStringLiteral("一次只能执行一条语句"), sql_));
        }
        if (!ViewParams(state, utf8, reads_, &params, &why)) {
            return fail(SqlError(why, sql_));
        }
        if (sqlite3_stmt_readonly(stmt_) || ChangesRows(utf8)) {
            if (CachedStatement* old = FindKept(state, sql)) {
                sqlite3_finalize(old->stmt);
                state.statements.pop_back();
            }
            reprepares_ = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
            schemaVersion_ = SchemaVersion(state);
            // The version is read under the same lock as the statement's first step: a database
            // that another copy keeps locked past the busy timeout fails here, instead of making
            // the step wait the whole timeout a second time.
            const int code = sqlite3_errcode(state.db);
            if (schemaVersion_ < 0 && (code == SQLITE_BUSY || code == SQLITE_LOCKED)) {
                return fail(SqlError(LastError(state.db), sql_));
            }
            Keep(state, CachedStatement{sql, stmt_, reads_, params, reprepares_, schemaVersion_});
            cached_ = true;
        }
    }

    // A statement that writes: a database in WAL mode is turned to a rollback journal first
    // (reading never changes the file; see PrepareToWrite).
    if (!sqlite3_stmt_readonly(stmt_) && !PrepareToWrite(state, &why)) {
        return fail(SqlError(why, sql_));
    }

    const int own = sqlite3_bind_parameter_count(stmt_);
    const qsizetype needed = static_cast<qsizetype>(params.size()) + own;
    if (values.size() < needed) {
        return fail(SqlError(
            QStringLiteral("语句需要 %1 个参数值，只给了 %2 个").arg(needed).arg(values.size()),
            sql_));
    }
    state.params.Clear();
    for (size_t i = 0; i < params.size(); ++i) {
        QVariant converted;
        if (!SavedQueries::ConvertValue(params[i], values.at(static_cast<qsizetype>(i)), &converted,
                                        &why)) {
            return fail(SqlError(why, sql_));
        }
        state.params.Set(params[i].name, converted);
    }
    for (int j = 0; j < own; ++j) {
        const QVariant& v = values.at(static_cast<qsizetype>(params.size()) + j);
        if (BindValue(stmt_, j + 1, v) != SQLITE_OK) {
            return fail(SqlError(LastError(state.db), sql_));
        }
    }
    return true;
}

bool Statement::Recompiled() const {
    return stmt_ != nullptr &&
           sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0) != reprepares_;
}

bool Statement::Reprepared() const {
    // A statement prepared now (not kept) was read against the present schema.
    return Recompiled() &&
           (!cached_ || !state_ || schemaVersion_ < 0 || SchemaVersion(*state_) != schemaVersion_);
}

int Statement::Step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

QString Statement::StepError() const {
    return SqlError(state_ ? LastError(state_->db) : QStringLiteral("no statement"), sql_);
}

void Statement::Forget() {
    if (!stmt_ || !cached_ || !state_) {
        return;
    }
    auto& kept = state_->statements;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->stmt == stmt_) {
            kept.erase(it);
            break;
        }
    }
    cached_ = false;  // Finish finalizes it now
}

void Statement::Finish() {
    if (stmt_) {
        if (cached_ && Reprepared()) {
            // What was found out when it was kept may no longer hold.
            Forget();
        } else if (cached_ && Recompiled()) {
            // Compiled again on the same schema: kept as it is now.
            for (CachedStatement& kept : state_->statements) {
                if (kept.stmt == stmt_) {
                    kept.reprepares = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
                }
            }
        }
        if (cached_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        } else {
            sqlite3_finalize(stmt_);
        }
        stmt_ = nullptr;
    }
    cached_ = false;
    if (state_) {
        state_->params.Clear();
    }
    reads_.clear();
}

bool ExecScript(ConnectionState& state, const QString& script, QString* error) {
    const QByteArray utf8 = SqlText::QuoteJetFunctionNames(script.toUtf8());
    int offset = 0;
    while (offset < utf8.size()) {
        sqlite3_stmt* stmt = nullptr;
        std::vector<Read> reads;
        int tail = 0;
        const int rc = PrepareOne(state, utf8, offset, &stmt, &tail, &reads);
        const QString text = QString::fromUtf8(utf8.mid(offset, tail - offset));
        if (rc != SQLITE_OK) {
            if (error) {
                *error = SqlError(LastError(state.db), text);
            }
            return false;
        }
        offset = tail;
        if (stmt == nullptr) {
            break;  // only blanks and comments remain
        }
        QString turnFailed;
        if (!sqlite3_stmt_readonly(stmt) && !PrepareToWrite(state, &turnFailed)) {
            sqlite3_finalize(stmt);
            if (error) {
                *error = SqlError(turnFailed, text);
            }
            return false;
        }
        int step = SQLITE_ROW;
        while (step == SQLITE_ROW) {
            step = sqlite3_step(stmt);
        }
        const QString why = LastError(state.db);
        sqlite3_finalize(stmt);
        if (step != SQLITE_DONE) {
            if (error) {
                *error = SqlError(why, text);
            }
            return false;
        }
    }
    return true;
}

bool CollectReads(ConnectionState& state, const QString& sql, std::vector<Read>* reads,
                  QString* error) {
    const QByteArray utf8 = SqlText::QuoteJetFunctionNames(sql.toUtf8());
    sqlite3_stmt* stmt = nullptr;
    int tail = 0;
    const int rc = PrepareOne(state, utf8, 0, &stmt, &tail, reads);
    if (stmt) {
        sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_OK) {
        if (error) {
            *error = SqlError(LastError(state.db), sql);
        }
        return false;
    }
    return true;
}

int ReadsAuthorizer(void* data, int action, const char* arg3, const char* /*arg4*/,
                    const char* /*database*/, const char* view) {
    auto* state = static_cast<ConnectionState*>(data);
    if (state->collecting == nullptr || action != SQLITE_READ || arg3 == nullptr) {
        return SQLITE_OK;
    }
    std::vector<Read>& reads = *state->collecting;
    const QString object = QString::fromUtf8(arg3);
    const QString inner = view ? QString::fromUtf8(view) : QString();
    for (const Read& r : reads) {
        if (r.object == object && r.view == inner) {
            return SQLITE_OK;
        }
    }
    reads.push_back(Read{object, inner});
    return SQLITE_OK;
}

}  // namespace DbDetail
