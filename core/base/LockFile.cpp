#include "core/base/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <QFile>
#include <QFileInfo>

namespace {

// How often the lock is tried again while its holders stand in the way.
constexpr int kRetryMs = 5;
// Tries after a file or folder removed by its last holder meanwhile: never more than a few in a
// row unless something else keeps removing them.
constexpr int kMaxVanished = 100;

// True when the descriptor and the path name the same file (a file removed by its last holder
// between our open and our lock is another file than the one the path names now).
bool SameFile(int fd, const QByteArray& path) {
    struct stat byFd {};
    struct stat byPath {};
    return ::fstat(fd, &byFd) == 0 && ::stat(path.constData(), &byPath) == 0 &&
           byFd.st_dev == byPath.st_dev && byFd.st_ino == byPath.st_ino;
}

// Opens the file, making it (and with `makeFolder` its folder) when missing.  -1 with `*code`
// set: ENOENT when the folder is missing (with `makeFolder`, it vanished meanwhile).
int OpenLockFile(const QByteArray& path, bool makeFolder, int* code) {
    if (makeFolder) {
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) {
            *code = errno;
            return -1;
        }
    }
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != ENOENT) {
        // A folder this user may not write: a file that another user made can still be locked
        // through a descriptor that only reads.
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        *code = errno;
    }
    return fd;
}

}  // namespace

LockFile::~LockFile() {
    Release();
}

LockFile::LockFile(LockFile&& other) noexcept : fd_(other.fd_), path_(other.path_) {
    other.fd_ = -1;
}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        path_ = other.path_;
        other.fd_ = -1;
    }
    return *this;
}

LockFile::Result LockFile::Take(const QString& path, Kind kind, int waitMs, Folder folder,
                                int* code) {
    Release();
    int ignored = 0;
    int& why = code != nullptr ? *code : ignored;
    why = 0;
    const QByteArray file = QFile::encodeName(path);
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    int vanished = 0;
    for (;;) {
        const int fd = OpenLockFile(file, folder == Folder::Make, &why);
        if (fd < 0) {
            if (why == ENOENT && folder == Folder::Make && ++vanished < kMaxVanished) {
                continue;
            }
            return Result::Unavailable;
        }
        if (::flock(fd, operation) == 0) {
            if (SameFile(fd, file)) {
                fd_ = fd;
                path_ = file;
                return Result::Held;
            }
            ::close(fd);
            if (++vanished < kMaxVanished) {
                continue;
            }
            why = 0;
            return Result::Unavailable;
        }
        why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK) {
            return Result::Unavailable;
        }
        why = 0;
        if (std::chrono::steady_clock::now() >= deadline) {
            return Result::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
}

namespace {

// The flag's lock: the file's first byte, of the open file (not the process: two holders in one
// process see each other's).
struct flock FlagLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

}  // namespace

void LockFile::SetFlag(bool raised) const noexcept {
    if (fd_ < 0) {
        return;
    }
    struct flock lock = FlagLock(raised ? F_RDLCK : F_UNLCK);
    ::fcntl(fd_, F_OFD_SETLK, &lock);
}

std::optional<bool> LockFile::FlagRaisedByAnother() const noexcept {
    if (fd_ < 0) {
        return std::nullopt;
    }
    // A write lock of the byte would conflict with any other holder's read lock there.
    struct flock lock = FlagLock(F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) {
        return std::nullopt;
    }
    return lock.l_type != F_UNLCK;
}

void LockFile::Release() {
    if (fd_ < 0) {
        return;
    }
    // Only the last holder gets the lock exclusively (an exclusive holder has it already); it
    // removes the file.  Another holder's lock stays as it was.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && SameFile(fd_, path_)) {
        ::unlink(path_.constData());
    }
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}
