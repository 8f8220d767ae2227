#pragma once
// The rules of the voucher entry window (TfrmPzSr) that do not need a widget: the amount key
// filter, the Space key's moves, matching a typed account code, what an account or item pick
// writes into a line, the column hint, the first-use tips, the 其他快捷 menu's enabling, saving a
// line's summary into the summary library and deleting a range of vouchers.  The window only
// wires these to its grid, labels and buttons.

#include <array>
#include <optional>

#include <QChar>
#include <QString>
#include <QStringList>

#include "vouchers/document/VoucherDocument.h"

// ---- the account set ----

// lblJzYM of the entry window: "[启用年月:2023.4;记账年月:2024.3]".
QString JzYmLabelText(const VoucherSetInfo& set);
// The state line handed to the menu's dialogs: "[启用年月:2023.4 记账年月:2024.3]".
QString SetStateLineText(const VoucherSetInfo& set);

// ---- the grid keyboard ----

// The amount filter of columns 4 and 5, on the cell's text and the editor's caret and selection:
// digits; one sign only at the start; one point, not at the start; two decimals at most; Backspace
// and Escape always pass; anything else becomes the null character.
void FilterAmountKey(const QString& text, int selStart, int selLength, QChar& key);

// The Space key in amount column `col` (4 or 5) of `row`: a lone debit moves to the credit side
// (with its quantity and price), a lone credit to the debit side, and an empty line gets the
// balancing amount.  Returns the column the cursor goes to (unchanged when nothing moved); the line
// is marked when something was written.
int ApplySpaceKey(VoucherDocument& doc, int col, int row);

// The account whose code, pinyin code or wubi code equals the typed text (its first 20 GBK
// bytes, trimmed, in lower case), from the first account on; nullopt when none.
std::optional<VoucherAccountRow> MatchTypedAccount(const VoucherLookups& lookups,
                                                   const QString& typed);
// True when the typed account text is to be matched as a code: its first character is a
// single-byte character.
bool IsTypedAccountCode(const QString& typed);

// An account pick: columns 2-17 and 20-24 emptied, then the account's code, attribute (7 and
// 21), category, side and name; the line is marked.
void PickAccount(VoucherDocument& doc, int row, const VoucherAccountRow& account);
// An item pick: id, flag and name, columns 10-17 and 20 emptied, 22 := flag; the line is marked.
void PickItem(VoucherDocument& doc, int row, const QString& id, const QString& sx,
              const QString& mc);
// The item kind listed for an account attribute: "2" lists kind 1, "4" kind 3, "14" kind 13.
QString ItemKindForAttribute(const QString& sx);
// True when the account of `row` lost its auxiliary accounting while the line keeps an item.
bool ItemLostAccounting(const VoucherDocument& doc, int row);
// Resets the item data of such a line (8, 9 "0", 3 empty, 13-16 "0", 17 empty); marked.
void ResetItemData(VoucherDocument& doc, int row);

// The hint bar's text for the current cell while editing ("" when none).
QString ColumnHintText(VoucherDocument& doc, int col, int row);

// The messages of adding a line when a line has no account code: the first offending row
// (0 when every line has a code) and the text to show.
int FirstLineWithoutCode(const VoucherDocument& doc, QString* message);

// ---- first-use tips ----

enum class FirstUseTip {
    AddZy,    // RunParams IME_chn
    AddKj,    // First_pz_Add_kj
    AddFz,    // First_pz_Add_fz
    AddJe,    // First_pz_Add_je
    UseCalc,  // First_pz_use_calc
    ModiZy,   // First_pz_Modi_zy
    ModiKj,   // First_pz_Modi_kj
    ModiFz,   // First_pz_Modi_fz
    ModiJe,   // First_pz_Modi_je
};
constexpr int kFirstUseTipCount = 9;

// The nine flags: true when the tip's key is in cw.ini (the tip was shown).
struct FirstUseTipFlags {
    std::array<bool, kFirstUseTipCount> shown{};
    bool Shown(FirstUseTip tip) const { return shown[static_cast<size_t>(tip)]; }
};
// Section and key of a tip.
QString FirstUseTipSection(FirstUseTip tip);
QString FirstUseTipKey(FirstUseTip tip);
// The value written: "0" for IME_chn, "1" for the others.
QString FirstUseTipValue(FirstUseTip tip);
// The tip's message: its lines separated by empty lines, ending with the once-only line.
QString FirstUseTipText(FirstUseTip tip);
// The flags as cw.ini `iniName` holds them (existence of the keys).
FirstUseTipFlags ReadFirstUseTipFlags(const QString& iniName);
// The tip due for the state, column and line (the row's attribute and currency flag); nullopt
// when none is due or it was shown.
std::optional<FirstUseTip> DueFirstUseTip(const FirstUseTipFlags& flags, VoucherMode mode, int col,
                                          const QString& kjsx, const QString& fzsx);

// ---- the 其他快捷 menu ----

constexpr int kOtherMenuCount = 16;
// The captions in menu order ("-" for the separators).
const QStringList& OtherMenuCaptions();
// Which entries are enabled, for the mode and the grid's row count (title row included).
std::array<bool, kOtherMenuCount> OtherMenuEnabled(VoucherMode mode, int gridRowCount);

// Entry 0: stores the trimmed summary in zyGL of cwSys.mdb (py and wb of its first six
// characters) unless the library holds it already; says what happened.  Nothing for a blank text.
enum class SummarySaveResult { Nothing, AlreadyThere, Saved, Failed };
SummarySaveResult SaveSummaryToLibrary(const QString& summary);

// Entry 13 after the dialog was confirmed: the rights (50/53 for own vouchers in the range,
// 50/54 for others'), then one deletion.  Says "开始删除！"/"删除完成！" or "删除失败！" and
// returns true when the range was deleted.
// The preparers are checked again under the delete's write lock; when another program copy
// added a voucher of another preparer meanwhile, the rights are asked again (`retries` times),
// so no voucher goes without the right its preparer needs.
bool DeleteVoucherRangeWithRights(const QString& dbFile, int year, int month, int fromPzh,
                                  int toPzh, bool* rightRefused,
                                  const VoucherStoreOptions& options = {}, int retries = 1);
