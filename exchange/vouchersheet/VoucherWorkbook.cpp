/*
 * Exports the vouchers of a range of months in two passes over the database: a count that settles
 * the progress maximum and the empty case, then a read of all lines in voucher order. ExportPz
 * gathers rows into one reused Voucher and hands it to VoucherSheetWriter::Add whenever the
 * voucher key changes. The writer splits it into blocks, places each from the running block count
 * of the current sheet and notes the page breaks, which are applied with the widths only when that
 * sheet is finished. Finish must therefore come after the last Add and before the workbook is
 * saved.
 */
#include "exchange/vouchersheet/VoucherWorkbook.h"

#include <algorithm>
#include <optional>

#include "core/db/DbRowReader.h"
#include "core/text/GbkText.h"
#include "core/workbook/NewWorkbook.h"

namespace ExpVouchers {

namespace {

constexpr int kBlockRows = 14;
constexpr int kMaxPageBreaks = 1026;
constexpr int kMaxRows = 1048576;
constexpr double kPointsToMm = 25.4 / 72.0;

// The values index styles_, which holds nine ids, so a kind added here must stay below 9.
enum Kind { kPlain, kTitle, kRight, kCenter, kWrap, kQuantity, kAmount, kCount };
// Columns count from 1, as rows do: the first block of a sheet starts at row 1.
enum Col { A = 1, B, C, D, E, F, G, H };

// Any setting other than 2 or 3 gives four decimals.
QString QuantityFormat(int dots) {
    if (dots == 2) {
        return QStringLiteral("#,##0.00");
    }
    if (dots == 3) {
        return QStringLiteral("#,##0.000");
    }
    return QStringLiteral("#,##0.0000");
}

QString Num(qint64 value) {
    return QString::number(value);
}

// The line query over A4 (its parameters the code range "0" to "z" and the year), then the two
// months, in the order of the vouchers and within each the line order of PZOrder or Merge_PZ.
QString LineSql(bool merge, const QString& pzOrder) {
    // The three placeholders are bound after those of A4, so the parameter list must end with
    // year, first month and last month.
    const QString range =
        QStringLiteral("FROM A4 WHERE (year = ?) AND (month >= ?) AND (month <= ?) ");
    // Both queries must return the same 17 columns in the same order, because ExportPz reads them
    // by position. Sorting by year, month and pzh first keeps the lines of a voucher together,
    // which the grouping there relies on. For pzOrder other than "0", a line with dfje 0 comes
    // before one with a positive dfje. The merged query ignores pzOrder and returns no auxiliary
    // name and zero quantities, so columns E and F show nothing.
    if (!merge) {
        return QStringLiteral(
                   "SELECT year, month, day, pzh, fjs, zgRen, jzRen, shRen, zdRen, zy, kjdm, "
                   "kjkmmc, fzkmmc1, jfsl, dfsl, jfje, dfje ") +
               range +
               (pzOrder == QLatin1String("0")
                    ? QStringLiteral("ORDER BY year, month, pzh, XhInPzh, id")
                    : QStringLiteral("ORDER BY year, month, pzh, dfje, jfje, id"));
    }
    // One line per summary and account of a voucher; the head fields are the voucher's, which
    // its lines share (MIN takes one where they differ, so no line is split off).
    return QStringLiteral(
               "SELECT year, month, min(day), pzh, min(fjs), min(zgRen), min(jzRen), "
               "min(shRen), min(zdRen), zy, kjdm, min(kjkmmc), '', 0, 0, sum(jfje), "
               "sum(dfje) ") +
           range +
           QStringLiteral(
               "GROUP BY year, month, pzh, zy, kjdm "
               "ORDER BY year, month, pzh, sum(dfje), sum(jfje), min(XhInPzh)");
}

}  // namespace

int BlockCount(int lines, int perBlock) {
    // Guards the division below.
    if (perBlock <= 0) {
        return 1;
    }
    // Rounds up: 15 lines at 7 a block give (15 + 6) / 7 = 3, and 14 lines give 2. No lines still
    // give 1.
    return std::max(1, (lines + perBlock - 1) / perBlock);
}

QString SignersMiddle(const QString& jzRen, const QString& shRen) {
    // The label takes 6 bytes in GBK, leaving 14 for the name. A name of three Chinese characters
    // makes 12 bytes and gets 8 blanks, so the auditor's label starts at the same byte position in
    // each voucher.
    QString jz = Gbk::CutToBytes(QStringLiteral("记账：") + jzRen, 20);
    const int bytes = Gbk::ByteLength(jz);
    if (bytes < 20) {
        jz += QString(20 - bytes, u' ');
    }
    return jz + QStringLiteral("审核：") + shRen;
}

QString VoucherDetailText(int year, int month, qint64 pzh) {
    return QStringLiteral("→%1.%2#%3").arg(year).arg(month).arg(pzh);
}

QString NoVoucherText(int year, int month1, int month2) {
    return QStringLiteral("【%1 年 %2 至 %3 月】没有凭证数据，没有导出！")
        .arg(year)
        .arg(month1)
        .arg(month2);
}

VoucherSheetWriter::VoucherSheetWriter(Xlsx::NewWorkbook& book, const ExpFormat& format,
                                       QString dwmc)
    : book_(book), f_(format), dwmc_(std::move(dwmc)), L_(std::clamp(format.LnsPerSht_PZ, 1, 7)) {
    // -1 marks a style not yet added to the book.
    std::fill(std::begin(styles_), std::end(styles_), -1);
    // f_ is the writer's own copy, so the correction does not reach the caller. The code below
    // relies on the value being 1 or 2.
    if (f_.ShtsPerPg_PZ != 1 && f_.ShtsPerPg_PZ != 2) {
        f_.ShtsPerPg_PZ = 2;
    }
}

int VoucherSheetWriter::BlocksPerSheet() const {
    // breaks: one per block at one per page, one per two blocks at two per page; one block is
    // kept for the filler block, and every block must lie within the sheet's rows
    const int byBreaks = kMaxPageBreaks * f_.ShtsPerPg_PZ - 1;
    const int byRows = kMaxRows / kBlockRows - 1;
    return std::min(byBreaks, byRows);
}

int VoucherSheetWriter::Style(int kind) {
    // A reference into the cache, so the assignment at the end stores the new id and each kind is
    // added to the book once, on first use.
    int& id = styles_[kind];
    if (id >= 0) {
        return id;
    }
    Xlsx::CellStyle s;
    s.fontName = f_.FontName_PZ;
    s.fontSize = f_.FontSize_PZ;
    switch (kind) {
        case kTitle:
            s.fontSize = f_.FontSize_PZ + 7;
            s.bold = true;
            s.hAlign = Xlsx::HAlign::General;
            break;
        case kRight:
            s.hAlign = Xlsx::HAlign::Right;
            break;
        case kCenter:
            s.hAlign = Xlsx::HAlign::Center;
            break;
        case kWrap:
            s.wrap = true;
            break;
        case kQuantity:
            s.numberFormat = QuantityFormat(f_.DotSL_PZ);
            break;
        case kAmount:
            s.numberFormat = QStringLiteral("#,##0.00");
            break;
        default:
            break;
    }
    id = book_.AddStyle(s);
    return id;
}

void VoucherSheetWriter::NewSheet() {
    // The previous sheet has to be finished before AddSheet, since FinishSheet works on the last
    // sheet of the book and on n_ and breaks_, which are reset below.
    if (sheets_ > 0) {
        FinishSheet();
    }
    ++sheets_;
    book_.AddSheet(sheets_ == 1 ? QStringLiteral("凭证") : QStringLiteral("凭证(%1)").arg(sheets_));
    n_ = 0;
    breaks_.clear();
}

void VoucherSheetWriter::Add(const Voucher& v) {
    if (v.lines.empty()) {
        return;
    }
    const int blocks = BlockCount(static_cast<int>(v.lines.size()), L_);
    if (lineProgress) {
        lineProgress(0, static_cast<int>(v.lines.size()));
    }
    // A voucher that would not fit in the rest of the sheet starts on a new one. With a limit of
    // 1025 and 1024 blocks written, a voucher of 2 blocks moves on whole. The test for n_ > 0
    // keeps a voucher too long for any sheet from leaving an empty sheet behind.
    if (sheets_ == 0 || (n_ > 0 && n_ + blocks > BlocksPerSheet())) {
        NewSheet();
    }
    for (int b = 0; b < blocks; ++b) {
        if (n_ >= BlocksPerSheet()) {
            NewSheet();  // a voucher longer than a sheet goes on at a block's start
        }
        // WriteBlock takes its position from n_, so n_ may be raised only afterwards.
        WriteBlock(v, b * L_, b + 1, blocks);
        ++n_;
        ++totalBlocks_;
        // At two per page a break follows each even block: after 2 blocks it is 28, and the next
        // block begins at row 29.
        if (f_.ShtsPerPg_PZ == 1 || n_ % 2 == 0) {
            breaks_.push_back(kBlockRows * n_);
        }
    }
}

void VoucherSheetWriter::WriteBlock(const Voucher& v, int first, int block, int blocks) {
    Xlsx::NewSheet& sheet = book_.Sheet(book_.SheetCount() - 1);
    // n_ still counts only the blocks before this one: with 2 written, R is 29.
    const int R = kBlockRows * n_ + 1;
    sheet.SetText(R + 1, D, QStringLiteral("记  账  凭  证"), Style(kTitle));
    sheet.SetText(R + 2, H,
                  QStringLiteral("凭证号：%1(%2/%3)").arg(Num(v.pzh)).arg(block).arg(blocks),
                  Style(kRight));
    sheet.SetText(R + 3, B, QStringLiteral("单位名称：") + dwmc_, Style(kPlain));
    sheet.SetText(R + 3, D, QStringLiteral("%1年%2月%3日").arg(v.year).arg(v.month).arg(v.day),
                  Style(kCenter));
    sheet.SetText(R + 3, H, QStringLiteral("附件数：") + Num(v.fjs), Style(kRight));
    const QString heads[] = {QStringLiteral("摘要"),       QStringLiteral("科目代码"),
                             QStringLiteral("科目名称"),   QStringLiteral("辅助科目"),
                             QStringLiteral("数量或外币"), QStringLiteral("借方金额"),
                             QStringLiteral("贷方金额")};
    for (int c = B; c <= H; ++c) {
        sheet.SetText(R + 4, c, heads[c - B], Style(kCenter));
    }
    // The last block may be short: 9 lines at 7 a block give 7 and then 2. The unused rows stay,
    // as the rows below are placed by L_ and not by count.
    const int count = std::min<int>(L_, static_cast<int>(v.lines.size()) - first);
    for (int i = 0; i < count; ++i) {
        const VoucherLine& line = v.lines[static_cast<size_t>(first + i)];
        const int row = R + 5 + i;
        sheet.SetText(row, B, line.zy, Style(kWrap));
        sheet.SetText(row, C, line.kjdm, Style(kCenter));
        sheet.SetText(row, D, line.kjkmmc, Style(kWrap));
        sheet.SetText(row, E, line.fzkmmc, Style(kWrap));
        // a line with both keeps the credit quantity
        const double sl = line.dfsl != 0 ? line.dfsl : line.jfsl;
        // Zero quantities and amounts leave the cell empty; negative ones are written.
        if (sl != 0) {
            sheet.SetNumber(row, F, sl, Style(kQuantity));
        }
        if (line.jfje != 0) {
            sheet.SetNumber(row, G, line.jfje, Style(kAmount));
        }
        if (line.dfje != 0) {
            sheet.SetNumber(row, H, line.dfje, Style(kAmount));
        }
        if (lineProgress) {
            lineProgress(first + i + 1, static_cast<int>(v.lines.size()));
        }
    }
    const bool last = block == blocks;
    // Without a totals row the signers follow the line rows directly; on the last block they move
    // down one.
    int signers = R + 5 + L_;
    if (last) {
        // the voucher's totals, summed from its lines (each amount as the line holds it)
        double jf = 0;
        double df = 0;
        // Runs over the whole voucher, not just this block, because the totals appear once, on its
        // last block.
        for (const VoucherLine& line : v.lines) {
            jf += line.jfje;
            df += line.dfje;
        }
        sheet.SetText(signers, B, QStringLiteral("  合        计"), Style(kPlain));
        if (jf != 0) {
            sheet.SetNumber(signers, G, jf, Style(kAmount));
        }
        if (df != 0) {
            sheet.SetNumber(signers, H, df, Style(kAmount));
        }
        ++signers;
    }
    sheet.SetText(signers, B, QStringLiteral("主管：") + v.zgRen, Style(kPlain));
    sheet.SetText(signers, D, SignersMiddle(v.jzRen, v.shRen), Style(kPlain));
    sheet.SetText(signers, H, QStringLiteral("制单：") + v.zdRen, Style(kRight));
    // The frame runs from the headings to the row above the signers, so it includes the totals row
    // where there is one.
    sheet.SetBorders({R + 4, B, signers - 1, H}, Xlsx::kBorderAll);
    for (int r = R; r <= R + 12; ++r) {
        sheet.SetRowHeight(r, f_.PzRowHeight);
    }
    // This block is complete, and later writes to the sheet, by the next block or the filler,
    // start at this row or below.
    sheet.ReleaseRowsBefore(R + kBlockRows);
}

void VoucherSheetWriter::FinishSheet() {
    Xlsx::NewSheet& sheet = book_.Sheet(book_.SheetCount() - 1);
    // Without the filler, vertical centring would move a lone last block to the middle of its
    // page. With 3 blocks written the filler covers rows 43 to 55, has its "." in row 55 and ends
    // with a break at 56. It is not counted in n_ or totalBlocks_.
    if (n_ % 2 == 1 && f_.PageCenterV_PZ && f_.ShtsPerPg_PZ == 2) {
        const int first = kBlockRows * n_ + 1;
        for (int r = first; r <= first + 12; ++r) {
            sheet.SetRowHeight(r, f_.PzRowHeight);
        }
        sheet.SetText(first + 12, A, QStringLiteral("."), Style(kPlain));
        breaks_.push_back(kBlockRows * (n_ + 1));
    }
    const bool allOff = !f_.CodeCol_PZ && !f_.FzCol_PZ && !f_.SLCol_PZ;
    sheet.SetColumnWidth(A, 0.35);
    // A column switched off gets width 0, though its cells are still written. B and D take up some
    // of the room only when C, E and F are all off.
    sheet.SetColumnWidth(C, f_.CodeCol_PZ ? 8 : 0);
    sheet.SetColumnWidth(E, f_.FzCol_PZ ? 15 : 0);
    sheet.SetColumnWidth(F, f_.SLCol_PZ ? 10.25 : 0);
    sheet.SetColumnWidth(B, allOff ? 24.5 : 19.5);
    sheet.SetColumnWidth(D, allOff ? 24.5 : 19.5);
    sheet.SetColumnWidth(G, 10.25);
    sheet.SetColumnWidth(H, 10.25);
    Xlsx::PageSetup& page = sheet.Page();
    // 15 points are about 5.29 mm. The left margin is set to the same only when at least two of
    // the optional columns are shown; otherwise it keeps the page's default.
    page.rightMm = 15 * kPointsToMm;
    if (int(f_.CodeCol_PZ) + int(f_.FzCol_PZ) + int(f_.SLCol_PZ) >= 2) {
        page.leftMm = 15 * kPointsToMm;
    }
    page.landscape = f_.PageOrient_PZ;
    page.centerHorizontally = f_.PageCenterH_PZ;
    page.centerVertically = f_.PageCenterV_PZ;
    page.rowBreaks = breaks_;
}

void VoucherSheetWriter::Finish() {
    // Gives the book one empty sheet when nothing was added. Call Finish once: a second call could
    // append the filler's break again.
    if (sheets_ == 0) {
        NewSheet();
    }
    FinishSheet();
}

VoucherWorkbookResult ExportPz(const VoucherWorkbookRequest& request) {
    // The outcome starts as Failed, so the early returns below need only the error text filled in
    // by the failing call.
    VoucherWorkbookResult result;
    // how many vouchers: the progress maximum and the test for none
    std::optional<qint64> count;
    const QString countSql = QStringLiteral(
        "SELECT count(*) FROM (SELECT DISTINCT year, month, pzh FROM pzGL "
        "WHERE (year = ?) AND (month >= ?) AND (month <= ?))");
    const QVariantList months{request.year, request.month1, request.month2};
    if (!ReadRows(
            request.dbFile, countSql, months, [](const DbRow&) {},
            [&](const DbRow& r) { count = r.Int(0); }, &result.error)) {
        return result;
    }
    // Decided before the output is opened, so nothing is written at request.path for empty months.
    if (!count || *count == 0) {
        result.outcome = VoucherWorkbookResult::NoVouchers;
        return result;
    }
    const int maximum = static_cast<int>(*count);
    if (request.progress) {
        request.progress(0, maximum);
    }

    Xlsx::NewWorkbook book;
    if (!book.StreamTo(request.path, &result.error)) {
        return result;
    }
    VoucherSheetWriter writer(book, request.format, request.dwmc);
    writer.lineProgress = request.lines;
    Voucher voucher;
    bool have = false;
    bool cancelled = false;
    // Writes the gathered voucher and empties the buffer for the next one. Cancellation is asked
    // for only here, after a voucher is written, so it takes effect between vouchers.
    auto flush = [&] {
        if (!have) {
            return;
        }
        if (request.detail) {
            request.detail(VoucherDetailText(voucher.year, voucher.month, voucher.pzh));
        }
        writer.Add(voucher);
        ++result.vouchers;
        if (request.progress) {
            // The maximum was counted in pzGL while the vouchers come from A4, so the position is
            // capped in case the two differ.
            request.progress(std::min(result.vouchers, maximum), maximum);
        }
        if (request.cancelled && request.cancelled()) {
            cancelled = true;
        }
        voucher.lines.clear();
        have = false;
    };
    // The first three values are for A4 and the last three for the month range in LineSql, which
    // is why the year appears twice.
    const QVariantList params{QStringLiteral("0"), QStringLiteral("z"), request.year,
                              request.year,        request.month1,      request.month2};
    const bool read = ReadRows(
        request.dbFile, LineSql(request.format.Merge_PZ, request.pzOrder), params,
        [](const DbRow&) {},
        [&](const DbRow& r) {
            // The callback returns nothing and so cannot stop the read; after a cancel the
            // remaining rows are passed over.
            if (cancelled) {
                return;
            }
            const int year = static_cast<int>(r.Int(0));
            const int month = static_cast<int>(r.Int(1));
            const qint64 pzh = r.Int(3);
            // All three fields are compared because a number can recur in another month: 12 of
            // month 1 and 12 of month 2 are separate vouchers.
            if (have && (year != voucher.year || month != voucher.month || pzh != voucher.pzh)) {
                flush();
                if (cancelled) {
                    return;
                }
            }
            // Only the first row of a voucher sets the head fields; differing values in its later
            // rows are ignored.
            if (!have) {
                voucher.year = year;
                voucher.month = month;
                voucher.day = static_cast<int>(r.Int(2));
                voucher.pzh = pzh;
                voucher.fjs = r.Int(4);
                voucher.zgRen = r.Text(5);
                voucher.jzRen = r.Text(6);
                voucher.shRen = r.Text(7);
                voucher.zdRen = r.Text(8);
                have = true;
            }
            VoucherLine line;
            line.zy = r.Text(9);
            line.kjdm = r.Text(10);
            line.kjkmmc = r.Text(11);
            line.fzkmmc = r.Text(12);
            line.jfsl = r.Double(13);
            line.dfsl = r.Double(14);
            line.jfje = r.Double(15);
            line.dfje = r.Double(16);
            voucher.lines.push_back(std::move(line));
        },
        &result.error);
    if (!read) {
        return result;
    }
    if (!cancelled) {
        // No later row follows the last voucher to trigger its writing, so it is flushed here. A
        // cancel during this flush still counts.
        flush();
    }
    // Returns before Finish and Save. result.vouchers keeps the number written so far, while
    // blocks and sheets stay 0.
    if (cancelled) {
        result.outcome = VoucherWorkbookResult::Cancelled;
        return result;
    }
    // Comes before the counts are read, since it may add the only sheet.
    writer.Finish();
    result.blocks = writer.Blocks();
    result.sheets = writer.Sheets();
    if (!book.Save(request.path, &result.error)) {
        return result;
    }
    result.outcome = VoucherWorkbookResult::Written;
    return result;
}

}  // namespace ExpVouchers
