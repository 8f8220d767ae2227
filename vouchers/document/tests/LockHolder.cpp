// Test helper, run as a second program copy: takes the write lock of the database file named on
// the command line (BEGIN IMMEDIATE), prints "locked", and holds it until its standard input
// closes or a line arrives, at most 30 seconds; then rolls back and exits.  With "exclusive"
// after the file it holds the file for itself instead (locking_mode=EXCLUSIVE, BEGIN EXCLUSIVE),
// as a copy that upgrades or compacts the data does: no other connection can even read it.

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <sqlite3.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vouchers_lock_holder DATABASE [exclusive]\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    const bool exclusive = argc > 2 && std::strcmp(argv[2], "exclusive") == 0;
    if (exclusive &&
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "locking mode: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    if (sqlite3_exec(db, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "begin: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    pollfd in{STDIN_FILENO, POLLIN, 0};
    (void)poll(&in, 1, 30000);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
