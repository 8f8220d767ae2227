#pragma once
// Every table and index of the three kinds of database the program keeps: the system database
// cwSys.mdb (account sets, operators, voucher-line descriptions, bill kinds, exchange rates), the
// template database cwFrm.mdb (the accounting systems with their charts and period-end
// definitions) and the account-set database (the blank cwWrk.mdb and every cw<id>.mdb copied
// from it: chart of accounts, auxiliary items, opening balances, vouchers, period-end
// definitions, voucher templates).  Creating a database, upgrading one and the data check all
// read the definitions from here; nothing else spells out a CREATE TABLE or a CREATE TRIGGER.
//
// The month sums (pzYjGL) of an account set are the voucher lines of pzGL added up per year,
// month, account code and auxiliary item, kept in step with pzGL by the triggers below inside the
// transaction that writes the lines: every write to pzGL, present and future (voucher entry,
// shifting, copying and moving, renumbering, batch deletion, generated vouchers, imports, the
// data check's repairs, the upgrade), keeps them without knowing of them.  The balances and
// totals of the books (the saved queries JDY_YM_*, JD_YM_*, JD_Y_*, NC*) read them instead of
// the lines, so their work grows with accounts x items x months rather than with the lines.
//
// Abbreviations: see ARCHITECTURE.md, Glossary.
//
// Column types keep the meaning of the original Jet types; in SQLite they become:
//   Counter  INTEGER PRIMARY KEY AUTOINCREMENT (numbers are never reused)
//   Long     INTEGER            (32-bit)
//   Integer  SMALLINT           (16-bit; INTEGER affinity)
//   Byte     TINYINT            (0 to 255; INTEGER affinity)
//   Double   DOUBLE             (REAL affinity)
//   BigInt   BIGINT             (64-bit; INTEGER affinity; our own: the exact month sums)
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

enum class ColumnType { Counter, Long, Integer, Byte, Double, YesNo, Text, BigInt };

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
    // A primary key of our own tables: its terms ("kjdm COLLATE BINARY" allowed), and whether the
    // rows are kept in its order without a row id (its columns are then never Null).
    QStringList primaryKey;
    bool withoutRowid = false;

    // The column of that name (any letter case), or nullptr.
    const Column* FindColumn(const QString& columnName) const;
    QStringList ColumnNames() const;
};

// A trigger of a table: `sql` is the whole CREATE TRIGGER statement.
struct Trigger {
    QString name;
    QString table;
    QString sql;
};

// Every table, grouped by database in creation order.
const std::vector<Table>& AllTables();

// Every trigger (all of them on account-set tables), in creation order.
const std::vector<Trigger>& AllTriggers();
// The triggers of the tables of one database, in creation order.
std::vector<const Trigger*> TriggersOf(DbKind kind);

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

// Creates every table, index and trigger of `kind` on the connection, in one transaction (nothing
// is left of them on failure).  False, with the reason in `*error`, when one exists already or
// SQLite refuses a statement.
[[nodiscard]] bool CreateTables(DbConnection& conn, DbKind kind, QString* error);

// The name quoted for SQL ("name", with inner quotes doubled).
QString QuoteIdentifier(const QString& name);

// The month sums of the voucher lines (see above).  One row per (year, month, kjdm, fzdm1) as
// the lines hold them: codes that differ in letter case only are rows of their own, which every
// reader adds up as one code.  The rows are kept in the order of their key (keyYear, keyMonth,
// keyKjdm, keyFzdm1), whose columns are never Null: a Null year, month or item is kept there as
// minus infinity (before every number, where SQL orders a Null) and a Null code as the empty blob
// x'' (after every code, outside every code range); see MonthSumKeySql.  year, month, kjdm and
// fzdm1 hold the values as the lines hold them.  `lines` is the number of lines; jfSL4, jfJE4,
// dfSL4, dfJE4 the sums of jfSL, jfJE, dfSL, dfJE in whole ten-thousandths (exact: a sum of sums
// is the same whatever the order, and never drifts however often lines are rewritten); jfSLn,
// jfJEn, dfSLn, dfJEn how many of the lines hold a value in that column (a sum over lines that
// all hold Null is Null, as SQL's sum() gives).  A row lives as long as it has lines.
inline const QString kMonthSumsTable = QStringLiteral("pzYjGL");

// The key value of the month sums for the line column `column` (year, month, kjdm or fzdm1) of
// the row `row` ("NEW", "OLD", or empty for the column itself).
QString MonthSumKeySql(const QString& column, const QString& row = QString());
// "-9e999": minus infinity, the key of a Null year, month or item; a month range of the keys
// begins above it.
inline constexpr char kMonthSumNullNumber[] = "-9e999";

// A line's value `expr` (an SQL expression of a DOUBLE column) in whole ten-thousandths, as the
// month sums count it: rounded half away from zero; Null stays Null.  Built-in SQL only, so that
// any connection writing pzGL keeps the sums alike.
QString TenThousandthsSql(const QString& expr);

// Name of the registry of saved-query parameters that lives beside the views of an account-set
// database (see SavedQueries.h).
inline const QString kQueryParamsTable = QStringLiteral("sysQueryParams");

}  // namespace DbSchema
