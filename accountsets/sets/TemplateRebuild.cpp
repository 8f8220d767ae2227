/*
 * Compares an open database with a template held in memory and runs the DDL and row copies that
 * close the differences. AccountSetTemplate::Read loads the template's schema, rows and statistics
 * first; RebuildDbFromTemplate then takes one schema snapshot of the target and hands each
 * template table to a TableWork, which creates it, syncs its indexes, replaces it or rebuilds it.
 * Views, triggers and statistics follow once the tables stand. Differences are found by comparing
 * the CREATE texts SQLite stores, so a table made here has to end up with exactly the text that
 * the next run expects. Any failing step returns false up the chain and leaves undoing to the
 * caller's transaction.
 */
#include "accountsets/sets/TemplateRebuild.h"

#include <sqlite3.h>

#include <algorithm>

#include <QRegularExpression>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/dialogs/ProgressDisplay.h"

namespace {

using DbSchema::QuoteIdentifier;

// Returns false in every case, so a caller can write `return Fail(...)`; a null `error` means the
// reason is not wanted, as in the sequence lookup of Rebuild.
bool Fail(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// SQLite matches ASCII identifiers without regard to case, so kjkmGL and KJKMGL name the same
// table and must not be taken for two.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The type must match exactly, the name in any case. The pointer leads into `objects` and is good
// only while that vector is unchanged; nullptr means there is no such object.
const SchemaObject* FindObject(const std::vector<SchemaObject>& objects, const QString& type,
                               const QString& name) {
    for (const SchemaObject& o : objects) {
        if (o.type == type && SameName(o.name, name)) {
            return &o;
        }
    }
    return nullptr;
}

std::vector<SchemaObject> IndexesOf(const std::vector<SchemaObject>& objects,
                                    const QString& table) {
    std::vector<SchemaObject> indexes;
    for (const SchemaObject& o : objects) {
        // Indexes SQLite makes for a UNIQUE or PRIMARY KEY constraint have no text and go with
        // their table.
        if (o.type == QLatin1String("index") && !o.sql.isEmpty() && SameName(o.table, table)) {
            indexes.push_back(o);
        }
    }
    return indexes;
}

// All rows of a statement, as lists of values.
bool ReadRows(DbConnection& conn, const QString& sql, const QVariantList& params,
              std::vector<QVariantList>* rows, QString* error) {
    // Rows are counted from 1 and fields from 0. `rows` is cleared only after the statement has
    // opened, so on failure it keeps what it held; `error` may be null.
    DbQuery q;
    if (!q.Open(conn, sql, params)) {
        return Fail(error, q.ErrorText());
    }
    rows->clear();
    for (int r = 1; r <= q.RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < q.FieldCount(); ++c) {
            row << q.ValueAt(r, c);
        }
        rows->push_back(std::move(row));
    }
    return true;
}

// A column of a table as PRAGMA table_xinfo describes it.
struct ColumnInfo {
    QString name;
    // The declared type as written, which may be empty.
    QString type;
    bool notNull = false;
    // SQL text and not a value: a text default keeps its quotes, so it can be pasted into a
    // DEFAULT clause or a coalesce. Empty means no default.
    QString defaultSql;
    // 0 outside the primary key, otherwise the column's position in the key counted from 1.
    int pk = 0;
    // Nonzero for columns that an INSERT cannot fill, such as generated ones; the copying code
    // passes these by.
    int hidden = 0;
};

// The table name is bound as a value, so it needs no quoting here, while "notnull" is quoted
// because it is an SQLite keyword. Ordering by cid gives the declaration order. A table that does
// not exist gives an empty list and no error.
bool ReadColumns(DbConnection& conn, const QString& table, std::vector<ColumnInfo>* columns,
                 QString* error) {
    std::vector<QVariantList> rows;
    if (!ReadRows(conn,
                  QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                 "FROM pragma_table_xinfo(?) ORDER BY cid"),
                  {table}, &rows, error)) {
        return false;
    }
    columns->clear();
    for (const QVariantList& row : rows) {
        columns->push_back(ColumnInfo{row[0].toString(), row[1].toString(), row[2].toInt() != 0,
                                      row[3].isNull() ? QString() : row[3].toString(),
                                      row[4].toInt(), row[5].toInt()});
    }
    return true;
}

// The clause has to follow a closing parenthesis and end the text, so the same words inside the
// column list do not count.
bool IsWithoutRowid(const QString& createSql) {
    static const QRegularExpression pattern(QStringLiteral("\\)\\s*WITHOUT\\s+ROWID\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(createSql).hasMatch();
}

// Searched for in the text because table_xinfo does not report it.
bool IsAutoincrement(const QString& createSql) {
    static const QRegularExpression pattern(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(createSql).hasMatch();
}

// ---- one table ----

class TableWork {
public:
    TableWork(DbConnection& conn, const AccountSetTemplate::Table& tpl, QString* error)
        : conn_(conn), tpl_(tpl), error_(error) {}

    // Creates the template's table with its indexes and rows (the set has none of that name).
    bool Create() {
        if (!Run(tpl_.sql)) {
            return false;
        }
        // The indexes come before the rows, so a unique index checks each template row as it goes
        // in.
        for (const SchemaObject& index : tpl_.indexes) {
            if (!Run(index.sql)) {
                return false;
            }
        }
        return InsertTemplateRows();
    }

    // Brings the set's table `setTable` to the template, keeping its rows; `replaceRows`: the
    // rows are the template's instead (the registry of saved-query parameters).
    bool Update(const SchemaObject& setTable, const std::vector<SchemaObject>& setObjects,
                bool replaceRows) {
        std::vector<ColumnInfo> setColumns;
        if (!ReadColumns(conn_, setTable.name, &setColumns, error_)) {
            return false;
        }
        // Extras are the set's ordinary columns that the template does not know. Generated columns
        // are left out, since their values are computed and cannot be copied.
        std::vector<ColumnInfo> extras;
        for (const ColumnInfo& c : setColumns) {
            const bool known = std::any_of(tpl_.columns.begin(), tpl_.columns.end(),
                                           [&](const auto& t) { return SameName(t.name, c.name); });
            if (!known && c.hidden == 0) {
                extras.push_back(c);
            }
        }
        QStringList extraDefinitions;
        for (const ColumnInfo& c : extras) {
            extraDefinitions << ExtraColumnDefinition(setTable.name, c);
        }
        const std::vector<SchemaObject> setIndexes = IndexesOf(setObjects, setTable.name);
        // Here the set's own rows and extra columns do not count: unless text, indexes and rows
        // all agree, the table is dropped, which takes its indexes along, and made afresh from the
        // template.
        if (replaceRows) {
            if (setTable.sql == tpl_.sql && SameIndexes(setIndexes) &&
                SameRows(setTable.name, setColumns)) {
                return true;
            }
            return Run(QStringLiteral("DROP TABLE ") + QuoteIdentifier(setTable.name)) && Create();
        }
        // An equal text means that columns, order, constraints and extras are already right, so
        // only the indexes may need work. A difference in spacing or letter case is enough to
        // cause a rebuild, which then leaves the expected text behind.
        if (setTable.sql == ExpectedSql(extraDefinitions)) {
            return SyncIndexes(setIndexes);
        }
        return Rebuild(setTable.name, setColumns, extras, extraDefinitions, setIndexes);
    }

private:
    bool Run(const QString& sql, const QVariantList& params = {}) {
        return conn_.Exec(sql, params, error_);
    }

    // The names, the marks and the values of each row all follow the order of tpl_.columns, which
    // Read also uses for its SELECT; changing one order alone would put values into the wrong
    // columns.
    bool InsertTemplateRows() {
        if (tpl_.rows.empty()) {
            return true;
        }
        QStringList names;
        QStringList marks;
        for (const auto& c : tpl_.columns) {
            names << QuoteIdentifier(c.name);
            marks << QStringLiteral("?");
        }
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QuoteIdentifier(tpl_.name), names.join(QStringLiteral(", ")),
                     marks.join(QStringLiteral(", ")));
        for (const QVariantList& row : tpl_.rows) {
            if (!Run(insert, row)) {
                return false;
            }
        }
        return true;
    }

    // Index names are unique in a database, so an equal count together with every template index
    // found with the same text leaves no room for an additional index in the set.
    bool SameIndexes(const std::vector<SchemaObject>& setIndexes) const {
        if (setIndexes.size() != tpl_.indexes.size()) {
            return false;
        }
        for (const SchemaObject& index : tpl_.indexes) {
            const SchemaObject* own = FindObject(setIndexes, index.type, index.name);
            if (own == nullptr || own->sql != index.sql) {
                return false;
            }
        }
        return true;
    }

    // Order counts: the same rows read in another sequence are taken as different. A read error
    // goes to a local string and also answers false, so the table is then replaced and the
    // caller's `error` stays untouched.
    bool SameRows(const QString& table, const std::vector<ColumnInfo>& setColumns) {
        if (setColumns.size() != tpl_.columns.size()) {
            return false;
        }
        std::vector<QVariantList> rows;
        QString why;
        if (!ReadRows(conn_, QStringLiteral("SELECT * FROM %1").arg(QuoteIdentifier(table)), {},
                      &rows, &why)) {
            return false;
        }
        return rows == tpl_.rows;
    }

    // The column definition that keeps a column the template lacks: its type, collation and
    // default (NOT NULL only with a default, as an added column needs one).
    QString ExtraColumnDefinition(const QString& table, const ColumnInfo& c) const {
        QString definition = QuoteIdentifier(c.name);
        if (!c.type.isEmpty()) {
            definition += u' ' + c.type;
        }
        // BINARY is SQLite's default collation and is left out. A TEXT column with NOCASE, default
        // 0 and NOT NULL gives the quoted name followed by `TEXT COLLATE NOCASE DEFAULT 0 NOT
        // NULL`.
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(conn_.State()->db, "main", table.toUtf8().constData(),
                                          c.name.toUtf8().constData(), nullptr, &collation, nullptr,
                                          nullptr, nullptr) == SQLITE_OK &&
            collation != nullptr && QByteArray(collation).compare("BINARY", Qt::CaseInsensitive)) {
            definition += QStringLiteral(" COLLATE ") + QString::fromUtf8(collation);
        }
        if (!c.defaultSql.isEmpty()) {
            definition += QStringLiteral(" DEFAULT ") + c.defaultSql;
            // ADD COLUMN refuses NOT NULL without a non-null default, so a column that has no
            // default loses the constraint instead of stopping the rebuild.
            if (c.notNull) {
                definition += QStringLiteral(" NOT NULL");
            }
        }
        return definition;
    }

    // The definition SQLite keeps for the template's table with the extra columns added: made
    // in a scratch database, so that it compares with the set's text as SQLite stored it.
    QString ExpectedSql(const QStringList& extraDefinitions) const {
        // Without extras the template's stored text is itself the expected one, and no scratch
        // database is needed.
        if (extraDefinitions.isEmpty()) {
            return tpl_.sql;
        }
        sqlite3* scratch = nullptr;
        QString sql;
        if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(scratch, tpl_.sql.toUtf8().constData(), nullptr, nullptr, nullptr) ==
                SQLITE_OK) {
            bool ok = true;
            // The same ALTER statements in the same order as in Rebuild. If the two differed, the
            // texts would never match and the table would be rebuilt at every run.
            for (const QString& definition : extraDefinitions) {
                const QString alter = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                          .arg(QuoteIdentifier(tpl_.name), definition);
                ok = ok && sqlite3_exec(scratch, alter.toUtf8().constData(), nullptr, nullptr,
                                        nullptr) == SQLITE_OK;
            }
            sqlite3_stmt* stmt = nullptr;
            if (ok && sqlite3_prepare_v2(scratch, "SELECT sql FROM sqlite_master WHERE name = ?",
                                         -1, &stmt, nullptr) == SQLITE_OK) {
                const QByteArray name = tpl_.name.toUtf8();
                sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()),
                                  SQLITE_TRANSIENT);
                if (sqlite3_step(stmt) == SQLITE_ROW) {
                    sql = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
                }
            }
            // Finalized before the close, because sqlite3_close refuses a connection that still
            // has open statements. Finalizing a null statement does nothing, and a handle from a
            // failed open has to be closed as well.
            sqlite3_finalize(stmt);
        }
        sqlite3_close(scratch);
        return sql;  // empty when it cannot be made: the table is then rebuilt
    }

    // Drops the set's indexes on the table that the template does not have as they are, and
    // makes the template's that are missing.
    bool SyncIndexes(const std::vector<SchemaObject>& setIndexes) {
        std::vector<SchemaObject> kept;
        for (const SchemaObject& own : setIndexes) {
            const SchemaObject* wanted = FindObject(tpl_.indexes, own.type, own.name);
            if (wanted != nullptr && wanted->sql == own.sql) {
                kept.push_back(own);
            } else if (!Run(QStringLiteral("DROP INDEX ") + QuoteIdentifier(own.name))) {
                return false;
            }
        }
        for (const SchemaObject& index : tpl_.indexes) {
            if (FindObject(kept, index.type, index.name) == nullptr && !Run(index.sql)) {
                return false;
            }
        }
        return true;
    }

    // Moves the old table aside, makes the new one under the template's name, copies the rows
    // across and drops the old one. The order matters: the counter is read before the rename, and
    // the set's indexes go early because they would follow the renamed table and keep their names
    // occupied.
    bool Rebuild(const QString& setName, const std::vector<ColumnInfo>& setColumns,
                 const std::vector<ColumnInfo>& extras, const QStringList& extraDefinitions,
                 const std::vector<SchemaObject>& setIndexes) {
        // For example yeGL becomes yeGL__upgrade_old; a table already using that name makes the
        // rename, and with it the rebuild, fail.
        const QString old = setName + QStringLiteral("__upgrade_old");
        // The set's AUTOINCREMENT counter: the next id stays above every id ever handed out,
        // also those of rows deleted since.
        std::vector<QVariantList> sequence;
        if (!ReadRows(conn_,
                      QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? AND "
                                     "EXISTS (SELECT 1 FROM sqlite_master "
                                     "WHERE name = 'sqlite_sequence')"),
                      {setName}, &sequence, nullptr)) {
            sequence.clear();  // no sqlite_sequence at all
        }
        // A table made WITHOUT ROWID has no rowid column, so the probe fails to open on it. LIMIT
        // 0 fetches nothing, and the scope ends the probe before the schema statements below.
        bool oldHasRowid = true;
        {
            DbQuery probe;
            oldHasRowid = probe.Open(
                conn_,
                QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(QuoteIdentifier(setName)));
        }
        for (const SchemaObject& index : setIndexes) {
            if (!Run(QStringLiteral("DROP INDEX ") + QuoteIdentifier(index.name))) {
                return false;
            }
        }
        if (!Run(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                     .arg(QuoteIdentifier(setName), QuoteIdentifier(old))) ||
            !Run(tpl_.sql)) {
            return false;
        }
        // The extras are added by ALTER and not written into the CREATE text, so that SQLite
        // stores the very text ExpectedSql computes and the next run finds nothing to do.
        for (const QString& definition : extraDefinitions) {
            if (!Run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                         .arg(QuoteIdentifier(tpl_.name), definition))) {
                return false;
            }
        }
        // `targets` and `sources` grow in pairs, a column of the new table and the expression on
        // the old one that fills it. A template column the set lacks is in neither list, so it
        // gets its default, unless it is the row id alias.
        QStringList targets;
        QStringList sources;
        bool idKept = false;
        for (const auto& c : tpl_.columns) {
            const auto own = std::find_if(setColumns.begin(), setColumns.end(), [&](const auto& s) {
                return SameName(s.name, c.name) && s.hidden == 0;
            });
            if (own != setColumns.end()) {
                targets << QuoteIdentifier(c.name);
                const QString value = QuoteIdentifier(own->name);
                // A null in a column that now refuses one takes the column's default.
                sources << (c.notNull && !c.defaultSql.isEmpty()
                                ? QStringLiteral("coalesce(%1, %2)").arg(value, c.defaultSql)
                                : value);
                // The alias column is the row id, so copying it already keeps the ids; naming
                // rowid as well would set the same value twice.
                idKept = idKept || c.rowidAlias;
            } else if (c.rowidAlias && oldHasRowid) {
                targets << QuoteIdentifier(c.name);
                sources << QStringLiteral("rowid");
                idKept = true;
            }
        }
        for (const ColumnInfo& c : extras) {
            targets << QuoteIdentifier(c.name);
            sources << QuoteIdentifier(c.name);
        }
        // Rows keep their row ids, and with them the order a statement without ORDER BY reads.
        if (!idKept && oldHasRowid && !tpl_.withoutRowid) {
            targets << QStringLiteral("rowid");
            sources << QStringLiteral("rowid");
        }
        // Reading by rowid inserts the rows in their old order, which also settles the numbering
        // where the new table hands out ids itself.
        if (!targets.isEmpty() &&
            !Run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4%5")
                     .arg(QuoteIdentifier(tpl_.name), targets.join(QStringLiteral(", ")),
                          sources.join(QStringLiteral(", ")), QuoteIdentifier(old),
                          oldHasRowid ? QStringLiteral(" ORDER BY rowid") : QString()))) {
            return false;
        }
        // The copy raises the new table's counter only to the highest id still present. With an
        // old counter of 57 and a highest surviving id of 40, max(40, 57) gives 57, and the next
        // id is 58 and not 41.
        if (!sequence.empty() && tpl_.autoincrement) {
            const QVariant seq = sequence.front().value(0);
            if (!Run(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                     {seq, tpl_.name})) {
                return false;
            }
            // No row was updated, so the new table has no counter entry yet and one is added.
            if (conn_.ChangedRows() == 0 &&
                !Run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                     {tpl_.name, seq})) {
                return false;
            }
        }
        // Dropping the old table also removes its own entry in sqlite_sequence; the new table's
        // entry goes by another name and stays.
        if (!Run(QStringLiteral("DROP TABLE ") + QuoteIdentifier(old))) {
            return false;
        }
        // Built after the copy, in one pass over the full table. If the template brings a unique
        // index and the set's rows hold duplicates, this statement fails and the rebuild with it.
        for (const SchemaObject& index : tpl_.indexes) {
            if (!Run(index.sql)) {
                return false;
            }
        }
        return true;
    }

    DbConnection& conn_;
    const AccountSetTemplate::Table& tpl_;
    QString* error_;
};

bool RebuildViewsAndTriggers(DbConnection& conn, const AccountSetTemplate& tpl, QString* error) {
    // The schema is read again and not taken from the caller's snapshot, because DROP TABLE
    // removes the triggers of its table and the rebuilds may have taken some away.
    std::vector<SchemaObject> objects;
    if (!ReadSchemaObjects(conn, &objects, error)) {
        return false;
    }
    std::vector<SchemaObject> kept;
    for (const SchemaObject& own : objects) {
        if (own.type != QLatin1String("view") && own.type != QLatin1String("trigger")) {
            continue;
        }
        // One with the template's name and exactly its text stays; all others are dropped here,
        // before the loop below makes the missing ones.
        const SchemaObject* wanted = FindObject(tpl.ViewsAndTriggers(), own.type, own.name);
        if (wanted != nullptr && wanted->sql == own.sql) {
            kept.push_back(own);
            continue;
        }
        const QString drop = own.type == QLatin1String("view") ? QStringLiteral("DROP VIEW ")
                                                               : QStringLiteral("DROP TRIGGER ");
        if (!conn.Exec(drop + QuoteIdentifier(own.name), {}, error)) {
            return false;
        }
    }
    for (const SchemaObject& wanted : tpl.ViewsAndTriggers()) {
        if (FindObject(kept, wanted.type, wanted.name) == nullptr &&
            !conn.Exec(wanted.sql, {}, error)) {
            return false;
        }
    }
    return true;
}

// A template without statistics leaves the set's own as they are. Otherwise the rows are replaced
// as a whole, but only if they differ, so that an up-to-date set is not written to.
bool RebuildStatistics(DbConnection& conn, const AccountSetTemplate& tpl, QString* error) {
    if (!tpl.HasStatistics()) {
        return true;
    }
    std::vector<QVariantList> own;
    DbQuery exists;
    if (!exists.Open(conn,
                     QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'"))) {
        return Fail(error, exists.ErrorText());
    }
    const bool present = exists.RecordCount() > 0;
    if (present && !ReadRows(conn, QStringLiteral("SELECT tbl, idx, stat FROM sqlite_stat1"), {},
                             &own, error)) {
        return false;
    }
    // sqlite_stat1 has no fixed row order, so both sides are sorted by the text of their values
    // before they are compared; a null idx sorts as an empty string.
    auto sorted = [](std::vector<QVariantList> rows) {
        std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
            for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
                const QString x = a[i].toString();
                const QString y = b[i].toString();
                if (x != y) {
                    return x < y;
                }
            }
            return a.size() < b.size();
        });
        return rows;
    };
    if (present && sorted(own) == sorted(tpl.Statistics())) {
        return true;
    }
    // ANALYZE of SQLite's own schema table makes sqlite_stat1 when the set has none.
    if ((!present && !conn.Exec(QStringLiteral("ANALYZE sqlite_schema"), {}, error)) ||
        !conn.Exec(QStringLiteral("DELETE FROM sqlite_stat1"), {}, error)) {
        return false;
    }
    for (const QVariantList& row : tpl.Statistics()) {
        if (!conn.Exec(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)"),
                       row, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The underscore is escaped because LIKE takes a bare one for any character; only names that
// really begin with `sqlite_` are left out. Statistics and counters are therefore read by separate
// queries. A null text, as automatic indexes have, becomes an empty string.
bool ReadSchemaObjects(DbConnection& conn, std::vector<SchemaObject>* objects, QString* error) {
    std::vector<QVariantList> rows;
    if (!ReadRows(conn,
                  QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                 "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
                  {}, &rows, error)) {
        return false;
    }
    objects->clear();
    for (const QVariantList& row : rows) {
        objects->push_back(SchemaObject{row[0].toString(), row[1].toString(), row[2].toString(),
                                        row[3].isNull() ? QString() : row[3].toString()});
    }
    return true;
}

// The position in this list is also a progress stage: 16 names plus the closing step make the 17
// of kRebuildStages, so a change in the number of names must change that constant too.
const QStringList& UpgradeTables() {
    static const QStringList names = {
        QStringLiteral("kjkmGL"),      QStringLiteral("fzkmGL"),      QStringLiteral("yeGL"),
        QStringLiteral("pzGL"),        QStringLiteral("pzmodelMcGL"), QStringLiteral("pzmodelDyGL"),
        QStringLiteral("pzjzMcGL"),    QStringLiteral("pzjzDyGL"),    QStringLiteral("pzautoMcGL2"),
        QStringLiteral("pzautoDyGL2"), QStringLiteral("flGL"),        QStringLiteral("pzautoMcGL"),
        QStringLiteral("pzautoDyGL"),  QStringLiteral("bbmcGL"),      QStringLiteral("bbdyGL"),
        QStringLiteral("bbnrGL")};
    return names;
}

// Earlier content is cleared first, and a failure part-way leaves only what was read until then,
// so the object is usable only after true. All rows of every template table are held in memory.
bool AccountSetTemplate::Read(const QString& fullName, QString* error) {
    tables_.clear();
    viewsAndTriggers_.clear();
    statistics_.clear();
    hasStatistics_ = false;
    DbConnection conn;
    if (!conn.OpenReadOnly(fullName)) {
        return Fail(error, conn.ErrorText());
    }
    std::vector<SchemaObject> objects;
    if (!ReadSchemaObjects(conn, &objects, error)) {
        return false;
    }
    for (const SchemaObject& o : objects) {
        if (o.type == QLatin1String("view") || o.type == QLatin1String("trigger")) {
            viewsAndTriggers_.push_back(o);
            continue;
        }
        if (o.type != QLatin1String("table")) {
            continue;
        }
        Table table;
        table.name = o.name;
        table.sql = o.sql;
        table.indexes = IndexesOf(objects, o.name);
        table.withoutRowid = IsWithoutRowid(o.sql);
        table.autoincrement = IsAutoincrement(o.sql);
        std::vector<ColumnInfo> columns;
        if (!ReadColumns(conn, o.name, &columns, error)) {
            return false;
        }
        // Only a sole key column declared exactly INTEGER is an alias of the row id. A key over
        // two columns numbers them pk 1 and 2, counts 2 here and gives no alias, nor does a column
        // declared INT.
        const int keyColumns = static_cast<int>(
            std::count_if(columns.begin(), columns.end(), [](const auto& c) { return c.pk > 0; }));
        QStringList names;
        for (const ColumnInfo& c : columns) {
            if (c.hidden != 0) {
                continue;  // a generated column is computed, never copied
            }
            table.columns.push_back(
                Column{c.name, c.type, c.notNull, c.defaultSql,
                       !table.withoutRowid && keyColumns == 1 && c.pk == 1 &&
                           c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0});
            names << QuoteIdentifier(c.name);
        }
        // Named columns instead of `*`, so that each row's values line up with table.columns,
        // where generated columns are missing.
        if (!names.isEmpty() &&
            !ReadRows(conn,
                      QStringLiteral("SELECT %1 FROM %2")
                          .arg(names.join(QStringLiteral(", ")), QuoteIdentifier(o.name)),
                      {}, &table.rows, error)) {
            return false;
        }
        tables_.push_back(std::move(table));
    }
    // If this lookup itself cannot be opened, the template counts as having no statistics and
    // reading still succeeds.
    DbQuery stats;
    if (stats.Open(conn,
                   QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'")) &&
        stats.RecordCount() > 0) {
        hasStatistics_ = true;
        if (!ReadRows(conn, QStringLiteral("SELECT tbl, idx, stat FROM sqlite_stat1"), {},
                      &statistics_, error)) {
            return false;
        }
    }
    return true;
}

// The pointer leads into tables_ and is invalid after the next Read.
const AccountSetTemplate::Table* AccountSetTemplate::FindTable(const QString& name) const {
    for (const Table& t : tables_) {
        if (SameName(t.name, name)) {
            return &t;
        }
    }
    return nullptr;
}

bool RebuildDbFromTemplate(DbConnection& conn, const AccountSetTemplate& tpl, QString* error) {
    BeginStagesProgress(kRebuildStages);
    // This snapshot serves the whole table loop. Tables are handled once each, so the entries for
    // a table and its indexes still hold when its turn comes.
    std::vector<SchemaObject> objects;
    if (!ReadSchemaObjects(conn, &objects, error)) {
        return false;
    }
    // A view or trigger in the way of a template table of its name goes first (views and
    // triggers are made again from the template at the end).
    for (const SchemaObject& o : objects) {
        if ((o.type == QLatin1String("view") || o.type == QLatin1String("trigger")) &&
            tpl.FindTable(o.name) != nullptr &&
            !conn.Exec((o.type == QLatin1String("view") ? QStringLiteral("DROP VIEW ")
                                                        : QStringLiteral("DROP TRIGGER ")) +
                           QuoteIdentifier(o.name),
                       {}, error)) {
            return false;
        }
    }
    // A table renamed for its rebuild keeps the views and triggers that read it unchanged: they
    // name the new table once it is made.
    if (!conn.Exec(QStringLiteral("PRAGMA legacy_alter_table = ON"), {}, error)) {
        return false;
    }
    // The listed tables come first in their fixed order, then the template's other tables. A name
    // the template lacks keeps its slot as nullptr, so that the bar still moves one position for
    // it.
    std::vector<const AccountSetTemplate::Table*> order;
    for (const QString& name : UpgradeTables()) {
        order.push_back(tpl.FindTable(name));  // nullptr: a stage without a template table
    }
    for (const auto& t : tpl.Tables()) {
        if (!UpgradeTables().contains(t.name, Qt::CaseInsensitive)) {
            order.push_back(&t);
        }
    }
    for (size_t i = 0; i < order.size(); ++i) {
        if (const AccountSetTemplate::Table* t = order[i]) {
            TableWork work(conn, *t, error);
            const SchemaObject* own = FindObject(objects, QStringLiteral("table"), t->name);
            const bool replaceRows = SameName(t->name, DbSchema::kQueryParamsTable);
            if (!(own == nullptr ? work.Create() : work.Update(*own, objects, replaceRows))) {
                return false;
            }
        }
        // Only the first 16 slots step the bar; the other tables share the last position, which is
        // stepped after the views and statistics.
        if (i < static_cast<size_t>(UpgradeTables().size())) {
            StepProgress(ProgressBarId::Lower);
        }
    }
    // Switched back only after the last rename. Triggers can be created only when their tables
    // exist, so they also wait for the end of the loop.
    if (!conn.Exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"), {}, error) ||
        !RebuildViewsAndTriggers(conn, tpl, error) || !RebuildStatistics(conn, tpl, error)) {
        return false;
    }
    StepProgress(ProgressBarId::Lower);
    FillProgress(ProgressBarId::Lower);
    return true;
}
