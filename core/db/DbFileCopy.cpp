#include "core/db/DbFileCopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include "core/db/DbConnectionPool.h"
#include "core/db/DbStatement.h"

namespace {

bool Fail(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

bool IsBusy(int code) {
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

// SQLite's quick check of a database: empty when it passes, else what it found.
QString QuickCheckProblem(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        result = DbDetail::ColumnValue(stmt, 0).toString();
    } else {
        result = DbDetail::LastError(db);
    }
    sqlite3_finalize(stmt);
    return result == QLatin1String("ok") ? QString() : result;
}

}  // namespace

bool SyncFileToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    errno = code;  // the reason of a failed flush, for the caller to say
    return ok;
}

bool SyncFolderToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool CopyDbToNewFile(const QString& source, const QString& target, QString* error,
                     DbCopySource access) {
    if (QFileInfo::exists(target)) {
        return Fail(error, QStringLiteral("文件 %1 已经存在").arg(target));
    }
    QString why;
    DbDetail::StatePtr src =
        DbDetail::OpenNew(source,
                          access == DbCopySource::ReadOnly ? DbDetail::OpenMode::ReadOnly
                                                           : DbDetail::OpenMode::Existing,
                          &why);
    if (!src) {
        return Fail(error, why);
    }
    // Straight through SQLite: the copy only reads the source (the layer would take it for a
    // write of the source and turn a WAL database).  Every page in one step: the step reads the
    // source inside one read transaction, so the copy is one consistent state of it even while
    // other connections write.
    sqlite3* dst = nullptr;
    const QByteArray name = QFile::encodeName(target);
    int rc = sqlite3_open_v2(name.constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // The new file is nobody's until the caller moves it into place, and it is flushed once at
    // the end: no journal and no flush of its own while it is written.
    if (rc == SQLITE_OK) {
        sqlite3_exec(dst, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                     nullptr);
    }
    sqlite3_backup* backup =
        rc == SQLITE_OK ? sqlite3_backup_init(dst, "main", src->db, "main") : nullptr;
    if (backup == nullptr) {
        why = DbDetail::LastError(dst);
        rc = SQLITE_ERROR;
    } else {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(DbDetail::kBusyTimeoutMs);
        while (true) {
            rc = sqlite3_backup_step(backup, -1);
            if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            why = IsBusy(rc) ? QStringLiteral("数据库 %1 正在被使用").arg(source)
                             : QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    sqlite3_close(dst);
    src.reset();
    if (rc != SQLITE_DONE) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        return Fail(error, QStringLiteral("无法复制数据库 %1 到 %2：%3").arg(source, target, why));
    }
    if (!SyncFileToDisk(target)) {
        QFile::remove(target);
        return Fail(error, QStringLiteral("无法将数据库 %1 写入磁盘").arg(target));
    }
    return true;
}

bool ReplaceDbContents(const QString& target, const QString& source, QString* error, int waitMs) {
    QString why;
    DbDetail::StatePtr src = DbDetail::OpenNew(source, DbDetail::OpenMode::Existing, &why);
    if (!src) {
        return Fail(error, why);
    }
    const QString problem = QuickCheckProblem(src->db);
    if (!problem.isEmpty()) {
        return Fail(error, QStringLiteral("数据库 %1 检查未通过：%2").arg(source, problem));
    }
    DbDetail::StatePtr dst = DbDetail::OpenNew(target, DbDetail::OpenMode::Existing, &why, waitMs);
    if (!dst) {
        return Fail(error, why);
    }
    if (!DbDetail::PrepareToWrite(*dst, &why)) {
        return Fail(error, why);
    }
    sqlite3_backup* backup = sqlite3_backup_init(dst->db, "main", src->db, "main");
    if (backup == nullptr) {
        return Fail(error, DbDetail::LastError(dst->db));
    }
    // Every page in one step: one write transaction of the target, under its exclusive lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int rc = SQLITE_OK;
    while (true) {
        rc = sqlite3_backup_step(backup, -1);
        if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        return Fail(error, IsBusy(rc) ? QStringLiteral("数据库 %1 正在被使用，无法替换").arg(target)
                                      : QStringLiteral("无法替换数据库 %1：%2")
                                            .arg(target, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    dst.reset();
    // Idle connections would notice the change themselves; they are let go all the same.
    DbDetail::DropIdle(target);
    return true;
}

bool MoveNewFileIntoPlace(const QString& from, const QString& to, QString* error, bool* exists,
                          bool flushFolder) {
    if (exists) {
        *exists = false;
    }
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    int rc = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // A file system without the no-replace rename: a hard link is made only when the name
        // is free, then the temporary name goes.
        rc = ::link(src.constData(), dst.constData());
        if (rc == 0) {
            ::unlink(src.constData());
        }
    }
    if (rc != 0) {
        const int code = errno;
        if (code == EEXIST) {
            if (exists) {
                *exists = true;
            }
            return Fail(error, QStringLiteral("文件 %1 已经存在").arg(to));
        }
        return Fail(error, QStringLiteral("无法将 %1 改名为 %2：%3")
                               .arg(from, to, QString::fromLocal8Bit(std::strerror(code))));
    }
    if (flushFolder) {
        SyncFolderToDisk(QFileInfo(to).absolutePath());
    }
    return true;
}
