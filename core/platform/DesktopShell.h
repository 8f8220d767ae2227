#pragma once
// The desktop's shell as the program uses it: open a document with the program the desktop
// associates with it, find an installed program, start a program on a file.  Documents and web
// addresses open through the desktop's opener, xdg-open, which is watched until it ends: when no
// program could be found for the file (xdg-open's "no method available", status 3) or the
// program it started failed, xdg-open ends with a failure status, and the caller's `failed` is
// called then, so the operator is told instead of seeing nothing.  The running program installs
// QtDesktopShell; logic and tests use the interface, and tests install FakeDesktopShell.  Until
// one is installed, the plain implementation here does the same as QtDesktopShell.

#include <functional>

#include <QString>
#include <QStringList>
#include <QTimer>

// Called once, on the thread that asked, when the opener started for a document or web address
// ends with a failure status or is killed.  On some desktops xdg-open waits for the program it
// started, so this may come long after the call, or never.
using OpenerFailed = std::function<void()>;

class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Opens the file with the desktop's default program; false when the opener could not be
    // started.  `failed` is called when it reports its failure later.
    virtual bool OpenDocument(const QString& path, const OpenerFailed& failed = {}) = 0;
    // Opens the web address in the desktop's browser; as OpenDocument.
    virtual bool OpenWebAddress(const QString& address, const OpenerFailed& failed = {}) = 0;
    // Full path of an installed program found on the search path, or empty.
    virtual QString FindProgram(const QString& name) = 0;
    // Starts a program without waiting; false when it could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

// Starts xdg-open, found on the search path, on `target` (a file's path or a web address) and
// watches it: false when it could not be started; `failed` is called when it ends with a status
// other than 0 or is killed.  Its output is discarded.  An opener still running when the
// program ends is left running (the spreadsheet program it waits for stays open).
bool StartDesktopOpener(const QString& target, const OpenerFailed& failed);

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

    bool OpenDocument(const QString& path, const OpenerFailed& failed = {}) override {
        opened << path;
        return Opened(failed);
    }
    bool OpenWebAddress(const QString& address, const OpenerFailed& failed = {}) override {
        webAddresses << address;
        return Opened(failed);
    }
    QString FindProgram(const QString& name) override {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        started << program + u' ' + arguments.join(u' ');
        return true;
    }

    bool canOpen = true;       // a default program exists for documents
    bool failsLater = false;   // the opener starts and then reports its failure
    QStringList installed;     // programs FindProgram finds
    QStringList opened;        // documents opened
    QStringList webAddresses;  // web addresses opened
    QStringList started;       // "program arguments" started

private:
    bool Opened(const OpenerFailed& failed) const {
        if (canOpen && failsLater && failed) {
            QTimer::singleShot(0, failed);  // as the opener's end comes: from the event loop
        }
        return canOpen;
    }
    DesktopShell* previous_;
};
