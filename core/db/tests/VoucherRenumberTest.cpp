#include "core/db/VoucherRenumber.h"

#include <gtest/gtest.h>

namespace {

TEST(VoucherRenumber, PlansNewNumbers) {
    const struct {
        const char* label;
        std::vector<PzhLine> lines;  // id, day, pzh
        bool byDay;
        std::vector<PzhChange> changes;
    } cases[] = {
        {"numbered 1, 2, 3", {{1, 5, 1}, {2, 5, 1}, {3, 6, 2}, {4, 7, 3}}, false, {}},
        {"a gap: 4 becomes 3",
         {{1, 5, 1}, {2, 6, 2}, {3, 7, 4}, {4, 7, 4}},
         false,
         {{3, 3}, {4, 3}}},
        {"starting at 2", {{1, 5, 2}, {2, 6, 3}}, false, {{1, 1}, {2, 2}}},
        {"an empty month", {}, false, {}},
        {"old order kept without byDay", {{1, 20, 1}, {2, 5, 2}}, false, {}},
        {"date order with byDay",
         {{1, 20, 1}, {2, 5, 2}, {3, 5, 2}},
         true,
         {{2, 1}, {3, 1}, {1, 2}}},
        {"same day: old numbers decide", {{1, 5, 3}, {2, 5, 1}}, true, {{1, 2}}},
        {"two vouchers numbered 2 on adjacent days stay apart",
         {{1, 3, 1}, {2, 4, 2}, {3, 4, 2}, {4, 5, 2}},
         true,
         {{4, 3}}},
        {"the same without byDay",
         {{1, 3, 1}, {2, 4, 2}, {3, 5, 2}, {4, 6, 3}},
         false,
         {{3, 3}, {4, 4}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanRenumberPzh(c.lines, c.byDay), c.changes) << c.label;
    }
}

}  // namespace
