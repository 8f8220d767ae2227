#include "books/LedgerRows.h"

#include "core/Codes.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

TEST(LedgerRowsTest, FlagTexts) {
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::YearOpening)), QStringLiteral("上年结转"));
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::MonthOpening)), QStringLiteral("上月结转"));
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::MonthTotal)), QStringLiteral("月    计"));
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::Cumulative)), QStringLiteral("累    计"));
    EXPECT_EQ(LedgerRows::FlagText(ToCode(LedgerFlag::Voucher)), QString());
    EXPECT_EQ(LedgerRows::FlagText(2), QString());
}

TEST(LedgerRowsTest, MonthRangeStatementsNameOnlyKnownQueries) {
    EXPECT_EQ(LedgerRows::LedgerMonthRangeSql(QStringLiteral("zbmxa13")),
              QStringLiteral("select * from ZbmxA13 where (month >= ?) and (month <= ?) order by "
                             "kjdm, year, month, flag, pzh, zy COLLATE GBK, kjsx"));
    EXPECT_EQ(LedgerRows::LedgerMonthRangeSql(QStringLiteral("Zbmf16")),
              QStringLiteral("select * from Zbmf16 where (月 >= ?) and (月 <= ?) order by "
                             "kjdm, fzdm1, 年, 月, flag, 凭证号, 号内序号"));
    for (const char* other : {"kjkmEndALL", "ZbmxA12", "Zbzz13; drop table pzGL", ""}) {
        EXPECT_TRUE(LedgerRows::LedgerMonthRangeSql(QString::fromUtf8(other)).isEmpty()) << other;
        EXPECT_TRUE(LedgerRows::OrderBy(QString::fromUtf8(other)).isEmpty()) << other;
    }
}

}  // namespace
