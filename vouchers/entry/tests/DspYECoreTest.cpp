// The balance pop-up's texts and figures: the quantity column and its title, the item row, and
// the figures against those computed straight from pzGL and yeGL.

#include "vouchers/entry/DspYECore.h"

#include <gtest/gtest.h>

#include "vouchers/document/tests/VoucherTestHelpers.h"
#include "vouchers/entry/PzSr2Core.h"
#include "vouchers/entry/tests/BalanceTestHelpers.h"

namespace {

DspYEParams Params(const QString& kjsx, const QString& fzdm1, const QString& fzsx) {
    DspYEParams p;
    p.Year = QStringLiteral("2024");
    p.Month = QStringLiteral("2");
    p.Kjdm = QStringLiteral("1403001");
    p.Kjmc = QStringLiteral("原材料  钢材");
    p.Fzmc = QStringLiteral("螺纹钢");
    p.Kjsx = kjsx;
    p.Fzdm1 = fzdm1;
    p.Fzsx = fzsx;
    return p;
}

TEST(DspYETexts, TitlesAndRows) {
    struct Case {
        const char* kjsx;
        const char* fzdm1;
        const char* fzsx;
        bool quantity, item;
        const char* title;
    };
    const Case cases[] = {
        {"4", "5", "0", true, true, "数量"}, {"14", "8", "0", true, true, "数量"},
        {"1", "4", "1", true, true, "外币"}, {"4", "4", "1", true, true, "外币"},
        {"0", "0", "0", false, false, ""},   {"1", "", "0", false, false, ""},
        {"2", "0", "0", false, false, ""},   {"5", "6", "0", false, true, ""},
    };
    for (const Case& c : cases) {
        const DspYEParams p = Params(c.kjsx, c.fzdm1, c.fzsx);
        EXPECT_EQ(DspYEShowsQuantity(p), c.quantity) << c.kjsx << "/" << c.fzsx;
        EXPECT_EQ(DspYEHasItem(p), c.item) << c.fzdm1;
        EXPECT_EQ(DspYEQuantityTitle(p), QString::fromUtf8(c.title)) << c.kjsx << "/" << c.fzsx;
    }
    const DspYEParams p = Params("4", "5", "0");
    EXPECT_EQ(DspYEPeriodText(p), QStringLiteral("至2024年2月"));
    EXPECT_EQ(DspYEAccountText(p), QStringLiteral("会计科目：1403001 原材料  钢材"));
    EXPECT_EQ(DspYEItemText(p), QStringLiteral("辅助科目：螺纹钢"));
}

class DspYEDbTest : public VoucherTest::VoucherFixture {};

TEST_F(DspYEDbTest, FiguresEqualTheRowsSummedDirectly) {
    // The shipped account-set database holds the view: without it, no balance can be read.
    ASSERT_TRUE(PzSr2BalanceQueryExists(db_))
        << "the saved query JDY_YM_Kmfz5 (month-end balances) is missing from the shipped "
           "account-set database: the balance figures cannot be read";
    struct Case {
        const char* kjdm;
        int fzdm1;  // 0: all items of the account
        int year, month;
    };
    const Case cases[] = {
        {"1403001", 5, 2024, 2}, {"1403001", 5, 2023, 6},    {"1122", 0, 2023, 12},
        {"1122", 2, 2023, 12},   {"1002002001", 4, 2023, 6}, {"2202", 3, 2023, 9},
        {"1601", 0, 2024, 3},    {"1001", 0, 2023, 4},
    };
    for (const Case& c : cases) {
        DspYEParams p;
        p.DbName = db_;
        p.Kjdm = QString::fromLatin1(c.kjdm);
        p.Fzdm1 = QString::number(c.fzdm1);
        p.Year = QString::number(c.year);
        p.Month = QString::number(c.month);
        DspYEFigures got;
        QString error;
        ASSERT_TRUE(DspYEReadFigures(p, &got, &error)) << error.toStdString();
        EXPECT_TRUE(got.hasRows) << c.kjdm;
        const BalanceTest::Figures want =
            BalanceTest::Direct(db_, p.Kjdm, c.fzdm1, c.year, c.month);
        for (int i = 0; i < kDspYERows; ++i) {
            const auto at = static_cast<size_t>(i);
            EXPECT_NEAR(got.amounts[at], want.amounts[at], 0.001)
                << c.kjdm << " " << c.fzdm1 << " " << c.year << "-" << c.month << " row " << i;
            EXPECT_NEAR(got.quantities[at], RoundTo(want.quantities[at], 2), 0.001)
                << c.kjdm << " " << c.fzdm1 << " " << c.year << "-" << c.month << " row " << i;
        }
    }
}

TEST_F(DspYEDbTest, NoRowsAndFailures) {
    // The shipped account-set database holds the view: without it, no balance can be read.
    ASSERT_TRUE(PzSr2BalanceQueryExists(db_))
        << "the saved query JDY_YM_Kmfz5 (month-end balances) is missing from the shipped "
           "account-set database: the balance figures cannot be read";
    DspYEParams p;
    p.DbName = db_;
    p.Kjdm = QStringLiteral("6602001");
    p.Fzdm1 = QStringLiteral("0");
    p.Year = QStringLiteral("2022");
    p.Month = QStringLiteral("5");
    DspYEFigures got;
    ASSERT_TRUE(DspYEReadFigures(p, &got));
    EXPECT_FALSE(got.hasRows);
}

TEST(DspYEFailure, QueryThatCannotOpenReportsItsReason) {
    DspYEParams p;
    p.DbName = QStringLiteral("/nonexistent-folder/cw99.mdb");
    p.Kjdm = QStringLiteral("1001");
    p.Year = QStringLiteral("2024");
    p.Month = QStringLiteral("1");
    DspYEFigures got;
    QString error;
    EXPECT_FALSE(DspYEReadFigures(p, &got, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(got.hasRows);
}

}  // namespace
