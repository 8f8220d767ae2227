#include "core/app/DemoSession.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/DemoSwitch.h"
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
        SetDemoSwitch(false);
        ResetProcessState();
    }
};

TEST_F(DemoSessionTest, TheOperatorKeepsOwnRightsWhileItRuns) {
    // The demonstration used to empty the rights string (every right granted) while the operator
    // kept working in the main window; the lessons now run with the operator's own rights.
    CurUserQx = QStringLiteral("1101");
    ASSERT_TRUE(BeginDemoSession());
    EXPECT_TRUE(DemoSessionRunning());
    EXPECT_EQ(CurUserQx, QStringLiteral("1101"));
    EndDemoSession();
    EXPECT_FALSE(DemoSessionRunning());
    EXPECT_EQ(CurUserQx, QStringLiteral("1101"));
}

TEST_F(DemoSessionTest, ASecondStartIsRefusedAndEndingTwiceIsHarmless) {
    CurUserQx = QStringLiteral("000");
    ASSERT_TRUE(BeginDemoSession());
    EXPECT_FALSE(BeginDemoSession());
    EndDemoSession();
    EndDemoSession();  // a second close changes nothing
    EXPECT_EQ(CurUserQx, QStringLiteral("000"));
    EXPECT_FALSE(DemoSessionRunning());
}

TEST_F(DemoSessionTest, EndingLowersTheDemonstrationSwitch) {
    ASSERT_TRUE(BeginDemoSession());
    SetDemoSwitch(true);
    EndDemoSession();
    EXPECT_FALSE(DemoSwitchRaised());
}

TEST_F(DemoSessionTest, EndWithoutStartLeavesTheRightsAlone) {
    CurUserQx = QStringLiteral("10");
    EndDemoSession();
    EXPECT_EQ(CurUserQx, QStringLiteral("10"));
}

}  // namespace
