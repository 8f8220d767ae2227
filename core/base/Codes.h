#pragma once
// Numeric codes that the books store in columns, with their stored values written out.  Each
// enum names the column that holds it.  Routines that read stored values take them as int (a
// column may hold a value outside the list); compare with ToCode() or static_cast.
//
// Glossary: kjkm ledger account, kjsx account attribute, fz/fzkm auxiliary item, bh kind
// (number), lb category, fx balance side.

// Attribute of a ledger account: `sx` of kjkmGL, copied into `kjsx` of pzGL and yeGL.
// 8 to 12 are not defined.
enum class Kjsx : int {
    None = 0,                     // (无)
    Account = 1,                  // 户头: customers and suppliers
    Journal = 2,                  // 日记账: cash and bank journals
    Goods = 3,                    // 实物
    GoodsWithQuantity = 4,        // 实物加数量
    Project = 5,                  // 项目
    Department = 6,               // 部门
    Unit = 7,                     // 单位
    FixedAssetDepreciation = 13,  // 固定资产折旧
    FixedAssetCost = 14,          // 固定资产原值
};

// Kind of an auxiliary item: `bh` of fzkmGL.  Kinds 1 and 2 serve attributes 1 and 2, 3 and 4
// serve 3 and 4, 13 and 14 serve 13 and 14; 5, 6 and 7 serve the attribute of their number.
enum class FzBh : int {
    Account = 1,
    Journal = 2,
    Goods = 3,
    GoodsWithQuantity = 4,
    Project = 5,
    Department = 6,
    Unit = 7,
    FixedAssetDepreciation = 13,
    FixedAssetCost = 14,
};

// Category of a ledger account: `lb` of kjkmGL.
enum class KmLb : int {
    Assets = 0,       // 资产
    Liabilities = 1,  // 负债
    Equity = 2,       // 权益
    Income = 3,       // 收入
    Cost = 4,         // 成本
    Expenses = 5,     // 费用
};

// Balance side of a ledger account: `fx` of kjkmGL.
enum class Fx : int {
    Debit = 0,   // 借方
    Credit = 1,  // 贷方
};

// Kind of a ledger row: `flag` of the ledger saved queries (Zbzz13, ZbmxA13, Zbmf14, ...).
enum class LedgerFlag : int {
    YearOpening = 0,   // 上年结转: the opening row of month 1
    MonthOpening = 1,  // 上月结转: the opening row of the account set's start month
    Voucher = 3,       // a voucher's movement, with the balance after it
    MonthTotal = 8,    // 月    计: the month's voucher totals
    Cumulative = 9,    // 累    计: the totals from January through the month
};

// The stored value of a code.
template <typename Code>
constexpr int ToCode(Code code) {
    return static_cast<int>(code);
}
