#pragma once
// The desktop's shell as the program uses it: open a document with the program the desktop
// associates with it, find an installed program, start a program on a file.  The running
// program installs the implementation of its window library (QDesktopServices); logic and
// tests use the interface, and tests install FakeDesktopShell.  Until one is installed, the
// plain implementation here opens documents with xdg-open.

#include <QString>
#include <QStringList>

class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Opens the file with the desktop's default program; false when none could be started.
    virtual bool OpenDocument(const QString& path) = 0;
    // Opens the web address in the desktop's browser; false when none could be started.
    virtual bool OpenWebAddress(const QString& address) = 0;
    // Full path of an installed program found on the search path, or empty.
    virtual QString FindProgram(const QString& name) = 0;
    // Starts a program without waiting; false when it could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

// Installs `shell` (not owned; nullptr restores the plain implementation); returns the one it
// replaces.
DesktopShell* SetDesktopShell(DesktopShell* shell);
DesktopShell& CurrentDesktopShell();

// Records the requests instead of carrying them out.
class FakeDesktopShell final : public DesktopShell {
public:
    FakeDesktopShell() { previous_ = SetDesktopShell(this); }
    ~FakeDesktopShell() override { SetDesktopShell(previous_); }
    FakeDesktopShell(const FakeDesktopShell&) = delete;
    FakeDesktopShell& operator=(const FakeDesktopShell&) = delete;

    bool OpenDocument(const QString& path) override {
        opened << path;
        return canOpen;
    }
    bool OpenWebAddress(const QString& address) override {
        webAddresses << address;
        return canOpen;
    }
    QString FindProgram(const QString& name) override {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        started << program + u' ' + arguments.join(u' ');
        return true;
    }

    bool canOpen = true;       // a default program exists for documents
    QStringList installed;     // programs FindProgram finds
    QStringList opened;        // documents opened
    QStringList webAddresses;  // web addresses opened
    QStringList started;       // "program arguments" started

private:
    DesktopShell* previous_;
};
