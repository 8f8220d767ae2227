#include "core/base/WindowReadUi.h"

#include <thread>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

WindowRead::WindowRead(QWidget* window, std::vector<QWidget*> inputs)
    : QObject(window), window_(window) {
    for (QWidget* input : inputs) {
        inputs_.emplace_back(input);
    }
}

bool WindowRead::eventFilter(QObject* watched, QEvent* event) {
    // A minimised window gets a hide event too, but stays visible.
    if (watched == window_ && event->type() == QEvent::Hide && !window_->isVisible()) {
        closed_ = true;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowRead::Run(const std::function<void()>& work) {
    if (running_) {
        return false;
    }
    running_ = true;
    closed_ = false;
    const QPointer<WindowRead> alive(this);
    // The inputs held, each given back as it was.
    std::vector<std::pair<QPointer<QWidget>, bool>> held;
    for (const QPointer<QWidget>& input : inputs_) {
        if (input) {
            held.emplace_back(input, !input->testAttribute(Qt::WA_ForceDisabled));
            input->setEnabled(false);
        }
    }
    window_->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QEventLoop wait;
        std::thread reader([&work, &wait] {
            work();
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
        wait.exec();
        reader.join();
    }
    QApplication::restoreOverrideCursor();
    if (!alive) {
        return false;  // the window went while it read, and the piece with it
    }
    window_->removeEventFilter(this);
    for (const auto& [input, enabled] : held) {
        if (input) {
            input->setEnabled(enabled);
        }
    }
    running_ = false;
    return !closed_;
}
