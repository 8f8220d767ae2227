// What the stored codes mean for a line, for every attribute an account can have, and the codes
// as text cells hold them.

#include "core/base/Codes.h"

#include <gtest/gtest.h>

namespace {

TEST(Codes, WhatEachAccountAttributeMeans) {
    const struct {
        Kjsx kjsx;
        bool quantity, journal, items, goodsOrFixedAsset;
        int itemKind;
    } cases[] = {
        {Kjsx::None, false, false, false, false, 0},
        {Kjsx::Account, false, false, true, false, 1},
        {Kjsx::Journal, false, true, true, false, 1},
        {Kjsx::Goods, false, false, true, true, 3},
        {Kjsx::GoodsWithQuantity, true, false, true, true, 3},
        {Kjsx::Project, false, false, true, false, 5},
        {Kjsx::Department, false, false, true, false, 6},
        {Kjsx::Unit, false, false, true, false, 7},
        {Kjsx::FixedAssetDepreciation, false, false, true, true, 13},
        {Kjsx::FixedAssetCost, true, false, true, true, 13},
    };
    for (const auto& c : cases) {
        const int code = ToCode(c.kjsx);
        EXPECT_EQ(HasQuantity(code), c.quantity) << code;
        EXPECT_EQ(IsJournal(code), c.journal) << code;
        EXPECT_EQ(HasItems(code), c.items) << code;
        EXPECT_EQ(IsGoodsOrFixedAsset(code), c.goodsOrFixedAsset) << code;
        EXPECT_EQ(ItemKindFor(code), c.itemKind) << code;
    }
}

TEST(Codes, CategoriesOfProfitAndLoss) {
    EXPECT_FALSE(IsProfitAndLoss(ToCode(KmLb::Assets)));
    EXPECT_FALSE(IsProfitAndLoss(ToCode(KmLb::Equity)));
    EXPECT_TRUE(IsProfitAndLoss(ToCode(KmLb::Income)));
    EXPECT_TRUE(IsProfitAndLoss(ToCode(KmLb::Cost)));
    EXPECT_TRUE(IsProfitAndLoss(ToCode(KmLb::Expenses)));
}

TEST(Codes, TextCellsHoldCodesOrNothing) {
    const struct {
        const char* text;
        std::optional<int> code;
    } cases[] = {
        {"4", 4},
        {" 14 ", 14},
        {"0", 0},
        {"-1", -1},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"4a", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeOfText(QString::fromLatin1(c.text)), c.code) << c.text;
    }
    // A blank cell is no code: not attribute 0, not a quantity account, not the debit side.
    EXPECT_FALSE(TextIsCode(QString(), Kjsx::None));
    EXPECT_FALSE(TextIsCode(QString(), Fx::Debit));
    EXPECT_TRUE(TextIsCode(QStringLiteral("0"), Fx::Debit));
    EXPECT_TRUE(HasQuantity(QStringLiteral("14")));
    EXPECT_FALSE(HasQuantity(QStringLiteral("13")));
    EXPECT_FALSE(HasItems(QStringLiteral("")));
    EXPECT_TRUE(IsForeignCurrency(QStringLiteral(" 1")));
    EXPECT_FALSE(IsForeignCurrency(QStringLiteral("0")));
}

}  // namespace
