#pragma once
// The figures of the balance pop-up (unit MyDspYE, window TfrmDspYE), without any widget: for
// the account (and auxiliary item) of a voucher line, up to the end of the voucher's month, the
// year opening balance, the month's and the year's debit and credit and the month-end balance,
// in amounts and, on a quantity account or a foreign-currency item, in quantities or foreign
// amounts.  Read from the saved query JDY_YM_Kmfz5 (parameters: account code twice, year,
// month), summed over the item's rows or, for a line without an item, over all items of the
// account.

#include <array>

#include <QString>

// The pop-up's parameters (DspYE*), texts of the entry window's line and header, handed to the
// pop-up when voucher entry opens it.
struct DspYEParams {
    QString DbName;
    QString Year, Month;
    QString Kjmc;   // the line's account cell
    QString Fzmc;   // the line's item cell
    QString Kjdm;   // account code
    QString Kjsx;   // account attribute
    QString Fzdm1;  // item id
    QString Fzsx;   // item attribute
};

// The rows of the pop-up, in order: 年初余额, 借方月计, 贷方月计, 借方累计, 贷方累计, 本月余额
// (the JDY_YM_Kmfz5 fields ncJE, jfjeYJ, dfjeYJ, jfjeLJ, dfjeLJ, jeYE and, for quantities,
// ncSL, jfslYJ, dfslYJ, jfslLJ, dfslLJ, slYE).
inline constexpr int kDspYERows = 6;

// The item row is shown when the item id, compared as text, is greater than "0".
bool DspYEHasItem(const DspYEParams& p);
// The quantity column is shown on a quantity account ("4", "14") or a foreign item ("1").
bool DspYEShowsQuantity(const DspYEParams& p);
// Its title: "数量", then "外币" when the item is in a foreign currency; empty otherwise.
QString DspYEQuantityTitle(const DspYEParams& p);

QString DspYEPeriodText(const DspYEParams& p);   // "至" + year + "年" + month + "月"
QString DspYEAccountText(const DspYEParams& p);  // "会计科目：" + code + " " + name
QString DspYEItemText(const DspYEParams& p);     // "辅助科目：" + item name

struct DspYEFigures {
    bool hasRows = false;
    std::array<double, kDspYERows> amounts{};
    std::array<double, kDspYERows> quantities{};
};
// Reads and sums the figures (each value rounded to 2 decimals per row).  False, with the
// database's reason, when the query cannot be opened.
bool DspYEReadFigures(const DspYEParams& p, DspYEFigures* figures, QString* error = nullptr);
