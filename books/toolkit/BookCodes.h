#pragma once
// Stored codes the books compare beyond those of core/base/Codes.h.

#include "core/base/Codes.h"

// The foreign-currency flag of an auxiliary item: `sx` of fzkmGL, copied into `fzsx` of pzGL and
// yeGL.
enum class FzSx : int {
    None = 0,
    ForeignCurrency = 1,  // a foreign-currency account: its lines carry foreign amounts and rates
};

// Whether the lines of an account of attribute `kjsx` carry quantities and unit prices: 实物加数量
// and 固定资产原值.
constexpr bool KeepsQuantities(int kjsx) {
    return kjsx == ToCode(Kjsx::GoodsWithQuantity) || kjsx == ToCode(Kjsx::FixedAssetCost);
}
