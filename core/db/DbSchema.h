#pragma once
// Every table and index of the three kinds of database the program keeps: the system database
// cwSys.mdb (account sets, operators, voucher-line descriptions, bill kinds, exchange rates), the
// template database cwFrm.mdb (the accounting systems with their charts and period-end
// definitions) and the account-set database (the blank cwWrk.mdb and every cw<id>.mdb copied
// from it: chart of accounts, auxiliary items, opening balances, vouchers, period-end
// definitions, voucher templates).  Creating a database, upgrading one and the data check all
// read the definitions from here; nothing else spells out a CREATE TABLE.
//
// Abbreviations: see ARCHITECTURE.md, Glossary.
//
// Column types keep the meaning of the original Jet types; in SQLite they become:
//   Counter  INTEGER PRIMARY KEY AUTOINCREMENT (numbers are never reused)
//   Long     INTEGER            (32-bit)
//   Integer  SMALLINT           (16-bit; INTEGER affinity)
//   Byte     TINYINT            (0 to 255; INTEGER affinity)
//   Double   DOUBLE             (REAL affinity)
//   YesNo    BOOLEAN NOT NULL DEFAULT 0, CHECK value 0 or 1 (booleans are stored as 0 and 1)
//   Text(n)  VARCHAR(n) COLLATE NOCASE (n characters, recorded but not enforced by SQLite; text
//            compares without regard to the case of A to Z, as names and codes always did)
// Numeric columns default to 0; text columns default to NULL.

#include <vector>

#include <QString>
#include <QStringList>

class DbConnection;

namespace DbSchema {

// Which database a table belongs to.
enum class DbKind {
    System,      // cwSys.mdb
    Template,    // cwFrm.mdb
    AccountSet,  // cwWrk.mdb and every account-set database cw<id>.mdb
};

enum class ColumnType { Counter, Long, Integer, Byte, Double, YesNo, Text };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;                // Text(n): n characters
    bool caseSensitive = false;  // Text compared byte for byte (password hashes)

    bool IsNumeric() const { return type != ColumnType::Text; }
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct Table {
    QString name;
    DbKind kind = DbKind::AccountSet;
    std::vector<Column> columns;
    std::vector<Index> indexes;

    // The column of that name (any letter case), or nullptr.
    const Column* FindColumn(const QString& columnName) const;
    QStringList ColumnNames() const;
};

// Every table, grouped by database in creation order.
const std::vector<Table>& AllTables();

// The tables of one database, in creation order.
std::vector<const Table*> TablesOf(DbKind kind);

// The table of that name (any letter case), or nullptr.
const Table* FindTable(const QString& name);

// True when `name` is a table of the schema that holds `column` (both in any letter case).  An
// identifier that must be spliced into SQL is checked with this first.
bool IsKnownColumn(const QString& table, const QString& column);

// "CREATE TABLE ..." for the table.
QString CreateTableSql(const Table& table);
// "CREATE [UNIQUE] INDEX ..." for each index of the table.
QStringList CreateIndexSql(const Table& table);
// "ALTER TABLE t ADD COLUMN ..." for one column (upgrades of older databases).  A Counter column
// cannot be added this way; it gives an empty text.
QString AddColumnSql(const Table& table, const Column& column);
// The column's declaration as it stands in CREATE TABLE, without the name.
QString ColumnDeclaration(const Column& column);

// Creates every table and index of `kind` on the connection, in one transaction (nothing is left
// of them on failure).  False, with the reason in `*error`, when one exists already or SQLite
// refuses a statement.
[[nodiscard]] bool CreateTables(DbConnection& conn, DbKind kind, QString* error);

// The name quoted for SQL ("name", with inner quotes doubled).
QString QuoteIdentifier(const QString& name);

// Name of the registry of saved-query parameters that lives beside the views of an account-set
// database (see SavedQueries.h).
inline const QString kQueryParamsTable = QStringLiteral("sysQueryParams");

}  // namespace DbSchema
