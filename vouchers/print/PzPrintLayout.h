#pragma once
// The page layout of printed journal vouchers (记账凭证): the forms of a month's vouchers laid out
// several to a sheet, as drawing steps (core/print/PrintSheet.h) measured on the target through
// its text metrics, so that one layout serves the printer, a PDF file and the preview.  Widget-
// and database-free: it works on the rows the print job read (MyPrintPZ2.h).
//
// Everything is measured in device pixels of the target from the width (CharW) and height
// (CharH) of "汉" in the print font at the job's size.  A voucher of L lines takes ceil(L / N)
// forms of N lines each; the forms of all vouchers, in voucher order, fill the slots of the
// sheets, so many forms a sheet; a sheet is split into slots of equal height.
//
// Words: pz voucher, pzh voucher number, zy summary, kjdm account code, kjkmmc account name,
// fzkmmc item name, jf/df debit/credit, sl quantity, je amount, fjs attachments, zg/jz/sh/zd the
// signers 主管, 记账, 审核, 制单.

#include <array>
#include <vector>

#include <QString>

#include "core/print/PrintSheet.h"

// One voucher of the job: a row of the voucher query.
struct PzPrintVoucher {
    int year = 0;
    int month = 0;
    int pzh = 0;
    int rows = 0;  // pzRows: the lines it prints
    double jfHJ = 0;
    double dfHJ = 0;
};

// One printed line: a row of the line query.  The header fields repeat on every line.
struct PzPrintLine {
    int year = 0;
    int month = 0;
    int day = 0;
    int pzh = 0;
    int fjs = 0;
    QString zgRen, jzRen, shRen, zdRen;
    QString zy, kjdm, kjkmmc, fzkmmc;
    double jfsl = 0;
    double dfsl = 0;
    double jfje = 0;
    double dfje = 0;
};

// The rows of one job, in the order of their queries.
struct PzPrintData {
    std::vector<PzPrintVoucher> vouchers;
    std::vector<PzPrintLine> lines;
};

// What the layout takes of the print settings.
struct PzPrintOptions {
    QString dwmc;      // the company, after 单位名称
    int fontSize = 9;  // PzPrintFontSize, points
    int leftMm = 15;   // margins in millimetres, unless centred
    int topMm = 15;
    bool centerW = false;   // the table in the middle of the sheet's width
    bool centerH = false;   // the voucher in the middle of its slot's height
    int formsPerSheet = 1;  // PzPrintShtsPerPg, 1-5
    int linesPerForm = 5;   // PzPrintLnsPerSht, N, 2-30
    bool kjdm = true;       // print the account-code column
    bool fzkm = false;      // the item column
    bool slwb = false;      // the quantity or foreign-currency column
};

// The seven candidate columns, in the order of the pattern's digits.
enum class PzColumnKind { Summary, Code, Account, Item, Quantity, Debit, Credit };

struct PzColumn {
    PzColumnKind kind = PzColumnKind::Summary;
    QString title;
    int weight = 0;  // width in character widths
};

struct PzColumnLayout {
    QString pattern;  // seven digits, "1" for a printed column
    std::vector<PzColumn> columns;
};

// The columns the three switches print (the code, item and quantity columns).
PzColumnLayout LayoutPzColumns(bool kjdm, bool fzkm, bool slwb);

// ceil(lines / linesPerForm); 0 for a voucher without lines.
int PzFormsOf(int lines, int linesPerForm);
// The forms of every voucher together.
int CountPzForms(const std::vector<PzPrintVoucher>& vouchers, int linesPerForm);
// ceil(forms / formsPerSheet): PzPrintPageCount.
int CountPzSheets(int forms, int formsPerSheet);
// The forms on sheet `page` of `sheets`: formsPerSheet, on the last sheet what remains.
int PzFormsOnSheet(int forms, int formsPerSheet, int page);

// Where the form of (page, slot) comes from (LocatePzSlot).
struct PzSlot {
    bool found = false;
    int voucher = -1;    // index into PzPrintData::vouchers
    int part = 0;        // 1 .. forms
    int forms = 0;       // forms of the voucher
    int firstLine = -1;  // indexes into PzPrintData::lines, both included
    int lastLine = -1;
    bool lastPart = false;  // the voucher's lines end on this form
    QString jfHJ;           // the voucher's totals, "%14.2n" trimmed
    QString dfHJ;
};
PzSlot LocatePzSlot(const PzPrintData& data, int linesPerForm, int formsPerSheet, int page,
                    int slot);

// The preview's sheet is the printed sheet on the same measures with the preview's own marks
// added: each slot painted white and the slots' boundaries.
enum class PzTarget { Preview = 1, Printer = 2 };

// The target a sheet is laid out for: the printer's measures, for the preview too.
struct PzTargetMeasures {
    PzTarget target = PzTarget::Preview;
    const PrintTextMetrics* metrics = nullptr;
    int pageWidth = 0;  // the area the layout draws on, pixels
    int pageHeight = 0;
    int ppiX = 96;  // pixels per inch of the margins
    int ppiY = 96;
};

// ComputePzGeometry: everything in pixels of the target.
struct PzGeometry {
    int charW = 0;
    int charH = 0;
    int slotH = 0;
    int tableW = 0;
    int voucherH = 0;
    int left = 0;  // the table's left edge (the margin, or centred)
    int top = 0;   // the voucher's top within its slot
    int penWidth = 2;
    std::vector<int> colX;  // column starts, shifted by `left`
    std::vector<int> colW;
    std::array<int, 4> signerX{};  // 主管, 记账, 审核, 制单
    int rightX = 0;                // the right part of the title area
    int dateX = 0;
};
PzGeometry ComputePzGeometry(const PzColumnLayout& layout, const PzPrintOptions& options,
                             const PzTargetMeasures& target);

// The top of the texts of row `row` of slot `slot` (both from 1).  Voucher line i uses row
// 2i + 8.
int PzRowY(const PzGeometry& geometry, int slot, int row);

// Sheet `page` of the job: the forms of its slots, the preview's slot boundaries, on `target`.
// Empty when the page holds no form.
PrintSheet DrawPzSheet(const PzPrintData& data, const PzColumnLayout& layout,
                       const PzPrintOptions& options, const PzTargetMeasures& target, int page);

// One form (DrawPz) into `sheet`; nothing when the slot has no line.
void DrawPz(PrintSheet& sheet, const PzPrintData& data, const PzColumnLayout& layout,
            const PzPrintOptions& options, const PzTargetMeasures& target,
            const PzGeometry& geometry, int page, int slot);

// The texts of the fixed places.
inline const QString kPzTitle = QStringLiteral("记  账  凭  证");
inline const QString kPzTotal = QStringLiteral("合    计");
// The slot boundaries of the preview: green, dash-dot.
constexpr unsigned kPzSlotLineRgb = 0x008000;
