#pragma once
// Every window test runs under this guard (the Qt Test main installs one): a modal window or a
// pop-up menu that stays on top of an event loop of its own (a dialog's exec(), a message box, a
// menu's exec()) for longer than the hang deadline fails the test function that runs and is
// closed, so that the test goes on to its end.  A fault that keeps a dialog open, such as an
// answer meant for it that never comes, then fails within the hang deadline instead of holding
// the test until ctest's timeout ends the whole executable without a word about where it hung.
//
// Once it has failed a test, the guard gives every later window a short deadline only: the run
// has failed already, and a helper that left one dialog open most likely leaves the next too.

#include <functional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "tests/support/Waits.h"

namespace TestSupport {

class ModalGuard : public QObject {
public:
    // What becomes of a window left open: by default the running test function fails.
    using Report = std::function<void(const QString& why)>;

    explicit ModalGuard(int deadlineMs = kHangMs, int deadlineAfterFailureMs = 10 * 1000,
                        Report report = {});

    // How many windows it has closed.
    int Closed() const { return closed_; }

    // The window that a guard would close: the pop-up menu, else the modal window on top.
    static QWidget* TopWindow();

private:
    void Tick();
    void Close(QWidget* window);

    QTimer timer_;
    int deadlineMs_;
    int deadlineAfterFailureMs_;
    Report report_;
    QPointer<QWidget> watched_;
    QByteArray watchedIn_;  // the test function it was seen in
    QElapsedTimer since_;
    int closed_ = 0;
};

}  // namespace TestSupport
