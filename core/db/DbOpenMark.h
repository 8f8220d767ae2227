#pragma once
// Whether a database file is open anywhere on this machine, and sole use of one.
//
// SQLite's own locks tell only what a connection does at this moment (reading or writing).  A
// connection that is open and idle (a window's between two reads, or one the layer keeps idle
// for the next call, DbConnectionPool.h) holds no lock, yet it goes on working on the file it
// opened: a database deleted or renamed under it leaves that program copy on a vanished file.
// So every connection of the layer marks its database while it is open: it holds a shared lock
// on the database's mark file (core/base/LockFile.h), never a lock on the database file itself,
// whose POSIX locks belong to SQLite.  A connection that attaches a second database marks that one
// too.
//
// A connection that waits for another connection's lock of the database (the layer's wait,
// DbConnectionPool.h) raises its flag on the mark meanwhile (LockFile.h): a connection that
// writes in blocks sees whether one waits between them, and lets it in.
//
// A routine that must know that nobody has the file open (deleting an account set) takes the mark
// exclusively.  It gets it only while no connection of any program copy has the file open; while
// it holds it, no connection can open the file: an opener waits for it, at most its busy timeout.
//
// The mark file of "<folder>/<name>" is "<folder>/.inuse/<name>" (the folder as the file system
// names it, symbolic links resolved).  The hidden folder and the file are made when first needed;
// the last connection to let the mark go removes the file, so the folder holds nothing while no
// database beside it is open.  The empty folder stays: removing it with the last mark would cost
// every first opening of a database its making and removal, which file systems that discard freed
// blocks at once make slow (some milliseconds each).  Where neither can be made nor opened
// (read-only media, a folder the operator may not write), connections open without a mark and only
// SQLite's locks tell that the file is in use.

#include <memory>
#include <optional>

#include <QString>

#include "core/base/LockFile.h"

namespace DbDetail {

// The name of the hidden folder of the marks.
extern const QString kMarkFolder;

// The mark file of the database file `dbPath` (a full path).
QString OpenMarkPath(const QString& dbPath);

class OpenMark {
public:
    enum class Kind { Shared, Exclusive };
    enum class Result {
        Held,         // the mark is held
        Busy,         // another holder keeps it (an exclusive one, or for Exclusive any)
        Unavailable,  // no mark can be kept for this file (see above); `*error` says why
    };

    // Takes the mark of the database file `dbPath`, letting go of what the object held before.
    // A shared mark waits at most `waitMs` for an exclusive holder; an exclusive one never waits.
    Result Take(const QString& dbPath, Kind kind, int waitMs, QString* error = nullptr);
    // Lets the mark go; the last holder removes the mark file.
    void Release();
    bool IsHeld() const { return lock_.IsHeld(); }
    // Raises or lowers the holder's flag: it waits for another connection's lock.
    void SetWaiting(bool waiting) const noexcept { lock_.SetFlag(waiting); }
    // Whether another holder's flag is raised; nothing when the mark is not held or the system
    // cannot tell.
    std::optional<bool> AnotherWaits() const noexcept { return lock_.FlagRaisedByAnother(); }

private:
    LockFile lock_;
};

}  // namespace DbDetail

// Removes the marks of the databases in `folder` that nobody holds: those a program copy left when
// it was killed while it held them (the lock went with the process, the file stayed).
void RemoveStaleOpenMarks(const QString& folder);

// The database file held for this program copy alone: no connection of any copy has it open, and
// none can open it until the object is destroyed (openers wait, at most their busy timeout).  Made
// by IsDbOpenElsewhere.
class DbSoleUse {
public:
    DbSoleUse(DbDetail::OpenMark mark, QString fullName);
    ~DbSoleUse();
    DbSoleUse(const DbSoleUse&) = delete;
    DbSoleUse& operator=(const DbSoleUse&) = delete;

    const QString& FileName() const { return fullName_; }

private:
    DbDetail::OpenMark mark_;
    QString fullName_;
};

// True when the database `dbFile` (a bare name is taken under SysDataDir, as GetDbFullName does)
// is open elsewhere: a connection of another program copy has it open, idle or not, or one that
// this copy still holds (the idle connections this copy keeps for reuse are closed first, they
// do not count), or a program outside the layer holds a lock on it this moment.  False for a
// missing file that nobody has marked.
//
// When false and `hold` is given, `*hold` receives the file held for sole use, so that no copy
// can open it before the caller is done with it (nobody can take the file between the test and
// the use).  Where no mark can be kept (see above), only the lock is tested: false then leaves
// `*hold` empty with the reason in `*error`.
bool IsDbOpenElsewhere(const QString& dbFile, std::unique_ptr<DbSoleUse>* hold = nullptr,
                       QString* error = nullptr);
