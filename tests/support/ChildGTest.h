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

#include <QByteArray>
#include <QString>

#include "tests/support/ChildProcess.h"

namespace TestSupport {

// Runs the current test case again in a child process of this program and waits for its end
// within `ms`, killing it past that.  Whether it passed: it ended by itself with exit code 0 (a
// failed expectation in the child makes its exit code 1) and ran that one test.  `said` gets what
// it wrote.
inline bool RunInChild(QByteArray* said, int ms = kHangMs) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return RunThisProgramInChild({QStringLiteral("--gtest_filter=%1.%2")
                                      .arg(QString::fromUtf8(test->test_suite_name()),
                                           QString::fromUtf8(test->name()))},
                                 said, ms) &&
           said->contains("[  PASSED  ] 1 test.");
}

}  // namespace TestSupport
