// The column hide dialog's rules: the list of a grid's columns and the widths a choice gives.

#include "analysis/summary/GridColHideCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

using namespace GridColHide;

TEST(GridColHide, ListsEveryColumnButTheFirstWithHiddenMarked) {
    EXPECT_TRUE(Entries({35}).isEmpty());
    EXPECT_EQ(Entries({35, 120, -1, 0, 80}), QStringList({"第1列", "第2列 (已隐藏，不会导出)",
                                                          "第3列 (已隐藏，不会导出)", "第4列"}));
}

TEST(GridColHide, TickedAndHiddenColumnsAreHiddenTheRestShown) {
    const std::vector<int> widths{35, 90, -1, 180, 55};
    const QStringList entries = Entries(widths);
    // Column 2 was hidden and is not ticked: it stays hidden; column 3 ticked; column 4 shown at
    // 120 whatever its width was.
    EXPECT_EQ(Apply(widths, entries, {false, false, true, false}),
              std::vector<int>({35, 120, -1, -1, 120}));
    // Tick column 3, apply, list again: it is listed hidden, and stays hidden unticked.
    const std::vector<int> once = Apply(widths, entries, {false, false, true, false});
    const QStringList again = Entries(once);
    EXPECT_EQ(again[2], "第3列 (已隐藏，不会导出)");
    EXPECT_EQ(Apply(once, again, {false, false, false, false}), once);
    // A grid of one column: nothing listed, nothing changed.
    EXPECT_EQ(Apply({35}, Entries({35}), {}), std::vector<int>({35}));
}

}  // namespace
