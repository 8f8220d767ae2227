// Work on a thread beside the caller's (core/base/WorkThread.h): whatever the work throws, no
// memory and no thread to run on are failed work with the operator's reason, and the program goes
// on; the caller paints while it waits; the thread is waited for however the caller leaves.  The
// tests that a fault would end run in a child process of their own.

#include "core/base/WorkThread.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildGTest.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkThrows.h"

namespace {

const QString kNoMemory = QStringLiteral("内存不足，复制没有完成。请关闭其他窗口或程序后再试。");
const QString kNoThread = QStringLiteral(
    "系统无法再启动一个线程来复制（线程或内存已到系统的限度）。请关闭其他窗口或程序后再试。");

std::string Std(const QString& text) {
    return text.toStdString();
}

// Runs the test in a child process when not in one; true when the caller is that child.
#define IN_CHILD_PROCESS()                                              \
    do {                                                                \
        if (!TestSupport::InChildTest()) {                              \
            QByteArray said;                                            \
            EXPECT_TRUE(TestSupport::RunInChild(&said)) << said.data(); \
            return;                                                     \
        }                                                               \
    } while (false)

}  // namespace

// Each exception, on the thread and here, is the failure it names, in the operator's words.
TEST(WorkThreadTest, WhatTheWorkThrowsIsItsFailure) {
    IN_CHILD_PROCESS();
    std::vector<TestSupport::WorkThrow> cases =
        TestSupport::WorkThrows(QStringLiteral("复制"), kNoMemory, kNoThread);
    cases.insert(cases.begin(), {"ran to its end", [] {}, QString()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WorkThread thread(c.work);
        EXPECT_TRUE(thread.Started());
        const WorkFailure& failure = thread.Wait();
        EXPECT_EQ(failure.Failed(), !c.told.isEmpty());
        EXPECT_EQ(Std(failure.Text(QStringLiteral("复制"))), Std(c.told));
        EXPECT_EQ(Std(RunCaught(c.work).Text(QStringLiteral("复制"))), Std(c.told));
    }
    // The words of a window's read, whose texts these are.
    EXPECT_EQ(Std(WorkFailure(WorkFailure::Kind::Memory).Text(QStringLiteral("读取"))),
              Std(QStringLiteral("内存不足，读取没有完成。请关闭其他窗口或程序后再试。")));
}

// A work that allocates past the process's address-space limit: failed work for want of memory;
// the next work runs.
TEST(WorkThreadTest, AnAllocationPastTheMemoryLimitIsFailedWork) {
    IN_CHILD_PROCESS();
    const auto allocate = TestSupport::AllocateAGibibyte;
    {
        const TestSupport::AddressSpaceLimit limit(256 << 20);
        ASSERT_TRUE(limit.Ok());
        WorkThread thread(allocate);
        EXPECT_TRUE(thread.Started());
        EXPECT_EQ(thread.Wait().GetKind(), WorkFailure::Kind::Memory);
    }
    WorkThread thread(allocate);
    EXPECT_FALSE(thread.Wait().Failed());
}

// No room for another thread's stack: the thread cannot start, the work never runs and Wait says
// why at once, without calling `busy`; once there is room again, work runs.
TEST(WorkThreadTest, AThreadThatCannotStartIsFailedWork) {
    IN_CHILD_PROCESS();
    bool ran = false;
    int painted = 0;
    {
        const TestSupport::NoRoomForAThread limit;
        ASSERT_TRUE(limit.Ok());
        WorkThread thread([&ran] { ran = true; });
        EXPECT_FALSE(thread.Started());
        EXPECT_EQ(Std(thread.Wait([&painted] { ++painted; }).Text(QStringLiteral("复制"))),
                  Std(kNoThread));
        EXPECT_EQ(thread.Wait().GetKind(), WorkFailure::Kind::Thread);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(painted, 0);
    WorkThread thread([&ran] { ran = true; });
    EXPECT_TRUE(thread.Started());
    EXPECT_FALSE(thread.Wait().Failed());
    EXPECT_TRUE(ran);
}

// The caller paints while the work runs: the work ends only after `busy` has been called three
// times, on the caller's thread; a second Wait answers the same without painting.
TEST(WorkThreadTest, WaitCallsBusyUntilTheWorkEnds) {
    TestSupport::Gate painted;
    std::thread::id workedOn;
    WorkThread thread([&] {
        workedOn = std::this_thread::get_id();
        painted.Wait();
    });
    int calls = 0;
    std::thread::id paintedOn;
    const WorkFailure& failure = thread.Wait([&] {
        paintedOn = std::this_thread::get_id();
        if (++calls == 3) {
            painted.Open();
        }
    });
    EXPECT_FALSE(failure.Failed());
    EXPECT_GE(calls, 3);
    EXPECT_EQ(paintedOn, std::this_thread::get_id());
    EXPECT_NE(workedOn, std::this_thread::get_id());
    const int before = calls;
    EXPECT_FALSE(thread.Wait([&calls] { ++calls; }).Failed());
    EXPECT_EQ(calls, before);
}

// A caller that leaves before asking (a failure of its own, an exception) waits for the work in
// the destructor: the work runs to its end, and the program goes on.
TEST(WorkThreadTest, TheThreadIsWaitedForWhenTheCallerLeaves) {
    IN_CHILD_PROCESS();
    TestSupport::Gate started, goOn;
    std::atomic<bool> ended{false};
    {
        WorkThread thread([&] {
            started.Open();
            goOn.Wait();
            ended = true;
        });
        started.Wait();
        goOn.Open();
    }
    EXPECT_TRUE(ended);
}
