// The opening-balance table without its window: the columns each level and the month-start
// switch show, a grid row of a result row (zero figures blank), the column totals and the drawn
// figures.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/balances/ScNcYe2Core.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"

namespace {

// Returns the indexes of the columns NcYeWidths gives a negative width, which is how it marks a
// hidden column. A width of zero would count as shown here.
std::vector<int> Hidden(NcYeLevel level, bool monthStart) {
    std::vector<int> hidden;
    const std::vector<int> w = NcYeWidths(level, monthStart);
    for (size_t c = 0; c < w.size(); ++c) {
        if (w[c] < 0) {
            hidden.push_back(static_cast<int>(c));
        }
    }
    return hidden;
}

TEST(ScNcYe2CoreTest, ColumnsByLevelAndMonthStart) {
    EXPECT_EQ(NcYeTitles().size(), 14);
    // The lists use the column order of NcYeRow: 4 is the item name, 6 and 7 the year-opening
    // amount and quantity, 8 and 9 the movement amounts, 10 the start-month balance, 11 to 13 the
    // other quantities. Without the month start, everything from 8 on is hidden.
    EXPECT_EQ(Hidden(NcYeLevel::Zz, false), (std::vector<int>{4, 7, 8, 9, 10, 11, 12, 13}));
    // The month start brings back the amounts 8 to 10, but the item name and all quantities stay
    // hidden at this level.
    EXPECT_EQ(Hidden(NcYeLevel::Mx, true), (std::vector<int>{4, 7, 11, 12, 13}));
    EXPECT_EQ(Hidden(NcYeLevel::Fz, false), (std::vector<int>{8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(Hidden(NcYeLevel::Fz, true), std::vector<int>{});
    EXPECT_EQ(NcYeWidths(NcYeLevel::Fz, true)[3], 160);
    EXPECT_EQ(NcYeQueryName(NcYeLevel::Mx), QStringLiteral("YE_NC_kmmx1"));
}

TEST(ScNcYe2CoreTest, RowsTotalsAndDrawnFigures) {
    ResetProcessState();
    TestSupport::ScratchDir dir;
    const QString db = dir.Path(QStringLiteral("t.db"));
    {
        // The inner block destroys this connection before OpenQuery opens the same file.
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db));
        // 40000.004 and 2.00004 carry more decimals than the grid shows, so the row check also
        // covers rounding. The two rows have opposite directions (kjfx 0 and 1), which the split
        // totals need.
        ASSERT_TRUE(conn.ExecScript(QStringLiteral(
            "create table r (year, kjdm, kjkmmc, fzkmmc, kjfx, ncJE, ncSL, jfjeLJ, dfjeLJ, JE, "
            "jfslLJ, dfslLJ, SL);"
            "insert into r values (2023, '1403001', '原材料  钢材', '螺纹钢', 0, 40000.004, 10, 0, "
            "8000, 32000, 0, 2.00004, 8);"
            "insert into r values (2023, '2202', '应付账款', '北方钢铁厂', 1, 30000, 0, 10000, "
            "5000, "
            "25000, 0, 0, 0);")));
    }
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, db, QStringLiteral("select * from r")));
    // The zero jfjeLJ and jfslLJ become empty cells, 40000.004 becomes "40000", 2.00004 becomes
    // "2", and kjfx 0 is written as 借方.
    EXPECT_EQ(NcYeRow(q->RecordAt(1), NcYeLevel::Fz, 1),
              (QStringList{"1", "2023", "1403001", "原材料  钢材", "螺纹钢", "借方", "40000", "10",
                           "", "8000", "32000", "", "2", "8"}));
    const NcYeTotals t = SumNcYe(*q, NcYeLevel::Fz);
    // Balances are totalled by direction because debit and credit balances must not be added
    // together. Movements are summed over both rows: 0 + 10000 for column 8 and 8000 + 5000 for
    // column 9. A quantity column yields an empty text.
    EXPECT_EQ(NcYeColumnTotal(t, 6), QStringLiteral("本列借方合计=40000\n本列贷方合计=30000"));
    EXPECT_EQ(NcYeColumnTotal(t, 8), QStringLiteral("本列合计=10000"));
    EXPECT_EQ(NcYeColumnTotal(t, 9), QStringLiteral("本列合计=13000"));
    EXPECT_EQ(NcYeColumnTotal(t, 10), QStringLiteral("本列借方合计=32000\n本列贷方合计=25000"));
    EXPECT_EQ(NcYeColumnTotal(t, 7), QString());
    // Amounts get thousands separators and two decimals; quantities get four decimals, padded on
    // the left to 14 characters. An empty figure stays empty, and column 3 is text, so even "12"
    // passes through unchanged.
    EXPECT_EQ(NcYeCellDisplay(6, QStringLiteral("1234567.5")), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(NcYeCellDisplay(7, QStringLiteral("2")), QStringLiteral("        2.0000"));
    EXPECT_EQ(NcYeCellDisplay(6, QString()), QString());
    EXPECT_EQ(NcYeCellDisplay(3, QStringLiteral("12")), QStringLiteral("12"));
    // The query goes first, so that it no longer holds its connection when the idle ones are
    // dropped.
    q.reset();
    DbDetail::DropIdle();
}

}  // namespace
