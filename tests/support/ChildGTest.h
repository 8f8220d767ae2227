#pragma once
// A GoogleTest case run again in a child process of its own test program (ChildProcess.h):
//
//     TEST(WorkThreadTest, AThreadThatCannotStartIsFailedWork) {
//         if (!TestSupport::InChildTest()) {
//             QByteArray said;
//             EXPECT_TRUE(TestSupport::RunInChild(&said)) << said.constData();
//             return;
//         }
//         ... the test itself, in the child ...
//     }

#include <gtest/gtest.h>

#include <cstdio>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "tests/support/ChildProcess.h"
#include "tests/support/NoRoomLeft.h"

namespace TestSupport {

// Runs the current test case again in a child process of this program and waits for its end
// within `ms`, killing it past that.  Whether it passed: it ended by itself with exit code 0 (a
// failed expectation in the child makes its exit code 1) and ran that one test.  `said` gets what
// it wrote.
// The arguments that choose the current test case.
inline QStringList CurrentTestArguments() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return {QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))};
}

inline bool RunInChild(QByteArray* said, int ms = kHangMs) {
    return RunThisProgramInChild(CurrentTestArguments(), said, ms) &&
           said->contains("[  PASSED  ] 1 test.");
}

// Runs the current test case again in a child process of a mount namespace of its own
// (NoRoomLeft.h), where it mounts full disks of its own.  Whether it passed, as RunInChild says;
// where the system gives no such namespace, true, saying so.
inline bool RunOnFullDisks(QByteArray* said, int ms = kHangMs) {
    switch (RunOnFullDisks(CurrentTestArguments(), said, ms)) {
        case FullDiskRun::NoNamespace:
            std::printf("[ NOTICE ] no mount namespace here, no full disk to test on: %s\n",
                        said->trimmed().constData());
            return true;
        case FullDiskRun::Passed:
            return said->contains("[  PASSED  ] 1 test.");
        case FullDiskRun::Failed:
            break;
    }
    return false;
}

}  // namespace TestSupport
