#include "core/base/WindowReadUi.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "core/base/WorkThread.h"

namespace {

// Posted to the piece when its thread has ended.
const QEvent::Type kReadEnded = static_cast<QEvent::Type>(QEvent::registerEventType());

// The read threads that run, of every window.  Never destroyed: a thread ends after the last
// window, and the program's end waits for it here.
struct ThreadCount {
    std::mutex mutex;
    std::condition_variable none;
    int running = 0;
};

ThreadCount& Threads() {
    static ThreadCount* const threads = new ThreadCount;
    return *threads;
}

void ThreadStarts() {
    ThreadCount& threads = Threads();
    const std::lock_guard<std::mutex> lock(threads.mutex);
    ++threads.running;
}

void ThreadEnds() {
    ThreadCount& threads = Threads();
    const std::lock_guard<std::mutex> lock(threads.mutex);
    if (--threads.running == 0) {
        threads.none.notify_all();
    }
}

}  // namespace

struct WindowReadShared {
    std::function<void()> work;     // let go of on the thread once it has run
    std::unique_ptr<QEvent> ended;  // made before the thread, so that the end needs no memory
    std::mutex mutex;               // guards what follows
    QObject* receiver = nullptr;    // the piece while it waits for the end
    WorkFailure failure;            // why the work did not run to its end
};

WindowRead::WindowRead(QWidget* window, std::vector<QWidget*> inputs)
    : QObject(window), window_(window) {
    for (QWidget* input : inputs) {
        inputs_.emplace_back(input);
    }
}

WindowRead::~WindowRead() {
    if (!shared_) {
        return;
    }
    // The thread reads on to its end and tells nobody; the piece's own event, if already
    // posted, goes with it.  The inputs go with the window.
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->receiver = nullptr;
    }
    QApplication::restoreOverrideCursor();
}

bool WindowRead::eventFilter(QObject* watched, QEvent* event) {
    // A minimised window gets a hide event too, but stays visible.
    if (watched == window_ && event->type() == QEvent::Hide && !window_->isVisible()) {
        closed_ = true;
    }
    return QObject::eventFilter(watched, event);
}

void WindowRead::customEvent(QEvent* event) {
    if (event->type() == kReadEnded) {
        Finish();
        return;
    }
    QObject::customEvent(event);
}

int WindowRead::ThreadsRunning() {
    ThreadCount& threads = Threads();
    const std::lock_guard<std::mutex> lock(threads.mutex);
    return threads.running;
}

void WindowRead::WaitForThreads() {
    ThreadCount& threads = Threads();
    std::unique_lock<std::mutex> lock(threads.mutex);
    threads.none.wait(lock, [&threads] { return threads.running == 0; });
}

namespace {

// Tells the piece that the read has ended, if it is still there to hear it.
void TellEnded(WindowReadShared& shared, WorkFailure failure) {
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.failure = std::move(failure);
    if (shared.receiver && shared.ended) {
        try {
            // The queue takes the event, or deletes it when it cannot.
            QCoreApplication::postEvent(shared.receiver, shared.ended.release());
        } catch (...) {
        }
    }
}

// The thread: the work, whatever it throws caught, then the end told.
void RunRead(std::shared_ptr<WindowReadShared> shared) noexcept {
    WorkFailure failure = RunCaught(shared->work);
    shared->work = nullptr;  // what the work holds is let go of here, before the end is told
    TellEnded(*shared, std::move(failure));
    shared.reset();
    ThreadEnds();
}

}  // namespace

bool WindowRead::Start(std::function<void()> work,
                       std::function<void(const QString& failure)> done) {
    if (shared_) {
        return false;
    }
    static const bool waitedForAtTheEnd = [] {
        qAddPostRoutine(&WindowRead::WaitForThreads);
        return true;
    }();
    (void)waitedForAtTheEnd;
    auto shared = std::make_shared<WindowReadShared>();
    shared->work = std::move(work);
    shared->ended = std::make_unique<QEvent>(kReadEnded);
    shared->receiver = this;
    shared_ = shared;
    done_ = std::move(done);
    closed_ = false;
    // The inputs held, each given back as it was.
    held_.clear();
    for (const QPointer<QWidget>& input : inputs_) {
        if (input) {
            held_.emplace_back(input, !input->testAttribute(Qt::WA_ForceDisabled));
            input->setEnabled(false);
        }
    }
    window_->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ThreadStarts();
    std::thread thread;
    WorkFailure notStarted =
        StartThread(&thread, [shared]() mutable { RunRead(std::move(shared)); });
    if (notStarted.Failed()) {
        ThreadEnds();
        shared->work = nullptr;
        TellEnded(*shared, std::move(notStarted));
    } else {
        thread.detach();
    }
    return true;
}

void WindowRead::Finish() {
    const std::shared_ptr<WindowReadShared> shared = std::move(shared_);
    shared_ = nullptr;
    if (!shared) {
        return;
    }
    WorkFailure failure;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->receiver = nullptr;
        failure = std::move(shared->failure);
    }
    window_->removeEventFilter(this);
    for (const auto& [input, enabled] : held_) {
        if (input) {
            input->setEnabled(enabled);
        }
    }
    held_.clear();
    QApplication::restoreOverrideCursor();
    std::function<void(const QString&)> done = std::move(done_);
    done_ = nullptr;
    if (closed_ || !done) {
        return;  // the window was closed while it read: what was read goes unseen
    }
    // Last: the continuation may show a box, start another read or close the window.
    done(failure.Text(QStringLiteral("读取")));
}
