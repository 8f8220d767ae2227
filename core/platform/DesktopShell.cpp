#include "core/platform/DesktopShell.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

class PlainShell final : public DesktopShell {
public:
    bool OpenDocument(const QString& path, const OpenerFailed& failed) override {
        return StartDesktopOpener(path, failed);
    }
    bool OpenWebAddress(const QString& address, const OpenerFailed& failed) override {
        return StartDesktopOpener(address, failed);
    }
    QString FindProgram(const QString& name) override {
        return QStandardPaths::findExecutable(name);
    }
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

DesktopShell*& Installed() {
    static DesktopShell* shell = nullptr;
    return shell;
}

}  // namespace

bool StartDesktopOpener(const QString& target, const OpenerFailed& failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return false;
    }
    // No parent and never deleted while it runs: destroying a running QProcess kills it.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int status, QProcess::ExitStatus how) {
                         process->deleteLater();
                         if ((how != QProcess::NormalExit || status != 0) && failed) {
                             failed();
                         }
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

DesktopShell* SetDesktopShell(DesktopShell* shell) {
    DesktopShell* previous = Installed();
    Installed() = shell;
    return previous;
}

DesktopShell& CurrentDesktopShell() {
    static PlainShell plain;
    return Installed() ? *Installed() : plain;
}
