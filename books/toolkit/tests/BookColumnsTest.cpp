// The column widths of the book grids in the room their window gives them.

#include <gtest/gtest.h>

#include <numeric>

#include "books/toolkit/BookColumns.h"

namespace {

using BookColumns::Column;

// Kinds of columns, as the book windows describe theirs.
Column Fixed(int w) {
    // In the order Fit's cases bear out, the values are width, limit, gives way, kept in view.
    // With limit 0 and both flags off a column comes back at the width it was given, 0 and -1
    // included.
    return {w, 0, false, false};
}
Column Text(int w, int least) {
    return {w, least, true, false};
}
// The second number is a width to grow to, not a floor for shrinking: a designed 100 comes back as
// 122 even where the room is too small.
Column Amount(int w, int widest) {
    return {w, widest, false, true};
}
// Differs from Amount in the last flag alone. It is widened in the same way, but no text column
// gives way for it.
Column Figure(int w, int widest) {
    return {w, widest, false, false};
}

// The six columns before 摘要 in every ledger: 行号, 年, 月, 日, 凭证号, 附件数 (208 pixels).
std::vector<Column> Head() {
    return {Fixed(28), Fixed(40), Fixed(30), Fixed(30), Fixed(40), Fixed(40)};
}

std::vector<Column> Ledger(std::initializer_list<Column> rest) {
    std::vector<Column> cols = Head();
    cols.insert(cols.end(), rest.begin(), rest.end());
    return cols;
}

// Needs at least six widths, which is why the test asserts the size of the result before it calls
// this.
std::vector<int> Tail(const std::vector<int>& widths) {
    return {widths.begin() + 6, widths.end()};
}

TEST(BookColumnsTest, TextGivesWaySoThatTheAmountsStayInView) {
    struct Case {
        const char* what;
        std::vector<Column> cols;
        int room;
        std::vector<int> tail;  // the widths after the six head columns
    };
    // Where text gives way, it gets the room less the other columns up to the last amount: 687 -
    // 208 - 3 * 122 = 113. What follows the amounts is not subtracted, so 150 and 60 more pixels
    // still leave 113. In the hidden case 0 and -1 count as nothing: 600 - 138 - 366 = 96.
    const Case cases[] = {
        {"room for everything: designed widths, amounts widened to their widest figure",
         Ledger({Text(200, 84), Amount(100, 122), Amount(100, 122), Amount(100, 122)}),
         1000,
         {200, 122, 122, 122}},
        {"the general ledger at its designed size: 摘要 takes what is left",
         Ledger({Text(200, 84), Amount(100, 122), Amount(100, 122), Amount(100, 122)}),
         687,
         {113, 122, 122, 122}},
        {"too little room even so: 摘要 stops at its least, the grid scrolls",
         Ledger({Text(200, 84), Amount(100, 122), Amount(100, 122), Amount(100, 122)}),
         400,
         {84, 122, 122, 122}},
        {"columns after the amounts keep their widths (the journal's 对方单位, 票据类型)",
         Ledger({Text(200, 84), Amount(100, 122), Amount(100, 122), Amount(100, 122), Text(150, 84),
                 Text(60, 60)}),
         687,
         {113, 122, 122, 122, 150, 60}},
        {"hidden columns stay hidden and take no room (日 and 附件数 locked away)",
         {Fixed(28), Fixed(40), Fixed(30), Fixed(0), Fixed(40), Fixed(-1), Text(185, 84),
          Amount(100, 122), Amount(100, 122), Amount(100, 122), Figure(-1, 117)},
         600,
         {96, 122, 122, 122, -1}},
        {"figures after the amounts are widened but not kept in view",
         Ledger({Text(185, 84), Amount(100, 122), Amount(100, 122), Amount(100, 122),
                 Figure(100, 117), Figure(100, 117)}),
         1000,
         {185, 122, 122, 122, 117, 117}},
        {"without an amount to keep in view nothing gives way",
         Ledger({Text(200, 84), Figure(100, 117)}),
         100,
         {200, 117}},
        {"a text column narrower than its least gives nothing",
         Ledger({Text(60, 60), Text(200, 84), Amount(100, 122)}),
         400,
         {60, 84, 122}},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = BookColumns::Fit(c.cols, c.room);
        ASSERT_EQ(widths.size(), c.cols.size()) << c.what;
        // The first six columns are Fixed in every case, also in the one that does not use Head,
        // so they must come back unchanged whatever the room.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(widths[i], c.cols[i].width) << c.what;
        }
        EXPECT_EQ(Tail(widths), c.tail) << c.what;
    }
}

TEST(BookColumnsTest, SeveralTextColumnsShareTheLossAndFillTheRoomExactly) {
    // The voucher display: 行号, 摘要, 会计科目, 辅助科目, 借方金额, 贷方金额.
    const std::vector<Column> cols{Fixed(28),     Text(170, 84),    Text(200, 84),
                                   Text(150, 84), Amount(100, 122), Amount(100, 122)};
    // The designed widths, amounts widened, add up to 792 and the least ones to 524. The rooms
    // cross both limits: 500 to 521 still give 524, and the last one, 794, gives 792.
    for (int room = 500; room <= 800; room += 7) {
        const std::vector<int> w = BookColumns::Fit(cols, room);
        const int total = std::accumulate(w.begin(), w.end(), 0);
        // All the room, between the narrowest and the designed widths.
        EXPECT_EQ(total, std::min(28 + 520 + 244, std::max(room, 28 + 3 * 84 + 244))) << room;
        EXPECT_EQ(w[4], 122);
        EXPECT_EQ(w[5], 122);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_GE(w[i], 84) << room;
            EXPECT_LE(w[i], cols[i].width) << room;
        }
        // Each gives in proportion to what it can give: the widest loses the most.
        EXPECT_GE(cols[2].width - w[2], cols[1].width - w[1]) << room;
        // At room 647 the texts lose 145 of the 268 pixels they can give (86, 116 and 66), so
        // about 47, 63 and 36. Equality is allowed because at full room none of them loses
        // anything.
        EXPECT_GE(cols[1].width - w[1], cols[3].width - w[3]) << room;
    }
}

TEST(BookColumnsTest, TheWidestFigures) {
    // Both samples have 13 digits and a minus sign, so two more decimals leave two digits fewer
    // before the point.
    EXPECT_EQ(BookColumns::WidestFigure(2), QStringLiteral("-99,999,999,999.99"));
    EXPECT_EQ(BookColumns::WidestFigure(4), QStringLiteral("-999,999,999.9999"));
}

}  // namespace
