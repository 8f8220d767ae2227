/*
 * Lists the workbooks of a folder, checks names and puts files in place without overwriting.
 * LessNoCase is the one order behind both the sorting and the insertion place, so a name inserted
 * at SortedPlace lands where a fresh listing would show it. Copying and renaming both end in
 * RenameNoReplace, which leaves errno for its caller: EEXIST becomes Exists, another code becomes
 * Failed with a reason.
 */
#include "reports/output/WorkbookFolder.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/base/FileWrites.h"
#include "reports/periodend/MonthReport.h"

namespace {

// renameat2 without replacing; where the file system cannot do that, a hard link (which fails
// when the name is taken) and the old name removed.
int RenameNoReplace(const QByteArray& src, const QByteArray& dst) {
    int rc = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE);
    // EEXIST is not among these codes, so a taken name is reported at once and not tried again
    // with a link.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        rc = ::link(src.constData(), dst.constData());
        if (rc == 0) {
            ::unlink(src.constData());
        }
    }
    return rc;
}

void SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
}

QString Errno() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

bool IsSafeFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            c.category() == QChar::Other_Control) {
            return false;
        }
    }
    // The limit counts encoded bytes, not characters: in UTF-8 a common Chinese character takes
    // three, so 85 of them fit and 86 (258 bytes) do not.
    return QFile::encodeName(name).size() <= 255;
}

bool LessNoCase(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

void SortNoCase(QStringList& names) {
    std::sort(names.begin(), names.end(), LessNoCase);
}

int SortedPlace(const QStringList& names, const QString& name) {
    return static_cast<int>(std::upper_bound(names.begin(), names.end(), name, LessNoCase) -
                            names.begin());
}

QStringList FolderWorkbooks(const QString& folder) {
    QStringList names;
    if (folder.isEmpty()) {
        return names;
    }
    const QDir dir(folder);
    if (!dir.exists()) {
        return names;
    }
    // The System filter also lets through entries such as sockets and broken links, which isFile()
    // below drops.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Hidden files (lock files, a temporary file left by a crash) are no workbooks of the
        // operator's.
        if (info.isFile() && info.fileName().endsWith(kWorkbookSuffix, Qt::CaseInsensitive) &&
            !info.fileName().startsWith(u'.')) {
            names << info.fileName();
        }
    }
    SortNoCase(names);
    return names;
}

bool ContainsNoCase(const QStringList& names, const QString& name) {
    return std::any_of(names.begin(), names.end(), [&name](const QString& n) {
        // Just the listed name is trimmed, so `name` has to come without surrounding blanks.
        return QString::compare(n.trimmed(), name, Qt::CaseInsensitive) == 0;
    });
}

bool SameFolder(const QString& a, const QString& b) {
    const auto canonical = [](const QString& folder) {
        const QFileInfo info(folder);
        const QString c = info.canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
    };
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    return canonical(a) == canonical(b);
}

bool WorkbookHeldOpen(const QString& path) {
    return QFileInfo::exists(SpreadsheetLockFile(path));
}

PlaceOutcome CopyWithoutReplacing(const QString& source, const QString& target, QString* error) {
    // An early answer that spares the copying; the rename at the end decides, as the name can be
    // taken in between.
    if (QFileInfo::exists(target)) {
        return PlaceOutcome::Exists;
    }
    if (!QFileInfo(source).isFile()) {
        SetError(error, QStringLiteral("无法读取 ") + source);
        return PlaceOutcome::Failed;
    }
    const QFileInfo targetInfo(target);
    // The temporary file stands in the target's folder because a rename cannot cross file systems.
    // Its leading dot keeps it out of FolderWorkbooks.
    QTemporaryFile temp(targetInfo.dir().filePath(QStringLiteral(".tavrix-add-XXXXXX")));
    if (!temp.open()) {
        SetError(error, QStringLiteral("无法写入 ") + targetInfo.absolutePath() +
                            QStringLiteral("：") + temp.errorString());
        return PlaceOutcome::Failed;
    }
    QString why;
    bool readFailed = false;
    if (!CopyFileInto(source, temp.handle(), &why, &readFailed)) {
        SetError(error, (readFailed ? QStringLiteral("无法读取 ") + source
                                    : QStringLiteral("无法写入 ") + target) +
                            QStringLiteral("：") + why);
        return PlaceOutcome::Failed;
    }
    // The data must reach the disk before the name does, or a crash could leave the final name on
    // an incomplete file.
    if (::fsync(temp.handle()) != 0) {
        SetError(error,
                 QStringLiteral("无法写入 ") + target + QStringLiteral("：") + WriteFailure(errno));
        return PlaceOutcome::Failed;
    }
    // QTemporaryFile creates its file for the owner alone; this makes the workbook readable for
    // others too.
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (RenameNoReplace(QFile::encodeName(temp.fileName()), QFile::encodeName(target)) != 0) {
        if (errno == EEXIST) {
            return PlaceOutcome::Exists;
        }
        SetError(error, Errno());
        return PlaceOutcome::Failed;
    }
    // After the move the temporary name is gone. On the earlier returns auto-removal is still on
    // and deletes the file.
    temp.setAutoRemove(false);
    return PlaceOutcome::Placed;
}

PlaceOutcome RenameWithoutReplacing(const QString& source, const QString& target, QString* error) {
    if (RenameNoReplace(QFile::encodeName(source), QFile::encodeName(target)) == 0) {
        return PlaceOutcome::Placed;
    }
    if (errno == EEXIST) {
        return PlaceOutcome::Exists;
    }
    SetError(error, Errno());
    return PlaceOutcome::Failed;
}
