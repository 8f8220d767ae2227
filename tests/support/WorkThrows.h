#pragma once
// What a work run on a thread beside the caller's (core/base/WorkThread.h, a window's read) may
// throw, each with the failure the operator must be told: the one table of the tests of WorkThread
// and of the window read, each in the words of its own work.

#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <QString>

namespace TestSupport {

struct WorkThrow {
    const char* label;
    std::function<void()> work;  // throws
    QString told;                // the failure's text
};

// The throws of a work that `doing` (读取, 复制): no memory is told as `noMemory`, a thread that
// cannot start as `noThread`, anything else as `doing` broken off midway, with the exception's
// words where it has them.
inline std::vector<WorkThrow> WorkThrows(const QString& doing, const QString& noMemory,
                                         const QString& noThread) {
    return {
        {"no memory", [] { throw std::bad_alloc(); }, noMemory},
        {"a thread the work starts that cannot start",
         [] {
             throw std::system_error(
                 std::make_error_code(std::errc::resource_unavailable_try_again));
         },
         noThread},
        {"another error of the system",
         [] { throw std::system_error(std::make_error_code(std::errc::io_error), "read"); },
         doing + QStringLiteral("中途出错：read: Input/output error")},
        {"an exception of a library", [] { throw std::runtime_error("disk on fire"); },
         doing + QStringLiteral("中途出错：disk on fire")},
        {"no std::exception", [] { throw 42; }, doing + QStringLiteral("中途出错。")},
    };
}

}  // namespace TestSupport
