/*
 * Resolves database names to full paths, picks their passwords, and runs queries, statements,
 * schema checks and compaction on SQLite files. The calls that take a file name first pass it
 * through GetDbFullName, then either open a connection for that one call or fill the caller's
 * unique_ptr with a new one. Failures come back as false or 0, with the reason in `*error` where
 * the signature has one. The only state kept between calls here is the password settings, read on
 * first use and dropped by ResetDbPasswordSettings.
 */
#include "core/db/MyDBUtils.h"

#include <sqlite3.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/SqlText.h"

namespace {

struct PasswordSettings {
    QString system;
    QString templ;
    QString fallback;
};

// Holds the one cached copy as a function-local static, so that Passwords can fill it and
// ResetDbPasswordSettings can empty it. An empty optional means not read yet, which differs from
// settings read and found blank.
std::optional<PasswordSettings>& CachedPasswords() {
    static std::optional<PasswordSettings> settings;
    return settings;
}

// Reads the ini file on the first call and after a reset; other calls return the cached copy. The
// reference points into the cache, so it must not be kept across ResetDbPasswordSettings.
const PasswordSettings& Passwords() {
    std::optional<PasswordSettings>& cached = CachedPasswords();
    if (!cached) {
        const QString ini = GetCwIniName();
        const QString section = QStringLiteral("DbPassword");
        cached =
            PasswordSettings{IniReadString(ini, section, QStringLiteral("System"), QString()),
                             IniReadString(ini, section, QStringLiteral("Template"), QString()),
                             IniReadString(ini, section, QStringLiteral("Default"), QString())};
    }
    return *cached;
}

// Returns false in every case, so a failing caller can store the reason and return in one
// expression; a null `error` just drops the reason.
bool SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// The names SQLite keeps for itself, which TableExists knows like the database's own tables.
bool IsSystemTableName(const QString& name) {
    for (const char* system :
         {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"}) {
        if (name.compare(QLatin1String(system), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The reserved names are answered first because sqlite_master does not list itself. Views count as
// tables, case is ignored, and a failed query gives false just as a missing table does.
bool TableExistsOn(DbConnection& conn, const QString& table) {
    if (IsSystemTableName(table)) {
        return true;
    }
    std::unique_ptr<DbQuery> q;
    return OpenQueryInConn(
               q, conn,
               QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') "
                              "AND name = ? COLLATE NOCASE"),
               {table}) &&
           q->RecordCount() > 0;
}

// How long compaction waits for a reader or writer of another connection to finish before it
// counts the database as in use.
constexpr int kCompactLockWaitMs = 250;

}  // namespace

// ---- names and passwords -----------------------------------------------------------------------

QString GetDbFullName(const QString& name, int mode) {
    if (mode == 1) {
        return name;
    }
    // A drive path such as "D:\books\a.mdb" is not absolute to QDir on every platform, hence the
    // separate test for ":\". The SysDataDir test keeps an already completed name unchanged, so
    // calling this twice gives the same result as calling it once.
    if (QDir::isAbsolutePath(name) || name.contains(QStringLiteral(":\\")) ||
        (!SysDataDir.isEmpty() && name.startsWith(SysDataDir, Qt::CaseInsensitive))) {
        return name;
    }
    // Plain concatenation: no separator is inserted, so SysDataDir has to end with its own.
    return SysDataDir + name;
}

// Matches by substring of the lower-cased path, so the directory part takes part too:
// "D:\X\CwSys.mdb" gets the system password. The template name is tested first and wins if a path
// contains both.
QString DbPasswordFor(const QString& dbFile) {
    const PasswordSettings& settings = Passwords();
    const QString name = dbFile.trimmed().toLower();
    if (name.contains(QStringLiteral("cwfrm.mdb"))) {
        return settings.templ;
    }
    if (name.contains(QStringLiteral("cwsys.mdb"))) {
        return settings.system;
    }
    return settings.fallback;
}

// Needed after the ini file's passwords change; the next DbPasswordFor call then reads them again.
void ResetDbPasswordSettings() {
    CachedPasswords().reset();
}

// ---- queries -----------------------------------------------------------------------------------

bool OpenQuery(std::unique_ptr<DbQuery>& qry, const QString& dbFile, const QString& sql,
               const QVariantList& params) {
    const QString full = GetDbFullName(dbFile);
    // The caller's previous query is given up even if the new one fails to open. On failure `qry`
    // still holds the new, unopened object, not null.
    CloseQuery(qry, true);
    qry = std::make_unique<DbQuery>();
    return qry->Open(full, sql, params);
}

bool OpenQueryInConn(std::unique_ptr<DbQuery>& qry, DbConnection& conn, const QString& sql,
                     const QVariantList& params) {
    CloseQuery(qry, true);
    qry = std::make_unique<DbQuery>();
    return qry->Open(conn, sql, params);
}

// Without `freeIt` the closed object stays in the pointer; a null pointer is accepted and left
// alone.
void CloseQuery(std::unique_ptr<DbQuery>& qry, bool freeIt) {
    if (!qry) {
        return;
    }
    qry->Close();
    if (freeIt) {
        qry.reset();
    }
}

// Counts by stepping through every row of the result, so the cost grows with the rows. A result of
// 0 may mean no rows or a failure; only `*error` tells them apart, being cleared on success.
int GetSqlRecordCount(const QString& dbFile, const QString& sql, const QVariantList& params,
                      QString* error) {
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        SetError(error, conn.ErrorText());
        return 0;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        DbDetail::Statement statement;
        QString why;
        if (!statement.Prepare(*conn.State(), sql, params, &why)) {
            SetError(error, why);
            return 0;
        }
        // Starts at zero within each attempt, so rows counted before a schema change are not added
        // to the second count.
        int count = 0;
        int rc = SQLITE_ROW;
        while ((rc = statement.Step()) == SQLITE_ROW) {
            ++count;
        }
        // Tested before the result code, so a first pass that was re-prepared is repeated even if
        // it ended in an error. The second pass is accepted as it stands, which bounds the retries
        // at one.
        if (statement.Reprepared() && attempt == 0) {
            continue;  // the schema changed under a statement prepared earlier: count again
        }
        if (rc != SQLITE_DONE) {
            SetError(error, statement.StepError());
            return 0;
        }
        if (error) {
            error->clear();
        }
        return count;
    }
    return 0;
}

// ---- connections and statements ---------------------------------------------------------------

bool OpenConn(std::unique_ptr<DbConnection>& conn, const QString& dbFile) {
    // On failure `conn` is non-null but not open; ExecSqlInConn relies on this to read ErrorText
    // from it.
    const QString full = GetDbFullName(dbFile);
    CloseConn(conn, true);
    conn = std::make_unique<DbConnection>();
    return conn->Open(full);
}

void CloseConn(std::unique_ptr<DbConnection>& conn, bool freeIt) {
    if (!conn) {
        return;
    }
    conn->Close();
    if (freeIt) {
        conn.reset();
    }
}

bool ExecSql(const QString& dbFile, const QString& sql, const QVariantList& params,
             QString* error) {
    DbConnection conn;
    const QString full = GetDbFullName(dbFile);
    if (!conn.Open(full)) {
        return SetError(error, conn.ErrorText());
    }
    return conn.Exec(sql, params, error);
}

// Does not continue on the connection passed in: OpenConn closes that one and puts a new one in
// its place, so a transaction open on the old one does not extend to this statement. The new
// connection stays open for the caller.
bool ExecSqlInConn(std::unique_ptr<DbConnection>& conn, const QString& dbFile, const QString& sql,
                   const QVariantList& params, QString* error) {
    if (!OpenConn(conn, dbFile)) {
        return SetError(error, conn->ErrorText());
    }
    return conn->Exec(sql, params, error);
}

bool ExecSqlsInTrans(const QString& dbFile, const QStringList& sqls, const QString& okMsg,
                     const QString& failMsg, QString* error) {
    std::vector<SqlCommand> commands;
    for (const QString& sql : sqls) {
        commands.push_back(SqlCommand{sql, {}});
    }
    return ExecSqlsInTrans(dbFile, commands, okMsg, failMsg, error);
}

// Runs the commands in order as all or nothing: the first failure rolls back the earlier ones. An
// empty list fails before anything is opened and without showing `failMsg`.
bool ExecSqlsInTrans(const QString& dbFile, const std::vector<SqlCommand>& commands,
                     const QString& okMsg, const QString& failMsg, QString* error) {
    if (commands.empty()) {
        return SetError(error, QStringLiteral("没有要执行的语句"));
    }
    auto fail = [&](const QString& why) {
        if (!failMsg.isEmpty()) {
            ShowWarning(failMsg);
        }
        return SetError(error, why);
    };
    DbConnection conn;
    const QString full = GetDbFullName(dbFile);
    if (!conn.Open(full)) {
        return fail(conn.ErrorText());
    }
    // Declared after `conn`, so on every return it is destroyed while the connection still exists.
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return fail(tx.ErrorText());
    }
    for (const SqlCommand& command : commands) {
        // Blank entries are skipped and not treated as errors; a list holding nothing but blanks
        // commits an empty transaction and succeeds.
        if (SqlText::IsBlank(command.sql.toUtf8())) {
            continue;
        }
        QString why;
        if (!conn.Exec(command.sql, command.params, &why)) {
            // Rolled back before `fail` shows the warning, so the transaction has ended by the
            // time the message appears.
            tx.Rollback();
            return fail(why);
        }
    }
    if (!tx.Commit()) {
        return fail(tx.ErrorText());
    }
    if (!okMsg.isEmpty()) {
        ShowInformation(okMsg);
    }
    if (error) {
        error->clear();
    }
    return true;
}

// `kind` decides how `commandText` is read: 0 is SQL text with `p1` and `p2` bound in order, 1 and
// 2 are the name of a table or view, and anything else fails. The reason for a failure is not
// reported.
bool ExecAdoCommand(const QString& dbFile, const QString& commandText, int kind, const QString& p1,
                    const QString& p2) {
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        return false;
    }
    switch (kind) {
        case 0:
            return conn.Exec(commandText, {p1, p2});
        case 1:
        case 2:
            // A table or saved query by name: the name is checked against the database's own
            // list before it is spliced into the statement.
            if (commandText.trimmed().isEmpty() || IsSystemTableName(commandText) ||
                !TableExistsOn(conn, commandText)) {
                return false;
            }
            // An identifier cannot be bound as a parameter, so the name has to be quoted into the
            // text. Reserved names were refused separately above because TableExistsOn answers
            // true for them.
            return conn.Exec(
                QStringLiteral("SELECT * FROM ") + DbSchema::QuoteIdentifier(commandText),
                kind == 2 ? QVariantList{p1, p2} : QVariantList{});
        default:
            return false;
    }
}

// ---- schema ------------------------------------------------------------------------------------

bool TableExists(const QString& dbFile, const QString& table) {
    DbConnection conn;
    return conn.Open(GetDbFullName(dbFile)) && TableExistsOn(conn, table);
}

// Replaces the caller's connection as OpenConn does and leaves the new one open. False also covers
// a database that cannot be opened.
bool TableExistsInConn(std::unique_ptr<DbConnection>& conn, const QString& dbFile,
                       const QString& table) {
    return OpenConn(conn, dbFile) && TableExistsOn(*conn, table);
}

bool FieldExists(std::unique_ptr<DbConnection>& conn, const QString& dbFile, const QString& table,
                 const QString& field) {
    if (!OpenConn(conn, dbFile)) {
        return false;
    }
    std::unique_ptr<DbQuery> q;
    return OpenQueryInConn(
               q, *conn,
               QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
               {table, field}) &&
           q->RecordCount() > 0;
}

// ---- maintenance -------------------------------------------------------------------------------

bool CompactDb(const QString& dbFile, bool showMsg, QString* error) {
    const QString full = GetDbFullName(dbFile);
    // Shared exit of the paths below: shows the outcome when `showMsg` is set, then clears or
    // fills `*error` and gives the return value.
    auto finish = [&](bool ok, const QString& why) {
        if (showMsg) {
            if (ok) {
                ShowInformation(QStringLiteral("数据库<") + full +
                                QStringLiteral(">压缩修复成功！"));
            } else {
                ShowWarning(QStringLiteral("数据库<") + full + QStringLiteral(">压缩修复失败！"));
            }
        }
        if (ok) {
            if (error) {
                error->clear();
            }
            return true;
        }
        return SetError(error, why);
    };
    if (!QFileInfo(full).isFile()) {
        if (showMsg) {
            ShowInformation(QStringLiteral("要压缩的文件<") + full + QStringLiteral(">不存在！"));
        }
        return finish(false, QStringLiteral("数据库文件 %1 不存在").arg(full));
    }
    // The file is rewritten in place, never replaced: another program copy with the database
    // open stays on the same file and simply waits for the lock.  VACUUM holds the write lock
    // from its start and the exclusive lock while it writes the compacted pages back through
    // the rollback journal, so a kill or crash at any moment leaves the old content whole.
    // Another connection's lock, met by the open's first read, the read that finds the journal
    // mode or VACUUM.
    const auto inUse = [](int code) {
        // SQLite's extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is
        // 517, and 517 & 0xFF is 5, SQLITE_BUSY. Comparing the whole value would miss such
        // variants.
        return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
    };
    const QString inUseText = QStringLiteral("数据库 %1 正在被使用，无法压缩").arg(full);
    QString why;
    int openCode = SQLITE_OK;
    DbDetail::StatePtr conn =
        DbDetail::OpenNew(full, DbDetail::OpenMode::Existing, &why, kCompactLockWaitMs, &openCode);
    // With no connection there is no handle to ask for an error code, which is why the open
    // reports its own through `openCode`.
    if (!conn) {
        return finish(false, inUse(openCode) ? inUseText : why);
    }
    if (!DbDetail::PrepareToWrite(*conn, &why)) {
        return finish(false, inUse(sqlite3_extended_errcode(conn->db)) ? inUseText : why);
    }
    // Run directly, with no transaction around it, because SQLite refuses VACUUM inside one.
    if (sqlite3_exec(conn->db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(conn->db);
        return finish(false, inUse(code) ? inUseText : DbDetail::LastError(conn->db));
    }
    return finish(true, QString());
}

// Tells whether another connection holds a lock at this moment, by trying to take the exclusive
// lock. A connection that is open but idle holds none and does not count, and the answer can
// change as soon as it is given. A missing file is not in use.
bool IsDbInUse(const QString& dbFile) {
    const QString full = GetDbFullName(dbFile);
    if (!QFileInfo(full).isFile()) {
        return false;
    }
    int openCode = SQLITE_OK;
    DbDetail::StatePtr probe = DbDetail::OpenNew(full, DbDetail::OpenMode::Existing, nullptr,
                                                 kCompactLockWaitMs, &openCode);
    if (!probe) {
        // A database that cannot even be read for the test because another connection holds
        // it exclusively counts as in use; any other failure (not a database) does not.
        return (openCode & 0xFF) == SQLITE_BUSY || (openCode & 0xFF) == SQLITE_LOCKED;
    }
    // Drops the wait allowed for opening, so the lock attempt below answers at once.
    sqlite3_busy_timeout(probe->db, 0);
    const int rc = sqlite3_exec(probe->db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // Gives the lock back immediately; nothing was written under it.
        sqlite3_exec(probe->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}
