#pragma once
// The books of the full-set export past the vouchers, each written for one account set, one
// year and a range of months: ExportZz the general ledger, ExportMx a detail ledger of the
// chosen mode, ExportRjz the cash and bank journals (one sheet per account, or account and item,
// ascending, behind the index sheet), and ExportBb the copies of the generated report workbooks.
// Widget-free; the run (FullExportRun.h) calls them in their order.
//
// The item list of a set (ReadExpItems) is what decides which accounts and items are used: the
// distinct (account, item, attributes) of the year's opening rows up to the last month and of
// the voucher lines of the months, tested through hash sets.  An account's lines without an
// item (fzdm1 0) count as the item 0, which every item condition takes as an item of kind 0
// with no name, so that a journal or item ledger of such an account is not left out.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "exchange/format/ExpFormat.h"

namespace FullExport {

struct ExpItem {
    QString kjdm;
    qint64 fzdm1 = 0;
    int kjsx = 0;
    int fzsx = 0;
};

struct ExpItemCounts {
    int item = 0;  // ExpItemCount: every combination
    int km = 0;    // ExpKmCount: distinct account codes
    int fz = 0;    // ExpFzCount: account attribute not 0
    int slwb = 0;  // ExpSlWbCount: attribute 4 or a foreign item
    int rjz = 0;   // ExpRjzCount: attribute 1 or 2
};

// BuildExpItemList: the five counts.
ExpItemCounts CountExpItems(const std::vector<ExpItem>& items);

// The item list of a set, with what the books ask of it: whether an account is used and the
// used items of an account.  Filled by Add (each account code kept once, 16 bytes a combination),
// or read by ReadExpItems, which keeps only the account codes and the five counts and reads an
// account's items from the database when a book asks for them, so that what the list holds
// through a run grows with the chart, not with the lines; the codes it keeps through the run
// are packed into one string, with a sorted list of their hashes to find them (some 40 bytes a
// code).
class ExpItemList {
public:
    // Combinations are added in account-code order.
    void Add(const ExpItem& item);
    void Clear();
    bool Empty() const { return counts_.item == 0; }
    int Size() const { return counts_.item; }
    ExpItemCounts Counts() const { return counts_; }
    // The distinct account codes, in order: how many, each, and all as a list.
    int CodeCount() const { return static_cast<int>(codeEnds_.size()); }
    QString Code(int code) const;
    std::vector<QString> Codes() const;
    bool HasAccount(const QString& kjdm) const { return Find(kjdm) >= 0; }
    // The items (fzdm1) used with the account, in the list's order (empty when they cannot be
    // read).
    std::vector<qint64> ItemsOf(const QString& kjdm) const;
    // The same, false with the reason in `*error` when they cannot be read.
    [[nodiscard]] bool ItemsOf(const QString& kjdm, std::vector<qint64>* items,
                               QString* error) const;

private:
    friend bool ReadExpItems(const QString& dbFile, int year, int month1, int month2,
                             ExpItemList* items, QString* error);
    struct Entry {
        qint32 code;
        qint8 kjsx;
        qint8 fzsx;
        qint64 fzdm1;
    };
    // Counts a combination of the code `code` (its number) in the five counts.
    void Count(qint32 code, int kjsx, int fzsx);
    qint32 CodeNumber(const QString& kjdm);
    // The number of a code, or -1.
    qint32 Find(const QString& kjdm) const;
    // Packs the codes' lookup once the list is read: the map used while reading is let go.
    void PackLookup();

    // the codes one after another (codeEnds_ their ends); while they are added a map finds them,
    // afterwards their hashes with their numbers, sorted
    QString codeChars_;
    std::vector<qint32> codeEnds_;
    std::unordered_map<QString, qint32> adding_;
    std::vector<std::pair<std::uint64_t, qint32>> byHash_;
    std::vector<qint32> first_;  // the first entry of each code (filled by Add)
    std::vector<Entry> entries_;
    ExpItemCounts counts_;
    qint32 lastCode_ = -1;
    // Where ReadExpItems read the list from: the items of an account are read there again.
    QString dbFile_;
    int year_ = 0;
    int month1_ = 1;
    int month2_ = 12;
};

// The item list (ordered by account code), with the year and months bound.
[[nodiscard]] bool ReadExpItems(const QString& dbFile, int year, int month1, int month2,
                                ExpItemList* items, QString* error);

// The detail-ledger book name of a mode (1 to 4) and ledger (1 to 3); empty outside the table.
QString MakeExpFileName(int mode, int ledger);

struct BookContext {
    QString dbFile;
    QString dwmc;
    int year = 0;
    int month1 = 1;
    int month2 = 12;
    ExpFormat format;
    const ExpItemList* items = nullptr;
    ExpItemCounts counts;
    QString path;                                             // where the workbook is written
    std::function<void(int position, int maximum)> progress;  // prgBar2
    std::function<void(const QString&)> detail;               // lblPrg3
    std::function<bool()> cancelled;
};

struct BookOutcome {
    enum Kind { Written, Nothing, Failed, Cancelled } kind = Failed;
    QString error;    // Failed: the reason
    QString message;  // Nothing: the message to show (may be empty)
    int sheets = 0;
    // accounts whose items the 3,000-sheet limit left out: the first kCutAccountsShown of them,
    // and how many in all
    QStringList cutAccounts;
    int cutCount = 0;
};

// How many of the accounts cut short the closing message names; it counts the rest.
constexpr int kCutAccountsShown = 20;

// The most worksheets a detail-ledger workbook takes before further item sheets are left out.
inline constexpr int kMaxLedgerSheets = 3000;

BookOutcome ExportZz(const BookContext& context, bool totalsOnly);
BookOutcome ExportMx(const BookContext& context, int mode, int ledger);
BookOutcome ExportRjz(const BookContext& context);

// "2024 年 没有【辅助账】数据，没有导出！", "2024 年 没有日记账数据，没有导出！"
QString NoLedgerText(int year, const QString& book);
QString NoJournalText(int year);

struct ReportCopies {
    QStringList copied;  // file names
    QStringList failed;  // file name and reason
};
// ExportBb: copies 报表_帐套<id>_<year><mm>.xlsx (or .xls) of the months from `reportDir` into
// `folder` under their own names.  A copy whose target is its source is passed over; a target
// that exists is left alone and named as failed, as is a copy that fails.
ReportCopies ExportBb(const QString& reportDir, qint64 setId, int year, int month1, int month2,
                      const QString& folder);

}  // namespace FullExport
