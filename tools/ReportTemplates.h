#pragma once
// Builds the report-definition templates of the accounting systems, bbdy_zd<n>.xlsx, from the
// reviewed text sources data/reports/zd<n>.tsv: each system's statutory statements, one per
// sheet, whose figures are report formulas ("?" cells) and whose totals are the sheet's own
// formulas over them.  A set created from a system gets a copy as its report definition.
//
// A source is UTF-8 text, one instruction a line, fields separated by tabs; lines beginning with
// "#" and empty lines are skipped:
//
//   charts   <zdbh> ...             the systems (charts of cwFrm) the file serves; first line
//   sheet    <name>  <kind>         starts a sheet: kind "balance" (assets left, liabilities and
//                                   equity right), "income" or "cash" (one list of lines)
//   title    <text>                 the statement's title
//   form     <text>                 its form number (会小企01表 …), top right; optional
//   date     <cell text>            the date line, such as ?年月日() or ?年月()
//   cols     <caption>=<key> ...    the amount columns; <key> replaces "#" in the line formulas
//   head     <caption> [<caption>]  the caption over the item names (left and right side)
//   target   <code> ...             the profit or fund accounts that the carry-overs credit with
//                                   income and debit with expenses (R and E below)
//   L|R|I    <item> [<line> [<formula>]]
//                                   a line: L and R the left and right side of a balance sheet,
//                                   I a line of a list; the item text, its line number (行次) and
//                                   what its amount cells hold
//   sign     <caption> <cell text> ...  the signature line under the statement
//
// A line's formula is either a total of other lines of the same side or list, "=" followed by
// line numbers and ranges joined by + and - (=1:9+14 adds lines 1 to 9 and line 14), written as
// the sheet's own formula, or a report formula written as a "?" cell per amount column, in which
// "#" stands for the column's key and these shorthands are expanded:
//
//   B(c,...)   cw(c,#)+...                          balances (key 6 期末, 1 年初)
//   R(c,...)   #科目流动(t,c)+... over every target t  income carried into the targets
//   E(c,...)   #科目流动(c,t)+... over every target t  expenses carried into the targets
//   CI(c,...)  #现金流入(c,...)                      cash received against the listed accounts
//   CO(c,...)  #现金流出(c,...)                      cash paid against them
//
// (keys 本年本月 and 本年累计 make the month's and the year's flows).  A shorthand of several terms
// is bracketed.  A formula of the form a|b|... gives each amount column its own formula.
//
// The build fails, naming the file and line, unless: every "?" formula passes CheckFormula, is
// at most kFormulaMaxBytes GBK bytes and calls only names of the formula language; every account
// code a formula names exists in every chart the file serves; every first-level account of
// categories 资产, 负债, 权益 and 成本 is read by a balance sheet and every one of 收入 and 费用 by
// an income statement; a cash-flow statement lists every non-monetary first-level account once
// among its inflows and once among its outflows, and no monetary account; totals name existing
// lines of their own side.  Equal sources give byte-identical workbooks.

#include <map>
#include <vector>

#include <QString>
#include <QStringList>

namespace ReportTemplates {

struct ChartAccount {
    QString dm;
    int jc = 0;
    int lb = 0;
    bool hb = false;
};

// Charts of accounts by system number.
using Charts = std::map<int, std::vector<ChartAccount>>;

// Reads data/cwFrm/kjkmGL0.tsv.  False, with the reason, when it cannot be read.
[[nodiscard]] bool ReadCharts(const QString& path, Charts* charts, QString* error);

// Expands the shorthands of a line formula for the column key `key` with the targets `targets`.
// False, with the reason, for an unclosed shorthand.
[[nodiscard]] bool ExpandFormula(const QString& text, const QString& key,
                                 const QStringList& targets, QString* out, QString* error);

// Builds the template of one source into `target`, checked against `charts`.
[[nodiscard]] bool BuildTemplate(const QString& source, const Charts& charts, const QString& target,
                                 QString* error);

// Builds every <dataDir>/reports/zd*.tsv into <outDir>/bbdy_zd*.xlsx, checked against the charts
// of <dataDir>/cwFrm/kjkmGL0.tsv.
[[nodiscard]] bool BuildAll(const QString& dataDir, const QString& outDir, QString* error);

}  // namespace ReportTemplates
