#include "core/platform/QtDesktopShell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool QtDesktopShell::OpenDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDesktopShell::OpenWebAddress(const QString& address) {
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

QString QtDesktopShell::FindProgram(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

bool QtDesktopShell::StartProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
