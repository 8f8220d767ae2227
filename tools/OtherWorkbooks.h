#pragma once
// Builds the forms workbook the program lays into 其他/ (财务实用小表格.xlsx: a book cover, a loan
// note, a travel-expense claim) from its reviewed text source: data/otherworkbooks/<name>.tsv
// becomes <name>.xlsx.  A source is UTF-8 text, one instruction a line, fields separated by
// tabs; lines beginning with "#" and empty lines are skipped:
//
//   sheet      <name>                       starts a sheet (a workbook without one gets "Sheet1")
//   page       portrait|landscape  <paper>  page setup of the sheet (paper 9 is A4), centred,
//                                           fitted to one page wide
//   width      <column letters>  <characters>
//   height     <row>  <points>
//   merge      <first cell>:<last cell>
//   box        <first cell>:<last cell>     thin borders on every edge of every cell of the range
//   <cell>     <text>  [style]
//
// A cell's text is written as text, an empty one leaves only the style (an amount to fill in);
// a text beginning with "=" is a formula (the totals of the
// claim), written without a cached result so that a spreadsheet program computes it.  In a
// text, \t, \n and \\ stand for a tab, a line feed and a backslash.  Styles: "title" bold
// 20-point centred, "sub" bold 12-point centred, "center" centred, "label" centred bold, "left"
// left-aligned and wrapped, "right" right-aligned, "amount" right-aligned as #,##0.00, "sign"
// left-aligned at the foot of a form; every style is vertically centred.

#include <QString>

namespace OtherWorkbooks {

// Builds the workbook of the source file `source` into `target`.  False, with the reason naming
// the file and line, for an unknown instruction, a bad cell or range, or a file that cannot be
// read or written (`target` is then unchanged).
[[nodiscard]] bool BuildWorkbook(const QString& source, const QString& target, QString* error);

// Builds every *.tsv of `sourceDir` into `outDir` (created when missing).
[[nodiscard]] bool BuildAll(const QString& sourceDir, const QString& outDir, QString* error);

}  // namespace OtherWorkbooks
