// The check that every function of ours SQLite calls goes through the database layer's wrapper
// (check_sqlite_callbacks): source snippets it must flag and snippets it must leave alone.

#include "tools/SqliteCallbackRules.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using SqliteCallbackRules::FaultsOf;

TEST(SqliteCallbackRulesTest, EveryWayOfHandingSQLiteAFunctionOfOursIsFlagged) {
    const struct {
        const char* label;
        const char* code;
        int faults;
        const char* named;  // what the first fault names
        int line;           // the first fault's line
    } cases[] = {
        {"a log callback", "sqlite3_config(SQLITE_CONFIG_LOG, LogLine, nullptr);", 1, "LogLine", 1},
        {"an SQL log callback", "sqlite3_config(SQLITE_CONFIG_SQLLOG, &Logged, this);", 1,
         "&Logged", 1},
        {"an unlock notification", "sqlite3_unlock_notify(db, Notified, this);", 1, "Notified", 1},
        {"the old trace", "sqlite3_trace(db, Traced, nullptr);", 1, "Traced", 1},
        {"the old profile", "sqlite3_profile(db, Profiled, nullptr);", 1, "Profiled", 1},
        {"a pointer's destructor", "sqlite3_bind_pointer(stmt, 1, p, \"kind\", FreeKind);", 1,
         "FreeKind", 1},
        {"a result pointer's destructor", "sqlite3_result_pointer(ctx, p, \"kind\", FreeKind);", 1,
         "FreeKind", 1},
        {"the auto-vacuum's page count", "sqlite3_autovacuum_pages(db, Pages, this, nullptr);", 1,
         "Pages", 1},
        {"the auto-vacuum's destructor",
         "sqlite3_autovacuum_pages(db, DbDetail::CaughtOr<&Pages, 0u>, this, FreePages);", 1,
         "FreePages", 1},
        {"a 64-bit text's destructor before its encoding",
         "sqlite3_bind_text64(stmt, 1, text, n, FreeText, SQLITE_UTF8);", 1, "FreeText", 1},
        {"a 64-bit blob's destructor", "sqlite3_bind_blob64(stmt, 1, bytes, n, FreeBytes);", 1,
         "FreeBytes", 1},
        {"a 64-bit result text's destructor",
         "sqlite3_result_text64(ctx, text, n, FreeText, SQLITE_UTF8);", 1, "FreeText", 1},
        {"a 64-bit result blob's destructor", "sqlite3_result_blob64(ctx, bytes, n, FreeBytes);", 1,
         "FreeBytes", 1},
        {"a UTF-16 result's destructor", "sqlite3_result_text16le(ctx, p, n, FreeText);", 1,
         "FreeText", 1},
        {"a UTF-16 collation asked for", "sqlite3_collation_needed16(db, this, Needed);", 1,
         "Needed", 1},
        {"a memory alarm", "sqlite3_memory_alarm(Alarm, nullptr, 0);", 1, "Alarm", 1},
        {"a session's filter and conflict handler",
         "sqlite3changeset_apply(db, n, p, Filter, Conflict, ctx);", 2, "Filter", 1},
        {"a fault hook for tests", "sqlite3_test_control(SQLITE_TESTCTRL_FAULT_INSTALL, Fault);", 1,
         "Fault", 1},
        {"a row callback over lines", "int rc =\n    sqlite3_exec(db, sql,\n    Row, this, &e);", 1,
         "Row", 2},
        {"a function's step and final",
         "sqlite3_create_function_v2(db, \"f\", 1, 0, nullptr,\n"
         "    nullptr, Step, Final, nullptr);",
         2, "Step", 1},
        {"a call through a pointer taken",
         "const auto hook = &sqlite3_commit_hook;\nhook(db, Committed, nullptr);", 1,
         "sqlite3_commit_hook", 1},
        {"a pointer kept", "auto* set = sqlite3_set_authorizer;", 1, "sqlite3_set_authorizer", 1},
        {"a call through the name's pointer", "(*sqlite3_busy_handler)(db, Busy, nullptr);", 1,
         "sqlite3_busy_handler", 1},
        {"a page cache from a file that wraps nothing",
         "sqlite3_config(SQLITE_CONFIG_PCACHE2, &cache);", 1, "page cache", 1},
        {"a mutex from a file that wraps nothing", "sqlite3_config(SQLITE_CONFIG_MUTEX, &m);", 1,
         "mutex", 1},
        {"an allocator from a file that wraps nothing",
         "sqlite3_config(SQLITE_CONFIG_MALLOC, &heap);", 1, "allocator", 1},
        {"a file system", "sqlite3_vfs_register(&vfs, 0);", 1, "file system", 1},
        {"a table's methods not made by the wrapper",
         "sqlite3_create_module(db, \"t\", &module, nullptr);", 1, "CaughtTableFunction", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<SqliteCallbackRules::Fault> faults = FaultsOf(c.code);
        ASSERT_EQ(static_cast<int>(faults.size()), c.faults);
        EXPECT_NE(faults.front().what.find(c.named), std::string::npos) << faults.front().what;
        EXPECT_EQ(faults.front().line, c.line);
    }
}

TEST(SqliteCallbackRulesTest, WhatHandsSQLiteNothingOfOursOrOnlyThroughTheWrapperPasses) {
    const struct {
        const char* label;
        const char* code;
    } cases[] = {
        {"no log callback", "sqlite3_config(SQLITE_CONFIG_LOG, nullptr, nullptr);"},
        {"a log callback through the wrapper",
         "sqlite3_config(SQLITE_CONFIG_LOG, DbDetail::NeverThrows<&LogLine>, nullptr);"},
        {"a copied 64-bit text and its encoding",
         "sqlite3_bind_text64(stmt, 1, text, n, SQLITE_TRANSIENT, SQLITE_UTF8);"},
        {"a text SQLite frees itself", "sqlite3_result_text(ctx, p, -1, sqlite3_free);"},
        {"a pointer without a destructor", "sqlite3_bind_pointer(stmt, 1, p, \"kind\", nullptr);"},
        {"a progress handler through the wrapper",
         "sqlite3_progress_handler(db, 1000, DbDetail::CaughtOr<&Tick, 1>, this);"},
        {"an authorizer through the wrapper",
         "sqlite3_set_authorizer(db, CaughtOr<ReadsAuthorizer, SQLITE_DENY>, state.get());"},
        {"an unlock notification taken away, a blank before the parenthesis",
         "sqlite3_unlock_notify (db, nullptr, nullptr);"},
        {"a comment", "// sqlite3_trace(db, Traced, nullptr); &sqlite3_exec\nint x = 0;"},
        {"a block comment", "/* sqlite3_unlock_notify(db, Notified, this) */"},
        {"a string", "const char* s = \"sqlite3_unlock_notify(db, Notified, this)\";"},
        {"a name that only contains one", "my_sqlite3_trace(db, Traced, 0);"},
        {"the newer trace through the wrapper",
         "sqlite3_trace_v2(db, SQLITE_TRACE_STMT, DbDetail::Caught<&Traced>, nullptr);"},
        {"a row callback left out over lines",
         "sqlite3_exec(db,\n    \"BEGIN\",\n    nullptr, nullptr, nullptr);"},
        {"a table's methods made by the wrapper",
         "const sqlite3_module m = DbDetail::CaughtTableFunction<A, B, C, D, E, F, G, H, I, J>();\n"
         "sqlite3_create_module_v2(db, \"t\", &m, nullptr, nullptr);"},
        {"an allocator from a file that wraps it",
         "const sqlite3_mem_methods heap{Caught<&Alloc>, Caught<&Free>};\n"
         "sqlite3_config(SQLITE_CONFIG_MALLOC, &heap);"},
        {"an option without functions", "sqlite3_config(SQLITE_CONFIG_MULTITHREAD);"},
        {"a function of the wrapper's table",
         "sqlite3_create_function(db, \"f\", 1, 0, nullptr, "
         "kFunctions[i].caught, nullptr, nullptr);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<SqliteCallbackRules::Fault> faults = FaultsOf(c.code);
        EXPECT_TRUE(faults.empty()) << faults.front().what;
    }
}

}  // namespace
