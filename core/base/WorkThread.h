#pragma once
// Work done on a thread beside the caller's: a window's read (WindowReadUi.h), the copy of a set
// while its window paints and the test of the source's database beside it, the flushing of a new
// set's files, the helpers that make a wide balance in parts.  Every such thread goes through
// this piece, so that what the system cannot give the work (memory for what it allocates, a
// thread to run on) and whatever the work throws end the work as failed, with the operator's
// reason, never the program: an exception that leaves a thread's function, or a std::thread
// destroyed while it runs, calls std::terminate.
//
//     WorkThread copying([&] { made = MakeTheCopy(); });
//     const WorkFailure& failure = copying.Wait(paint);
//     if (failure.Failed()) {
//         return Fail(failure.Text(QStringLiteral("复制")));  // "内存不足，复制没有完成。…"
//     }
//
// A caller that can do the work itself (a helper among several) asks Started() and does the work
// that a thread which could not start would have done.
//
// Qt's own threads beside the caller's are those of its global pool, to which its painting hands
// the parts of a large fill and then waits for them: the program makes the pool keep them
// (KeepQtPoolThreads, once at its start), so that a paint never waits for a thread the system
// cannot give.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <QString>

// Why work did not run to its end.
class WorkFailure {
public:
    enum class Kind {
        None,    // it ran to its end
        Memory,  // no memory for what it allocates (std::bad_alloc)
        Thread,  // no thread to run on: the system's limit of threads, or of memory for a stack
        Other,   // any other exception; `What` its text, when it has one
    };

    WorkFailure() = default;
    explicit WorkFailure(Kind kind, std::string what = std::string())
        : kind_(kind), what_(std::move(what)) {}

    Kind GetKind() const { return kind_; }
    bool Failed() const { return kind_ != Kind::None; }
    const std::string& What() const { return what_; }

    // The operator's reason, the work named by `action`, a verb ("读取", "复制"): "内存不足，
    // <action>没有完成。请关闭其他窗口或程序后再试。", "系统无法再启动一个线程来<action>（线程
    // 或内存已到系统的限度）。请关闭其他窗口或程序后再试。", "<action>中途出错：<what>" (or
    // "<action>中途出错。" without a text).  Empty for work that ran to its end.
    QString Text(const QString& action) const;

private:
    Kind kind_ = Kind::None;
    std::string what_;
};

// Runs `work` here; whatever it throws is the failure returned.  A std::system_error of
// pthread_create's EAGAIN (a thread the work starts, for want of threads or of memory for its
// stack) is a failure of kind Thread.
WorkFailure RunCaught(const std::function<void()>& work) noexcept;

// Starts `body` on a new thread, moved into `*thread`; a failure of kind Thread, and `*thread`
// left as it was, when the system gives no thread (or no memory to start one).  `body` runs as it
// is: what it throws is its own to catch (RunCaught).
template <typename Body>
WorkFailure StartThread(std::thread* thread, Body&& body) noexcept {
    try {
        *thread = std::thread(std::forward<Body>(body));
        return WorkFailure();
    } catch (const std::system_error& error) {
        std::string what;
        try {
            what = error.what();
        } catch (...) {
        }
        return WorkFailure(WorkFailure::Kind::Thread, std::move(what));
    } catch (...) {  // std::bad_alloc: no memory for the thread's own state
        return WorkFailure(WorkFailure::Kind::Thread);
    }
}

// Makes Qt's global thread pool (QThreadPool::globalInstance) start its threads now, as many as it
// may run at once, and keep them for the program's life: none expires, none more is ever needed.
// Qt's painting hands the parts of a large fill to that pool and waits for them; a thread of its
// own that expired (after 30 s of idling, by Qt's default) would have to start again, and when
// the system has no thread left to give, the paint would wait for it for ever (Qt starts it, the
// start fails, and the part never runs).  Called once by every program and test program right
// after its application object is made, before anything paints; returns once the threads have
// begun.
void KeepQtPoolThreads() noexcept;

// `work` on a thread of its own from construction; Wait gives how it ended, and the destructor
// waits for it too.  `work` must touch nothing the caller uses until Wait has returned.
class WorkThread {
public:
    explicit WorkThread(std::function<void()> work);
    ~WorkThread();
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // False when no thread could start (the work never runs; Wait tells why).
    bool Started() const { return started_; }

    // Waits for the work's end, calling `busy` (when given) about ten times a second meanwhile;
    // why it did not run to its end, a thread that could not start included.  May be called
    // again: the same answer, at once.
    const WorkFailure& Wait(const std::function<void()>& busy = {});

private:
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;  // guarded by mutex_
    bool started_ = false;
    WorkFailure failure_;
    std::thread thread_;  // last: started once the rest is made
};
