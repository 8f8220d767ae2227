#pragma once
// The voucher print job: the journal vouchers of one account set, one month and a range of
// voucher numbers, laid out several forms to a sheet (PzPrintLayout.h) for the preview or the
// printer.  The print settings dialog (MyPrintSet2.h) fills the job; its callers and the
// preview's toolbar print it; nothing here shows a window.
//
// Rows: the voucher query (one row per voucher of pzGL: its printed lines and totals) and the
// line query (one row per printed line, from the saved query A4 with account and item names),
// both read when the first sheet after new settings is drawn and kept until
// ClosePzPrintQueries.  With merging, the lines of one voucher that share summary and account
// print as one line with their amounts added; both queries then group by exactly (year, month,
// voucher, summary, account), so that they count the same lines.  The values of the range go in
// as bound parameters.
//
// Words: pz voucher, pzh voucher number, zy summary, kjdm account code.

#include <QString>

#include "core/print/SheetOutput.h"
#include "vouchers/print/PzPrintLayout.h"

// The settings of one job (ApplyPrintSettings fills them).
struct PzPrintSettings {
    QString dbName;  // PzPrintDbName: the set's database file
    QString ztName;  // PzPrintZtName: kept with the job, not printed
    QString dwmc;    // PzPrintDwmc
    int year = 0;
    int month = 0;
    int pzh1 = 0;  // the first and last voucher number, both included
    int pzh2 = 0;
    int fontSize = 9;  // points: zoom percentage / 10, rounded, minus 1
    int leftMm = 15;
    int topMm = 15;
    bool centerW = false;
    bool centerH = false;
    bool pause = true;  // "页间暂停！" after every printed sheet but the last
    int shtsPerPg = 1;
    int lnsPerSht = 5;
    bool kjdm = true;
    bool fzkm = false;
    bool slwb = false;
    bool merge = false;
    // cw.ini RunParams PZOrder: "0" the lines in entry order, else debit lines first, then credit
    // lines, each by ascending amount (merged lines always so).
    QString pzOrder = QStringLiteral("0");
};

// The font size of a zoom percentage: round(zoom / 10) - 1 (100 -> 9, 130 -> 12, 70 -> 6).
int PzFontSizeOfZoom(int zoomPercent);

// The voucher query: one row per voucher of the range (year, month, pzh1 .. pzh2) in number
// order.  False, with the reason, when the database cannot be read.
[[nodiscard]] bool ReadPzPrintVouchers(const PzPrintSettings& settings,
                                       std::vector<PzPrintVoucher>* vouchers, QString* error);
// The line query: the printed lines of the range, voucher by voucher.
[[nodiscard]] bool ReadPzPrintLines(const PzPrintSettings& settings,
                                    std::vector<PzPrintLine>* lines, QString* error);

class PzPrintJob {
public:
    // A new job (PzPrintTarget 0): its rows are read when its first sheet is drawn.
    void Apply(const PzPrintSettings& settings);
    const PzPrintSettings& Settings() const { return settings_; }

    // PzPrintTarget: 0 the rows are to be read, 1 the last sheet went to the preview, 2 to the
    // printer.
    int Target() const { return target_; }
    // PzPrintPageCount: the job's sheets, once the rows were read (0 before, and for a range
    // without vouchers).
    int PageCount() const { return pageCount_; }
    bool HasRows() const { return open_; }
    const PzPrintData& Data() const { return data_; }
    const PzColumnLayout& Columns() const { return columns_; }

    // Reads the rows unless they are open (OpenPzSumQuery, OpenPzLineQuery, LayoutPzColumns).
    // False when the range holds no voucher (nothing to draw, and nothing is said) or the
    // database could not be read (the operator has been told).
    bool Prepare();

    // Sheet `page` for the preview, measured by `target` (PrintPzPage, target 1).  Empty when
    // the job has nothing on that page.
    PrintSheet PreviewPage(const PzTargetMeasures& target, int page);

    // PrintPzPages(2): every sheet on `out`, one after the other, with the pause the settings
    // ask for.  Nothing goes out for a range without vouchers.
    SheetRunResult PrintPzPages(SheetOutput& out);
    // PrintPzPage(2, page): one sheet on `out`.
    SheetRunResult PrintPzPage(SheetOutput& out, int page);

    // Releases the rows; the next sheet reads them again.
    void ClosePzPrintQueries();

private:
    PzPrintOptions Options() const;
    PzTargetMeasures PrinterMeasures(const SheetOutput& out) const;

    PzPrintSettings settings_;
    int target_ = 0;
    bool open_ = false;
    int pageCount_ = 0;
    PzPrintData data_;
    PzColumnLayout columns_;
};
