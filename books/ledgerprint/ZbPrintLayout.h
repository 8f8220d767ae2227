#pragma once
// The page layout of printed ledgers (总分类账, 明细分类账, the item ledgers and the journals): the
// eight page forms, their columns, the rows of one account or item as printed lines, and one page
// of them as drawing steps (core/print/PrintSheet.h) measured on the target through its text
// metrics, so that one layout serves the printer, a PDF file and the preview.  Widget- and
// database-free: the print job (MyPrintZB2.h) reads the rows and hands them in by number.
//
// Geometry: everything is measured from the width (CharW) and height (LineH) of "汉" in the print
// font at the run's size.  Each column is a whole number of characters wide and followed by a gap
// of one character, so a table is 49 (forms 1-4), 103 (forms 5-7) or 72 (form 8) characters
// wide.  Lines are LineH high, counted from the top of line 1: line 1 the title, 3 the page
// number, 4 the company, 5 the account (and the unit of measure), 6-9 the column heads, and
// ledger row r of the page lines 2r + 8 and 2r + 9.  A text's top lies half a line (the fraction
// cut off) above the start of its line, so row texts sit in the middle of their two lines.
//
// Words: zb ledger book, km account, fz auxiliary item, pzh voucher number, zy summary, jf/df
// debit/credit, je amount, sl quantity, dj unit price (or rate), ye balance, kjfx balance side
// (0 借), fzkmmc2 the counter-party of a journal line, qtxx1/qtxx2 its bill kind and number.

#include <array>
#include <functional>
#include <vector>

#include <QString>

#include "books/ledgers/LedgerPrintRequest.h"
#include "core/print/PrintSheet.h"

// The settings of a print run (the print block's ZbDbName .. ZbAddTo12LJ).
struct ZbPrintSettings {
    QString dbName;  // the account set's database file
    QString ztName;  // kept with the run, not printed
    QString dwmc;    // the company, after "单位："
    LedgerPrintKind kind = LedgerPrintKind::GeneralLedger;
    int year = 0;
    int month1 = 1;
    int month2 = 12;
    int fontSize = 9;  // points
    int leftMm = 15;   // margins in millimetres, unless centred
    int topMm = 15;
    bool centerW = true;
    bool centerH = false;
    bool pause = true;  // "页间暂停！" between two printed pages
    int lnsPerPg = 25;  // ledger rows a page
    bool zzHz = true;   // general ledger: the month totals only, no voucher rows
    // Fill the ledger up to December with 累计 rows (only when the run ends in December).
    bool addTo12LJ = true;
};

// ---- forms ----

// The page form (1-8) of a book kind, the account's attribute (its `sx`) and the item's
// foreign-currency flag (`sx` of the item, 1 foreign): kind 1 form 1, kind 2 form 2; kind 3 form
// 6 for a quantity account (4, 14), else forms 3 (户头, 日记账) or 4 (the other attributes), 5 or
// 7 for a foreign-currency item; kind 4 form 5 for a foreign-currency item, else 8 (日记账) or 3.
int ZbFormOf(LedgerPrintKind kind, int kmSx, int fzSx);
// The title of a form, blanks kept ("   总分类账   ").
QString ZbFormTitle(int form);
// The widths of a form's columns in characters: 9 columns (forms 1-4), 15 (5-7) or 12 (8).
std::vector<int> ZbColumnChars(int form);
// The table's width in characters: every column and its gap.
int ZbTableChars(int form);
// Forms 5-7 show quantities (or foreign amounts) and unit prices (or rates).
bool ZbHasFigures(int form);

// ---- rows ----

// One row of a ledger query.
struct ZbRow {
    int flag = 3;  // LedgerFlag: 0 上年结转, 1 上月结转, 3 voucher, 8 月计, 9 累计
    int month = 0;
    int day = 0;
    int pzh = 0;
    QString zy;
    int kjfx = 0;
    double jfje = 0;
    double dfje = 0;
    double yeje = 0;
    double jfsl = 0;
    double jfdj = 0;
    double dfsl = 0;
    double dfdj = 0;
    double yesl = 0;
    double yedj = 0;
    QString fzkmmc2;
    QString qtxx1;
    QString qtxx2;
};

// Row `n` (1 .. count) of an account's rows.
using ZbRowAt = std::function<ZbRow(int n)>;

// What the 累计 rows that fill a ledger up to December show.
struct ZbFillUp {
    QString jfje = QStringLiteral("0.00");  // the year's cumulative debit and credit
    QString dfje = QStringLiteral("0.00");
    QString yeje = QStringLiteral("0.00");  // the balance of the last row that is no total
    QString direction = QStringLiteral("借");
    // Forms 5-7.
    QString jfsl = QStringLiteral("0.00");
    QString jfdj = QStringLiteral("0.00");
    QString dfsl = QStringLiteral("0.00");
    QString dfdj = QStringLiteral("0.00");
    QString yesl = QStringLiteral("0.00");
    QString yedj = QStringLiteral("0.00");
};

// The fill-up values of `count` rows (all of the account's rows, none filtered out): the
// cumulative figures and the direction of the last row, and the balance of the last row that is
// not a 月计 or 累计 row of the last row's month (of the first row when all are).
ZbFillUp ZbFillUpValues(int count, const ZbRowAt& row, int form);

// The balance at the end of months 1-12 (index 0 is January): the balance of the last opening
// or voucher row of the month; a month without one takes the month before's.  Empty before the
// first such row.
std::array<QString, 12> ZbMonthBalances(int count, const ZbRowAt& row);

// The open account or item as a run prints it.
struct ZbAccount {
    QString title;       // ZbAcctTitle: "科目：" code "   " name ["   " item]
    QString unit;        // the unit of measure after "计量单位：" (forms 5-7), else empty
    int dataRows = 0;    // rows shown (after the totals-only filter)
    int fillUpRows = 0;  // 累计 rows after the last month up to December
    int rowCount = 0;    // both
    int pageCount = 0;   // rowCount / lnsPerPg rounded up; 0 without rows
    ZbFillUp fillUp;
    std::array<QString, 12> monthBal;
};

// Whether the run fills its ledgers up to December: asked to, and printing through December.
bool ZbFillsUp(const ZbPrintSettings& settings);
// The counts of an account of `dataRows` shown rows whose last row is of `lastMonth`: the
// fill-up rows when the run fills up (months 12 - lastMonth, none for a month outside 1-12), the
// rows and the pages at the run's rows a page (at least 1).
void CountZbRows(ZbAccount* account, int dataRows, int lastMonth, const ZbPrintSettings& settings);

// ---- geometry ----

enum class ZbTarget { Preview = 1, Printer = 2 };

// What a page is laid out on.
struct ZbTargetMeasures {
    ZbTarget target = ZbTarget::Preview;
    const PrintTextMetrics* metrics = nullptr;
    int pageWidth = 0;  // the area the layout draws on, pixels
    int pageHeight = 0;
    int ppiX = 96;  // pixels per inch of the margins: the preview window's, or the printer's
    int ppiY = 96;
};

struct ZbGeometry {
    int charW = 0;  // ZbCharW, ZbLineH: "汉" in the print font
    int lineH = 0;
    int offX = 0;  // the table's left edge and the top of line 1
    int offY = 0;
    int tableW = 0;
    int tableH = 0;  // (2 x rows + 11) lines
    int columns = 0;
    std::array<int, 16> colW{};  // columns 1 .. columns (index 0 unused), pixels
    std::array<int, 16> colX{};  // their left edges, shifted by offX
    int penWidth = 1;            // 2 on the printer
};

// FitZbCanvas and LayoutZbColumns: the measures of `form` on `target` with the run's font size,
// margins (millimetres to pixels at the target's resolution: cut to whole pixels on the preview,
// rounded on the printer) and centring, which overrides the margin of its direction.
ZbGeometry ComputeZbGeometry(int form, const ZbPrintSettings& settings,
                             const ZbTargetMeasures& target);

// ZbLineY: the y of line `n` (with `isRow` of ledger row n: line 2n + 9), less half a line unless
// `noHalf` (texts use it with the half, rules without).
int ZbLineY(const ZbGeometry& geometry, int n, bool isRow, bool noHalf);

// ---- drawing ----

// DrawZbCellText: `text` in the box of `width` at (x, y): at `size` when it fits, else at the
// smaller size on one line, and a left-aligned text too wide for that on two lines (half pixels
// cut off, FitText.h).
void DrawZbCellText(PrintSheet& sheet, const PrintTextMetrics& metrics, int width, int x, int y,
                    int align, const QString& text, int size);

// The texts of one printed row, by column (index 1 .. columns; index 0 unused), and how each
// is aligned (0 left, 1 right, 2 centred).
struct ZbRowTexts {
    std::array<QString, 16> text;
    std::array<int, 16> align{};
};
// Row `rowNo` of the account (1 .. rowCount; the rows after dataRows are fill-up rows) on line
// `line` of its page.  `row` is the data row (ignored for a fill-up row).
ZbRowTexts ZbRowCells(const ZbPrintSettings& settings, int form, const ZbAccount& account,
                      const ZbRow& row, int rowNo, int line);

// DrawZbPage: page `pgNo` of the open account on `target`: its rows, title, page number, company,
// account line, unit of measure, column heads and rules.  An account without rows gives, on the
// preview, the line "【" + title + "】没有数据！" at size + 5, and on the printer nothing (an empty
// sheet: no print job).  `shown` gives data rows 1 .. account.dataRows.  Empty for a page
// outside 1 .. pageCount.
PrintSheet DrawZbPage(const ZbPrintSettings& settings, int form, const ZbAccount& account,
                      const ZbGeometry& geometry, const ZbTargetMeasures& target,
                      const ZbRowAt& shown, int pgNo);

// The no-data line of an account without rows.
QString ZbNoDataText(const QString& title);
