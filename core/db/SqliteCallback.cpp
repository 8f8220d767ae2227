#include "core/db/SqliteCallback.h"

#include <exception>
#include <new>

namespace DbDetail {
namespace {

// The text of the exception being handled, for SQLite's message (it reaches the failure log,
// DbFailure.h, never the operator); nullptr for no memory, which SQLite words itself.
const char* CaughtText() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception without a text";
    }
}

// The code and message of a virtual table's failure.
int TellTable(char** message) noexcept {
    const char* text = CaughtText();
    if (text == nullptr) {
        return SQLITE_NOMEM;
    }
    sqlite3_free(*message);
    *message = sqlite3_mprintf("%s", text);  // none when SQLite has no memory for it either
    return SQLITE_ERROR;
}

}  // namespace

void TellCaught(sqlite3_context* ctx) noexcept {
    const char* text = CaughtText();
    if (text == nullptr) {
        sqlite3_result_error_nomem(ctx);
    } else {
        sqlite3_result_error(ctx, text, -1);
    }
}

int TellCaught(sqlite3_vtab* table) noexcept {
    return TellTable(&table->zErrMsg);
}

int TellCaught(sqlite3_vtab_cursor* cursor) noexcept {
    return TellTable(&cursor->pVtab->zErrMsg);
}

int TellCaught(char** message) noexcept {
    return TellTable(message);
}

}  // namespace DbDetail
