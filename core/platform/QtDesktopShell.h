#pragma once
// The desktop shell of the running program: documents open through QDesktopServices.

#include "core/platform/DesktopShell.h"

class QtDesktopShell final : public DesktopShell {
public:
    bool OpenDocument(const QString& path) override;
    bool OpenWebAddress(const QString& address) override;
    QString FindProgram(const QString& name) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
};
