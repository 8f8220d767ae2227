#pragma once
// The format settings 格式设置 of the balance table's preview and export (TfrmScJdy2Set,
// MyScJdy2Set.h) without widgets: the header formats offered for the table as it is shown, the
// one chosen at first, and the box-drawing sample of each head as the dialog draws it.
//
// Formats 格式一 to 格式三 give the accounts without their items, 格式四 to 格式六 with the item
// column (offered at the 辅助科目 level), 格式七 to 格式九 with two head rows and a quantity (or
// foreign amount), a unit price (or rate) and an amount under each group (offered when the ☆
// columns are shown too).  Formats 1, 4, 7 give the year's movements, 2, 5, 8 the month's with
// the opening of the month, 3, 6, 9 both.

#include <QString>
#include <QStringList>

// What the balance table tells the dialog before each showing (JdySetIsFz, JdySetShowSlWb,
// JdySetSortFz).
struct JdySetRequest {
    bool isFz = false;      // the table is at the 辅助科目 level
    bool showSlWb = false;  // its ☆ quantity and foreign-currency columns are shown
    bool sortFz = false;    // its rows are ordered by item, then account
};

// The dialog's answers, read after it closed.
struct JdySetResult {
    bool ok = false;         // JdySetOK: closed through 确定
    int format = 3;          // 1 to 9 (the item of rdoGrpGS + 1)
    bool foreign = false;    // rdoGrpSW: 数量 (false) or 外币 (true)
    int qtyDecimals = 2;     // edtDot_SL: decimals of the quantity columns, 2 to 4
    int priceDecimals = 4;   // edtDot_DJ: decimals of the unit-price columns, 2 to 4
    QString title;           // edtTitle: the report title
    bool zeroEmpty = false;  // chkZero: zero cells left empty
};

namespace JdySet {

inline const QString kDecimalsCaption = QStringLiteral("小数位数");
inline constexpr int kLeastDecimals = 2;
inline constexpr int kMostDecimals = 4;

// "格式一" to "格式三", and "格式四" to "格式六" at the item level, and "格式七" to "格式九" when
// the ☆ columns are shown there too.
QStringList FormatNames(const JdySetRequest& request);
// The format chosen at each showing: 格式九 with both flags, 格式六 at the item level, else 格式三.
int DefaultFormat(const JdySetRequest& request);
// The quantity settings (Panel1) are shown only at the item level with the ☆ columns.
bool QuantitySettingsShown(const JdySetRequest& request);

// The lines of the sample of `format` (1 to 9; none for another number): the item pieces put the
// item first with `sortFz`, the sub-heads are 外币│汇率│金额│ with `foreign`.
QStringList Sample(int format, bool sortFz, bool foreign);
// The samples too wide for the dialog (格式六 and 格式九) scroll sideways.
bool SampleScrollsSideways(int format);

}  // namespace JdySet
