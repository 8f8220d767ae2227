#pragma once
// The methods that the tests' table-valued functions of one row share (a column `value`, 0, and
// what the test declares beside it): a cursor that gives the row once per filter.  Each test
// makes its module through the database layer's wrapper (DbDetail::CaughtTableFunction) with
// its own connect, best-index and filter, and these.

#include <sqlite3.h>

namespace OneRowTable {

struct Cursor {
    sqlite3_vtab_cursor base{};
    bool done = false;
};

inline int Disconnect(sqlite3_vtab* table) noexcept {
    delete table;
    return SQLITE_OK;
}

inline int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new Cursor)->base;
    return SQLITE_OK;
}

inline int Close(sqlite3_vtab_cursor* cursor) noexcept {
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// The row given again: what a filter does once it has looked at its arguments.
inline int Rewind(sqlite3_vtab_cursor* cursor) noexcept {
    reinterpret_cast<Cursor*>(cursor)->done = false;
    return SQLITE_OK;
}

inline int Next(sqlite3_vtab_cursor* cursor) noexcept {
    reinterpret_cast<Cursor*>(cursor)->done = true;
    return SQLITE_OK;
}

inline int Eof(sqlite3_vtab_cursor* cursor) noexcept {
    return reinterpret_cast<Cursor*>(cursor)->done ? 1 : 0;
}

inline int Column(sqlite3_vtab_cursor*, sqlite3_context* ctx, int) noexcept {
    sqlite3_result_int(ctx, 0);
    return SQLITE_OK;
}

inline int Rowid(sqlite3_vtab_cursor*, sqlite3_int64* id) noexcept {
    *id = 1;
    return SQLITE_OK;
}

}  // namespace OneRowTable
