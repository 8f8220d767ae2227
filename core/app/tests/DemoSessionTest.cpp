#include "core/app/DemoSession.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MyPubStatus.h"

namespace {

class DemoSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        EndDemoSession();
    }
    void TearDown() override {
        EndDemoSession();
        ResetProcessState();
    }
};

TEST_F(DemoSessionTest, RightsAreEmptiedWhileItRunsAndComeBackAfter) {
    CurUserQx = QStringLiteral("1101");
    ASSERT_TRUE(BeginDemoSession());
    EXPECT_TRUE(DemoSessionRunning());
    EXPECT_TRUE(CurUserQx.isEmpty());
    EndDemoSession();
    EXPECT_FALSE(DemoSessionRunning());
    EXPECT_EQ(CurUserQx, QStringLiteral("1101"));
}

TEST_F(DemoSessionTest, ASecondStartIsRefusedAndCannotLoseTheRights) {
    // Two demonstrations used to save the already emptied string the second time; whatever
    // order they closed in, the operator could end up with every right.
    CurUserQx = QStringLiteral("000");
    ASSERT_TRUE(BeginDemoSession());
    EXPECT_FALSE(BeginDemoSession());
    EndDemoSession();
    EndDemoSession();  // a second close changes nothing
    EXPECT_EQ(CurUserQx, QStringLiteral("000"));
    EXPECT_FALSE(DemoSessionRunning());
}

TEST_F(DemoSessionTest, EndWithoutStartLeavesTheRightsAlone) {
    CurUserQx = QStringLiteral("10");
    EndDemoSession();
    EXPECT_EQ(CurUserQx, QStringLiteral("10"));
}

}  // namespace
