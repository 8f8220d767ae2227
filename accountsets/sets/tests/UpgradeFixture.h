#pragma once
// Account sets as an earlier version left them, for the tests of the data upgrade: the shared
// test set (AccountSetFixture.h) turned back into the definitions of before, with the same rows.
//
// MakeOldAccountSet changes a set so that every part of the upgrade has work to do:
// - views: an earlier text of kmj8, a saved query that no longer exists, every other one
//   missing; half of the parameter registry gone; no planner statistics;
// - pzGL: without its covering index and its remark column bz, with a column of its own
//   ("oldNote", text compared without regard to case) that the template lacks, a trigger and an
//   index the template lacks, and its last line deleted (its AUTOINCREMENT counter stays above
//   every id);
// - yeGL: the code column kjdm declared as a number (INTEGER);
// - fzkmGL: without the currency and fixed-asset card columns;
// - kjkmGL: without its index;
// - the period-end definitions in the old carry-over tables pzjzMcGL and pzjzDyGL (and the
//   even older pzautoMcGL, pzautoDyGL) instead of pzautoMcGL2 and pzautoDyGL2.
// Header only (links the database layer).

#include <QFile>
#include <QString>
#include <QStringList>

#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

namespace UpgradeFixture {

// The old carry-over definitions the old set holds, as the conversion reads them.
inline const char* kOldCarryOverSql = R"(
CREATE TABLE pzjzMcGL (ID INTEGER PRIMARY KEY AUTOINCREMENT, xh SMALLINT, bh SMALLINT,
  zy VARCHAR(40), bz VARCHAR(20), toDM VARCHAR(20), toFX VARCHAR(4));
CREATE TABLE pzjzDyGL (ID INTEGER PRIMARY KEY AUTOINCREMENT, bh SMALLINT, fromDM VARCHAR(20),
  fromFX VARCHAR(4));
INSERT INTO pzjzMcGL (xh, bh, zy, bz, toDM, toFX) VALUES
  (1, 1, '结转本年利润', ' 2年末', '4103', '1'),
  (2, 2, '结转成本', 'x', '6401', ' 0借');
INSERT INTO pzjzDyGL (bh, fromDM, fromFX) VALUES
  (1, '6001', '1'), (1, '6602', '0 '), (2, '1405', NULL);
CREATE TABLE pzautoMcGL (ID INTEGER PRIMARY KEY AUTOINCREMENT, bh SMALLINT, mc VARCHAR(20));
CREATE TABLE pzautoDyGL (ID INTEGER PRIMARY KEY AUTOINCREMENT, bh SMALLINT, kjdm VARCHAR(20));
INSERT INTO pzautoMcGL (bh, mc) VALUES (1, '旧定义');
)";

inline bool SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// CREATE TABLE for the schema's table `name` without the columns `dropped`, with the types of
// `types` (column -> declaration) and the column definitions `extra` appended.
inline QString OldTableSql(const QString& name, const QStringList& dropped,
                           const QHash<QString, QString>& types, const QStringList& extra) {
    const DbSchema::Table* table = DbSchema::FindTable(name);
    QStringList parts;
    for (const DbSchema::Column& c : table->columns) {
        if (dropped.contains(c.name, Qt::CaseInsensitive)) {
            continue;
        }
        parts << DbSchema::QuoteIdentifier(c.name) + u' ' +
                     types.value(c.name, DbSchema::ColumnDeclaration(c));
    }
    parts << extra;
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(DbSchema::QuoteIdentifier(name), parts.join(QStringLiteral(", ")));
}

// Replaces the table by its old definition, keeping the rows of the columns that stay.
inline bool MakeTableOld(DbConnection& conn, const QString& name, const QStringList& dropped,
                         const QHash<QString, QString>& types, const QStringList& extra,
                         QString* error) {
    const DbSchema::Table* table = DbSchema::FindTable(name);
    QStringList kept;
    for (const DbSchema::Column& c : table->columns) {
        if (!dropped.contains(c.name, Qt::CaseInsensitive)) {
            kept << DbSchema::QuoteIdentifier(c.name);
        }
    }
    const QString old = DbSchema::QuoteIdentifier(name + QStringLiteral("_before"));
    return conn.Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                         .arg(DbSchema::QuoteIdentifier(name), old),
                     {}, error) &&
           conn.Exec(OldTableSql(name, dropped, types, extra), {}, error) &&
           conn.Exec(
               QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                   .arg(DbSchema::QuoteIdentifier(name), kept.join(QStringLiteral(", ")), old),
               {}, error) &&
           conn.Exec(QStringLiteral("DROP TABLE ") + old, {}, error);
}

// Turns the account set `path` into one of an earlier version, as described above.
inline bool MakeOldAccountSet(const QString& path, QString* error) {
    DbConnection conn;
    if (!conn.Open(path)) {
        return SetError(error, conn.ErrorText());
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return SetError(error, tx.ErrorText());
    }
    DbQuery views;
    if (!views.Open(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"))) {
        return SetError(error, views.ErrorText());
    }
    QStringList names;
    for (views.First(); !views.Eof(); views.Next()) {
        names << views.AsString(QStringLiteral("name"));
    }
    for (const QString& name : names) {
        if (!conn.Exec(QStringLiteral("DROP VIEW ") + DbSchema::QuoteIdentifier(name), {}, error)) {
            return false;
        }
    }
    QStringList fzkmDropped{QStringLiteral("wbMC")};
    for (const DbSchema::Column& c : DbSchema::FindTable(QStringLiteral("fzkmGL"))->columns) {
        if (c.name.startsWith(QLatin1String("f_"))) {
            fzkmDropped << c.name;
        }
    }
    const QString script = QStringLiteral(R"(
CREATE VIEW kmj8 AS SELECT dm, mc FROM kjkmGL WHERE mj;
CREATE VIEW oldLedgerChain AS SELECT year, month, kjdm, jfJE, dfJE FROM pzGL;
DELETE FROM sysQueryParams WHERE rowid % 2 = 0;
DROP TABLE sqlite_stat1;
DROP INDEX kjkmGL_dm;
DROP TABLE pzautoMcGL2;
DROP TABLE pzautoDyGL2;
)") + QString::fromUtf8(kOldCarryOverSql);
    if (!conn.Exec(QStringLiteral("PRAGMA legacy_alter_table = ON"), {}, error) ||
        !conn.ExecScript(script, error) ||
        !MakeTableOld(conn, QStringLiteral("pzGL"), {QStringLiteral("bz")}, {},
                      {QStringLiteral("\"oldNote\" VARCHAR(10) COLLATE NOCASE")}, error) ||
        !conn.Exec(QStringLiteral("CREATE INDEX pzGL_year_month_pzh ON pzGL (year, month, pzh)"),
                   {}, error) ||
        !conn.Exec(QStringLiteral("CREATE INDEX pzGL_old_zy ON pzGL (zy)"), {}, error) ||
        !conn.Exec(QStringLiteral("CREATE TRIGGER pzGL_oldStamp AFTER INSERT ON pzGL "
                                  "BEGIN SELECT 1; END"),
                   {}, error) ||
        !conn.Exec(QStringLiteral("UPDATE pzGL SET oldNote = CASE WHEN pzh % 2 = 0 THEN 'Even' "
                                  "ELSE NULL END"),
                   {}, error) ||
        !MakeTableOld(conn, QStringLiteral("yeGL"), {},
                      {{QStringLiteral("kjdm"), QStringLiteral("INTEGER")}}, {}, error) ||
        !MakeTableOld(conn, QStringLiteral("fzkmGL"), fzkmDropped, {}, {}, error)) {
        return false;
    }
    // Its last line deleted: the counter stays above every id handed out.
    if (!conn.Exec(QStringLiteral("UPDATE sqlite_sequence SET seq = "
                                  "(SELECT max(ID) FROM pzGL) WHERE name = 'pzGL'"),
                   {}, error) ||
        !conn.Exec(QStringLiteral("DELETE FROM pzGL WHERE ID = (SELECT max(ID) FROM pzGL)"), {},
                   error)) {
        return false;
    }
    return tx.Commit() || SetError(error, tx.ErrorText());
}

// Every row of `table` with the values of `columns` (all columns when none are given) as SQL
// literals (quote()), in row-id order: equal texts mean equal values of equal types.
inline QStringList TableDump(const QString& db, const QString& table, QStringList columns = {}) {
    if (columns.isEmpty()) {
        std::unique_ptr<DbQuery> info;
        if (!OpenQuery(info, db, QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                       {table})) {
            return {QStringLiteral("error: ") + info->ErrorText()};
        }
        for (info->First(); !info->Eof(); info->Next()) {
            columns << info->AsString(QStringLiteral("name"));
        }
    }
    QStringList parts;
    for (const QString& c : columns) {
        parts << QStringLiteral("quote(%1)").arg(DbSchema::QuoteIdentifier(c));
    }
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
            .arg(parts.join(QStringLiteral(" || '|' || ")), DbSchema::QuoteIdentifier(table));
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, sql)) {
        return {QStringLiteral("error: ") + q->ErrorText()};
    }
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList values;
        for (int i = 0; i < q->FieldCount(); ++i) {
            values << q->Record().Value(i).toString();
        }
        rows << values.join(u'|');
    }
    return rows;
}

// The columns of the schema's table `name` without `left`.
inline QStringList SchemaColumns(const QString& name, const QStringList& left = {}) {
    QStringList columns;
    for (const DbSchema::Column& c : DbSchema::FindTable(name)->columns) {
        if (!left.contains(c.name, Qt::CaseInsensitive)) {
            columns << c.name;
        }
    }
    return columns;
}

// Every object of the database: "type|name|table|sql", sorted; `kinds` limits the types.
inline QStringList SchemaOf(const QString& db, const QStringList& kinds = {}) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db,
                   QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                  "WHERE name NOT LIKE 'sqlite%'"))) {
        return {QStringLiteral("error: ") + q->ErrorText()};
    }
    QStringList objects;
    for (q->First(); !q->Eof(); q->Next()) {
        if (!kinds.isEmpty() && !kinds.contains(q->AsString(QStringLiteral("type")))) {
            continue;
        }
        objects << QStringList{q->AsString(QStringLiteral("type")),
                               q->AsString(QStringLiteral("name")),
                               q->AsString(QStringLiteral("tbl_name")),
                               q->AsString(QStringLiteral("sql"))}
                       .join(u'|');
    }
    objects.sort();
    return objects;
}

// The value of a one-value select; empty text when it gives none.
inline QString Scalar(const QString& db, const QString& sql, const QVariantList& params = {}) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, sql, params) || q->IsEmpty()) {
        return q && !q->IsOpen() ? QStringLiteral("error: ") + q->ErrorText() : QString();
    }
    return q->ValueAt(1, 0).toString();
}

// Everything a database holds: its schema and the rows of every table (SQLite's own tables
// included), for "exactly the old or the new content".
inline QStringList Fingerprint(const QString& db) {
    QStringList all = SchemaOf(db);
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db,
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "ORDER BY name"))) {
        return {QStringLiteral("error: ") + q->ErrorText()};
    }
    for (q->First(); !q->Eof(); q->Next()) {
        const QString table = q->AsString(QStringLiteral("name"));
        all << QStringLiteral("table ") + table;
        all << TableDump(db, table);
    }
    return all;
}

// A data root in a scratch folder, set as the process's data folders: cw.ini, sysdata/ with
// copies of the shipped databases, and account sets made from the shared test set.
class DataRoot {
public:
    DataRoot() { Use(); }
    ~DataRoot() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

    // Makes the folders and databases; false with the reason.
    bool Make(QString* error) {
        dir_.MakeDir(QStringLiteral("sysdata"));
        QString failed;
        if (!TestSupport::CopyShippedSystemDatabases(Sys(), &failed)) {
            return SetError(error, failed);
        }
        for (const char* name : {"cwSys.mdb", "cwFrm.mdb", "cwWrk.mdb"}) {
            QFile::setPermissions(
                Sys() + QString::fromLatin1(name),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        WriteGeneral(QStringLiteral("ver=84"));
        return true;
    }
    // Sets this root as the process's data root again (after ResetProcessState).
    void Use() const {
        ResetProcessState();
        DataRootDir = dir_.Path();
        SysDataDir = dir_.Path(QStringLiteral("sysdata/"));
    }
    QString Path(const QString& name = QString()) const { return dir_.Path(name); }
    QString Ini() const { return dir_.Path(QStringLiteral("cw.ini")); }
    QString Sys() const { return dir_.Path(QStringLiteral("sysdata/")); }
    QString Db(int id) const { return Sys() + QStringLiteral("cw%1.mdb").arg(id); }

    // Writes cw.ini with the section [general] holding `lines`.
    void WriteGeneral(const QString& lines) const {
        dir_.WriteFile(QStringLiteral("cw.ini"),
                       (QStringLiteral("[general]\n") + lines + QStringLiteral("\n")).toUtf8());
    }
    // A key of [general], or "<absent>".
    QString General(const QString& key) const {
        return IniValueExists(Ini(), QStringLiteral("general"), key)
                   ? IniReadString(Ini(), QStringLiteral("general"), key, QString())
                   : QStringLiteral("<absent>");
    }

    // Adds set `id` (name `mc`, data level `level`, code rule `kjgs`): the shared test set,
    // turned old when `old`.
    bool AddSet(int id, const QString& mc, int level, bool old, QString* error,
                const QString& kjgs = QStringLiteral("4333")) const {
        return TestSupport::MakeFixtureAccountSet(Db(id), error) &&
               (!old || MakeOldAccountSet(Db(id), error)) &&
               Register(id, mc, QStringLiteral("cw%1.mdb").arg(id), level, error, kjgs);
    }
    // Only the ztGL row.
    bool Register(int id, const QString& mc, const QString& dbname, int level, QString* error,
                  const QString& kjgs = QStringLiteral("4333")) const {
        return ExecSql(
            QStringLiteral("cwSys.mdb"),
            QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, kjgs, beginYear, "
                           "beginMonth, jzYear, jzMonth, bbMode) "
                           "VALUES (?, ?, ?, ?, ?, 2023, 4, 2024, 3, ?)"),
            {id, mc, QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')), dbname, kjgs, level},
            error);
    }
    QString Level(int id) const {
        return Scalar(Sys() + QStringLiteral("cwSys.mdb"),
                      QStringLiteral("select bbMode from ztGL where ID = ?"), {id});
    }
    // True when the set's views and triggers are exactly the template's.
    bool HasTemplateViews(int id) const {
        const QStringList kinds{QStringLiteral("view"), QStringLiteral("trigger")};
        return SchemaOf(Db(id), kinds) == SchemaOf(Sys() + QStringLiteral("cwWrk.mdb"), kinds);
    }

private:
    TestSupport::ScratchDir dir_;
};

}  // namespace UpgradeFixture
