/*
 * Keeps a lock file for each database in a subfolder beside it and uses it to tell whether the
 * database is in use. OpenMarkPath turns a database path into its lock file path, and OpenMark
 * takes that lock shared or exclusive. IsDbOpenElsewhere takes the mark exclusively and then tries
 * SQLite's own locks, which also show programs that take no mark. Its caller can keep the mark in
 * a DbSoleUse.
 */
#include "core/db/DbOpenMark.h"

#include <cstring>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"

namespace DbDetail {

const QString kMarkFolder = QStringLiteral(".inuse");

// Links are resolved first, so different paths to one database share one mark: /a/books.db gives
// /a/.inuse/books.db. canonicalFilePath is empty for a missing file, so then only the folder is
// resolved, and if that is missing too the absolute path stands.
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

// Only a shared request waits up to waitMs; an exclusive one is tried once. `*error` is written
// only when the mark is not held.
OpenMark::Result OpenMark::Take(const QString& dbPath, Kind kind, int waitMs, QString* error) {
    int code = 0;
    const LockFile::Result result =
        lock_.Take(OpenMarkPath(dbPath),
                   kind == Kind::Shared ? LockFile::Kind::Shared : LockFile::Kind::Exclusive,
                   kind == Kind::Shared ? waitMs : 0, LockFile::Folder::Make, &code);
    QString why;
    switch (result) {
        case LockFile::Result::Held:
            return Result::Held;
        case LockFile::Result::Busy:
            why = QStringLiteral("数据库 %1 正在被使用（另一处正在独占它）").arg(dbPath);
            break;
        case LockFile::Result::Unavailable:
            why = QStringLiteral("无法建立数据库 %1 的使用标记").arg(dbPath);
            if (code != 0) {
                why += QStringLiteral("：") + QString::fromLocal8Bit(std::strerror(code));
            }
            break;
    }
    if (error) {
        *error = why;
    }
    return result == LockFile::Result::Busy ? Result::Busy : Result::Unavailable;
}

void OpenMark::Release() {
    lock_.Release();
}

}  // namespace DbDetail

void RemoveStaleOpenMarks(const QString& folder) {
    const QDir dir(folder);
    const QDir marks(dir.filePath(DbDetail::kMarkFolder));
    // A mark bears its database's file name, so that name joined to the folder leads Take back to
    // the same mark. Marks in use answer Busy and are passed over.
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
        // The low byte is the primary code: SQLITE_BUSY_RECOVERY, 261, becomes 5, SQLITE_BUSY.
        // Other failures to open do not count as a lock.
        return (openCode & 0xFF) == SQLITE_BUSY || (openCode & 0xFF) == SQLITE_LOCKED;
    }
    sqlite3_busy_timeout(probe->db, 0);
    // This sees only locks held now; a connection with no open transaction goes unnoticed.
    const int rc = sqlite3_exec(probe->db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_exec(probe->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

}  // namespace

// An earlier hold is dropped first, since it could make this call's own exclusive request Busy.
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
        // Without a mark, IsDbInUse decides. A false answer here leaves `hold` empty and gives the
        // reason in `*error`.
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
