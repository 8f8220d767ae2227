#pragma once
// Numeric codes that the books store in columns, with their stored values written out.  Each
// enum names the column that holds it.  Routines that read stored values take them as int (a
// column may hold a value outside the list); compare with ToCode() or static_cast, or ask the
// predicates below.  Grids keep the codes as text cells: CodeOfText reads one.
//
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <optional>

#include <QString>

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

// Attribute of an auxiliary item: `sx` of fzkmGL, copied into `fzsx` of pzGL and yeGL.
enum class FzSx : int {
    None = 0,             // kept in the books' own currency
    ForeignCurrency = 1,  // 外币: kept in a foreign currency as well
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

// The code a text cell holds: its whole number (blanks around it ignored); nullopt for a blank
// cell or any other text, which is no code at all.
inline std::optional<int> CodeOfText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// True when the text cell holds exactly `code`.
template <typename Code>
bool TextIsCode(const QString& text, Code code) {
    const std::optional<int> value = CodeOfText(text);
    return value && *value == ToCode(code);
}

// ---- what an account's attribute (kjsx) means for its lines ----

// A line of the account keeps a quantity and a unit price beside its amount: goods with
// quantity (4) and fixed-asset cost (14).
constexpr bool HasQuantity(int kjsx) {
    return kjsx == ToCode(Kjsx::GoodsWithQuantity) || kjsx == ToCode(Kjsx::FixedAssetCost);
}
// A cash or bank journal account (2): its lines keep a counter-party and a bill.
constexpr bool IsJournal(int kjsx) {
    return kjsx == ToCode(Kjsx::Journal);
}
// The account has an attribute, so each of its lines names an auxiliary item of it.
constexpr bool HasItems(int kjsx) {
    return kjsx > ToCode(Kjsx::None);
}
// The account's items are goods or fixed assets (3, 4, 13, 14), never revalued in a currency.
constexpr bool IsGoodsOrFixedAsset(int kjsx) {
    return kjsx == ToCode(Kjsx::Goods) || kjsx == ToCode(Kjsx::GoodsWithQuantity) ||
           kjsx == ToCode(Kjsx::FixedAssetDepreciation) || kjsx == ToCode(Kjsx::FixedAssetCost);
}
// The kind of the items listed for the account (bh of fzkmGL): 2 lists kind 1, 4 kind 3, 14
// kind 13; every other attribute the kind of its own number.
constexpr int ItemKindFor(int kjsx) {
    switch (kjsx) {
        case ToCode(Kjsx::Journal):
            return ToCode(FzBh::Account);
        case ToCode(Kjsx::GoodsWithQuantity):
            return ToCode(FzBh::Goods);
        case ToCode(Kjsx::FixedAssetCost):
            return ToCode(FzBh::FixedAssetDepreciation);
        default:
            return kjsx;
    }
}

// An item kept in a foreign currency: its lines keep the foreign amount and the rate.
constexpr bool IsForeignCurrency(int fzsx) {
    return fzsx == ToCode(FzSx::ForeignCurrency);
}

// An account of income, cost or expenses (category 3 and above): the statements of profit
// read its movements.
constexpr bool IsProfitAndLoss(int lb) {
    return lb >= ToCode(KmLb::Income);
}

// The same for codes held as text cells; a cell that holds no code is none of them.
inline bool HasQuantity(const QString& kjsx) {
    const std::optional<int> code = CodeOfText(kjsx);
    return code && HasQuantity(*code);
}
inline bool IsJournal(const QString& kjsx) {
    const std::optional<int> code = CodeOfText(kjsx);
    return code && IsJournal(*code);
}
inline bool HasItems(const QString& kjsx) {
    const std::optional<int> code = CodeOfText(kjsx);
    return code && HasItems(*code);
}
inline bool IsForeignCurrency(const QString& fzsx) {
    const std::optional<int> code = CodeOfText(fzsx);
    return code && IsForeignCurrency(*code);
}
inline bool IsProfitAndLoss(const QString& lb) {
    const std::optional<int> code = CodeOfText(lb);
    return code && IsProfitAndLoss(*code);
}
