#pragma once
// What check_sqlite_callbacks looks for in one source file: every place that hands SQLite a
// function of ours other than through the database layer's one wrapper (core/db/SqliteCallback.h),
// through which what the function throws fails its statement instead of unwinding through SQLite.
//
// A function of ours reaches SQLite through any function of SQLite's interface (sqlite3.h) that
// takes one: an SQL function, a collation, a handler, a hook, a trace or log callback, an
// extension's entry, a row callback of sqlite3_exec, the destructor of a text, blob or pointer
// handed over (64-bit lengths included), an unlock notification, the auto-vacuum's page count,
// a session's filter, conflict handler and streams.  Each such argument must be nullptr (0,
// NULL), SQLITE_STATIC or SQLITE_TRANSIENT, SQLite's own sqlite3_free, or made by Caught,
// CaughtOr or NeverThrows (a table's field that holds one is named `caught`).  What goes in a
// table of methods is looked at per file: a table-valued function registered from a file that
// does not make its methods by CaughtTableFunction, an allocator, page cache or mutex given to
// SQLite (sqlite3_config) from a file that does not wrap them, and a file system (VFS), which
// has no wrapper, are each a fault.  A function of the interface named anywhere but in a call of
// its own name (its address taken, to be called through a pointer) is a fault too, since the
// arguments of such a call cannot be looked at.
//
// Comments and the contents of string and character literals are not looked at.

#include <string>
#include <vector>

namespace SqliteCallbackRules {

struct Fault {
    int line = 0;  // from 1
    std::string what;
};

// The faults of one source file's text, in the order of their places.
std::vector<Fault> FaultsOf(const std::string& source);

}  // namespace SqliteCallbackRules
