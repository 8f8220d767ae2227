#pragma once
// Platform layer for what the program asks of the desktop: open a file or a web address with the
// program the desktop chooses for it, and tell whether the computer is online.  The program
// installs the Qt implementation (DesktopServicesQt in the window library) at start; tests
// install a fake.  With nothing installed nothing is opened and the computer counts as offline.

#include <QString>

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Opens the file with the desktop's default program; false when nothing could be started.
    virtual bool OpenFile(const QString& path) = 0;
    // Opens the web address in the desktop's browser; false when nothing could be started.
    virtual bool OpenUrl(const QString& url) = 0;
    // True when the computer is connected to the Internet (or the state cannot be known).
    virtual bool InternetConnected() = 0;
};

// The installed implementation (a do-nothing fallback when none is).
DesktopServices& Desktop();
// Installs `services` (not owned; nullptr restores the fallback); returns the one it replaces.
DesktopServices* SetDesktopServices(DesktopServices* services);
