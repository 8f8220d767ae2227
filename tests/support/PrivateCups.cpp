#include "tests/support/PrivateCups.h"
#include "tests/support/Waits.h"

#include <cups/cups.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace TestSupport {

namespace {

const QString kPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
const QString kPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kCupsEtc = QStringLiteral("/etc/cups");
constexpr int kStartMs = TestSupport::kHangMs;
constexpr int kStopMs = 10000;

QString Program(const QString& name) {
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"),
               QStringLiteral("/bin")});
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

int FreeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.serverPort();
}

void Pause(int ms) {
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(ms));
}

int CountJobs(const QString& queue, int which, bool completedOnly) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toLocal8Bit().constData(), 0, which);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        n += !completedOnly || jobs[i].state == IPP_JSTATE_COMPLETED;
    }
    cupsFreeJobs(count, jobs);
    return count < 0 ? -1 : n;
}

}  // namespace

PrivateCups::PrivateCups() {
    const QString id = QString::number(QCoreApplication::applicationPid());
    queue_ = QStringLiteral("tavrix_test_") + id;
    instance_ = QStringLiteral("tavrixtest") + id;
    hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    savedServer_ = qgetenv("CUPS_SERVER");
}

PrivateCups::~PrivateCups() {
    Stop();
}

bool PrivateCups::Running() const {
    return daemon_.state() == QProcess::Running;
}

bool PrivateCups::Start(QString* why) {
    const QString cupsd = Program(QStringLiteral("cupsd"));
    const QString lpadmin = Program(QStringLiteral("lpadmin"));
    if (cupsd.isEmpty() || lpadmin.isEmpty()) {
        *why = QStringLiteral("cupsd or lpadmin is not installed (cups-daemon, cups-client)");
        return false;
    }
    if (!QFileInfo::exists(kPdfBackend) || !QFileInfo::exists(kPdfPpd)) {
        *why = QStringLiteral("the cups-pdf backend is not installed (printer-driver-cups-pdf)");
        return false;
    }
    if (geteuid() != 0 || !QFileInfo(kCupsEtc).isWritable()) {
        *why = QStringLiteral("cupsd and cups-pdf's queue settings in /etc/cups need root");
        return false;
    }
    const passwd* lp = getpwnam("lp");
    if (!lp || !dir_.Valid()) {
        *why = QStringLiteral("no user lp, or no scratch folder");
        return false;
    }
    const int port = FreeLoopbackPort();
    if (port == 0) {
        *why = QStringLiteral("no free loopback port");
        return false;
    }
    // The filters run as lp: they must reach the folder and write its temporary folder.
    const QString root = QDir(dir_.Path()).absolutePath();
    ::chmod(root.toLocal8Bit().constData(), 0755);
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "pdfspool"}) {
        dir_.MakeDir(QString::fromLatin1(sub));
    }
    ::chmod(dir_.Path(QStringLiteral("tmp")).toLocal8Bit().constData(), 01777);
    ::chmod(dir_.Path(QStringLiteral("out")).toLocal8Bit().constData(), 0777);
    for (const char* sub : {"spool", "cache"}) {
        if (::chown(dir_.Path(QString::fromLatin1(sub)).toLocal8Bit().constData(), lp->pw_uid,
                    static_cast<gid_t>(-1)) != 0) {
            *why = QStringLiteral("cannot hand the spool to lp");
            return false;
        }
    }
    outDir_ = dir_.Path(QStringLiteral("out"));
    server_ = QStringLiteral("127.0.0.1:%1").arg(port);
    const QString conf = dir_.Path(QStringLiteral("cupsd.conf"));
    const QString files = dir_.Path(QStringLiteral("cups-files.conf"));
    const bool written =
        WriteText(conf, QStringLiteral("Listen %1\nLogLevel warn\nDefaultAuthType None\n"
                                       "WebInterface No\nBrowsing Off\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n"
                                       "</Location>\n<Policy default>\n  <Limit All>\n"
                                       "    Order deny,allow\n  </Limit>\n</Policy>\n")
                            .arg(server_)) &&
        WriteText(files, QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                        "CacheDir %1/cache\nStateDir %1/state\n"
                                        "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                        "PageLog %1/log/page_log\nPrintcap %1/printcap\n"
                                        "User lp\nGroup lp\nSystemGroup root\n")
                             .arg(root));
    pdfConf_ = kCupsEtc + QStringLiteral("/cups-pdf-") + instance_ + QStringLiteral(".conf");
    const bool pdfWritten =
        written && WriteText(pdfConf_, QStringLiteral("Out %1\nSpool %2\nAnonDirName %1\n"
                                                      "UserPrefix\nGrp root\nLabel 2\n"
                                                      "Log %3\n")
                                           .arg(root + QStringLiteral("/out"),
                                                root + QStringLiteral("/pdfspool"),
                                                root + QStringLiteral("/log")));
    if (!pdfWritten) {
        *why = QStringLiteral("cannot write the settings of cupsd or cups-pdf");
        return false;
    }
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.setStandardOutputFile(dir_.Path(QStringLiteral("log/cupsd.out")));
    daemon_.start(cupsd,
                  {QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files});
    if (!daemon_.waitForStarted(kStartMs)) {
        *why = QStringLiteral("cupsd did not start");
        return false;
    }
    // Ready when it answers on its port.
    QDeadlineTimer deadline(kStartMs);
    bool answering = false;
    while (!answering && !deadline.hasExpired() && Running()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        answering = probe.waitForConnected(200);
        if (!answering) {
            Pause(100);
        }
    }
    if (!answering) {
        *why = QStringLiteral("cupsd did not answer on its port: ") +
               QString::fromLocal8Bit(ReadFile(dir_.Path(QStringLiteral("log/error_log"))));
        Stop();
        return false;
    }
    qputenv("CUPS_SERVER", server_.toLocal8Bit());
    cupsSetServer(server_.toLocal8Bit().constData());
    if (!Client(lpadmin, {QStringLiteral("-p"), queue_, QStringLiteral("-E"), QStringLiteral("-v"),
                          QStringLiteral("cups-pdf:/") + instance_, QStringLiteral("-P"), kPdfPpd,
                          QStringLiteral("-o"), QStringLiteral("PageSize=A4")})) {
        *why = QStringLiteral("lpadmin could not add the cups-pdf queue");
        Stop();
        return false;
    }
    return true;
}

void PrivateCups::Stop() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();  // SIGTERM to the daemon's own process id
        if (!daemon_.waitForFinished(kStopMs)) {
            daemon_.kill();
            daemon_.waitForFinished(kStopMs);
        }
    }
    if (!pdfConf_.isEmpty()) {
        QFile::remove(pdfConf_);
        pdfConf_.clear();
    }
    if (hadServer_) {
        qputenv("CUPS_SERVER", savedServer_);
    } else {
        qunsetenv("CUPS_SERVER");
    }
    cupsSetServer(nullptr);
}

bool PrivateCups::Client(const QString& program, const QStringList& args) const {
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(Program(program).isEmpty() ? program : Program(program), args);
    if (!client.waitForStarted(TestSupport::kHangMs) ||
        !client.waitForFinished(TestSupport::kHangMs)) {
        client.kill();
        client.waitForFinished(TestSupport::kHangMs);
        return false;
    }
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

QStringList PrivateCups::OutputFiles() const {
    const QFileInfoList found =
        QDir(outDir_).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    std::vector<std::pair<int, QString>> numbered;
    const QRegularExpression job(QStringLiteral("job_(\\d+)"));
    for (const QFileInfo& info : found) {
        const QRegularExpressionMatch m = job.match(info.fileName());
        numbered.emplace_back(m.hasMatch() ? m.captured(1).toInt() : 0, info.absoluteFilePath());
    }
    std::sort(numbered.begin(), numbered.end());
    QStringList files;
    for (const auto& [n, path] : numbered) {
        files << path;
    }
    return files;
}

bool PrivateCups::WaitForOutput(int files, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (CountJobs(queue_, CUPS_WHICHJOBS_ACTIVE, false) == 0 && OutputFiles().size() >= files) {
            return true;
        }
        Pause(100);
    }
    return false;
}

int PrivateCups::CompletedJobs() const {
    return CountJobs(queue_, CUPS_WHICHJOBS_COMPLETED, true);
}

}  // namespace TestSupport
