#pragma once
// A desktop opener for tests of the real desktop shell: a folder put first on the search path
// while the object lives, holding an "xdg-open" script that notes its argument in a log and ends
// with the status its object was made with (or is killed, for a status below 0).  With no
// opener at all (`installed` false), the search path is that folder alone.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>

#include "tests/support/TestFolders.h"

namespace TestSupport {

class FakeOpener {
public:
    explicit FakeOpener(int status, bool installed = true) : path_(qgetenv("PATH")) {
        if (installed) {
            const QByteArray end =
                status < 0 ? QByteArray("kill -9 $$\n") : "exit " + QByteArray::number(status);
            const QString script =
                dir_.WriteFile(QStringLiteral("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                                               Log().toUtf8() + "'\n" + end + "\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH",
                (dir_.Path().chopped(1) + (installed ? u':' + QString::fromUtf8(path_) : QString()))
                    .toUtf8());
    }
    ~FakeOpener() { qputenv("PATH", path_); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The arguments the opener was started with, one a line.
    QString Log() const { return dir_.Path(QStringLiteral("opened.log")); }
    QString Opened() const { return QString::fromUtf8(ReadFile(Log())); }

private:
    ScratchDir dir_;
    QByteArray path_;
};

// Runs the event loop until `done` holds or two minutes pass (only a hang takes that long).
template <typename Done>
bool EventsUntil(Done done) {
    const QDeadlineTimer deadline(120000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;  // waits for events, the opener's end among them
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace TestSupport
