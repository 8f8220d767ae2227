// The chart-changed notice reaches the listeners of the moment, in the order they began
// listening, and no one whose listening has ended.

#include "core/base/ChartNotice.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ChartNotice, ReachesEveryListenerOfTheMomentInOrder) {
    std::vector<int> heard;
    std::vector<ChartChange> changes;
    ChartChangeListening first = ListenForChartChanges([&](ChartChange change) {
        heard.push_back(1);
        changes.push_back(change);
    });
    NotifyChartChanged(ChartChange::Accounts);
    {
        ChartChangeListening second =
            ListenForChartChanges([&](ChartChange) { heard.push_back(2); });
        NotifyChartChanged(ChartChange::Items);
    }
    NotifyChartChanged(ChartChange::Items);
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 2, 1}));
    EXPECT_EQ(changes, (std::vector<ChartChange>{ChartChange::Accounts, ChartChange::Items,
                                                 ChartChange::Items}));
}

TEST(ChartNotice, ListeningGoesWithAMoveAndEndsWithItsOwner) {
    int heard = 0;
    std::optional<ChartChangeListening> owner;
    {
        ChartChangeListening listening = ListenForChartChanges([&](ChartChange) { ++heard; });
        owner.emplace(std::move(listening));
    }  // the moved-from object ends here: the listening stays with `owner`
    NotifyChartChanged(ChartChange::Accounts);
    EXPECT_EQ(heard, 1);
    owner.reset();
    NotifyChartChanged(ChartChange::Accounts);
    EXPECT_EQ(heard, 1);
}

TEST(ChartNotice, AListenerThatEndsAnotherDuringTheNoticeIsSafe) {
    int secondHeard = 0;
    std::optional<ChartChangeListening> second;
    ChartChangeListening first = ListenForChartChanges([&](ChartChange) { second.reset(); });
    second.emplace(ListenForChartChanges([&](ChartChange) { ++secondHeard; }));
    NotifyChartChanged(ChartChange::Items);
    EXPECT_EQ(secondHeard, 0);  // it stopped listening before its turn
}

}  // namespace
