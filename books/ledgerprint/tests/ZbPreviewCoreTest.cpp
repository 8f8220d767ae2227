// The preview's account and page buttons: which act where, where they lead, and the labels.

#include "books/ledgerprint/ZbPreviewCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

using S = ZbPreviewStep;

// A refused step returns false and leaves both the account and the page as they were.
TEST(ZbPreviewCoreTest, TheAccountButtonsActOnlyAwayFromTheirEnd) {
    const struct {
        int kmNo;
        S step;
        bool acts;
        int to;
    } cases[] = {
        {1, S::First, false, 1}, {1, S::Prior, false, 1}, {2, S::Prior, true, 1},
        {2, S::First, true, 1},  {3, S::Next, false, 3},  {3, S::Last, false, 3},
        {2, S::Next, true, 3},   {1, S::Last, true, 3},
    };
    for (const auto& c : cases) {
        // Account kmNo of 3, on page 2 of 4. Starting on page 2 makes the return to page 1
        // visible.
        ZbPreviewPosition p{c.kmNo, 3, 2, 4};
        EXPECT_EQ(MoveZbPreviewAccount(&p, c.step), c.acts) << c.kmNo << int(c.step);
        EXPECT_EQ(p.kmNo, c.to);
        EXPECT_EQ(p.pgNo, c.acts ? 1 : 2);  // a new account starts on its page 1
    }
}

// With no rows the page count is 0, so page 1 is not the last page and Next and Last still act.
// Their target is held at 1, as going to the last page would otherwise give page 0.
TEST(ZbPreviewCoreTest, ThePageButtonsActOnlyAwayFromTheirEndAndNeverLeavePage1) {
    const struct {
        int pgNo, pgCount;
        S step;
        bool acts;
        int to;
    } cases[] = {
        {1, 3, S::First, false, 1},
        {1, 3, S::Prior, false, 1},
        {3, 3, S::Next, false, 3},
        {3, 3, S::Last, false, 3},
        {1, 3, S::Last, true, 3},
        {2, 3, S::Next, true, 3},
        {3, 3, S::Prior, true, 2},
        {3, 3, S::First, true, 1},
        // An account without rows: page 1 of 0.
        {1, 0, S::Next, true, 1},
        {1, 0, S::Last, true, 1},
        {1, 0, S::Prior, false, 1},
    };
    for (const auto& c : cases) {
        // The middle account of three, so a page step that spilled into a neighbour would show in
        // kmNo below.
        ZbPreviewPosition p{2, 3, c.pgNo, c.pgCount};
        EXPECT_EQ(MoveZbPreviewPage(&p, c.step), c.acts) << c.pgNo << int(c.step);
        EXPECT_EQ(p.pgNo, c.to) << c.pgNo << int(c.step);
        EXPECT_EQ(p.kmNo, 2);
    }
}

// The numbers are account, account count, page and page count; an account without rows reads 1/0.
TEST(ZbPreviewCoreTest, Labels) {
    EXPECT_EQ(ZbPreviewKmNoText({1, 3, 1, 0}), QStringLiteral("科目：第1个，共3个"));
    EXPECT_EQ(ZbPreviewPageNoText({1, 3, 3, 3}), QStringLiteral("当前科目的页码：3/3"));
    EXPECT_EQ(ZbPreviewPageNoText({1, 3, 1, 0}), QStringLiteral("当前科目的页码：1/0"));
}

}  // namespace
