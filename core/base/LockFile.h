#pragma once
// A lock on a file that stands for something to be used by its holders alone, or by several
// holders at once but by no one who wants it alone: a database open in some program copy (its
// open mark, core/db/DbOpenMark.h), a data root a program copy works in (core/db/DataRootMark.h),
// a folder a setup run writes (setup/MySetupUtils.h).
//
// The lock is flock's, on a descriptor of the object's own: it goes with the process when it
// ends or is killed, it is seen by every process of every user that can open the file, and it is
// never one of the POSIX locks (fcntl) that SQLite keeps on a database file.  The file is made
// when missing and removed by the last holder to let go (it gets the lock exclusively on letting
// go, so it knows it is the last); whoever opened the file just before it went finds, on locking,
// that the path no longer names the file it opened and opens it again.  A file a killed holder
// left is taken and removed by the next.
//
// Where the file can be neither made nor written (a folder the operator may not write), an
// existing file is still locked through a descriptor that only reads.
//
// While they hold the lock, holders can each raise a flag of their own on the file, which the
// other holders see (a database's connection that waits for another's lock, core/db/DbOpenMark.h):
// fcntl's read lock of the file's first byte on the holder's own open file, apart from the lock
// above, and gone with it (also when the process ends or is killed).  Raising and lowering it is
// one system call each, cheap enough for every turn of a wait.  Where flock is carried over
// fcntl's locks (an NFS mount), the other holders' locks themselves look like raised flags.

#include <optional>

#include <QByteArray>
#include <QString>

class LockFile {
public:
    enum class Kind { Shared, Exclusive };
    enum class Result {
        Held,         // the lock is held
        Busy,         // other holders stand in the way (an exclusive one, or for Exclusive any)
        Unavailable,  // no lock can be kept on this file; `*code` says why (an errno)
    };
    // Whether the file's folder is made when missing (one level, as a hidden folder of marks is).
    enum class Folder { Existing, Make };

    LockFile() = default;
    ~LockFile();
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Takes the lock of the file `path` (a full path), letting go of what the object held
    // before.  Waits at most `waitMs` for the holders that stand in the way (0: never waits).
    Result Take(const QString& path, Kind kind, int waitMs = 0, Folder folder = Folder::Existing,
                int* code = nullptr);
    // Lets the lock go (and the flag); the last holder removes the file.
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

    // Raises or lowers this holder's flag (above); nothing when the lock is not held.
    void SetFlag(bool raised) const noexcept;
    // Whether another holder's flag is raised now; nothing when the lock is not held or the
    // system cannot tell.
    std::optional<bool> FlagRaisedByAnother() const noexcept;

private:
    int fd_ = -1;
    QByteArray path_;
};
