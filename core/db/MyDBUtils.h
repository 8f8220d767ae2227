#pragma once
// Every database access of the program goes through these routines.  A caller names a database
// by its bare file name ("cwSys.mdb", an account set's dbname such as "cw12.mdb"), which is
// taken under SysDataDir, or by a full path; the routine opens a connection for the call, runs
// the statement with its values bound, and hands the connection back.  Queries keep their rows
// in memory (DbQuery.h); a caller that needs several statements on one connection (a
// transaction, the data upgrade) holds a DbConnection (DbConnection.h, DbTransaction.h).
//
// The databases are SQLite files that keep their .mdb names; the system databases are cwSys.mdb
// (account sets ztGL, operators urGL, descriptions zyGL, bill kinds billGL, rates wbGL2),
// cwFrm.mdb (accounting-system templates) and cwWrk.mdb (the blank account set); their tables
// are defined in DbSchema.h.
//
// Values go in as bound parameters, never as SQL text: `params` are given by position, first to
// the parameters of the saved queries the statement reads (SavedQueries.h: views reading
// qp('name'); "select * from ZbmxA13" with {code, code, year}), then to the statement's own "?"
// placeholders.  Values beyond those needed are ignored; fewer than needed make the call fail.
// A text value for a declared Short or Long parameter must be a whole number.
//
// Failures: a routine that cannot open the database or whose statement fails returns false (0
// for a count) and shows nothing; the reason is kept in the query or connection object's
// ErrorText() or given through `error`.  Only ExecSqlsInTrans and CompactDb show messages, the
// texts their callers pass or fix below.  A database that cannot be opened (missing file, a file
// that is not an SQLite database, an unreadable file) is never created or written.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"

struct sqlite3_stmt;

// ---- names and passwords ----

// The full name of a database file.  With `mode` 1 the name is returned as given.  With mode 0
// (every caller) a name that is an absolute path (or a drive path such as "d:\x\cw3.mdb" from
// older data) is kept, and any other name, a relative folder included ("sysdata/cw1.mdb"), is
// placed under SysDataDir.  Letter case is kept: file names on Linux are case-sensitive.
QString GetDbFullName(const QString& name, int mode = 0);

// The password of a database, as the old databases had one, for a full file name: the default
// password, or the system-database password when the trimmed, lower-cased name contains
// "cwsys.mdb", or the template-database password when it contains "cwfrm.mdb".  The three
// passwords are settings, never literals of the program: cw.ini (beside the program) section
// [DbPassword], keys System, Template and Default, read once per run (an absent key is an empty
// password).  SQLite databases have no password, so the value protects nothing; it is kept for
// the routines that spelled it into their SQL, which ask for it.
QString DbPasswordFor(const QString& dbFile);
// Forgets the password settings read so far (tests that write another cw.ini).
void ResetDbPasswordSettings();

// ---- queries ----

// Opens `sql` on the database into the caller's variable: the query it held is released first
// and a new one created (a query is never reused), then the statement runs and its rows are read.
// True when the query is open.  False, without a message, when the database cannot be opened or
// the statement fails; the new query then stays in the variable, closed, with the reason in its
// ErrorText(), for the caller to show and release.
[[nodiscard]] bool OpenQuery(std::unique_ptr<DbQuery>& qry, const QString& dbFile,
                             const QString& sql, const QVariantList& params = {});
// The same on a connection the caller holds (the query sees the connection's open transaction,
// and its edits are written through it).
[[nodiscard]] bool OpenQueryInConn(std::unique_ptr<DbQuery>& qry, DbConnection& conn,
                                   const QString& sql, const QVariantList& params = {});
// Closes the query the variable holds and, when `freeIt` (every caller), releases it and empties
// the variable.  Nothing when the variable is empty.
void CloseQuery(std::unique_ptr<DbQuery>& qry, bool freeIt = true);

// The number of rows of `sql`; 0 when the database cannot be opened or the statement fails (the
// reason in `*error` when given, which tells such a 0 from an empty result).  No message.
int GetSqlRecordCount(const QString& dbFile, const QString& sql, const QVariantList& params = {},
                      QString* error = nullptr);

// ---- connections and statements ----

// Closes and releases the connection the variable holds, creates a new one and opens it on the
// database.  True when open; false, without a message, when it cannot be opened (the new
// connection stays in the variable, closed, with the reason in its ErrorText()).
[[nodiscard]] bool OpenConn(std::unique_ptr<DbConnection>& conn, const QString& dbFile);
// As CloseQuery, for a connection; an open transaction is rolled back.
void CloseConn(std::unique_ptr<DbConnection>& conn, bool freeIt = true);

// Runs one statement (no rows used) on a connection of its own.  False when the database cannot
// be opened or the statement fails, with the reason in `*error`; a failed statement changes
// nothing.  Never shows a message: a caller that must stop on a failed statement checks the
// result (the error of the statement reaches the caller as false and its text).
[[nodiscard]] bool ExecSql(const QString& dbFile, const QString& sql,
                           const QVariantList& params = {}, QString* error = nullptr);
// OpenConn on the caller's variable, then the statement on that connection, which stays open in
// the variable.  False when the connection cannot be opened or the statement fails (the reason
// in `*error` and in the connection's ErrorText()).  Used by the data upgrade.
[[nodiscard]] bool ExecSqlInConn(std::unique_ptr<DbConnection>& conn, const QString& dbFile,
                                 const QString& sql, const QVariantList& params = {},
                                 QString* error = nullptr);

// One statement of a batch with its values.
struct SqlCommand {
    QString sql;
    QVariantList params;
};

// Runs the statements in list order in one transaction on a connection of its own; statements
// that are empty or only blanks are skipped.  All or nothing:
// - an empty list: false, nothing opened, nothing shown;
// - the database cannot be opened, or the transaction cannot begin: `failMsg` shown (when not
//   empty), false, no transaction left;
// - a statement fails: everything of the batch is rolled back, `failMsg` shown once, false;
// - otherwise committed, `okMsg` shown (when not empty), true (also when every statement was
//   blank: nothing is changed).
// `*error` gets the reason of a failure.
bool ExecSqlsInTrans(const QString& dbFile, const QStringList& sqls, const QString& okMsg,
                     const QString& failMsg, QString* error = nullptr);
bool ExecSqlsInTrans(const QString& dbFile, const std::vector<SqlCommand>& commands,
                     const QString& okMsg, const QString& failMsg, QString* error = nullptr);

// Runs one command on a connection of its own.  `kind` 0: SQL text; 1: a table name; 2: a saved
// query (view) name, whose parameters get p1 and p2.  The name of kinds 1 and 2 must be a table
// or view of the database.  True after the command ran; false when anything failed.  No message.
bool ExecAdoCommand(const QString& dbFile, const QString& commandText, int kind = 0,
                    const QString& p1 = QString(), const QString& p2 = QString());

// ---- schema ----

// True when the database holds a table or view (saved query) named `table`, or `table` names one
// of SQLite's own tables (sqlite_master, sqlite_schema, sqlite_sequence); the letters a to z
// compare without regard to case.  False when the database cannot be opened.
bool TableExists(const QString& dbFile, const QString& table);
// The same through OpenConn on the caller's variable; the connection stays open in it.
bool TableExistsInConn(std::unique_ptr<DbConnection>& conn, const QString& dbFile,
                       const QString& table);
// Through OpenConn on the caller's variable: true when the table or view has the column (a to z
// without regard to case); false for a missing table, a missing column, or a database that
// cannot be opened.  The connection stays open in the variable.
bool FieldExists(std::unique_ptr<DbConnection>& conn, const QString& dbFile, const QString& table,
                 const QString& field);

// ---- maintenance ----

// Compacts the database in place (VACUUM): the file keeps its name and inode and is rewritten
// under SQLite's locks through its rollback journal, so another program copy that has it open
// waits and then reads the compacted content, and a kill or crash at any moment leaves either the
// old or the compacted content, whole.  The file is never replaced by another one.  With
// `showMsg`, a missing file shows "要压缩的文件<name>不存在！", and the end shows
// "数据库<name>压缩修复成功！" or "数据库<name>压缩修复失败！" (name = the full file name).
// False, with the reason in `*error`, when the file is missing, is not a database, or is in use
// (another connection reads or writes it for longer than a quarter of a second); the database is
// then left as it was.
bool CompactDb(const QString& dbFile, bool showMsg, QString* error = nullptr);

// True when another connection holds a lock on the database (reading or writing at this
// moment), so that compaction would be refused; false for a missing file or a database nobody
// is using.
bool IsDbInUse(const QString& dbFile);
