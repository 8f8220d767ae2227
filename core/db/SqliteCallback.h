#pragma once
// Every function of ours that SQLite calls (internal to the database layer, and for the tests'
// own SQL functions and handlers): an SQL function's call, step, final value, value and inverse,
// a collation, each method of a table-valued function, the busy, progress and authorizer
// handlers, the allocator SQLite is given (SqliteHeap.h), is handed to SQLite through this one
// piece.  SQLite is a C library: an exception that leaves one of our functions unwinds through
// sqlite3_step, which is undefined; the statement is left in the middle of its step, busy and
// holding its read lock for as long as nothing resets it, so that another program copy's save
// waits out its time and fails.
//
// Here whatever the function throws is caught at its edge and SQLite is told in its own way, so
// that the statement fails as any failed statement does, its read lock let go with it
// (SqliteCallback.cpp words the texts, which reach the failure log, DbFailure.h):
//
//   - an SQL function (its first argument the sqlite3_context): no memory is
//     sqlite3_result_error_nomem, anything else sqlite3_result_error with the exception's text;
//   - a method of a table-valued function (its first argument the table or its cursor) and the
//     connection of a table (xConnect, xCreate, whose last argument is the message): SQLITE_NOMEM
//     for no memory, else SQLITE_ERROR with the exception's text as the table's message;
//   - a handler through which SQLite cannot be told of a failure names the value SQLite gets
//     instead (CaughtOr): a progress handler interrupts its statement (1), an authorizer refuses
//     the statement being prepared (SQLITE_DENY), which then fails before it reads anything.
//     SQLite's own words for these ("interrupted", "not authorized", "access to ... is
//     prohibited") say nothing of why, so what was thrown is kept for the thread (KeepCaught)
//     and the layer's reason of the failure (LastError, DbConnectionPool.h) is it: no memory as
//     SQLite words it ("out of memory", which the operator reads as 内存不足), else the
//     exception's text.
//
// A function declared noexcept is handed over as it is.  A function that has no way to fail at
// all (a collation, which must order; the allocator; a busy handler) must be noexcept, and must
// not fail: Caught refuses it at compile time otherwise.  A table's xEof, whose answer is whether
// the rows have ended, not a code, goes through NeverThrows, which refuses it unless it is
// noexcept.  A collation that threw could only give some order, and the rows would come in a
// wrong order with nothing failed; so what the GBK collation needs (the table of GbkText.h) is
// made before it is registered, where no memory for it fails the connection's open, and the
// compare itself allocates nothing.
//
//     sqlite3_create_function_v2(db, "len", 1, flags, nullptr, DbDetail::Caught<LenFunc>, ...);
//     const sqlite3_module kModule = DbDetail::CaughtTableFunction<Connect, ..., Rowid>();
//     sqlite3_progress_handler(db, n, DbDetail::CaughtOr<&Tick, 1>, this);

#include <sqlite3.h>

#include <tuple>
#include <type_traits>

namespace DbDetail {

// Tells SQLite of the exception being handled (to be called inside a catch handler only).
// In an SQL function's context:
void TellCaught(sqlite3_context* ctx) noexcept;
// As a virtual table's method's result: the code returned, the text left as the table's message.
int TellCaught(sqlite3_vtab* table) noexcept;
int TellCaught(sqlite3_vtab_cursor* cursor) noexcept;
// As xConnect's or xCreate's result: the code returned, the text in `*message`.
int TellCaught(char** message) noexcept;

// Keeps what is being thrown (inside a catch handler only) as the reason of the failure that the
// value handed to SQLite instead brings about on this thread; another kept before is replaced.
// Allocates nothing.
void KeepCaught() noexcept;
// The reason kept on this thread, taken (kept no more): SQLite's words for no memory, else the
// exception's text (cut to a few hundred bytes); nullptr when none is kept.  The text stays
// readable until the thread keeps another.
const char* TakeKeptCaught() noexcept;

namespace CallbackDetail {

template <typename T, typename... A>
inline constexpr bool kFirstIs = false;
template <typename T, typename First, typename... A>
inline constexpr bool kFirstIs<T, First, A...> = std::is_same_v<T, First>;

template <typename T, typename... A>
inline constexpr bool kLastIs = false;
template <typename T, typename First, typename... A>
inline constexpr bool kLastIs<T, First, A...> =
    std::is_same_v<T, std::tuple_element_t<sizeof...(A), std::tuple<First, A...>>>;

template <typename...>
inline constexpr bool kNever = false;

// Inside a catch handler: tells SQLite through the arguments of the call that threw.
template <typename R, typename... A>
R Tell(A... a) noexcept {
    if constexpr (kFirstIs<sqlite3_context*, A...>) {
        static_assert(std::is_void_v<R>);
        TellCaught(std::get<0>(std::tie(a...)));
    } else if constexpr (kFirstIs<sqlite3_vtab*, A...> || kFirstIs<sqlite3_vtab_cursor*, A...>) {
        static_assert(std::is_same_v<R, int>);
        return TellCaught(std::get<0>(std::tie(a...)));
    } else if constexpr (kFirstIs<sqlite3*, A...> && kLastIs<char**, A...>) {
        static_assert(std::is_same_v<R, int>);
        return TellCaught(std::get<sizeof...(A) - 1>(std::tie(a...)));
    } else {
        static_assert(kNever<A...>,
                      "SQLite cannot be told of this callback's failure: make it noexcept, or "
                      "name what SQLite gets when it throws (CaughtOr)");
    }
}

template <auto Body, auto OnThrow, typename = decltype(Body)>
struct Call;

template <auto Body, auto OnThrow, typename R, typename... A>
struct Call<Body, OnThrow, R (*)(A...)> {
    static R Run(A... a) noexcept {
        try {
            return Body(a...);
        } catch (...) {
            if constexpr (std::is_same_v<decltype(OnThrow), std::nullptr_t>) {
                return Tell<R>(a...);
            } else {
                KeepCaught();
                return OnThrow;
            }
        }
    }
};

// A function that cannot throw is handed over as it is.
template <auto Body, auto OnThrow, typename R, typename... A>
struct Call<Body, OnThrow, R (*)(A...) noexcept> {
    static R Run(A... a) noexcept { return Body(a...); }
};

template <typename F>
inline constexpr bool kNoexcept = false;
template <typename R, typename... A>
inline constexpr bool kNoexcept<R (*)(A...) noexcept> = true;

template <auto Body>
constexpr auto Checked() {
    static_assert(kNoexcept<decltype(Body)>, "this callback has no way to fail: make it noexcept");
    return Body;
}

}  // namespace CallbackDetail

// `Body` as SQLite is to call it: what it throws told to SQLite as its kind allows (above).
template <auto Body>
inline constexpr auto Caught = &CallbackDetail::Call<Body, nullptr>::Run;

// `Body` as SQLite is to call it, `onThrow` what SQLite gets when it throws.
template <auto Body, auto onThrow>
inline constexpr auto CaughtOr = &CallbackDetail::Call<Body, onThrow>::Run;

// `Body`, which has no way to fail (a table's xEof), as SQLite is to call it.
template <auto Body>
inline constexpr auto NeverThrows = CallbackDetail::Checked<Body>();

// The methods of a table-valued function called as a function only (eponymous, never created as
// a table: no xCreate), each as SQLite is to call it; xDestroy is xDisconnect.
template <auto Connect, auto BestIndex, auto Disconnect, auto Open, auto Close, auto Filter,
          auto Next, auto Eof, auto Column, auto Rowid>
constexpr sqlite3_module CaughtTableFunction() {
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr;
    m.xConnect = Caught<Connect>;
    m.xBestIndex = Caught<BestIndex>;
    m.xDisconnect = Caught<Disconnect>;
    m.xDestroy = Caught<Disconnect>;
    m.xOpen = Caught<Open>;
    m.xClose = Caught<Close>;
    m.xFilter = Caught<Filter>;
    m.xNext = Caught<Next>;
    m.xEof = NeverThrows<Eof>;
    m.xColumn = Caught<Column>;
    m.xRowid = Caught<Rowid>;
    return m;
}

}  // namespace DbDetail
