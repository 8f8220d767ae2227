// Renumbering a month by voucher date (按凭证日期重排凭证号).

#include "vouchers/document/VoucherNumbering.h"

#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace VoucherTest {
namespace {

// Vouchers go into May 2024 with chosen days, SortPzhByDay renumbers them, and the table is read
// back to see which voucher got which number.
class VoucherSortPzhTest : public VoucherFixture {
protected:
    void InsertOnDay(int pzh, int day) {
        // The rows are inserted first and dated afterwards by the UPDATE, which gives both lines
        // of the voucher the same day.
        InsertVoucherRows(db_, 2024, 5, pzh, 2);
        ASSERT_TRUE(ExecSql(db_,
                            QStringLiteral("UPDATE pzGL SET day = ? WHERE year = 2024 AND "
                                           "month = 5 AND pzh = ?"),
                            {day, pzh}));
    }
    // Each voucher has two lines and so gives its entry twice. Keeping the first of each leaves
    // one entry per voucher, still in ID order.
    QStringList Numbers() {
        QStringList distinct;
        for (const QString& n : MonthNumbers(db_, 2024, 5)) {
            if (!distinct.contains(n)) {
                distinct << n;
            }
        }
        return distinct;
    }
};

TEST_F(VoucherSortPzhTest, NumbersFollowTheDates) {
    InsertOnDay(1, 15);
    InsertOnDay(2, 3);
    InsertOnDay(3, 15);
    EXPECT_TRUE(SortPzhByDay(db_, QStringLiteral("2024"), QStringLiteral("5")));
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("2024年5月份的凭证号已经重排。")});
    // Voucher 2 of day 3 comes first and gets 1. Vouchers 1 and 3 share day 15 and keep their
    // earlier order, getting 2 and 3. The list is in ID order, hence 2, 1, 3.
    EXPECT_EQ(Numbers(), (QStringList{QStringLiteral("2:凭证1"), QStringLiteral("1:凭证2"),
                                      QStringLiteral("3:凭证3")}));
    // Already in date order: unchanged, and the message all the same.
    const QStringList before = DumpPzGL(db_);
    messages_.Clear();
    EXPECT_TRUE(SortPzhByDay(db_, QStringLiteral("2024"), QStringLiteral("5")));
    EXPECT_EQ(messages_.Count(), 1);
    EXPECT_EQ(DumpPzGL(db_), before);
}

TEST_F(VoucherSortPzhTest, MonthZeroMatchesNothingAndFailuresAreTold) {
    InsertOnDay(1, 15);
    InsertOnDay(2, 3);
    const QStringList before = DumpPzGL(db_);
    // A month that matches no row counts as success and is reported like any other.
    EXPECT_TRUE(SortPzhByDay(db_, QStringLiteral("2024"), QStringLiteral("0")));
    EXPECT_EQ(messages_.LastText(), QStringLiteral("2024年0月份的凭证号已经重排。"));
    EXPECT_EQ(DumpPzGL(db_), before);

    // The trigger makes every UPDATE of pzGL fail. It must come after InsertOnDay, which itself
    // updates the table, and the days 15 and 3 are out of order so that renumbering has something
    // to write.
    ASSERT_TRUE(ExecSql(db_, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON pzGL "
                                            "BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    messages_.Clear();
    EXPECT_FALSE(SortPzhByDay(db_, QStringLiteral("2024"), QStringLiteral("5")));
    ASSERT_EQ(messages_.Count(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("凭证号没有被重排！")));
    EXPECT_EQ(DumpPzGL(db_), before);
}

}  // namespace
}  // namespace VoucherTest
