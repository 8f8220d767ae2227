#include "accountsets/sets/DataFolderMigration.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/FileWrites.h"
#include "core/db/DbFileCopy.h"
#include "core/db/DbOpenMark.h"

namespace {

bool IsWorkbook(const QString& name) {
    return name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
}

bool Begins(const QString& name, const QString& prefix) {
    return name.startsWith(prefix, Qt::CaseInsensitive);
}

// The side files SQLite keeps beside a database, which hold part of its content.
const QStringList& SideFileSuffixes() {
    static const QStringList suffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                         QStringLiteral("-shm")};
    return suffixes;
}

bool RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    int rc = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) &&
        !QFileInfo::exists(to)) {
        rc = ::rename(src.constData(), dst.constData());
    }
    return rc == 0;
}

// Moves one file: a rename; across file systems a copy, flushed, then the original removed.  A
// file of the same name in the target (left by a move that was interrupted) is replaced.
bool MoveFile(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return true;
    }
    if (errno != EXDEV) {
        return false;
    }
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    QString why;
    if (!CopyToNewFile(from, part, &why) || !SyncFileToDisk(part) ||
        ::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    SyncFolderToDisk(QFileInfo(to).absolutePath());
    return QFile::remove(from);
}

struct Group {
    QString folder;
    std::function<bool(const QString&)> takes;
};

void MigrateGroup(const QString& root, const Group& group) {
    const QString final = root + group.folder;
    if (QFileInfo::exists(final) || QFileInfo(final).isSymLink()) {
        return;
    }
    const QString staging = root + u'.' + group.folder + QStringLiteral(".moving");
    if (!QDir().mkpath(staging) || !QFileInfo(staging).isDir()) {
        return;
    }
    const QStringList names =
        QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QFileInfo file(root + name);
        if ((!file.exists() && !file.isSymLink()) || file.isDir() || !group.takes(name)) {
            continue;  // moved already with its database, or not of this group
        }
        // The journal first: a database never stands in its new place without it.
        for (const QString& suffix : SideFileSuffixes()) {
            if (QFileInfo::exists(root + name + suffix)) {
                MoveFile(root + name + suffix, staging + u'/' + name + suffix);
            }
        }
        MoveFile(root + name, staging + u'/' + name);
    }
    SyncFolderToDisk(staging);
    if (RenameNoReplace(staging, final)) {
        SyncFolderToDisk(root);
    }
}

}  // namespace

void MigrateOldDataLayout(const QString& dataRoot, const QString& programFile) {
    const QString root = dataRoot.endsWith(u'/') ? dataRoot : dataRoot + u'/';
    const QString program = QFileInfo(programFile).canonicalFilePath();
    const std::vector<Group> groups{
        {QStringLiteral("sysdata"),
         [](const QString& n) {
             return n.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
                    n.endsWith(QLatin1String(".ldb"), Qt::CaseInsensitive) ||
                    (Begins(n, QStringLiteral("bbdy_zd")) && IsWorkbook(n)) ||
                    (Begins(n, QStringLiteral("报表定义_")) && IsWorkbook(n));
         }},
        {QStringLiteral("报表"),
         [](const QString& n) { return Begins(n, QStringLiteral("报表_帐套")) && IsWorkbook(n); }},
        {QStringLiteral("快捷报表"),
         [](const QString& n) { return Begins(n, QStringLiteral("快捷表_")) && IsWorkbook(n); }},
        {QStringLiteral("其他"),
         [&](const QString& n) {
             if (n.compare(QLatin1String("cw.ini"), Qt::CaseInsensitive) == 0) {
                 return false;
             }
             const QString path = QFileInfo(root + n).canonicalFilePath();
             return program.isEmpty() || path != program;
         }},
    };
    // Marks of databases in the old root that a killed program copy left (nobody holds them) are
    // no files of the operator's: they go, and do not follow the databases.
    RemoveStaleOpenMarks(root);
    for (const Group& group : groups) {
        MigrateGroup(root, group);
    }
}
