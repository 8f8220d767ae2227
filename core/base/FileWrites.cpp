/*
 * CopyToNewFile creates the target and lets CopyFileInto fill it piece by piece through WriteAll,
 * whose result is 0 or an errno value that WriteFailure turns into text. Failures go through Fail,
 * which tells the reading side from the writing side. Both out pointers may be null.
 */
#include "core/base/FileWrites.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QByteArray>
#include <QFile>

namespace {

constexpr qint64 kCopyPiece = 1 << 20;

// Returns false in every case, so a caller can report and return in one statement.
bool Fail(QString* why, bool* readFailed, bool read, const QString& text) {
    if (why) {
        *why = text;
    }
    if (readFailed) {
        *readFailed = read;
    }
    return false;
}

}  // namespace

QString WriteFailure(int code) {
    if (code == ENOSPC || code == EDQUOT) {
        return QStringLiteral("磁盘空间已满。请清理出磁盘空间后再试。");
    }
    return code == 0 ? QStringLiteral("写入失败") : QString::fromLocal8Bit(std::strerror(code));
}

// A write may take only part: if 4 of 10 bytes go, `at` moves on 4 and 6 are left. An interrupted
// call is simply repeated.
int WriteAll(int fd, QByteArrayView bytes) {
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;  // a file that takes nothing and says nothing
        }
        at += written;
        left -= written;
    }
    return 0;
}

bool CopyFileInto(const QString& from, int fd, QString* why, bool* readFailed) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        return Fail(why, readFailed, true, in.errorString());
    }
    while (true) {
        const QByteArray piece = in.read(kCopyPiece);
        // An empty piece means either the end or a read error; only error() tells them apart.
        if (piece.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                return Fail(why, readFailed, true, in.errorString());
            }
            break;
        }
        const int failed = WriteAll(fd, piece);
        if (failed != 0) {
            return Fail(why, readFailed, false, WriteFailure(failed));
        }
    }
    if (readFailed) {
        *readFailed = false;
    }
    return true;
}

bool CopyToNewFile(const QString& from, const QString& to, QString* why, bool* readFailed) {
    // Read before the target is created, so a missing source leaves no new file behind.
    struct stat st {};
    const QByteArray source = QFile::encodeName(from);
    if (::stat(source.constData(), &st) != 0) {
        return Fail(why, readFailed, true, QString::fromLocal8Bit(std::strerror(errno)));
    }
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL refuses an existing target, so the unlink below removes only a file made here. Mode
    // 0600 keeps others out while the copy runs.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Fail(why, readFailed, false, WriteFailure(errno));
    }
    bool copied = CopyFileInto(from, fd, why, readFailed);
    // The mask drops the file type: 0100644 gives 0644. Unlike open, fchmod ignores the umask.
    if (copied && ::fchmod(fd, st.st_mode & 07777) != 0) {
        copied = Fail(why, readFailed, false, WriteFailure(errno));
    }
    // A file system may take the last bytes only now (a network one), and tell so here.
    if (::close(fd) != 0 && errno != EINTR && copied) {
        copied = Fail(why, readFailed, false, WriteFailure(errno));
    }
    if (!copied) {
        ::unlink(target.constData());
    }
    return copied;
}
