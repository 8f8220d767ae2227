#pragma once
// The voucher workbook of the full-set export (ExportPz): the vouchers of one account set, one
// year and a range of months, one after another down a sheet, each laid out as the printed
// voucher "记  账  凭  证" in blocks of 14 rows (WritePzBlock), one or two blocks to a printed
// page.  The vouchers are read from the saved query A4 in one pass, one voucher's lines at a
// time, and the workbook is streamed, so memory stays flat whatever the year holds.
//
// An odd number of blocks at two to a page with vertical centring gets a filler block ("." in
// its thirteenth row) so that the last voucher keeps its place at the top of its page; at one to
// a page every page is centred alike and no filler (an empty printed page) is added.
//
// A sheet holds at most 1,026 manual page breaks and 1,048,576 rows: when the next voucher would
// pass either, the vouchers go on on a further sheet of the same layout ("凭证(2)", ...).

#include <functional>
#include <vector>

#include <QString>

#include "exchange/format/ExpFormat.h"

namespace Xlsx {
class NewWorkbook;
}

namespace ExpVouchers {

// One voucher as the workbook shows it: the head fields of its first line and its lines (merged
// already when Merge_PZ is on).
struct VoucherLine {
    QString zy, kjdm, kjkmmc, fzkmmc;
    double jfsl = 0, dfsl = 0, jfje = 0, dfje = 0;
};
struct Voucher {
    int year = 0, month = 0, day = 0;
    qint64 pzh = 0, fjs = 0;
    QString zgRen, jzRen, shRen, zdRen;
    std::vector<VoucherLine> lines;
};

// The blocks a voucher of `lines` lines takes at `perBlock` lines a block (at least one).
int BlockCount(int lines, int perBlock);
// The middle of the signers row: "记账：" + book-keeper, padded with blanks or cut to 20 bytes
// of GBK text, then "审核：" + auditor.
QString SignersMiddle(const QString& jzRen, const QString& shRen);
// "【2024 年 1 至 3 月】没有凭证数据，没有导出！"
QString NoVoucherText(int year, int month1, int month2);
// The voucher being written, as the run's third label shows it: "→2024.1#12".
QString VoucherDetailText(int year, int month, qint64 pzh);

// Lays vouchers out on the sheets of a new workbook.
class VoucherSheetWriter {
public:
    VoucherSheetWriter(Xlsx::NewWorkbook& book, const ExpFormat& format, QString dwmc);
    // Writes the blocks of one voucher (nothing for a voucher without lines).
    void Add(const Voucher& voucher);
    // Told (0, lines) when a voucher begins and (k, lines) after its k-th line is written.
    std::function<void(int written, int lines)> lineProgress;
    // The filler block, the widths and the page of the last sheet.
    void Finish();
    int Blocks() const { return totalBlocks_; }
    int Sheets() const { return sheets_; }
    // The page breaks of the last sheet (rows that begin a printed page).
    const std::vector<int>& PageBreaks() const { return breaks_; }
    // Blocks one sheet takes at most (the page breaks' limit, one kept for the filler block).
    int BlocksPerSheet() const;

private:
    void NewSheet();
    void FinishSheet();
    void WriteBlock(const Voucher& v, int first, int block, int blocks);
    int Style(int kind);

    Xlsx::NewWorkbook& book_;
    ExpFormat f_;
    QString dwmc_;
    int L_;
    int n_ = 0;  // blocks on the current sheet
    int totalBlocks_ = 0;
    int sheets_ = 0;
    std::vector<int> breaks_;
    int styles_[9];
};

struct VoucherWorkbookRequest {
    QString dbFile;  // the set's database (a bare name under SysDataDir, or a full path)
    QString dwmc;
    int year = 0;
    int month1 = 1;
    int month2 = 12;
    ExpFormat format;
    QString pzOrder = QStringLiteral("0");                    // [RunParams] PZOrder
    QString path;                                             // where the workbook is written
    std::function<void(int position, int maximum)> progress;  // by voucher
    std::function<void(const QString&)> detail;               // the voucher: VoucherDetailText
    std::function<void(int position, int maximum)> lines;     // by line of the voucher
    std::function<bool()> cancelled;
};

struct VoucherWorkbookResult {
    enum Outcome { Written, NoVouchers, Failed, Cancelled } outcome = Failed;
    QString error;
    int vouchers = 0;
    int blocks = 0;
    int sheets = 0;
};

// ExportPz: writes the workbook at `request.path` (through a temporary file beside it), or
// nothing when the months hold no voucher (NoVouchers; the caller shows NoVoucherText).
VoucherWorkbookResult ExportPz(const VoucherWorkbookRequest& request);

}  // namespace ExpVouchers
