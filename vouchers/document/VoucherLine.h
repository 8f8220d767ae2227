#pragma once
// One line of a voucher (记账凭证) as the entry grid holds it: 25 text cells, the same columns
// the grid of the voucher window shows (1-5) and hides (6-24).  Everything is text, as typed or
// as loaded from pzGL; the rules that judge a line read the stored codes from their cells
// (Codes.h), so a line written by a template, an import or a generated voucher is judged the
// same way as a typed one.
//
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <array>

#include <QString>

// The columns of a voucher line; the comment names the pzGL column the cell is written to or
// the lookup that fills it on loading.
enum VoucherCol : int {
    kColLineNo = 0,       // "行号": the line's number, a label only
    kColZy = 1,           // "摘要": zy
    kColKmName = 2,       // "会计科目": the account's full name (mc of kjkmEndALL)
    kColFzName = 3,       // "辅助科目": the item's name (mc of fzkmGL)
    kColJfJE = 4,         // "借方金额": jfJE
    kColDfJE = 5,         // "贷方金额": dfJE
    kColKjdm = 6,         // kjdm
    kColKjSx = 7,         // the account's current attribute (sx of kjkmEndALL)
    kColFzdm1 = 8,        // fzdm1, "0" for none
    kColFzSx = 9,         // the item's current foreign flag (sx of fzkmGL), "1" foreign
    kColFzdm2 = 10,       // fzdm2: the counter-party of a journal line, "0" for none
    kColQtxx1 = 11,       // qtxx1: bill kind
    kColQtxx2 = 12,       // qtxx2: bill number
    kColJfSL = 13,        // jfSL
    kColJfDJ = 14,        // jfDJ
    kColDfSL = 15,        // dfSL
    kColDfDJ = 16,        // dfDJ
    kColBz = 17,          // bz: "1" marks an adjustment line
    kColRowId = 18,       // ID of the stored row; empty for a line not yet stored
    kColMark = 19,        // "*" when the line changed since loading
    kColFzdm2Name = 20,   // the counter-party's name
    kColStoredKjSx = 21,  // kjsx: the attribute stored with the line
    kColStoredFzSx = 22,  // fzsx: the item flag stored with the line
    kColKmLb = 23,        // the account's category (lb of kjkmEndALL)
    kColKmFx = 24,        // the account's balance side, "0" debit, "1" credit
    kVoucherColCount = 25,
};

struct VoucherLine {
    std::array<QString, kVoucherColCount> cells;

    const QString& operator[](int col) const { return cells[static_cast<size_t>(col)]; }
    QString& operator[](int col) { return cells[static_cast<size_t>(col)]; }
    // Empties columns 1-24 (column 0 keeps its number).
    void Clear();
    bool IsMarked() const { return cells[kColMark].trimmed() == QStringLiteral("*"); }
};

// The bz of an adjustment line: its quantity (or foreign amount) or price may be 0.
inline const QString kBzAdjustment = QStringLiteral("1");

// The numeric columns that a blank cell reads as "0": 4, 5, 7-10, 13-16.
bool IsFilledWithZero(int col);

// Blank: empty after trimming spaces.
bool IsBlankCell(const QString& text);

// Blank numeric cells (IsFilledWithZero) of the line become "0".
void FillEmptyNumbers(VoucherLine& line);

// True when the line needs quantities, foreign amounts or journal data: its account keeps
// quantities (attribute 4 or 14) or is a journal (2), or its item is in a foreign currency.
bool NeedsAuxData(const VoucherLine& line);

// True when cell `col` (1-5) of a line whose numbers are filled (FillEmptyNumbers) is complete:
// the summary always; the account with its name and code; the item when the account has an
// attribute; an amount with the quantity, foreign amount or counter-party its line needs.  Any
// other column is never complete.
bool IsCellComplete(const VoucherLine& line, int col);

// A number as the cells hold it: plain decimal text, no grouping, "." as the decimal point, no
// trailing zeros ("1234.5", "0", "33.3").
QString NumberCellText(double value);

// The number in a cell's trimmed text; `*ok` false (and 0) when the text is not a number.
double CellNumber(const QString& text, bool* ok = nullptr);

// The one balance rule of a voucher: the debit and credit sums agree to the cent after rounding
// to two places (compared as whole cents).  Entry, imports, templates and generated vouchers
// all use it.
bool AmountsBalance(double debitSum, double creditSum);
