#pragma once
// Another program copy working in a data root, for the tests of what a copy may do while others
// run: the database tests' helper (core/db/tests/DbProcessHelper.cpp, mode "root") holds the data
// root's mark as a running program does until it is told to end, is killed, or four minutes pass.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "core/db/DataRootMark.h"
#include "tests/support/Waits.h"

namespace TestSupport {

// True when some process, this one included, holds the mark of the data root `root` this moment
// (an exclusive lock of a descriptor of its own conflicts with every holder).
inline bool DataRootMarkedNow(const QString& root) {
    const int fd =
        ::open(QFile::encodeName(DataRootMarkPath(root)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

class DataRootCopy {
public:
    // `helper` is the helper program's path; `runAs` a command put before it (another user's
    // copy: {"setpriv", "--reuid=nobody", ...}), empty for a copy of this user.
    DataRootCopy(const QString& helper, const QString& root, const QStringList& runAs = {}) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args = runAs;
        args << helper << QStringLiteral("root") << root << QString::number(kHangMs);
        const QString program = args.takeFirst();
        process_.start(program, args);
    }
    ~DataRootCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kHangMs);
        }
    }
    DataRootCopy(const DataRootCopy&) = delete;
    DataRootCopy& operator=(const DataRootCopy&) = delete;

    // True once the copy said it works in the data root (holds its mark).
    bool WaitUntilWorking() {
        WaitForOutput(process_, "\n", &said_);
        return said_.startsWith("H\n");
    }
    QByteArray Said() { return said_ + process_.readAllStandardError(); }
    // Lets the copy end by itself and waits for it.
    bool Finish() {
        process_.write("\n");
        process_.closeWriteChannel();
        return process_.waitForFinished(kHangMs) && process_.exitCode() == 0;
    }
    // Kills the copy as a crash would (its lock goes with it, its mark file stays).
    void KillHard() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(kHangMs);
    }

private:
    QProcess process_;
    QByteArray said_;
};

}  // namespace TestSupport
