#include "core/workbook/TempFileInFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "core/base/FileWrites.h"

namespace {

// The mode a plainly created file would get: the target's own when it exists, else what the
// process's umask leaves of rw-rw-rw- (a temporary file starts private).
mode_t FinalMode(const QString& target) {
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        return st.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TempFileInFolder::TempFileInFolder(const QString& target, const QString& namePrefix)
    : target_(target), prefix_(namePrefix) {}

TempFileInFolder::~TempFileInFolder() {
    if (!committed_) {
        Discard();
    }
}

void TempFileInFolder::Discard() {
    if (!temp_.isEmpty()) {
        QFile::remove(temp_);
        temp_.clear();
    }
}

bool TempFileInFolder::Create(QString* error) {
    Discard();
    const QString folder = QFileInfo(target_).absolutePath();
    QByteArray name = QFile::encodeName(folder + u'/' + prefix_ + QStringLiteral("XXXXXX.tmp"));
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        if (error) {
            *error =
                QStringLiteral("无法在文件夹“%1”中写文件：%2").arg(folder, WriteFailure(errno));
        }
        return false;
    }
    temp_ = QFile::decodeName(name);
    ::fchmod(fd, FinalMode(target_));
    ::close(fd);
    return true;
}

bool TempFileInFolder::Commit(QString* error) {
    if (temp_.isEmpty()) {
        if (error) {
            *error = QStringLiteral("没有可保存的内容");
        }
        return false;
    }
    const QByteArray tempName = QFile::encodeName(temp_);
    const QByteArray targetName = QFile::encodeName(target_);
    const int fd = ::open(tempName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int code = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (error) {
            *error = QStringLiteral("无法写入文件“%1”：%2").arg(target_, WriteFailure(code));
        }
        Discard();
        return false;
    }
    ::close(fd);
    if (std::rename(tempName.constData(), targetName.constData()) != 0) {
        const int code = errno;
        if (error) {
            *error = QStringLiteral("无法保存文件“%1”：%2").arg(target_, WriteFailure(code));
        }
        Discard();
        return false;
    }
    committed_ = true;
    temp_.clear();
    // The rename lives in the folder: flush it too, so the new name survives a power cut.  The
    // target holds the new content already, so a failure here cannot be undone and is not one
    // of the save.
    const QByteArray folderName = QFile::encodeName(QFileInfo(target_).absolutePath());
    const int dirFd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
