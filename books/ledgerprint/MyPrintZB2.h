#pragma once
// The ledger print run: the settings of the print settings window (MyPrintZBSet.h), the ticked
// accounts or items a ledger window handed over (LedgerPrintRequest), and the rows of the one
// account or item that is open, laid out page by page (ZbPrintLayout.h) for the preview or the
// printer.  The settings window applies a run; the preview's bar pages through it and prints it;
// nothing here shows a window but the messages.
//
// Accounts of a run are numbered from 1: the ticked accounts of the general and detail ledgers
// (kinds 1, 2), or the ticked items of the one account of the item ledger and the journal (kinds
// 3, 4).  The rows of an account are read when its first page is drawn after the run was applied
// and kept while pages of the same account are drawn, for either target; another account (or
// CloseZbQueries) releases them.  A ledger whose rows cannot be read is reported once, with its
// account line, and prints and shows nothing.
//
// Rows: the ledger saved queries in ledger order (LedgerRows.h): Zbzz13 of the account over its
// sub-accounts (kind 1), ZbmxA13 of the account (kind 2), Zbmf14 (kind 3) and Zbmf15 (kind 4) of
// the item under the account, for the year and months of the run, every value bound.  The
// general ledger's totals-only setting leaves out the voucher rows.

#include <memory>

#include "books/ledgerprint/ZbPrintLayout.h"
#include "books/ledgers/LedgerPrintRequest.h"
#include "core/print/SheetOutput.h"

class DbQuery;

// The print font size of a zoom percentage: zoom / 10 with the fraction cut off, less 1 (70 -> 6,
// 100 -> 9, 150 -> 14).
int ZbFontSizeOfZoom(int zoomPercent);

// The accounts of a run (ZbAccountCount): the accounts of kinds 1 and 2, the items of kinds 3, 4.
int CountZbAccounts(const LedgerPrintRequest& lists);

// The account line of account `kmNo` (ZbAcctTitle): "科目：" + code + "   " + name, for kinds 3
// and 4 followed by "   " + the item's name.
QString ZbAccountTitle(const LedgerPrintRequest& lists, int kmNo);

// OpenZbPrintData's statement: the rows of account `kmNo` of the run in ledger order.  False,
// with the reason in the query, when they cannot be read.
[[nodiscard]] bool OpenZbRows(std::unique_ptr<DbQuery>& qry, const ZbPrintSettings& settings,
                              const LedgerPrintRequest& lists, int kmNo);

class ZbPrintJob {
public:
    ZbPrintJob();
    ~ZbPrintJob();
    ZbPrintJob(const ZbPrintJob&) = delete;
    ZbPrintJob& operator=(const ZbPrintJob&) = delete;

    // ApplyPrintZBSettings: a new run (ZbTarget 0): the next page drawn counts the accounts and
    // reads its account's rows afresh.
    void Apply(const ZbPrintSettings& settings, const LedgerPrintRequest& lists);
    const ZbPrintSettings& Settings() const { return settings_; }
    const LedgerPrintRequest& Lists() const { return lists_; }

    // ZbTarget: -1 before any run, 0 after Apply, 1 the last page went to the preview, 2 to the
    // printer.  ZbCurKm: the account whose rows are open (-1 none).
    int Target() const { return target_; }
    int CurKm() const { return curKm_; }
    // ZbAccountCount, and of the open account ZbPageCount, its form and what it prints.
    int AccountCount() const { return accountCount_; }
    int PageCount() const { return account_.pageCount; }
    int Form() const { return form_; }
    const ZbAccount& Account() const { return account_; }
    bool HasRows() const;
    // How often rows were read since the job was made (paging within an account reads none).
    int Reads() const { return reads_; }

    // DrawZbPage(1, kmNo, pgNo): the page for the preview, measured on `preview`.  Empty for an
    // account or page of 0 or less, or beyond the run; an account without rows gives its no-data
    // line on page 1.
    PrintSheet PreviewPage(const ZbTargetMeasures& preview, int kmNo, int pgNo);
    // DrawZbPage(2, kmNo, pgNo): the page on `out` as one print job.  Nothing is sent for an
    // account without rows or a page it does not have.
    SheetRunResult PrintPage(SheetOutput& out, int kmNo, int pgNo);
    // PrintZbPages(2, kmNo): every page of the account, the pause between two of them when the
    // run asks for it.
    SheetRunResult PrintZbPages(SheetOutput& out, int kmNo);
    // PrintZbPage(2): every page of every account in order, the pause between two pages of an
    // account and after every account but the last (an account without rows prints nothing and
    // keeps its pause).  One PDF file for the whole run when `out` is a file.
    SheetRunResult PrintZbPage(SheetOutput& out);

    // Releases the open account's rows; the next page reads them again.
    void CloseZbQueries();

private:
    // The preparation of a page: the rows follow the account, and are read afresh after Apply.
    // False for an account outside the run.
    bool Prepare(ZbTarget target, int kmNo);
    void PrepareZbAccount(int kmNo);
    ZbTargetMeasures PrinterMeasures(const SheetOutput& out) const;
    PrintSheet Page(const ZbTargetMeasures& target, int pgNo) const;
    ZbRow RowAt(int n) const;

    struct Columns;
    ZbPrintSettings settings_;
    LedgerPrintRequest lists_;
    int target_ = -1;
    int curKm_ = -1;
    int accountCount_ = 0;
    int form_ = 1;
    int reads_ = 0;
    bool readFailed_ = false;  // the open account's rows could not be read
    ZbAccount account_;
    std::unique_ptr<DbQuery> qry_;
    std::unique_ptr<Columns> cols_;
};
