#pragma once
// Writes with no room left, as the system cuts them short: a file size limit of the process
// (RLIMIT_FSIZE: a write across it is cut short and the next fails with EFBIG), or a full disk (a
// small file system of the test's own, mounted in a child process of the test program in a mount
// namespace of its own: a write across its end is cut short and the next fails with ENOSPC).
//
//     TEST(SomeTest, AFullDiskSaysSo) {
//         if (!TestSupport::InChildTest()) {
//             QByteArray said;  // RunOnFullDisks of ChildGTest.h: skipped, saying so, where
//             EXPECT_TRUE(TestSupport::RunOnFullDisks(&said)) << said.constData();  // there is
//             return;                                                  // no mount namespace
//         }
//         const QString folder = scratch.MakeDir("disk");
//         TestSupport::SmallDisk disk(folder, 256);
//         ASSERT_TRUE(disk.Ok() && TestSupport::FillDisk(folder, 0));
//         ... the write, the message, what is left ...
//     }

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "tests/support/ChildProcess.h"
#include "tests/support/Waits.h"

namespace TestSupport {

// While it lives, a file of this process may grow to `bytes` only; SIGXFSZ is ignored, so a write
// beyond fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Ok() const { return ok_; }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
    bool ok_ = false;
};

// The system's words for a file grown past the limit, as the program shows them.
inline QString FileTooLargeText() {
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

// What the program says of a full disk (core/base/FileWrites.h).
inline QString DiskFullText() {
    return QStringLiteral("磁盘空间已满。请清理出磁盘空间后再试。");
}

enum class FullDiskRun {
    Passed,
    Failed,
    NoNamespace,  // the system gives none here: nothing was run
};

// Runs this test program again with `arguments` (those that choose the one test) in a child
// process in a user and mount namespace of its own, where it may mount small file systems
// (SmallDisk) that nobody else sees and that go with it; waits for its end within `ms`, killing it
// past that.  Passed: it ended by itself with exit code 0.  `said` gets what it wrote.
inline FullDiskRun RunOnFullDisks(const QStringList& arguments, QByteArray* said,
                                  int ms = kHangMs) {
    // The shell says it runs inside the namespace before it becomes the test program.
    const bool passed = RunThisProgramInChild(
        arguments, said, ms,
        {QStringLiteral("unshare"), QStringLiteral("-rm"), QStringLiteral("sh"),
         QStringLiteral("-c"), QStringLiteral("echo IN-NAMESPACE; exec \"$@\""),
         QStringLiteral("sh")});
    if (!said->startsWith("IN-NAMESPACE")) {
        return FullDiskRun::NoNamespace;
    }
    return passed ? FullDiskRun::Passed : FullDiskRun::Failed;
}

// In the child of RunOnFullDisks, while it lives: a file system of `kib` KiB on the folder
// `folder`, empty and all the test's, holding `files` files and folders at most (its own folder
// counted) when given.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kib, int files = 0) : folder_(QFile::encodeName(folder)) {
        QByteArray options = "size=" + QByteArray::number(kib) + "k";
        if (files > 0) {
            options += ",nr_inodes=" + QByteArray::number(files);
        }
        ok_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (ok_) {
            ::umount2(folder_.constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ok() const { return ok_; }

private:
    QByteArray folder_;
    bool ok_ = false;
};

// Fills the file system of `folder` with the file `folder`/.filler until `room` bytes are left in
// it (rounded down to its blocks); with `room` 0, until no byte more can be written.
inline bool FillDisk(const QString& folder, qint64 room) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        return false;
    }
    const qint64 free = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
    QFile filler(QDir(folder).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray block(4096, 'f');
    qint64 left = room > 0 ? free - room : free + block.size();
    while (left > 0) {
        const qint64 written =
            filler.write(block.constData(), std::min<qint64>(left, block.size()));
        if (written <= 0) {
            return room == 0;  // full
        }
        left -= written;
    }
    return room > 0;
}

}  // namespace TestSupport
