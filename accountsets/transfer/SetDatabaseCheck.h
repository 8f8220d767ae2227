#pragma once
// The test a database file passes before it becomes an account set by a copy or a receive: it is
// an SQLite database that opens read-only (never written, not even to roll back a journal another
// program left), passes SQLite's quick check and holds the tables every account set has: the
// chart (kjkmGL), the auxiliary items (fzkmGL), the opening balances (yeGL) and the voucher lines
// (pzGL).  An old Access file, any other file, a damaged database or another kind of database is
// refused in time and memory bounded by the file's size (the quick check reads each page once and
// keeps only its first finding).
//
// The test runs on a connection of its own straight through SQLite, touching nothing of the
// program's database layer but its wait for locks (DbDetail::SetBusyWait, which keeps no state of
// the layer), so that it can run on a thread of its own while the caller copies the same file
// (SetDatabaseCheckRun).

#include <functional>
#include <memory>

#include <QString>

// False, with the reason in the operator's words (naming `shownName`, the file as the message
// should call it), when the file at `path` fails the test, or when another program copy kept it
// locked (writing) for longer than `waitMs`: then the reason says so, never that the file is
// damaged or foreign.
[[nodiscard]] bool CheckSetDatabaseFile(const QString& path, const QString& shownName, QString* why,
                                        int waitMs = 10000);

// CheckSetDatabaseFile run on a thread of its own from construction; Wait gives its answer (the
// destructor waits for it too).  A test that cannot run for want of a thread or of memory, or
// whose work throws, fails with that reason (WorkThread.h: "系统无法再启动一个线程来检查数据库…").
class SetDatabaseCheckRun {
public:
    SetDatabaseCheckRun(const QString& path, const QString& shownName);
    ~SetDatabaseCheckRun();
    SetDatabaseCheckRun(const SetDatabaseCheckRun&) = delete;
    SetDatabaseCheckRun& operator=(const SetDatabaseCheckRun&) = delete;

    // Waits for the test, calling `busy` (when given) about ten times a second meanwhile; false,
    // with the reason, when the file failed it or the test could not run to its end.  May be
    // called again: the same answer.
    [[nodiscard]] bool Wait(QString* why, const std::function<void()>& busy = {});

private:
    struct State;
    std::unique_ptr<State> state_;
};
