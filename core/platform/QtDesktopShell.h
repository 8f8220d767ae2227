#pragma once
// The desktop shell of the running program: documents and web addresses open through the
// desktop's watched opener (StartDesktopOpener), programs start detached.

#include "core/platform/DesktopShell.h"

class QtDesktopShell final : public DesktopShell {
public:
    bool OpenDocument(const QString& path, const OpenerFailed& failed) override;
    bool OpenWebAddress(const QString& address, const OpenerFailed& failed) override;
    QString FindProgram(const QString& name) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
};
