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

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

#include <QString>

#include "core/workbook/SpooledHashSet.h"

namespace Xlsx {
class NewWorkbook;
}

namespace ExpSheets {

struct KmListEntry {
    QString sheetName;
    QString accountText;  // the sheet's B3
};

// The entries of the index as the ledger sheets are written, kept in a scratch file, so that a
// workbook of any number of sheets keeps none of them in memory.
class KmListEntries {
public:
    KmListEntries();
    KmListEntries(std::initializer_list<KmListEntry> entries);
    ~KmListEntries();
    KmListEntries(const KmListEntries&) = delete;
    KmListEntries& operator=(const KmListEntries&) = delete;

    void Add(const KmListEntry& entry);
    int Count() const { return count_; }
    // Calls `each` for every entry in the order added; false when the scratch file failed.
    bool ForEach(const std::function<void(const KmListEntry&)>& each) const;

private:
    std::FILE* file_ = nullptr;
    int count_ = 0;
    bool failed_ = false;
};

inline const QString kKmListSheetName = QStringLiteral("科目清单");

// The account text the index lists for a sheet's B3: trimmed, every "会计科目：" removed
// without regard to case.
QString KmListAccountText(const QString& b3);

// Adds the index sheet in front of the workbook's sheets, listing `entries` (the ledger sheets,
// in workbook order); nothing when there is none.  The last ledger sheet is finished first when
// the workbook is streamed.
void AddKmListSheet(Xlsx::NewWorkbook& book, const KmListEntries& entries);

class LedgerSheetNamer {
public:
    // A unique sheet name for the account `code` (and item `itemName`, when not empty).
    QString Name(const QString& code, const QString& itemName = {});

    // The bytes the names given hold in memory (about the same for any number of names).
    size_t MemoryBytes() const { return given_.MemoryBytes(); }

private:
    // hashes of the folded names given (a hash that happens to match only adds a "(2)"), kept
    // mostly in a scratch file, so that a workbook of tens of thousands of sheets costs no
    // more memory than one of a few
    Xlsx::SpooledHashSet given_;
};

}  // namespace ExpSheets
