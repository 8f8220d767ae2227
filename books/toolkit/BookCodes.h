#pragma once
// The use filter of the books' account and item lists, and the ledger rows that carry no
// balance; the stored codes themselves are in core/base/Codes.h.

#include <QString>

#include "core/base/Codes.h"

// The use filter of an account or item list, the index of its radio group.
enum class ListUse : int {
    All = 0,           // 全部
    EverUsed = 1,      // 曾经用过: with a voucher line or an opening row
    UsedThisYear = 2,  // 本年用过: so in the year typed
};

// Whether a ledger row of `flag` is a month-total or cumulative row (it carries no balance).
constexpr bool IsTotalRow(int flag) {
    return flag >= ToCode(LedgerFlag::MonthTotal);
}
