// A function of ours that SQLite calls and that throws (core/db/SqliteCallback.h): the statement
// fails as any failed statement, with SQLite's reason and the operator's message of a failed
// read, its read lock is let go, another program copy writes, and the program reads again.
// What throws is an allocation of the real functions (the SQL and ledger functions, the layer's
// authorizer, a window's turn given by the busy ticks), failed for want of memory in a second
// program copy of its own (db_failure_helper nomem); the wrapper's other kinds of failure are
// told in this process, by functions registered here that throw.

#include "core/db/SqliteCallback.h"

#include <sqlite3.h>

#include <new>
#include <stdexcept>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbRowReader.h"
#include "core/db/tests/OneRowTable.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WriteLockProbe.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_DB_FAILURE_HELPER);

// Two hundred more lines in December 2023, each voucher with a summary of its own, so that the
// ledgers read their lines in many pieces.
const char kMoreLines[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
    "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, "
    "jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto, IsCheck, IsJZ) "
    "SELECT 2023, 12, 1 + i % 28, 100 + i, 1, 0, '零星开支' || i, "
    "CASE i % 2 WHEN 0 THEN '1001' ELSE '6602002' END, 0, 0, 0, 0, "
    "0, 0, CASE i % 2 WHEN 0 THEN 0 ELSE i END, 0, 0, CASE i % 2 WHEN 0 THEN i ELSE 0 END, "
    "0, 0, 0 FROM n";

// A write of another program copy to `path` that waits for no lock: whether it went through.
bool WritesWithoutWaiting(const QString& path) {
    sqlite3* db = nullptr;
    bool wrote = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        wrote = sqlite3_exec(db,
                             "BEGIN IMMEDIATE; CREATE TABLE another_copy (x); "
                             "INSERT INTO another_copy VALUES (1); COMMIT",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!wrote) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    return wrote;
}

// The line of `said` that begins with `tag` and a blank, without them; empty when none does.
QString Said(const QByteArray& said, const char* tag) {
    const QByteArray prefix = QByteArray(tag) + ' ';
    for (const QByteArray& line : said.split('\n')) {
        if (line.startsWith(prefix)) {
            return QString::fromUtf8(line.mid(prefix.size()))
                .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        }
    }
    return QString();
}

}  // namespace

TEST(SqliteCallbackTest, NoMemoryInAFunctionOfOursFailsTheReadAndLetsItsLockGo) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const struct {
        const char* label;
        // fail_next_allocation() fails the next allocation after it, fail_no_allocation() none
        const char* sql;
        // "parts": the balances are cut into parts the reader makes itself; "ticks": the reading
        // connection gives a window its turns
        const char* how;
        bool fails;  // the read fails (a collation cannot: it allocates nothing of ours)
    } cases[] = {
        {"an SQL function's call",
         "SELECT concat(fail_next_allocation(), zy, '：摘要足够长，拼接时要分配内存') FROM pzGL",
         nullptr, true},
        {"a ledger function as it begins",
         "SELECT * FROM ledger_mx('0', 'zzzz', 2023 + fail_next_allocation())", nullptr, true},
        {"a ledger function between two pieces of its lines",
         "SELECT max(month + fail_next_allocation()) FROM ledger_mx('0', 'zzzz', 2023)", nullptr,
         true},
        {"a wide balance made in parts, at the next part",
         "SELECT max(length(kjdm) + fail_next_allocation()) "
         "FROM balance_ymx('0', 'zzzz', 2023, 12)",
         "parts", true},
        {"the GBK collation, ordering",
         "SELECT count(DISTINCT zy COLLATE GBK) + fail_no_allocation() FROM pzGL "
         "WHERE fail_next_allocation() = 0",
         nullptr, false},
        {"the authorizer, noting what the statement reads as it is prepared",
         "SELECT p.zy FROM fail_while_prepared AS f, pzGL AS p", nullptr, true},
        {"a window's turn while the statement runs",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
         "SELECT count(*) FROM n WHERE i > CASE i WHEN 1 THEN fail_next_allocation() ELSE 0 END",
         "ticks", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TestSupport::ScratchDir dir;
        const QString db = dir.Path(QStringLiteral("cw1.mdb"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(db, &error)) << error.toStdString();
        ASSERT_TRUE(ExecSql(db, QString::fromUtf8(kMoreLines), {}, &error)) << error.toStdString();
        int rows = 0;
        const QString sqlAgain =
            QString::fromUtf8(c.sql)
                .replace(QStringLiteral("fail_next_allocation()"), QStringLiteral("0"))
                .replace(QStringLiteral("fail_no_allocation()"), QStringLiteral("0"))
                .replace(QStringLiteral("fail_while_prepared"),
                         QStringLiteral("(SELECT 0 AS value)"));
        ASSERT_TRUE(ReadRows(
            db, sqlAgain, {}, nullptr, [&rows](const DbRow&) { ++rows; }, &error))
            << error.toStdString();
        DbDetail::DropIdle();

        QProcess child;
        QStringList arguments{QStringLiteral("nomem"), db, QString::fromUtf8(c.sql), dir.Path()};
        if (c.how != nullptr) {
            arguments << QString::fromLatin1(c.how);
        }
        child.start(kHelper, arguments);
        QByteArray said;
        const bool held = TestSupport::WaitForOutput(child, "held\n", &said);
        EXPECT_TRUE(held) << said.constData();
        if (held && !c.fails) {
            EXPECT_EQ(Said(said, "O"), QString::number(rows)) << said.constData();
        } else if (held) {
            EXPECT_EQ(Said(said, "U"), QString()) << "the failure unwound through SQLite";
            const QString reason = Said(said, "E");
            EXPECT_TRUE(reason.contains(QStringLiteral("out of memory"))) << said.constData();
            EXPECT_EQ(DbFailureCauseOf(reason), DbFailureCause::Memory);
            SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
            EXPECT_EQ(Said(said, "M"), QStringLiteral("读取失败！\n\n原因：") +
                                           DbFailureCauseText(DbFailureCause::Memory) +
                                           QStringLiteral("\n\n详细情况已记入日志文件 ") +
                                           DbFailureLogPath());
            SetProgramFilePath(QString());
        }
        if (held) {
            // The read holds no lock: another copy saves at once, while this copy goes on with
            // its connections open and reads the same again.
            EXPECT_FALSE(TestSupport::SaveWouldWait(db));
            EXPECT_TRUE(WritesWithoutWaiting(db));
            EXPECT_EQ(Said(said, "R"), QString::number(rows)) << said.constData();
        }
        child.closeWriteChannel();
        if (!child.waitForFinished(TestSupport::kHangMs)) {
            child.kill();
            child.waitForFinished(TestSupport::kHangMs);
        }
    }
}

namespace {

// Throws what `what` names: no memory, a library's exception, something else; nothing for any
// other text.
void Throw(const char* what) {
    const std::string kind = what != nullptr ? what : "";
    if (kind == "memory") {
        throw std::bad_alloc();
    }
    if (kind == "error") {
        throw std::runtime_error("disk on fire");
    }
    if (kind == "other") {
        throw 42;
    }
}

// throwing(what): 1, or what Throw throws.
void Throwing(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Throw(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    sqlite3_result_int(ctx, 1);
}

// throwing_rows(what): the one row, or what Throw throws as the rows are looked for.
int RowsConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(value, what HIDDEN)");
    *out = new sqlite3_vtab{};
    return rc;
}

int RowsBestIndex(sqlite3_vtab*, sqlite3_index_info* info) noexcept {
    for (int i = 0; i < info->nConstraint; ++i) {
        if (info->aConstraint[i].usable && info->aConstraint[i].iColumn == 1 &&
            info->aConstraint[i].op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
        }
    }
    return SQLITE_OK;
}

int RowsFilter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
    Throw(argc > 0 ? reinterpret_cast<const char*>(sqlite3_value_text(argv[0])) : nullptr);
    return OneRowTable::Rewind(cursor);
}

// A progress handler and an authorizer that throw what their user data names.
int ThrowingTick(void* what) {
    Throw(static_cast<const char*>(what));
    return 0;
}

int ThrowingAuthorizer(void* what, int, const char*, const char*, const char*, const char*) {
    Throw(static_cast<const char*>(what));
    return SQLITE_OK;
}

}  // namespace

// Each kind of exception that an SQL function or a table function throws fails its statement with
// its own reason (no memory as SQLite words it), and the connection reads on; a progress handler
// that throws interrupts its statement.
TEST(SqliteCallbackTest, WhatAFunctionThrowsIsItsStatementsReason) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_create_function(db, "throwing", 1, SQLITE_UTF8, nullptr,
                                      DbDetail::Caught<Throwing>, nullptr, nullptr),
              SQLITE_OK);
    static const sqlite3_module rows = DbDetail::CaughtTableFunction<
        RowsConnect, RowsBestIndex, OneRowTable::Disconnect, OneRowTable::Open, OneRowTable::Close,
        RowsFilter, OneRowTable::Next, OneRowTable::Eof, OneRowTable::Column, OneRowTable::Rowid>();
    ASSERT_EQ(sqlite3_create_module(db, "throwing_rows", &rows, nullptr), SQLITE_OK);
    const struct {
        const char* what;
        int code;
        const char* message;  // nullptr: a row
    } cases[] = {
        {"memory", SQLITE_NOMEM, "out of memory"},
        {"error", SQLITE_ERROR, "disk on fire"},
        {"other", SQLITE_ERROR, "an exception without a text"},
        {"none", SQLITE_ROW, nullptr},
    };
    for (const char* sql : {"SELECT throwing(?)", "SELECT value FROM throwing_rows(?)"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(sql) + ": " + c.what);
            sqlite3_stmt* stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
            sqlite3_bind_text(stmt, 1, c.what, -1, SQLITE_STATIC);
            EXPECT_EQ(sqlite3_step(stmt), c.code);
            if (c.message != nullptr) {
                EXPECT_STREQ(sqlite3_errmsg(db), c.message);
            }
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_progress_handler(db, 1, DbDetail::CaughtOr<ThrowingTick, 1>,
                             const_cast<char*>("memory"));
    EXPECT_EQ(sqlite3_exec(db, "SELECT throwing('none')", nullptr, nullptr, nullptr),
              SQLITE_INTERRUPT);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    EXPECT_EQ(sqlite3_exec(db, "SELECT throwing('none')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A progress handler or an authorizer that throws fails its statement with SQLite's own code
// (interrupted, refused), and the layer's reason of the failure is what was thrown, not SQLite's
// words for the code; a later failure has its own reason, also when the one before was never read.
TEST(SqliteCallbackTest, WhatAHandlerThrowsIsTheLayersReason) {
    const struct {
        const char* what;
        const char* reason;
    } kinds[] = {
        {"memory", "out of memory"},
        {"error", "disk on fire"},
        {"other", "an exception without a text"},
    };
    const struct {
        const char* name;
        int code;
        void (*install)(sqlite3*, void*);
    } handlers[] = {
        {"a progress handler", SQLITE_INTERRUPT,
         [](sqlite3* db, void* what) {
             sqlite3_progress_handler(db, what ? 1 : 0,
                                      what ? DbDetail::CaughtOr<ThrowingTick, 1> : nullptr, what);
         }},
        {"an authorizer", SQLITE_AUTH,
         [](sqlite3* db, void* what) {
             sqlite3_set_authorizer(
                 db, what ? DbDetail::CaughtOr<ThrowingAuthorizer, SQLITE_DENY> : nullptr, what);
         }},
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    for (const auto& h : handlers) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(h.name) + ": " + k.what);
            h.install(db, const_cast<char*>(k.what));
            EXPECT_EQ(sqlite3_exec(db, "SELECT x FROM t", nullptr, nullptr, nullptr), h.code);
            EXPECT_EQ(DbDetail::LastError(db).toStdString(), k.reason);
            // Failed again and not read: the next failure is told as itself.
            EXPECT_EQ(sqlite3_exec(db, "SELECT x FROM t", nullptr, nullptr, nullptr), h.code);
            h.install(db, nullptr);
            EXPECT_EQ(sqlite3_exec(db, "SELECT x FROM missing", nullptr, nullptr, nullptr),
                      SQLITE_ERROR);
            EXPECT_EQ(DbDetail::LastError(db).toStdString(), "no such table: missing");
            EXPECT_EQ(sqlite3_exec(db, "SELECT x FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }
    sqlite3_close(db);
}
