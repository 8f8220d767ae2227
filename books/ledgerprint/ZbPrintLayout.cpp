/*
 * Lays out ledger pages as text and lines on a PrintSheet, for the printer and the preview alike.
 * ZbFormOf picks a form number, and that number decides the title, the column widths and which
 * column takes which figure. CountZbRows must have filled the account's counts before DrawZbPage
 * runs, and ComputeZbGeometry must have measured for the same form and settings. DrawZbPage then
 * takes each row of the page through ZbRowCells and adds the headings and rules. Columns, rows and
 * pages are all numbered from 1.
 */
#include "books/ledgerprint/ZbPrintLayout.h"

#include <algorithm>
#include <cmath>

#include "core/base/Codes.h"
#include "core/print/FitText.h"
#include "core/text/Rounding.h"

namespace {

const QString kHan = QStringLiteral("汉");
const QString kDebit = QStringLiteral("借");
const QString kCredit = QStringLiteral("贷");
const QString kLevel = QStringLiteral("平");
const QString kCumulative = QStringLiteral("累    计");

// DrawZbCellText casts these to FitAlign, so their values must keep matching that enum.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentre = 2;

// Where a form puts the figures of a row: column numbers, 0 where the form has none.
struct ZbColumnsOfForm {
    int jfsl = 0, jfdj = 0, jfje = 0;
    int dfsl = 0, dfdj = 0, dfje = 0;
    int direction = 0;
    int yesl = 0, yedj = 0, yeje = 0;
    int dw = 0, q1 = 0, q2 = 0;  // counter-party, bill kind, bill number
};

// The numbers are positions in the list ZbColumnChars returns for the same form, so the two must
// change together. In form 8, for instance, the balance is column 12, the last of its 12 widths.
ZbColumnsOfForm ColumnsOf(int form) {
    ZbColumnsOfForm c;
    if (ZbHasFigures(form)) {
        c.jfsl = 6;
        c.jfdj = 7;
        c.jfje = 8;
        c.dfsl = 9;
        c.dfdj = 10;
        c.dfje = 11;
        c.direction = 12;
        c.yesl = 13;
        c.yedj = 14;
        c.yeje = 15;
    } else if (form == 8) {
        c.dw = 6;
        c.q1 = 7;
        c.q2 = 8;
        c.jfje = 9;
        c.dfje = 10;
        c.direction = 11;
        c.yeje = 12;
    } else {
        c.jfje = 6;
        c.dfje = 7;
        c.direction = 8;
        c.yeje = 9;
    }
    return c;
}

// "%14.2n" and "%12.4n", without the padding (every figure is drawn in a box of its own).
QString Amount(double value) {
    return FormatNumber(value, 0, 2);
}
QString Figure(double value) {
    return FormatNumber(value, 0, 4);
}
// Blank for a value that rounds to 0.
QString AmountOrBlank(double value) {
    return ToCents(value) == 0 ? QString() : Amount(value);
}
QString FigureOrBlank(double value) {
    return RoundTo(value, 4) == 0.0 ? QString() : Figure(value);
}

// Format("%<width>s"): the text right-aligned in `width` characters.
QString Padded(int value, int width) {
    // A longer number is not cut: 12345 in a width of 4 keeps all five digits.
    return QString::number(value).rightJustified(width, u' ');
}

bool IsTotal(int flag) {
    return flag == ToCode(LedgerFlag::MonthTotal) || flag == ToCode(LedgerFlag::Cumulative);
}

// Cuts towards zero, so -2.5 becomes -2; this matters for the negative offsets of a table larger
// than its page.
int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}

}  // namespace

// The order of the tests decides mixed cases. In the item ledger the two quantity kinds come
// first, so such an account gets form 6 even when fzSx is set. In the journal a nonzero fzSx wins
// over the Journal kind, giving form 5 and not 8.
int ZbFormOf(LedgerPrintKind kind, int kmSx, int fzSx) {
    const bool holder = kmSx == ToCode(Kjsx::Account) || kmSx == ToCode(Kjsx::Journal);
    switch (kind) {
        case LedgerPrintKind::GeneralLedger:
            return 1;
        case LedgerPrintKind::DetailLedger:
            return 2;
        case LedgerPrintKind::ItemLedger:
            if (kmSx == ToCode(Kjsx::GoodsWithQuantity) || kmSx == ToCode(Kjsx::FixedAssetCost)) {
                return 6;
            }
            if (fzSx != 0) {
                return holder ? 5 : 7;
            }
            return holder ? 3 : 4;
        case LedgerPrintKind::Journal:
            if (fzSx != 0) {
                return 5;
            }
            return kmSx == ToCode(Kjsx::Journal) ? 8 : 3;
    }
    return 2;
}

QString ZbFormTitle(int form) {
    switch (form) {
        case 1:
            return QStringLiteral("   总分类账   ");
        case 3:
            return QStringLiteral("日记账「Ⅰ式」");
        case 5:
            return QStringLiteral("日记账「外币」");
        case 6:
            return QStringLiteral("  数量明细账  ");
        case 7:
            return QStringLiteral("  外币明细账  ");
        case 8:
            return QStringLiteral("日记账「Ⅱ式」");
        // Forms 2 and 4 share this title, as does any number not listed.
        default:
            return QStringLiteral("  明细分类账  ");
    }
}

bool ZbHasFigures(int form) {
    return form >= 5 && form <= 7;
}

// Widths are counted in widths of the character 汉 and leave out the one-character gap that each
// column also takes. The number of entries is the form's column count.
std::vector<int> ZbColumnChars(int form) {
    if (ZbHasFigures(form)) {
        return {1, 1, 1, 2, 10, 8, 8, 8, 8, 8, 8, 1, 8, 8, 8};
    }
    if (form == 8) {
        return {1, 1, 1, 2, 10, 10, 5, 5, 8, 8, 1, 8};
    }
    return {1, 1, 1, 2, 10, 8, 8, 1, 8};
}

// Each column adds its gap of one character. For form 2 the widths sum to 40 and the nine gaps
// make it 49, which is the table width ComputeZbGeometry reaches in units of charW.
int ZbTableChars(int form) {
    const std::vector<int> chars = ZbColumnChars(form);
    int total = 0;
    for (int c : chars) {
        total += c + 1;
    }
    return total;
}

// The debit and credit figures and the side come from the very last row, while the balance is
// looked for further back, because total rows need not carry it.
ZbFillUp ZbFillUpValues(int count, const ZbRowAt& row, int form) {
    ZbFillUp f;
    if (count <= 0) {
        return f;
    }
    const ZbRow last = row(count);
    f.jfje = Amount(last.jfje);
    f.dfje = Amount(last.dfje);
    f.direction = last.kjfx != 0 ? kCredit : kDebit;
    const bool figures = ZbHasFigures(form);
    if (figures) {
        f.jfsl = Figure(last.jfsl);
        f.jfdj = Figure(last.jfdj);
        f.dfsl = Figure(last.dfsl);
        f.dfdj = Figure(last.dfdj);
    }
    // Back over the month's total rows to the balance after the month's last movement.
    int n = count;
    ZbRow at = last;
    // The balance is taken before the stop test, so the row that ends the walk supplies it. With
    // rows 3 (voucher), 4 (month total) and 5 (cumulative) of one month, the walk goes 5, 4, 3 and
    // keeps row 3's balance. If the month has only total rows, the row before them, from an
    // earlier month, supplies it.
    while (true) {
        f.yeje = Amount(at.yeje);
        if (figures) {
            f.yesl = Figure(at.yesl);
            f.yedj = Figure(at.yedj);
        }
        if (at.flag < ToCode(LedgerFlag::MonthTotal) || at.month != last.month || n <= 1) {
            break;
        }
        // The test above stops at n = 1, so row 0 is never asked for.
        at = row(--n);
    }
    return f;
}

// Gives each month the balance of its last row that is no total, and carries it over months
// without one. With 300 in February and 450 in May, January stays empty, February to April show
// 300 and May to December show 450.
std::array<QString, 12> ZbMonthBalances(int count, const ZbRowAt& row) {
    std::array<QString, 12> balances;
    std::array<double, 12> last{};
    // Kept apart from the values because a balance of 0 is a real one: it must print and be
    // carried on, not pass for a month without rows.
    std::array<bool, 12> found{};
    for (int n = 1; n <= count; ++n) {
        const ZbRow r = row(n);
        // Later rows overwrite earlier ones, so the rows have to come in ledger order. The month
        // test also guards the array index.
        if (r.flag <= ToCode(LedgerFlag::Voucher) && r.month >= 1 && r.month <= 12) {
            last[static_cast<size_t>(r.month - 1)] = r.yeje;
            found[static_cast<size_t>(r.month - 1)] = true;
        }
    }
    for (size_t m = 0; m < balances.size(); ++m) {
        if (found[m]) {
            balances[m] = Amount(last[m]);
        } else if (m > 0) {
            balances[m] = balances[m - 1];
        }
    }
    return balances;
}

bool ZbFillsUp(const ZbPrintSettings& settings) {
    return settings.addTo12LJ && settings.month2 == 12;
}

void CountZbRows(ZbAccount* account, int dataRows, int lastMonth, const ZbPrintSettings& s) {
    // An account without rows gets no fill-up rows either, and its rowCount of 0 is what makes
    // DrawZbPage show the no-data note.
    if (dataRows <= 0) {
        account->dataRows = account->fillUpRows = account->rowCount = account->pageCount = 0;
        return;
    }
    account->dataRows = dataRows;
    // One row for each month after the last one with data: a last month of 10 gives 2 rows, 12
    // gives none. A month outside 1 to 12 gives none as well.
    account->fillUpRows = ZbFillsUp(s) && lastMonth >= 1 && lastMonth <= 12 ? 12 - lastMonth : 0;
    account->rowCount = dataRows + account->fillUpRows;
    const int perPage = std::max(1, s.lnsPerPg);
    // Rounds up, so a part-filled page counts: 27 rows at 25 a page give (27 + 24) / 25 = 2.
    account->pageCount = (account->rowCount + perPage - 1) / perPage;
}

ZbGeometry ComputeZbGeometry(int form, const ZbPrintSettings& s, const ZbTargetMeasures& t) {
    ZbGeometry g;
    const PrintTextMetrics& m = *t.metrics;
    const bool printer = t.target == ZbTarget::Printer;
    // One character's width and height are the units of the whole layout. They are measured on the
    // target itself, so preview and printer each get their own pixel sizes.
    g.charW = m.TextWidth(kHan, s.fontSize);
    g.lineH = m.TextHeight(kHan, s.fontSize);
    g.penWidth = printer ? 2 : 1;
    // Margins: the printer's pixels to the nearest (a half to the even one), the preview's cut.
    const auto pixels = [&](int mm, int ppi) {
        // At 96 pixels an inch, 15 mm is 56.69 pixels: 56 in the preview, while the printer's
        // rounding would give 57.
        const double exact = ppi * double(mm) / 25.4;
        return printer ? RoundToPixel(exact) : Trunc(exact);
    };
    if (!s.centerW) {
        g.offX = pixels(s.leftMm, t.ppiX);
    }
    if (!s.centerH) {
        g.offY = pixels(s.topMm, t.ppiY);
    }
    const std::vector<int> chars = ZbColumnChars(form);
    g.columns = static_cast<int>(chars.size());
    int x = 0;
    // Columns are first placed from 0, since centring needs the total width before the offset is
    // known. The pitch is the column's width plus one character; in every form column 5 starts 9
    // characters in.
    for (int i = 1; i <= g.columns; ++i) {
        g.colW[i] = chars[static_cast<size_t>(i - 1)] * g.charW;
        g.colX[i] = x;
        x += g.colW[i] + g.charW;
    }
    g.tableW = x;
    // Two lines a row plus 11 for the headings and spacing: 25 rows give 61 lines. The full row
    // count is used even for a short last page, so that every page starts at the same height.
    g.tableH = (2 * s.lnsPerPg + 11) * g.lineH;
    if (s.centerW) {
        // A table wider than the page gets a negative offset and runs over both edges by about the
        // same amount.
        g.offX = Trunc((t.pageWidth - g.tableW) / 2.0);
    }
    if (s.centerH) {
        g.offY = Trunc((t.pageHeight - g.tableH) / 2.0);
    }
    for (int i = 1; i <= g.columns; ++i) {
        g.colX[i] += g.offX;
    }
    return g;
}

int ZbLineY(const ZbGeometry& g, int n, bool isRow, bool noHalf) {
    if (isRow) {
        n = 2 * n + 9;
    }
    int y = (n - 1) * g.lineH + g.offY;
    if (!noHalf) {
        y -= g.lineH / 2;
    }
    return y;
}

void DrawZbCellText(PrintSheet& sheet, const PrintTextMetrics& metrics, int width, int x, int y,
                    int align, const QString& text, int size) {
    DrawFitText(sheet, metrics, width, x, y, size, text, static_cast<FitAlign>(align),
                FitRounding::Truncate);
}

// Fills the cells of one row, either from ledger data or from the account's fill-up values.
// `rowNo` counts through the account and decides which of the two it is; `line` counts on the page
// and is what column 1 prints, so that number starts again at 1 on every page.
ZbRowTexts ZbRowCells(const ZbPrintSettings& s, int form, const ZbAccount& account,
                      const ZbRow& row, int rowNo, int line) {
    ZbRowTexts t;
    const ZbColumnsOfForm c = ColumnsOf(form);
    const bool figures = ZbHasFigures(form);
    t.text[1] = Padded(line, 2);
    t.align = {};  // left, unless said below
    for (int col : {c.jfsl, c.jfdj, c.jfje, c.dfsl, c.dfdj, c.dfje, c.yesl, c.yedj, c.yeje}) {
        if (col > 0) {
            t.align[static_cast<size_t>(col)] = kRight;
        }
    }
    // Needs no test for 0, as every form has a direction column.
    t.align[static_cast<size_t>(c.direction)] = kCentre;
    // Figures for a column the form lacks are dropped here, so the code below can offer every
    // value without asking for the form.
    const auto put = [&](int col, const QString& text) {
        if (col > 0) {
            t.text[static_cast<size_t>(col)] = text;
        }
    };
    if (rowNo > account.dataRows) {
        // A fill-up row: 累计 of a month after the last one, up to December.
        const ZbFillUp& f = account.fillUp;
        // Counts back from December: with 30 data rows and 2 fill-up rows, row 31 gives 12 - (32 -
        // 31) = 11 and row 32 gives 12.
        t.text[2] = Padded(12 - (account.rowCount - rowNo), 2);
        t.text[5] = kCumulative;
        t.align[5] = kCentre;
        put(c.direction, f.direction);
        put(c.jfje, f.jfje);
        put(c.dfje, f.dfje);
        put(c.yeje, f.yeje);
        if (figures) {
            put(c.jfsl, f.jfsl);
            put(c.jfdj, f.jfdj);
            put(c.dfsl, f.dfsl);
            put(c.dfdj, f.dfdj);
            put(c.yesl, f.yesl);
            put(c.yedj, f.yedj);
        }
        return t;
    }
    const bool voucher = row.flag == ToCode(LedgerFlag::Voucher);
    t.text[2] = Padded(row.month, 2);
    // Other rows leave day and voucher number blank; their summary is centred below instead of
    // left-aligned.
    if (voucher) {
        t.text[3] = Padded(row.day, 2);
        t.text[4] = Padded(row.pzh, 4);
    }
    t.text[5] = row.zy;
    t.align[5] = voucher ? kLeft : kCentre;
    QString direction = row.kjfx == 0 ? kDebit : kCredit;
    // 平 replaces the side only on rows that are no totals; a total row keeps 借 or 贷 even when its
    // balance is 0.
    if (!IsTotal(row.flag) && ToCents(row.yeje) == 0) {
        direction = kLevel;
    }
    put(c.direction, direction);
    put(c.jfje, AmountOrBlank(row.jfje));
    put(c.dfje, AmountOrBlank(row.dfje));
    // Unlike the debit and credit amounts, a zero balance is printed and not left blank.
    QString balance = Amount(row.yeje);
    if (row.flag == ToCode(LedgerFlag::Cumulative)) {
        balance.clear();
    } else if (row.flag == ToCode(LedgerFlag::MonthTotal)) {
        // The totals-only general ledger shows the month's closing balance on its 月计 row.
        const bool monthEnd = form == 1 && s.zzHz && row.month >= 1 && row.month <= 12;
        // Reads account.monthBal, so it must already hold the texts of ZbMonthBalances; otherwise
        // the month total shows an empty balance.
        balance = monthEnd ? account.monthBal[static_cast<size_t>(row.month - 1)] : QString();
    }
    put(c.yeje, balance);
    if (figures) {
        put(c.jfsl, FigureOrBlank(row.jfsl));
        put(c.jfdj, FigureOrBlank(row.jfdj));
        put(c.dfsl, FigureOrBlank(row.dfsl));
        put(c.dfdj, FigureOrBlank(row.dfdj));
        put(c.yesl, FigureOrBlank(row.yesl));
        put(c.yedj, FigureOrBlank(row.yedj));
    }
    put(c.dw, row.fzkmmc2);
    put(c.q1, row.qtxx1);
    put(c.q2, row.qtxx2);
    return t;
}

QString ZbNoDataText(const QString& title) {
    return QStringLiteral("【") + title + QStringLiteral("】没有数据！");
}

namespace {

// DrawZbColumnHeads: the heads of the form and the rules of a page of `rows` rows.
void DrawZbColumnHeads(PrintSheet& sheet, const PrintTextMetrics& m, const ZbPrintSettings& s,
                       int form, const ZbGeometry& g, int rows) {
    const int size = s.fontSize;
    const auto y = [&](int line) { return ZbLineY(g, line, false, false); };
    // A "narrow" head sits inside its column as the row texts do; the others span it.
    const auto narrow = [&](int col, int line, int align, const QString& text) {
        DrawZbCellText(sheet, m, g.colW[col], g.colX[col] + g.charW - 4, y(line), align, text,
                       size);
    };
    const auto wide = [&](int col, int line, int align, const QString& text) {
        DrawZbCellText(sheet, m, g.colW[col], g.colX[col], y(line), align, text, size);
    };
    narrow(1, 7, kLeft, QStringLiteral("行"));
    narrow(1, 9, kLeft, QStringLiteral("号"));
    // The year spans the month and day columns together with the gap between them.
    DrawZbCellText(sheet, m, g.colW[2] + g.colW[3] + g.charW, g.colX[2] + g.charW - 4, y(7), kRight,
                   QString::number(s.year) + QStringLiteral("年"), size);
    narrow(2, 9, kLeft, QStringLiteral("月"));
    narrow(3, 9, kLeft, QStringLiteral("日"));
    narrow(4, 7, kRight, QStringLiteral("凭证"));
    narrow(4, 9, kCentre, QStringLiteral("号"));
    narrow(5, 8, kCentre, QStringLiteral("摘    要"));
    const auto sides = [&](int col) {
        narrow(col, 7, kRight, kDebit);
        narrow(col, 8, kRight, QStringLiteral("或"));
        narrow(col, 9, kRight, kCredit);
    };
    if (ZbHasFigures(form)) {
        wide(7, 7, kCentre, QStringLiteral("借    方"));
        wide(10, 7, kCentre, QStringLiteral("贷    方"));
        wide(14, 7, kCentre, QStringLiteral("余    额"));
        const bool quantity = form == 6;
        for (int col : {6, 9, 13}) {
            wide(col, 9, kCentre, quantity ? QStringLiteral("数量") : QStringLiteral("外币"));
        }
        for (int col : {7, 10, 14}) {
            wide(col, 9, kCentre, quantity ? QStringLiteral("单价") : QStringLiteral("汇率"));
        }
        for (int col : {8, 11, 15}) {
            wide(col, 9, kCentre, quantity ? QStringLiteral("金额") : QStringLiteral("人民币"));
        }
        sides(12);
    } else if (form == 8) {
        wide(6, 8, kCentre, QStringLiteral("对方单位"));
        wide(7, 8, kCentre, QStringLiteral("票据类型"));
        wide(8, 8, kCentre, QStringLiteral("票据号码"));
        wide(9, 8, kCentre, QStringLiteral("借  方"));
        wide(10, 8, kCentre, QStringLiteral("贷  方"));
        wide(12, 8, kCentre, QStringLiteral("余  额"));
        sides(11);
    } else {
        sides(8);
        wide(6, 8, kCentre, QStringLiteral("借  方"));
        wide(7, 8, kCentre, QStringLiteral("贷  方"));
        wide(9, 8, kCentre, QStringLiteral("余  额"));
    }

    // Rules.
    const int pen = g.penWidth;
    // Without the half-line shift a rule falls between two text lines, not through one.
    const auto ruleY = [&](int line) { return ZbLineY(g, line, false, true); };
    const int right = g.offX + g.tableW;
    const auto across = [&](int line, int x1, int x2) {
        sheet.AddLine(x1, ruleY(line), x2, ruleY(line), pen);
    };
    // Divides the year from the month and day heads below it. The forms with figures get the same
    // divider under their three group heads, broken at the direction column.
    across(8, g.colX[2], g.colX[4]);
    if (ZbHasFigures(form)) {
        across(8, g.colX[6], g.colX[12]);
        across(8, g.colX[13], right);
    }
    across(6, g.offX, right);
    for (int line = 10; line <= 10 + 2 * rows; line += 2) {
        across(line, g.offX, right);
    }
    const int bottom = ruleY(10 + 2 * rows);
    for (int col = 1; col <= g.columns; ++col) {
        bool underHeads = col == 3;
        if (ZbHasFigures(form)) {
            underHeads = underHeads || col == 7 || col == 8 || col == 10 || col == 11 ||
                         col == 14 || col == 15;
        }
        sheet.AddLine(g.colX[col], ruleY(underHeads ? 8 : 6), g.colX[col], bottom, pen);
    }
    // The loop draws only left edges, so the table's right edge needs a rule of its own.
    sheet.AddLine(right, ruleY(6), right, bottom, pen);
}

}  // namespace

// Builds one page from nothing, so pages can be drawn in any order. A page number outside 1 to
// pageCount gives an empty sheet, not an error.
PrintSheet DrawZbPage(const ZbPrintSettings& s, int form, const ZbAccount& account,
                      const ZbGeometry& g, const ZbTargetMeasures& target, const ZbRowAt& shown,
                      int pgNo) {
    PrintSheet sheet;
    const PrintTextMetrics& m = *target.metrics;
    if (account.rowCount <= 0) {
        // The note appears only in the preview and only on page 1; for the printer such an account
        // yields an empty sheet.
        if (pgNo == 1 && target.target == ZbTarget::Preview) {
            sheet.AddText(g.offX, g.offY, s.fontSize + 5, ZbNoDataText(account.title));
        }
        return sheet;
    }
    if (pgNo < 1 || pgNo > account.pageCount) {
        return sheet;
    }
    // Must be the same limit as in CountZbRows, or the pages would not cover the rows counted. At
    // 25 a page, page 2 holds rows 26 to 50, cut at the account's last row.
    const int perPage = std::max(1, s.lnsPerPg);
    const int first = (pgNo - 1) * perPage + 1;
    const int last = std::min(account.rowCount, pgNo * perPage);
    for (int rowNo = first; rowNo <= last; ++rowNo) {
        const int line = rowNo - first + 1;
        // `shown` is asked only for data rows; a fill-up row has no ledger row behind it, and
        // ZbRowCells ignores the blank one passed.
        const ZbRow row = rowNo <= account.dataRows ? shown(rowNo) : ZbRow();
        const ZbRowTexts t = ZbRowCells(s, form, account, row, rowNo, line);
        const int y = ZbLineY(g, line, true, false);
        for (int col = 1; col <= g.columns; ++col) {
            const QString& text = t.text[static_cast<size_t>(col)];
            if (!text.isEmpty()) {
                // The text box begins near the end of the column's one-character gap and ends 3
                // pixels before the next column's rule, which keeps right-aligned figures off the
                // line.
                DrawZbCellText(sheet, m, g.colW[col], g.colX[col] + g.charW - 3, y,
                               t.align[static_cast<size_t>(col)], text, s.fontSize);
            }
        }
    }
    const auto y = [&](int line) { return ZbLineY(g, line, false, false); };
    DrawZbCellText(sheet, m, g.tableW, g.offX, y(1), kCentre, ZbFormTitle(form), s.fontSize + 8);
    // The page number and the unit of measure share this left edge, 8 characters in from the
    // table's right side.
    const int rightPart = g.offX + g.tableW - 8 * g.charW;
    DrawZbCellText(sheet, m, 5 * g.charW, rightPart, y(3), kLeft,
                   QStringLiteral("第%1/%2页").arg(pgNo).arg(account.pageCount), s.fontSize);
    DrawZbCellText(sheet, m, g.tableW, g.offX, y(4), kLeft, QStringLiteral("单位：") + s.dwmc,
                   s.fontSize);
    DrawZbCellText(sheet, m, g.tableW, g.offX, y(5), kLeft, account.title, s.fontSize);
    if (!account.unit.isEmpty()) {
        DrawZbCellText(sheet, m, 8 * g.charW, rightPart, y(5), kLeft,
                       QStringLiteral("计量单位：") + account.unit, s.fontSize);
    }
    // The number of rows really on this page is passed, so the grid of a short last page ends
    // under its last row.
    DrawZbColumnHeads(sheet, m, s, form, g, last - first + 1);
    return sheet;
}
