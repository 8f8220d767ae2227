#include "core/db/SqliteCallback.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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

// The reason KeepCaught keeps, per thread (SQLite calls a handler on the thread that runs its
// statement, where the failure is then read).
constexpr std::size_t kKeptBytes = 512;
thread_local char tKept[kKeptBytes];
thread_local bool tIsKept = false;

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

void KeepCaught() noexcept {
    const char* text = CaughtText();
    if (text == nullptr) {
        text = sqlite3_errstr(SQLITE_NOMEM);
    }
    std::size_t n = std::min(std::strlen(text), kKeptBytes - 1);
    // A text cut short ends before a character, never inside one.
    if (text[n] != '\0') {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    std::memcpy(tKept, text, n);
    tKept[n] = '\0';
    tIsKept = true;
}

const char* TakeKeptCaught() noexcept {
    if (!tIsKept) {
        return nullptr;
    }
    tIsKept = false;
    return tKept;
}

}  // namespace DbDetail
