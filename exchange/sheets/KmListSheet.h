#pragma once
// The index sheet of a ledger workbook (AddKmListSheet): "本表导出的科目清单", one row per
// ledger sheet in workbook order with its number, the account it shows (its B3 without
// "会计科目：") and the sheet's name, and a short guide to numbering and printing every sheet
// at once.  It stands first in the workbook; the voucher workbook and the report copies get
// none.
//
// Ledger sheets are named by LedgerSheetNamer: the account code, with the item's name behind a
// "-" on an item sheet, made a legal sheet name (at most 31 characters, no []:*?/\) and unique
// in the workbook with "(2)", "(3)"... .

#include <set>
#include <vector>

#include <QString>

namespace Xlsx {
class NewWorkbook;
}

namespace ExpSheets {

struct KmListEntry {
    QString sheetName;
    QString accountText;  // the sheet's B3
};

inline const QString kKmListSheetName = QStringLiteral("科目清单");

// The account text the index lists for a sheet's B3: trimmed, every "会计科目：" removed
// without regard to case.
QString KmListAccountText(const QString& b3);

// Adds the index sheet in front of the workbook's sheets, listing `entries` (the ledger sheets,
// in workbook order); nothing when there is none.  The last ledger sheet is finished first when
// the workbook is streamed.
void AddKmListSheet(Xlsx::NewWorkbook& book, const std::vector<KmListEntry>& entries);

class LedgerSheetNamer {
public:
    // A unique sheet name for the account `code` (and item `itemName`, when not empty).
    QString Name(const QString& code, const QString& itemName = {});

private:
    std::set<QString> taken_;  // case-folded
};

}  // namespace ExpSheets
