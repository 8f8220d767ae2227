#pragma once
// The moment a connection reads at, held so that other connections, on threads of their own, can
// read beside it at the same moment (internal to the database layer: the second snapshot of
// DbReadSnapshot.h, the helpers of InParts.h).
//
// In a rollback journal no connection commits while another holds its read lock, so a connection
// that takes its own read lock while the moment is held reads what the holder reads.  That is not
// so in a write-ahead log (each reader sees the moment it begins, writers go on committing), nor
// for a holder with writes of its own not yet committed (which only it sees): the moment is then
// not shared, and the holder reads alone.
//
// The journal mode is the file's as found by the holding read itself: a connection answers
// "PRAGMA journal_mode" with the mode it saw at its last read until it reads again, so a
// connection that sat idle while another program switched the file to a write-ahead log still
// says "delete" before its first read.

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace DbDetail {

class SharedReadMoment {
public:
    SharedReadMoment() = default;
    ~SharedReadMoment() { Release(); }
    SharedReadMoment(const SharedReadMoment&) = delete;
    SharedReadMoment& operator=(const SharedReadMoment&) = delete;

    enum class Wait {
        Busy,  // for another connection's lock as long as the connection's busy wait allows
        No,    // not at all: refused at once when the read lock is not given (a copy about to
               // commit); for the layer's connections, whose busy wait (SetBusyWait,
               // DbConnectionPool.h) is theirs again afterwards
    };
    // Takes the read lock of `db` by a read kept running until Release (or joins the read
    // transaction `db` is in), and finds the file's journal mode.  False, with the reason in
    // `*error`, when the file cannot be read.
    bool Hold(sqlite3* db, Wait wait, std::string* error);
    // Lets the read go; the read lock goes with it unless a transaction of `db` holds it.
    void Release();

    // While held: whether the file keeps a write-ahead log, as the read found it.
    bool Wal() const { return wal_; }
    // While held: whether a connection that takes its read lock meanwhile reads the same moment
    // (the file keeps a rollback journal and `db` had no uncommitted writes).
    bool Shared() const { return held_ != nullptr && !wal_ && !writing_; }

    // Whether `db` has writes it has not committed (a write transaction is open on its file).
    static bool Writing(sqlite3* db);

private:
    sqlite3_stmt* held_ = nullptr;
    bool wal_ = false;
    bool writing_ = false;
};

}  // namespace DbDetail
