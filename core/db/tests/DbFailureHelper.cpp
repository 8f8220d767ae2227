// A second program copy for the tests of failure messages (DbFailureTest.cpp): it brings about
// the conditions that a test process cannot bring about in itself.
//
//   db_failure_helper hold <db>
//       Takes the write lock of the database (BEGIN IMMEDIATE), says "locked" and holds it until
//       its standard input closes or a line arrives, at most 30 seconds.
//   db_failure_helper full <folder> <program folder>
//       In a mount namespace of its own (a user namespace too when not run by the superuser),
//       mounts a small memory file system on <folder>, makes a database there, fills the rest of
//       the file system and then writes a row through the database layer, as the program does.
//       The program appears to run from <program folder> (the failure log goes there).  Says
//       "E <the layer's reason>" and "M <the operator's message>", or "SKIP <why>" when the file
//       system cannot be mounted here.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbTransaction.h"

namespace {

void Say(const QString& line) {
    QString text = line;
    text.replace(u'\n', QStringLiteral("\\n"));
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Mounts a memory file system of `kib` KiB on `folder` in a mount namespace of this process
// alone; empty on success, else why not.  Must run before any thread is started.
std::string MountSmallFileSystem(const char* folder, int kib) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const int flags = uid == 0 ? CLONE_NEWNS : (CLONE_NEWUSER | CLONE_NEWNS);
    if (::unshare(flags) != 0) {
        return std::string("unshare: ") + std::strerror(errno);
    }
    if (uid != 0) {
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return std::string("id maps: ") + std::strerror(errno);
        }
    }
    // Nothing mounted here may reach the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("private mounts: ") + std::strerror(errno);
    }
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    if (::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        return std::string("mount: ") + std::strerror(errno);
    }
    return {};
}

int Full(const QString& folder, const QString& programFolder) {
    SetProgramFilePath(programFolder + QStringLiteral("/Tavrix"));
    const QString db = folder + QStringLiteral("/cw1.mdb");
    {
        DbConnection conn;
        if (!conn.OpenOrCreate(db) ||
            !conn.Exec(QStringLiteral("CREATE TABLE pzGL (ID INTEGER PRIMARY KEY, zy TEXT)"))) {
            Say(QStringLiteral("SKIP cannot make the database: ") + conn.ErrorText());
            return 0;
        }
    }
    DbDetail::DropIdle();
    // Everything else of the file system is taken.
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly)) {
        Say(QStringLiteral("SKIP cannot fill the file system"));
        return 0;
    }
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    QString error;
    DbConnection conn;
    if (!conn.Open(db)) {
        error = conn.ErrorText();
    } else {
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            error = tx.ErrorText();
        } else if (conn.Exec(QStringLiteral("INSERT INTO pzGL (zy) VALUES (?)"),
                             {QString(20000, u'满')}, &error) &&
                   !tx.Commit()) {
            error = tx.ErrorText();
        }
    }
    if (error.isEmpty()) {
        Say(QStringLiteral("SKIP the write went through"));
        return 0;
    }
    Say(QStringLiteral("E ") + error);
    Say(QStringLiteral("M ") + DbFailureText(QStringLiteral("保存失败！"), error));
    return 0;
}

int Hold(const QString& db) {
    DbConnection conn;
    if (!conn.Open(db)) {
        Say(QStringLiteral("F ") + conn.ErrorText());
        return 1;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        Say(QStringLiteral("F ") + tx.ErrorText());
        return 1;
    }
    Say(QStringLiteral("locked"));
    pollfd in{STDIN_FILENO, POLLIN, 0};
    (void)::poll(&in, 1, 30000);
    tx.Rollback();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: db_failure_helper hold DB | full FOLDER PROGRAM_FOLDER\n");
        return 2;
    }
    const std::string mode = argv[1];
    std::string skip;
    if (mode == "full") {
        if (argc != 4) {
            return 2;
        }
        skip = MountSmallFileSystem(argv[2], 256);
    }
    QCoreApplication app(argc, argv);
    if (!skip.empty()) {
        Say(QStringLiteral("SKIP ") + QString::fromStdString(skip));
        return 0;
    }
    const int rc = mode == "full"
                       ? Full(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))
                       : Hold(QString::fromLocal8Bit(argv[2]));
    DbDetail::DropIdle();
    return rc;
}
