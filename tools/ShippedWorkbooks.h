#pragma once
// Builds the small workbooks the program ships (the quick reports of 快捷报表/, and any other
// workbook laid out cell by cell) from reviewed text sources: data/workbooks/<name>.tsv becomes
// <name>.xlsx.  A source is UTF-8 text, one instruction a line, cells separated by tabs; lines
// beginning with "#" and empty lines are skipped:
//
//   sheet   <name>                 starts a sheet (a workbook without one gets "Sheet1")
//   width   <column letters>  <characters>
//   merge   <first cell>:<last cell>
//   <cell>  <text>  [title|head|amount]
//
// A cell's text is written as text (numbers too), so report formulas such as "?DWMC2()" stay
// text for the report run to evaluate; in a text, \t, \n and \\ stand for a tab, a line feed and
// a backslash.  Styles: "title" bold 16-point centred, "head" bold centred with borders,
// "amount" right-aligned with borders.

#include <QString>

namespace ShippedWorkbooks {

// Builds the workbook of the source file `source` into `target`.  False, with the reason naming
// the file and line, for an unknown instruction, a bad cell or range, or a file that cannot be
// read or written (`target` is then unchanged).
[[nodiscard]] bool BuildWorkbook(const QString& source, const QString& target, QString* error);

// Builds every data/workbooks/*.tsv of `sourceDir` into `outDir` (created when missing).
[[nodiscard]] bool BuildAll(const QString& sourceDir, const QString& outDir, QString* error);

}  // namespace ShippedWorkbooks
