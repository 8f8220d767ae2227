#include "core/base/WorkThread.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

#include <QThreadPool>

namespace {

// The text of an exception, where it can be kept.
std::string WhatOf(const std::exception& error) noexcept {
    try {
        return error.what();
    } catch (...) {
        return std::string();
    }
}

}  // namespace

QString WorkFailure::Text(const QString& action) const {
    switch (kind_) {
        case Kind::None:
            break;
        case Kind::Memory:
            return QStringLiteral("内存不足，") + action +
                   QStringLiteral("没有完成。请关闭其他窗口或程序后再试。");
        case Kind::Thread:
            return QStringLiteral("系统无法再启动一个线程来") + action +
                   QStringLiteral("（线程或内存已到系统的限度）。请关闭其他窗口或程序后再试。");
        case Kind::Other:
            if (what_.empty()) {
                return action + QStringLiteral("中途出错。");
            }
            return action + QStringLiteral("中途出错：") + QString::fromStdString(what_);
    }
    return QString();
}

WorkFailure RunCaught(const std::function<void()>& work) noexcept {
    try {
        work();
        return WorkFailure();
    } catch (const std::bad_alloc&) {
        return WorkFailure(WorkFailure::Kind::Memory);
    } catch (const std::system_error& error) {
        return WorkFailure(error.code() == std::errc::resource_unavailable_try_again
                               ? WorkFailure::Kind::Thread
                               : WorkFailure::Kind::Other,
                           WhatOf(error));
    } catch (const std::exception& error) {
        return WorkFailure(WorkFailure::Kind::Other, WhatOf(error));
    } catch (...) {
        return WorkFailure(WorkFailure::Kind::Other);
    }
}

WorkThread::WorkThread(std::function<void()> work) : work_(std::move(work)) {
    WorkFailure notStarted = StartThread(&thread_, [this] {
        WorkFailure failure = RunCaught(work_);
        const std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::move(failure);
        done_ = true;
        ended_.notify_all();
    });
    started_ = !notStarted.Failed();
    if (!started_) {
        failure_ = std::move(notStarted);  // no thread writes it
        done_ = true;
    }
}

WorkThread::~WorkThread() {
    (void)Wait();
}

const WorkFailure& WorkThread::Wait(const std::function<void()>& busy) {
    if (thread_.joinable()) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto done = [this] { return done_; };
        if (!busy) {
            ended_.wait(lock, done);
        }
        while (!ended_.wait_for(lock, std::chrono::milliseconds(100), done)) {
            lock.unlock();
            busy();
            lock.lock();
        }
        lock.unlock();
        thread_.join();
    }
    return failure_;
}

void KeepQtPoolThreads() noexcept {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr) {
        return;
    }
    pool->setExpiryTimeout(-1);
    // Each start finds every thread started before still at the gate, so it starts a thread of
    // its own.  The gate opens once each thread has begun, so that what a thread takes as it
    // begins (its stack, its own part of the heap) is all taken here; or after a minute: only a
    // thread that the system could not give (which Qt then counts as working for ever) keeps one
    // from beginning so long.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int begun = 0;
        bool open = false;
    };
    const int wanted = pool->maxThreadCount();
    int asked = 0;
    try {
        const auto gate = std::make_shared<Gate>();
        try {
            for (; asked < wanted; ++asked) {
                pool->start([gate] {
                    std::unique_lock<std::mutex> lock(gate->mutex);
                    ++gate->begun;
                    gate->changed.notify_all();
                    gate->changed.wait(lock, [&gate] { return gate->open; });
                });
            }
        } catch (...) {  // no memory for the next start: the pool keeps those it has
        }
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->changed.wait_for(lock, std::chrono::minutes(1), [&] { return gate->begun == asked; });
        gate->open = true;
        gate->changed.notify_all();
    } catch (...) {  // no memory for the gate: no thread was asked for
    }
    // Never more than those asked for: a paint then waits for one of them, never for a new one.
    pool->setMaxThreadCount(std::max(asked, 1));
}
