// The ways long operations drive the progress window, on a recording display.

#include "core/dialogs/ProgressDisplay.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

using Bar = RecordingProgressDisplay::Bar;

TEST(ProgressDisplay, OneStepFromEachKindOfPosition) {
    const struct {
        const char* label;
        int position, minimum, maximum, next;
    } cases[] = {
        {"empty bar below its minimum comes to the minimum", 0, 1, 18, 1},
        {"far below the minimum still comes to the minimum", -5, 1, 18, 1},
        {"at the minimum", 1, 1, 18, 2},
        {"inside the range", 7, 0, 100, 8},
        {"one before full", 17, 1, 18, 18},
        {"full stays full", 18, 1, 18, 18},
        {"one-position range", 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextProgressPosition(c.position, c.minimum, c.maximum), c.next) << c.label;
    }
}

TEST(ProgressDisplay, RecordWalkUsesTheUpperBarAloneAndEndsFull) {
    RecordingProgressDisplay display;
    BeginRecordProgress(QStringLiteral("正在检测是否可以更换属性..."), 25);
    EXPECT_TRUE(display.visible);
    EXPECT_EQ(display.title, QStringLiteral("正在检测是否可以更换属性..."));
    EXPECT_FALSE(display.lower.shown);
    EXPECT_EQ(display.upper.minimum, 1);
    EXPECT_EQ(display.upper.maximum, 25);
    EXPECT_EQ(display.upper.position, 1);
    std::vector<int> positions;
    for (int record = 0; record < 25; ++record) {
        StepProgress(ProgressBarId::Upper);
        positions.push_back(display.upper.position);
    }
    EXPECT_EQ(positions.front(), 2);
    EXPECT_EQ(positions.back(), 25);  // never past the maximum
    FillProgress(ProgressBarId::Upper);
    EXPECT_EQ(display.upper.position, 25);
    CloseProgress();
    EXPECT_FALSE(display.open);
}

TEST(ProgressDisplay, UpgradePassCountsSetsAndItsStagesReuseTheWindow) {
    RecordingProgressDisplay display;
    BeginSetsProgress(3);
    EXPECT_EQ(display.title, kProgressInitialTitle);
    EXPECT_EQ(display.upper.minimum, 1);
    EXPECT_EQ(display.upper.maximum, 4);
    EXPECT_EQ(display.upper.position, 0);  // below the minimum: empty
    for (int set = 0; set < 3; ++set) {
        BeginStagesProgress(17);
        EXPECT_EQ(display.lower.position, 0);
        for (int stage = 0; stage < 17; ++stage) {
            StepProgress(ProgressBarId::Lower);
        }
        EXPECT_EQ(display.lower.position, 17);
        FillProgress(ProgressBarId::Lower);
        StepProgress(ProgressBarId::Upper);
        EXPECT_EQ(display.upper.position, set + 1);
    }
    EXPECT_EQ(display.created, 1);
    EXPECT_TRUE(display.lower.shown);
    EXPECT_EQ(display.title, kProgressInitialTitle);
    FillProgress(ProgressBarId::Upper);
    EXPECT_EQ(display.upper.position, 4);
    CloseProgress();
    EXPECT_FALSE(display.open);
}

TEST(ProgressDisplay, NothingIsShownWithoutADisplay) {
    BeginRecordProgress(QStringLiteral("x"), 3);
    StepProgress(ProgressBarId::Upper);
    CloseProgress();
    EXPECT_FALSE(CurrentProgressDisplay().IsOpen());
}

}  // namespace
