#pragma once
// For the tests of work that holds a database's lock while the window takes its turns (the data
// check, the period end): whether some connection holds the write lock of a file at this moment,
// or any lock another copy's save waits for, and a message handler that notes the write lock for
// every message shown.

#include <vector>

#include <sqlite3.h>

#include <QString>

#include "core/base/MessageService.h"

namespace TestSupport {

// True when `begin` (a transaction's BEGIN) cannot run on a connection of our own to `path`
// without waiting for another connection's lock.  Never waits.
inline bool BeginWouldWait(const QString& path, const char* begin) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 0);
    const int rc = sqlite3_exec(db, begin, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// True when another connection holds the write lock of `path` (a write transaction is under
// way): a write transaction of our own cannot begin without waiting.  Never waits.
inline bool WriteLockHeld(const QString& path) {
    return BeginWouldWait(path, "BEGIN IMMEDIATE");
}

// True when another connection holds any lock of `path` that a program copy saving a voucher must
// wait for: in a rollback journal a reader's lock as well as a writer's (a write transaction of our
// own could not commit without waiting).  Never waits.
inline bool SaveWouldWait(const QString& path) {
    return BeginWouldWait(path, "BEGIN EXCLUSIVE");
}

// Records every message shown, with whether the write lock of `path` was held when it was
// shown; answers with the default button.  Installed for its lifetime.
class LockNotingMessages final : public MessageHandler {
public:
    struct Shown {
        QString text;
        bool locked = false;
    };

    explicit LockNotingMessages(QString path)
        : path_(std::move(path)), previous_(SetMessageHandler(this)) {}
    ~LockNotingMessages() override { SetMessageHandler(previous_); }
    LockNotingMessages(const LockNotingMessages&) = delete;
    LockNotingMessages& operator=(const LockNotingMessages&) = delete;

    MsgAnswer Show(const Message& message) override {
        shown.push_back({message.text, WriteLockHeld(path_)});
        return message.defaultAnswer;
    }

    std::vector<Shown> shown;

private:
    QString path_;
    MessageHandler* previous_;
};

}  // namespace TestSupport
