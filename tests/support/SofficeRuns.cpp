#include "tests/support/SofficeRuns.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "tests/support/Waits.h"

namespace TestSupport {

namespace {

// As many files as one soffice run converts: a hang is then told of a few files, and each run is
// short beside its deadline.
constexpr qsizetype kFilesPerRun = 3;

}  // namespace

SofficeTurn::SofficeTurn() {
    // ctest names itself in the environment of every test it runs, as CTEST_INTERACTIVE_DEBUG_MODE
    // or, in a dashboard's run, DASHBOARD_TEST_FROM_CTEST.
    if (qEnvironmentVariableIsSet("CTEST_INTERACTIVE_DEBUG_MODE") ||
        qEnvironmentVariableIsSet("DASHBOARD_TEST_FROM_CTEST")) {
        if (qEnvironmentVariableIsEmpty("TAVRIX_SOFFICE_QUEUED")) {
            refusal_ = QStringLiteral(
                "this test runs soffice, but ctest does not run it in its turn: name it in its "
                "folder's tavrix_soffice_tests (cmake/Subsystem.cmake), so that ctest runs the "
                "tests that run soffice one at a time");
        }
        return;
    }
    const QByteArray path =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavrix-tests-soffice.lock"));
    fd_ = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    // Without the lock file the runs only overlap as before; the conversions still work.
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

SofficeTurn::~SofficeTurn() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

QString SofficeConversionFailure(const QString& soffice, const QString& profileDir,
                                 const QString& filter, const QStringList& files,
                                 const QString& outDir) {
    for (qsizetype first = 0; first < files.size(); first += kFilesPerRun) {
        const QStringList some = files.mid(first, kFilesPerRun);
        const SofficeTurn turn;
        if (!turn.Refusal().isEmpty()) {
            return turn.Refusal();
        }
        QProcess process;
        QStringList args{QStringLiteral("--headless"),
                         QStringLiteral("--norestore"),
                         QStringLiteral("-env:UserInstallation=file://") + profileDir,
                         QStringLiteral("--convert-to"),
                         filter,
                         QStringLiteral("--outdir"),
                         outDir};
        args << some;
        process.start(soffice, args);
        if (!process.waitForFinished(kHangMs)) {
            process.kill();
            process.waitForFinished(kHangMs);
            return QStringLiteral("soffice did not convert %1 within %2 s")
                .arg(some.join(QStringLiteral(", ")))
                .arg(kHangMs / 1000);
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            return QStringLiteral("soffice failed on %1 (exit code %2): %3")
                .arg(some.join(QStringLiteral(", ")))
                .arg(process.exitCode())
                .arg(QString::fromLocal8Bit(process.readAllStandardError()));
        }
    }
    return QString();
}

}  // namespace TestSupport
