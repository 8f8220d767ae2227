#include "core/platform/QtDesktopShell.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool QtDesktopShell::OpenDocument(const QString& path, const OpenerFailed& failed) {
    return StartDesktopOpener(path, failed);
}

bool QtDesktopShell::OpenWebAddress(const QString& address, const OpenerFailed& failed) {
    return StartDesktopOpener(QUrl::fromUserInput(address).toString(), failed);
}

QString QtDesktopShell::FindProgram(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

bool QtDesktopShell::StartProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
