#include "core/db/DbOpenMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"

namespace DbDetail {

const QString kMarkFolder = QStringLiteral(".inuse");

namespace {

// How often a shared mark is tried again while an exclusive holder keeps it.
constexpr int kRetryMs = 5;

QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// True when the descriptor and the path name the same file (a mark file removed by its last
// holder between our open and our lock is another file than the one the path names now).
bool SameFile(int fd, const QByteArray& path) {
    struct stat byFd {};
    struct stat byPath {};
    return ::fstat(fd, &byFd) == 0 && ::stat(path.constData(), &byPath) == 0 &&
           byFd.st_dev == byPath.st_dev && byFd.st_ino == byPath.st_ino;
}

// Opens the mark file, making its folder and the file when missing.  -1 with `*code` set: ENOENT
// when the folder vanished meanwhile (worth another try), anything else when no mark can be kept.
int OpenMarkFile(const QByteArray& folder, const QByteArray& mark, int* code) {
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) {
        *code = errno;
        return -1;
    }
    int fd = ::open(mark.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != ENOENT) {
        // A folder this user may not write: a mark file that another user made can still be
        // locked through a descriptor that only reads.
        fd = ::open(mark.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        *code = errno;
    }
    return fd;
}

}  // namespace

QString OpenMarkPath(const QString& dbPath) {
    const QFileInfo info(dbPath);
    QString folder = info.absolutePath();
    QString name = info.fileName();
    if (info.exists()) {
        const QFileInfo real(info.canonicalFilePath());
        folder = real.absolutePath();
        name = real.fileName();
    } else {
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        if (!realFolder.isEmpty()) {
            folder = realFolder;
        }
    }
    return folder + u'/' + kMarkFolder + u'/' + name;
}

OpenMark::~OpenMark() {
    Release();
}

OpenMark::OpenMark(OpenMark&& other) noexcept : fd_(other.fd_), markPath_(other.markPath_) {
    other.fd_ = -1;
}

OpenMark& OpenMark::operator=(OpenMark&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        markPath_ = other.markPath_;
        other.fd_ = -1;
    }
    return *this;
}

OpenMark::Result OpenMark::Take(const QString& dbPath, Kind kind, int waitMs, QString* error) {
    Release();
    auto fail = [&](Result result, const QString& why) {
        if (error) {
            *error = why;
        }
        return result;
    };
    const QString markPath = OpenMarkPath(dbPath);
    const QByteArray mark = QFile::encodeName(markPath);
    const QByteArray folder = QFile::encodeName(QFileInfo(markPath).absolutePath());
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    // Another try follows a mark file or folder removed by its last holder meanwhile (never more
    // than a few in a row) or, for a shared mark, an exclusive holder that has not finished.
    for (int attempt = 0;; ++attempt) {
        int code = 0;
        const int fd = OpenMarkFile(folder, mark, &code);
        if (fd < 0) {
            if (code == ENOENT && attempt < 100) {
                continue;
            }
            return fail(
                Result::Unavailable,
                QStringLiteral("无法建立数据库 %1 的使用标记：%2").arg(dbPath, SystemError(code)));
        }
        if (::flock(fd, operation) == 0) {
            if (SameFile(fd, mark)) {
                fd_ = fd;
                markPath_ = markPath;
                return Result::Held;
            }
            ::close(fd);
            if (attempt < 100) {
                continue;
            }
            return fail(Result::Unavailable,
                        QStringLiteral("无法建立数据库 %1 的使用标记").arg(dbPath));
        }
        code = errno;
        ::close(fd);
        if (code != EWOULDBLOCK) {
            return fail(
                Result::Unavailable,
                QStringLiteral("无法建立数据库 %1 的使用标记：%2").arg(dbPath, SystemError(code)));
        }
        if (kind == Kind::Exclusive || std::chrono::steady_clock::now() >= deadline) {
            return fail(Result::Busy,
                        QStringLiteral("数据库 %1 正在被使用（另一处正在独占它）").arg(dbPath));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
}

void OpenMark::Release() {
    if (fd_ < 0) {
        return;
    }
    // Only the last holder gets the mark exclusively; it removes the file (the folder stays).  An
    // opener that opened the file just before it went finds on locking that the path no longer
    // names its file and makes a new one.
    const QByteArray mark = QFile::encodeName(markPath_);
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && SameFile(fd_, mark)) {
        ::unlink(mark.constData());
    }
    ::close(fd_);
    fd_ = -1;
    markPath_.clear();
}

}  // namespace DbDetail

void RemoveStaleOpenMarks(const QString& folder) {
    const QDir dir(folder);
    const QDir marks(dir.filePath(DbDetail::kMarkFolder));
    for (const QString& name :
         marks.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        DbDetail::OpenMark mark;
        if (mark.Take(dir.filePath(name), DbDetail::OpenMark::Kind::Exclusive, 0) ==
            DbDetail::OpenMark::Result::Held) {
            mark.Release();
        }
    }
}

DbSoleUse::DbSoleUse(DbDetail::OpenMark mark, QString fullName)
    : mark_(std::move(mark)), fullName_(std::move(fullName)) {}

DbSoleUse::~DbSoleUse() = default;

namespace {

// True when a connection outside the layer holds a lock on the database this moment (the probe
// takes no mark: the caller holds it exclusively).
bool LockedNow(const QString& full) {
    if (!QFileInfo(full).isFile()) {
        return false;
    }
    int openCode = SQLITE_OK;
    DbDetail::StatePtr probe = DbDetail::OpenNew(full, DbDetail::OpenMode::Existing, nullptr, 250,
                                                 &openCode, /*takeMark=*/false);
    if (!probe) {
        return (openCode & 0xFF) == SQLITE_BUSY || (openCode & 0xFF) == SQLITE_LOCKED;
    }
    sqlite3_busy_timeout(probe->db, 0);
    const int rc = sqlite3_exec(probe->db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_exec(probe->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

}  // namespace

bool IsDbOpenElsewhere(const QString& dbFile, std::unique_ptr<DbSoleUse>* hold, QString* error) {
    if (hold) {
        hold->reset();
    }
    const QString full = GetDbFullName(dbFile);
    // This copy's idle connections are its own, kept only for speed: they go.
    DbDetail::DropIdle(full);
    DbDetail::OpenMark mark;
    QString why;
    switch (mark.Take(full, DbDetail::OpenMark::Kind::Exclusive, 0, &why)) {
        case DbDetail::OpenMark::Result::Busy:
            return true;
        case DbDetail::OpenMark::Result::Unavailable: {
            const bool inUse = IsDbInUse(full);
            if (!inUse && error) {
                *error = why;
            }
            return inUse;
        }
        case DbDetail::OpenMark::Result::Held:
            break;
    }
    if (LockedNow(full)) {
        return true;
    }
    if (hold) {
        *hold = std::make_unique<DbSoleUse>(std::move(mark), full);
    }
    return false;
}
