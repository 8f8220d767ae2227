#pragma once
// Stored codes the books compare beyond those of core/base/Codes.h, and the use filter of their
// account and item lists.

#include <QString>

#include "core/base/Codes.h"

// The foreign-currency flag of an auxiliary item: `sx` of fzkmGL, copied into `fzsx` of pzGL and
// yeGL.
enum class FzSx : int {
    None = 0,
    ForeignCurrency = 1,  // a foreign-currency account: its lines carry foreign amounts and rates
};

// The use filter of an account or item list, the index of its radio group.
enum class ListUse : int {
    All = 0,           // 全部
    EverUsed = 1,      // 曾经用过: with a voucher line or an opening row
    UsedThisYear = 2,  // 本年用过: so in the year typed
};

// Whether the lines of an account of attribute `kjsx` carry quantities and unit prices: 实物加数量
// and 固定资产原值.
constexpr bool KeepsQuantities(int kjsx) {
    return kjsx == ToCode(Kjsx::GoodsWithQuantity) || kjsx == ToCode(Kjsx::FixedAssetCost);
}

// Whether a ledger row of `flag` is a month-total or cumulative row (it carries no balance).
constexpr bool IsTotalRow(int flag) {
    return flag >= ToCode(LedgerFlag::MonthTotal);
}

// Whether `text`, a code as a grid cell holds it, is the stored value of `code`.
template <typename Code>
bool IsCodeText(const QString& text, Code code) {
    return text == QString::number(ToCode(code));
}
