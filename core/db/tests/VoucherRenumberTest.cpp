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

// The gap closing as it may be written a piece at a time: the changes as above, and the places
// where a stop leaves every voucher a number of its own.
TEST(VoucherRenumber, PlansTheGapClosingInPieces) {
    const struct {
        const char* label;
        std::vector<PzhLine> lines;  // id, day, pzh
        std::vector<PzhChange> changes;
        std::vector<size_t> stops;
    } cases[] = {
        {"numbered 1, 2, 3", {{1, 5, 1}, {2, 5, 1}, {3, 6, 2}}, {}, {}},
        {"an empty month", {}, {}, {}},
        {"a gap: a stop after each voucher that moves",
         {{1, 5, 1}, {2, 6, 3}, {3, 6, 3}, {4, 7, 4}, {5, 8, 6}},
         {{2, 2}, {3, 2}, {4, 3}, {5, 4}},
         {2, 3, 4}},
        {"starting at 5", {{1, 5, 5}, {2, 6, 7}}, {{1, 1}, {2, 2}}, {1, 2}},
        // Two vouchers numbered 1 on different days: the second rises to 2, and those after it
        // with it; stopping before 9 would leave two vouchers sharing a number.
        {"a number shared by two days makes the later ones rise",
         {{1, 5, 1}, {2, 6, 1}, {3, 7, 2}, {4, 8, 3}, {5, 9, 9}},
         {{2, 2}, {3, 3}, {4, 4}, {5, 5}},
         {3, 4}},
        {"rising to the end: one stop", {{1, 5, 1}, {2, 6, 1}, {3, 7, 2}}, {{2, 2}, {3, 3}}, {2}},
        {"a voucher on a later day keeps its number",
         {{1, 5, 2}, {2, 6, 2}, {3, 7, 3}},
         {{1, 1}},
         {1}},
        {"a number below 1 rises",
         {{1, 5, 0}, {2, 6, 1}, {3, 7, 9}},
         {{1, 1}, {2, 2}, {3, 3}},
         {2, 3}},
        {"a line's id does not decide the order",
         {{9, 6, 4}, {3, 5, 2}, {7, 6, 4}},
         {{3, 1}, {7, 2}, {9, 2}},
         {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PzhGapClosing plan = PlanPzhGapClosing(c.lines);
        EXPECT_EQ(plan.changes, c.changes);
        EXPECT_EQ(plan.changes, PlanRenumberPzh(c.lines, false));
        EXPECT_EQ(plan.stops, c.stops);
    }
}

}  // namespace
