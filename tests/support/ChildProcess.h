#pragma once
// A test run again in a child process of its own test program, for what a process should not do
// to itself (lower the limit of its address space) or may not survive (a fault that ends the
// program): the test asks InChildTest() and, outside the child, runs itself there through
// RunInChild, of ChildTest.h (Qt Test) or ChildGTest.h (GoogleTest).  What the child may do to
// itself is here too: lower its address space, leave no room for a thread.

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <new>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "tests/support/Waits.h"

namespace TestSupport {

// Set in the environment of the child.
inline constexpr char kChildTestVariable[] = "TAVRIX_CHILD_TEST";

// True in the child that RunInChild started.
inline bool InChildTest() {
    return qEnvironmentVariableIsSet(kChildTestVariable);
}

// Runs this test program again with `arguments` (those that choose the one test) in a child
// process and waits for its end within `ms`, killing it past that.  Whether it passed: it ended by
// itself with exit code 0.  `said` gets what it wrote.  With `through` (a program and its
// arguments), the child is that program, given this test program and `arguments` after its own.
inline bool RunThisProgramInChild(const QStringList& arguments, QByteArray* said, int ms = kHangMs,
                                  const QStringList& through = {}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildTestVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (through.isEmpty()) {
        child.start(QCoreApplication::applicationFilePath(), arguments);
    } else {
        child.start(
            through.first(),
            through.mid(1) + QStringList{QCoreApplication::applicationFilePath()} + arguments);
    }
    const bool ended = child.waitForStarted(ms) && child.waitForFinished(ms);
    if (!ended) {
        child.kill();
        child.waitForFinished(ms);
    }
    *said = child.readAll();
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// Lowers this process's address-space limit (its soft limit) to what the process maps now and
// `headroom` bytes more while it lives, so that a mapping beyond that fails: an allocation
// (std::bad_alloc) or a thread's stack (std::system_error).
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 headroom) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (::getrlimit(RLIMIT_AS, &old_) != 0 || !statm.open(QIODevice::ReadOnly)) {
            return;
        }
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + headroom);
        ok_ = pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() {
        if (ok_) {
            ::setrlimit(RLIMIT_AS, &old_);
        }
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool Ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

// Allocates 1 GiB, writes its last byte and frees it: under an AddressSpaceLimit of some hundred
// MiB, std::bad_alloc.
inline void AllocateAGibibyte() {
    constexpr std::size_t kSize = std::size_t{1} << 30;
    void* block = ::operator new(kSize);
    static_cast<volatile char*>(block)[kSize - 1] = 1;
    ::operator delete(block);
}

// While it lives, no thread can start in this process (std::thread throws std::system_error), yet
// the process's own thread may still take some tens of MiB: each new thread's stack is made far
// larger than the room left under the address-space limit.  Qt's own pool of threads is left as
// the test program's start left it, as the program's start leaves it (KeepQtPoolThreads of
// core/base/WorkThread.h): Qt's painting meanwhile hands its large fills to threads started
// before.
class NoRoomForAThread {
public:
    static constexpr size_t kRoom = size_t{32} << 20;
    static constexpr size_t kStack = size_t{512} << 20;

    NoRoomForAThread() {
        pthread_attr_t attr;
        if (::pthread_getattr_default_np(&attr) != 0) {
            return;
        }
        ::pthread_attr_getstacksize(&attr, &oldStack_);
        ok_ = ::pthread_attr_setstacksize(&attr, kStack) == 0 &&
              ::pthread_setattr_default_np(&attr) == 0;
        ::pthread_attr_destroy(&attr);
        limit_ = std::make_unique<AddressSpaceLimit>(static_cast<qint64>(kRoom));
    }
    ~NoRoomForAThread() {
        limit_.reset();
        pthread_attr_t attr;
        if (ok_ && ::pthread_getattr_default_np(&attr) == 0) {
            ::pthread_attr_setstacksize(&attr, oldStack_);
            ::pthread_setattr_default_np(&attr);
            ::pthread_attr_destroy(&attr);
        }
    }
    NoRoomForAThread(const NoRoomForAThread&) = delete;
    NoRoomForAThread& operator=(const NoRoomForAThread&) = delete;

    bool Ok() const { return ok_ && limit_ && limit_->Ok(); }

private:
    size_t oldStack_ = 0;
    bool ok_ = false;
    std::unique_ptr<AddressSpaceLimit> limit_;
};

}  // namespace TestSupport
