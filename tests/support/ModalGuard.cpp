#include "tests/support/ModalGuard.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QThread>

#include "core/base/KeyWindowUi.h"
#include "tests/support/UiTestHelpers.h"

namespace TestSupport {

ModalGuard::ModalGuard(int deadlineMs, int deadlineAfterFailureMs, Report report)
    : deadlineMs_(deadlineMs),
      deadlineAfterFailureMs_(deadlineAfterFailureMs),
      report_(std::move(report)) {
    if (!report_) {
        report_ = [](const QString& why) { QTest::qFail(qPrintable(why), __FILE__, __LINE__); };
    }
    // Often enough to end a hang soon after its deadline; a tick costs next to nothing.
    timer_.setInterval(std::clamp(deadlineMs / 4, 10, 1000));
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start();
}

QWidget* ModalGuard::TopWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    if (QWidget* front = KeyWindow::Front(); KeyWindow::Is(front)) {
        return front;
    }
    return QApplication::activeModalWidget();
}

void ModalGuard::Tick() {
    QWidget* top = TopWindow();
    // A window shown by the test itself, with no loop of its own waiting for it, holds nothing:
    // the test goes on beside it.  The test function runs outside any event loop; a dialog's
    // exec(), a message box or a menu runs one.
    if (top == nullptr || QThread::currentThread()->loopLevel() == 0) {
        watched_ = nullptr;
        return;
    }
    const QByteArray test = UiTest::CurrentTest();
    if (top != watched_ || test != watchedIn_) {
        watched_ = top;
        watchedIn_ = test;
        since_.start();
        return;
    }
    const int deadline = closed_ > 0 ? deadlineAfterFailureMs_ : deadlineMs_;
    if (since_.elapsed() < deadline) {
        return;
    }
    ++closed_;
    const QString why =
        QStringLiteral(
            "the modal window %1 \"%2\" stayed open %3 s with nothing to close it%4; "
            "closed by the test guard")
            .arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle())
            .arg(since_.elapsed() / 1000)
            .arg(closed_ > 1 ? QStringLiteral(" (after an earlier window left open)") : QString());
    since_.start();  // one that will not close is closed again after another deadline
    report_(why);
    Close(top);
}

void ModalGuard::Close(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->done(QDialog::Rejected);
    } else {
        window->close();
    }
    // A window that refuses to close is hidden: a hidden dialog's exec() returns.
    if (window->isVisible()) {
        window->hide();
    }
}

}  // namespace TestSupport
