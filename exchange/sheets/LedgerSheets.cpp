/*
 * Lays out ledger sheets row by row while keeping only the running balance and the last row. The
 * base writer fixes the sequence: Begin writes the head block, Add takes each query row, and End
 * appends cumulative rows and sets the page. Subclasses supply the head, row, cumulative and
 * layout steps, writing through helpers that place cells on the current row and NextRow, which
 * closes it. Begin does not reset the kept balance or last row, so a writer serves one sheet.
 */
#include "exchange/sheets/LedgerSheets.h"

#include "core/workbook/NewWorkbook.h"

namespace ExpSheets {

using Xlsx::HAlign;
using Xlsx::VAlign;

namespace {

const QString kCumulative = QStringLiteral("累    计");

// Any setting other than 2 or 3, including 0, gives four decimals.
QString DecimalsFormat(int decimals) {
    switch (decimals) {
        case 2:
            return QStringLiteral("#,##0.00");
        case 3:
            return QStringLiteral("#,##0.000");
        default:
            return QStringLiteral("#,##0.0000");
    }
}

}  // namespace

QString SideText(int fx) {
    return fx == 0 ? QStringLiteral("余额方向：借方") : QStringLiteral("余额方向：贷方");
}

// The comparison is exact and respects case, so "a4" gives 0 and leaves the page's paper unset.
int PaperCode(const QString& paper) {
    static const std::pair<const char*, int> papers[] = {
        {"A3", 8}, {"A4", 9}, {"A5", 11}, {"B4", 12}, {"B5", 13}};
    for (const auto& [name, code] : papers) {
        if (paper == QLatin1String(name)) {
            return code;
        }
    }
    return 0;
}

int MxSLKind(int accountSx, bool itemForeign) {
    if (itemForeign) {
        return 2;
    }
    return accountSx == 4 ? 1 : 0;
}

// The two parts add independently: attribute 2 with a foreign-currency item gives 1 + 2 = 3, any
// other attribute with such an item gives 2.
int RjzKind(int accountSx, bool itemForeign) {
    return (accountSx == 2 ? 1 : 0) + (itemForeign ? 2 : 0);
}

// ---------------------------------------------------------------------------------------------
// LedgerSheetWriter

LedgerSheetWriter::LedgerSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet,
                                     LedgerSheetHead head, LedgerSheetRun run, ExpSheet kind)
    : book_(book),
      sheet_(sheet),
      head_(std::move(head)),
      run_(std::move(run)),
      sf_(run_.format.Sheet(kind)),
      styles_(1024, -1) {
    // Indexed by the Format enum, so its order and this table must change together. The settings
    // are read from run_, as the `run` parameter has been moved from.
    formats_[kNoFormat] = QString();
    formats_[kAmount] = Xlsx::kAmountFormat;
    formats_[kQuantity] = DecimalsFormat(run_.format.DotSL_MX_SL);
    formats_[kPrice] = DecimalsFormat(run_.format.DotDJ_MX_SL);
}

LedgerSheetWriter::~LedgerSheetWriter() = default;

int LedgerSheetWriter::Style(const Look& look) {
    // Packs a look into ten bits, which is why styles_ has 1024 places: two flags, two bits each
    // for h and v, wrap, box, and two bits for the format. Box with kAmount contributes 128 + 256
    // = 384. A fifth alignment or format value would overflow its two bits.
    const unsigned key = (look.defaultFont ? 1u : 0u) | (look.title ? 2u : 0u) |
                         (static_cast<unsigned>(look.h) << 2) |
                         (static_cast<unsigned>(look.v) << 4) | (look.wrap ? 64u : 0u) |
                         (look.box ? 128u : 0u) | (static_cast<unsigned>(look.format) << 8);
    int& id = styles_[key];
    if (id < 0) {
        Xlsx::CellStyle s;
        if (!look.defaultFont) {
            s.fontName = sf_.fontName;
        }
        // A title in the workbook's font still gets an explicit size, taken from the sheet's: a
        // sheet size of 10 makes it 17.
        if (!look.defaultFont || look.title) {
            s.fontSize = sf_.fontSize + (look.title ? 7 : 0);
        }
        s.bold = look.title;
        s.hAlign = look.h;
        s.vAlign = look.v;
        s.wrap = look.wrap;
        s.borders = look.box ? Xlsx::kBorderAll : Xlsx::kNoBorder;
        s.numberFormat = formats_[look.format];
        id = book_.AddStyle(s);
    }
    return id;
}

// The forms ending in At take the row explicitly. The head block needs them, because row_ already
// stands on the first data row while the head is written.
void LedgerSheetWriter::NumberAt(int row, int col, double value, const Look& look) {
    sheet_.SetNumber(row, col, value, Style(look));
}

void LedgerSheetWriter::TextAt(int row, int col, const QString& text, const Look& look) {
    sheet_.SetText(row, col, text, Style(look));
}

void LedgerSheetWriter::BlankAt(int row, int col, const Look& look) {
    sheet_.SetBlank(row, col, Style(look));
}

void LedgerSheetWriter::Number(int col, double value, const Look& look) {
    NumberAt(row_, col, value, look);
}

void LedgerSheetWriter::Text(int col, const QString& text, const Look& look) {
    TextAt(row_, col, text, look);
}

// Empty text becomes a blank cell that still carries the style, so the table's borders have no
// gap.
void LedgerSheetWriter::Utf8(int col, const QByteArray& text, const Look& look) {
    if (text.isEmpty()) {
        Blank(col, look);
    } else {
        sheet_.SetTextUtf8(row_, col, text, Style(look));
    }
}

void LedgerSheetWriter::Blank(int col, const Look& look) {
    BlankAt(row_, col, look);
}

void LedgerSheetWriter::Triple(int col, bool shown, double sl, double dj, double je,
                               const Look& qty, const Look& price, const Look& amount) {
    if (shown) {
        Number(col, sl, qty);
        Number(col + 1, dj, price);
        Number(col + 2, je, amount);
    } else {
        Blank(col, qty);
        Blank(col + 1, price);
        Blank(col + 2, amount);
    }
}

// The height is set before the row is released; once released, no more cells of that row may be
// written. Callers therefore finish all columns first.
void LedgerSheetWriter::NextRow() {
    sheet_.SetRowHeight(row_, sf_.rowHeight);
    sheet_.ReleaseRowsBefore(row_ + 1);
    ++row_;
}

void LedgerSheetWriter::SetWidths(const std::vector<std::pair<int, double>>& widths) {
    for (const auto& [col, width] : widths) {
        sheet_.SetColumnWidth(col, width);
    }
}

void LedgerSheetWriter::Begin(int rowCount) {
    maximum_ = std::max(rowCount, 0);
    position_ = 0;
    if (run_.progress) {
        run_.progress(0, maximum_);
    }
    // Asked here rather than in the constructor, where a virtual call would not reach the
    // subclass: a sheet with two head rows starts its data at row 6 instead of 5.
    row_ = FirstDataRow();
    WriteHead();
    // Starts at row 2, so the title row with its larger font is not forced to the sheet's row
    // height.
    for (int r = 2; r <= LastHeadRow(); ++r) {
        sheet_.SetRowHeight(r, sf_.rowHeight);
    }
    sheet_.ReleaseRowsBefore(FirstDataRow());
}

void LedgerSheetWriter::Add(const LedgerRow& row) {
    // Carried-forward and voucher rows renew the kept balance; month and cumulative totals (8 and
    // 9) do not. This precedes WriteRow, so a voucher balance of 500 is what a following total row
    // can show.
    if (row.flag <= 3) {
        keptSl_ = row.yesl;
        keptDj_ = row.yedj;
        keptJe_ = row.yeje;
    }
    WriteRow(row);
    // Stored after WriteRow, so during that call last_ is still the previous row. The copy is
    // needed because the caller may refill its row.
    last_ = row;
    haveRows_ = true;
    ++position_;
    if (run_.progress) {
        // More rows than announced push the maximum along: the eleventh of ten reports 11 of 11.
        run_.progress(position_, std::max(maximum_, position_));
    }
}

void LedgerSheetWriter::End() {
    // the cumulative rows up to the export's last month (an export of months 1 to 6 never
    // shows June's totals as July's), after the last row's month; none without rows
    if (run_.format.AddTo12LJ && haveRows_) {
        // With a last row in month 4 and an export to month 6, this writes months 5 and 6. Without
        // the haveRows_ test an empty ledger would start at month 1, since last_.month is still 0.
        for (int month = last_.month + 1; month <= std::min(run_.lastMonth, 12); ++month) {
            WriteCumulative(month);
        }
    }
    sheet_.SetRowHeight(row_, sf_.rowHeight);  // one row below the table
    WriteLayout();
    Xlsx::PageSetup& page = sheet_.Page();
    page.titleFirstRow = 1;
    page.titleLastRow = LastHeadRow();
    // Code 0 means the setting names no known paper, and the page keeps what it had.
    if (const int paper = PaperCode(sf_.paper)) {
        page.paperCode = paper;
    }
    page.landscape = sf_.pageOrient;
    if (sf_.pageCenterH) {
        page.centerHorizontally = true;
    }
    if (sf_.pageCenterV) {
        page.centerVertically = true;
    }
    sheet_.ReleaseRowsBefore(row_ + 1);
    // Fewer rows than announced still finish at the full count: ten announced and eight added end
    // at 10 of 10.
    maximum_ = std::max(maximum_, position_);
    if (run_.progress) {
        run_.progress(maximum_, maximum_);
    }
}

// ---------------------------------------------------------------------------------------------
// 总分类账 (month and cumulative rows)

ZzSheetWriter::ZzSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, LedgerSheetHead head,
                             LedgerSheetRun run)
    : LedgerSheetWriter(book, sheet, std::move(head), std::move(run), ExpSheet::ZZ) {}

void ZzSheetWriter::WriteHead() {
    TextAt(1, 7, QStringLiteral("总分类账"), {.title = true, .h = HAlign::Center});
    TextAt(2, 2, QStringLiteral("单位名称：") + head_.dwmc, {});
    // Set while the head is written, so AccountText() is empty until Begin has run.
    accountText_ = QStringLiteral("会计科目：") + head_.dm + u' ' + head_.mc;
    TextAt(3, 2, accountText_, {});
    TextAt(3, 10, SideText(head_.fx), {.h = HAlign::Right});
    const char* heads[] = {"年", "月", "日", "凭证号", "附件", "摘要", "借方", "贷方", "余额"};
    for (int i = 0; i < 9; ++i) {
        TextAt(4, 2 + i, QString::fromUtf8(heads[i]), {.h = HAlign::Center, .box = true});
    }
}

void ZzSheetWriter::WriteRow(const LedgerRow& row) {
    // Returning before NextRow leaves row_ where it is, so skipped vouchers make no gaps. Add
    // still counts the row and stores it in last_.
    if (row.flag == 3) {
        return;  // voucher rows move the kept balance only
    }
    const Look box{.box = true};
    const Look amount{.box = true, .format = kAmount};
    Number(2, row.year, box);
    Number(3, row.month, box);
    Blank(4, box);
    Blank(5, box);
    Blank(6, box);
    Utf8(7, row.zy, {.h = HAlign::Center, .box = true});
    Number(8, row.jfje, amount);
    Number(9, row.dfje, amount);
    // Takes the kept balance, not the row's own yeje, so a total row shows the balance of the
    // latest carried-forward or voucher row.
    Number(10, keptJe_, amount);
    NextRow();
}

// Repeats the amounts of the last query row, whatever its flag, and only the month changes. They
// are running totals when the query ends on a cumulative row.
void ZzSheetWriter::WriteCumulative(int month) {
    const Look box{.box = true};
    const Look amount{.box = true, .format = kAmount};
    Number(2, last_.year, box);
    Number(3, month, box);
    Blank(4, box);
    Blank(5, box);
    Blank(6, box);
    Text(7, kCumulative, {.h = HAlign::Center, .box = true});
    Number(8, last_.jfje, amount);
    Number(9, last_.dfje, amount);
    Number(10, keptJe_, amount);
    NextRow();
}

// With NO_Fjs column 6 gets width 0, but its cells are still written, so the columns after it keep
// their numbers.
void ZzSheetWriter::WriteLayout() {
    SetWidths({{1, 1},
               {2, 3.5},
               {3, 2.75},
               {4, 2.75},
               {5, 4.5},
               {6, FWidth()},
               {7, 22.5},
               {8, 11.25},
               {9, 11.25},
               {10, 11.25}});
}

// ---------------------------------------------------------------------------------------------
// The three-column ledger

Mx3LSheetWriter::Mx3LSheetWriter(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet,
                                 LedgerSheetHead head, LedgerSheetRun run, int kind)
    : LedgerSheetWriter(book, sheet, std::move(head), std::move(run), ExpSheet::MX_3L),
      kind_(kind == 0 || kind == 2 ? kind : 1) {}

void Mx3LSheetWriter::WriteHead() {
    TextAt(1, 7, kind_ == 0 ? QStringLiteral("总分类账") : QStringLiteral("明细分类账"),
           {.title = true, .h = HAlign::Center});
    TextAt(2, 2, QStringLiteral("单位名称：") + head_.dwmc, {});
    accountText_ = QStringLiteral("会计科目：") + head_.dm + u' ' + head_.mc;
    // Only kind 2 adds the item's name to the account text, and so to what AccountText() returns.
    if (kind_ == 2) {
        accountText_ += QStringLiteral("－－") + head_.itemMc;
    }
    TextAt(3, 2, accountText_, {});
    TextAt(3, 10, SideText(head_.fx), {.h = HAlign::Right});
    const char* heads[] = {"年", "月", "日", "凭证号", "附件", "摘要", "借方", "贷方", "余额"};
    for (int i = 0; i < 9; ++i) {
        TextAt(4, 2 + i, QString::fromUtf8(heads[i]),
               {.h = HAlign::Center, .v = VAlign::Center, .box = true});
    }
}

void Mx3LSheetWriter::WriteRow(const LedgerRow& row) {
    const Look centred{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    const Look amount{.v = VAlign::Center, .box = true, .format = kAmount};
    // Total rows belong to no single day or voucher, so day, voucher number, attachments and
    // balance stay blank on them, and the summary is centred.
    const bool total = row.flag >= 8;
    Number(2, row.year, centred);
    Number(3, row.month, centred);
    if (total) {
        Blank(4, centred);
        Blank(5, centred);
        Blank(6, centred);
    } else {
        Number(4, row.day, centred);
        Number(5, static_cast<double>(row.pzh), centred);
        Number(6, static_cast<double>(row.fjs), centred);
    }
    Utf8(7, row.zy,
         {.h = total ? HAlign::Center : HAlign::General,
          .v = VAlign::Center,
          .wrap = true,
          .box = true});
    // Only an exact zero is left blank; negative amounts are written.
    row.jfje != 0 ? Number(8, row.jfje, amount) : Blank(8, amount);
    row.dfje != 0 ? Number(9, row.dfje, amount) : Blank(9, amount);
    total ? Blank(10, amount) : Number(10, row.yeje, amount);
    NextRow();
}

// Unlike the query's total rows, these show the kept balance, and zero amounts are written as
// numbers.
void Mx3LSheetWriter::WriteCumulative(int month) {
    const Look centred{.h = HAlign::Center, .v = VAlign::Center, .box = true};
    const Look amount{.v = VAlign::Center, .box = true, .format = kAmount};
    Number(2, last_.year, centred);
    Number(3, month, centred);
    Blank(4, centred);
    Blank(5, centred);
    Blank(6, centred);
    Text(7, kCumulative, centred);
    Number(8, last_.jfje, amount);
    Number(9, last_.dfje, amount);
    Number(10, keptJe_, amount);
    NextRow();
}

// These widths repeat those of ZzSheetWriter; a change there does not reach this sheet.
void Mx3LSheetWriter::WriteLayout() {
    SetWidths({{1, 1},
               {2, 3.5},
               {3, 2.75},
               {4, 2.75},
               {5, 4.5},
               {6, FWidth()},
               {7, 22.5},
               {8, 11.25},
               {9, 11.25},
               {10, 11.25}});
}

// ---------------------------------------------------------------------------------------------
// The writers over rows in memory

namespace {

// Runs the whole sequence for any writer. The account text is returned by value, since the writer
// that owns it ends with the calling function.
QString WriteAll(LedgerSheetWriter& writer, const std::vector<LedgerRow>& rows) {
    writer.Begin(static_cast<int>(rows.size()));
    for (const LedgerRow& row : rows) {
        writer.Add(row);
    }
    writer.End();
    return writer.AccountText();
}

}  // namespace

// The writer takes its own copies of `head` and `run`, so the caller can reuse both for the next
// sheet.
QString WriteZzSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                     const LedgerSheetRun& run, const std::vector<LedgerRow>& rows) {
    ZzSheetWriter writer(book, sheet, head, run);
    return WriteAll(writer, rows);
}

QString WriteMx3LSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                       const LedgerSheetRun& run, int kind, const std::vector<LedgerRow>& rows) {
    Mx3LSheetWriter writer(book, sheet, head, run, kind);
    return WriteAll(writer, rows);
}

QString WriteMxSLSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                       const LedgerSheetRun& run, int kind, const std::vector<LedgerRow>& rows) {
    MxSLSheetWriter writer(book, sheet, head, run, kind);
    return WriteAll(writer, rows);
}

QString WriteRjzSheet(Xlsx::NewWorkbook& book, Xlsx::NewSheet& sheet, const LedgerSheetHead& head,
                      const LedgerSheetRun& run, int kind, const std::vector<LedgerRow>& rows) {
    RjzSheetWriter writer(book, sheet, head, run, kind);
    return WriteAll(writer, rows);
}

}  // namespace ExpSheets
