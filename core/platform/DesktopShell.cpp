#include "core/platform/DesktopShell.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

class PlainShell final : public DesktopShell {
public:
    bool OpenDocument(const QString& path) override {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
    bool OpenWebAddress(const QString& address) override {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {address});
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

DesktopShell* SetDesktopShell(DesktopShell* shell) {
    DesktopShell* previous = Installed();
    Installed() = shell;
    return previous;
}

DesktopShell& CurrentDesktopShell() {
    static PlainShell plain;
    return Installed() ? *Installed() : plain;
}
