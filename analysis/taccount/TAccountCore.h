#pragma once
// The rules of the dynamic T-account view 动态丁字账 (TfrmScT_show, MyScT_show.h), without
// widgets: the month's data (the first-level rows of the saved query JDY_YM_Kmzz1 for the month
// and the month before, and the month's voucher lines with the balance side of their leaf), the
// contents of every T-account table, the layout arithmetic (values scaled by the zoom, tables per
// row, aligned or packed placement), the cell marks of the two searches, and the worksheet that
// repeats the screen arrangement.
//
// A first-level account whose leaves have both balance sides (2221) gives one row of
// JDY_YM_Kmzz1, and so one table, per side: each such table lists only the voucher lines of the
// leaves on its own side, and its month opening is the month before's closing balance of the same
// code and side.  An account with one table lists every line of its code.

#include <array>
#include <optional>
#include <vector>

#include <QString>

namespace Xlsx {
class NewWorkbook;
}

namespace TAccount {

// The caption and the messages of the window.
inline const QString kTitle = QStringLiteral("动态丁字账");
inline const QString kNoDataMsg = QStringLiteral("本年月没有数据！请重选！");
inline const QString kNoExportMsg = QStringLiteral("没有数据，无法导出！");
inline const QString kChooseFolderCaption = QStringLiteral("请选择要导出到的文件夹");
inline const QString kSystemFolderMsg = QStringLiteral("请不要将数据导到本系统所在的文件夹！");
inline const QString kDoneMsg = QStringLiteral("导出完毕！");
inline const QString kFailedMsg = QStringLiteral("导出失败！");
inline const QString kGridHint = QStringLiteral("双击凭证号，显示完整凭证。");

// "账套：" + the set's name + two line breaks + "本年月没有数据！请重选！".
QString NoDataText(const QString& setName);

// One row of JDY_YM_Kmzz1: a first-level account and balance side; figures as their general
// number text.
struct AccountRow {
    QString kjdm;
    QString mc;
    int kjfx = 0;  // 0 debit, else credit
    QString ncYE0, ncYE1, jfYJ, dfYJ, jfLJ, dfLJ, YE;
};

// One voucher line of the month.
struct VoucherLine {
    int pzh = 0;
    QString kjdm;  // the leaf's code
    int fx = 0;    // the leaf's balance side (0 when the chart lacks it)
    double jfje = 0;
    double dfje = 0;
};

// What one build reads.
struct MonthData {
    int year = 0;
    int month = 0;
    std::vector<AccountRow> accounts;      // the month, in the query's order
    std::vector<AccountRow> prevAccounts;  // the month before (empty when not read)
    std::vector<VoucherLine> lines;        // by voucher number, then line
};

// True when the month before must be read: the month is neither January nor the set's start.
bool NeedsPrevMonth(int year, int month, int beginYear, int beginMonth);

// Reads the month for the set `dbFile`; false, with the reason in `*error`, at the first source
// that cannot be read (the year and month are bound, never spliced).
bool LoadMonth(const QString& dbFile, int year, int month, int beginYear, int beginMonth,
               MonthData* data, QString* error);

// The month opening balance of table `index`: the start month's stored balance (ncYE1), in
// January the year's opening (ncYE0), otherwise the month before's closing balance of the same
// code and side, "0.00" without one.
QString MonthOpening(const MonthData& data, size_t index, int beginYear, int beginMonth);

// The content switches: 年初, 月初, 月末, 月计, 累计, 凭证.
struct Contents {
    bool nc = false;
    bool yc = true;
    bool ym = true;
    bool yj = true;
    bool lj = false;
    bool pz = true;
};

// A table: rows of four cells (0 the debit voucher number or the label, 1 the debit amount, 2
// the credit amount, 3 the credit voucher number); row 0 is the title.
using Row = std::array<QString, 4>;
using Table = std::vector<Row>;

// Every table of the month, one per account row, in order.
std::vector<Table> BuildTables(const MonthData& data, const Contents& contents, int beginYear,
                               int beginMonth);

// ---- layout ----

struct Layout {
    int leftMargin = 10;
    int topStart = 10;
    int zoom = 100;
    int gapX = 20;
    int gapY = 20;
    int fontSize = 9;
    std::array<int, 4> colWidths{40, 100, 100, 40};
    int rowHeight = 20;
    int perRow = 3;

    int TableWidth() const;  // the four columns + 3
    int TableHeight(int rows) const { return rows * rowHeight; }
};

// The base values with `topStart`, no scaling, three tables per row.
Layout BaseLayout(int topStart);

// The values scaled by `zoom` percent (rounded up) and the tables per row: `perRowWanted`, or,
// with `fitToWidth`, as many as fit into `clientWidth`; at least 1 and at most `tableCount`
// (when there are tables).
Layout ComputeLayout(int topStart, int zoom, int tableCount, bool fitToWidth, int perRowWanted,
                     int clientWidth);

struct Place {
    int left = 0;
    int top = 0;
};

// The places of tables of the given row counts: aligned rows of `perRow` tables (each row as
// tall as its tallest table), or packed into the column whose bottom is highest.
std::vector<Place> PlaceTables(const Layout& layout, const std::vector<int>& rowCounts,
                               bool packed);

// ---- searches ----

enum class Mark { None, Voucher, Amount };

// The search values as typed: the voucher number and the two amount bounds (a bound that is no
// number, a lone "-" while typing, marks nothing).
struct Search {
    QString pzh;
    QString je1;
    QString je2;
};

// The mark of a cell (its trimmed text) of a table.
Mark CellMark(int row, int col, const QString& text, const Search& search);

// The voucher number of a cell's text ("#12" gives "12"); empty when it names none.
QString VoucherOfCell(const QString& text);

// ---- worksheet ----

struct SheetPlace {
    int row = 0;  // from 1
    int col = 0;
};

// Where a table placed at `place` begins on the sheet: five sheet columns per table column, rows
// as the screen rows of the tables' row height, below the settings panel of `panelHeight`.
SheetPlace SheetPosition(const Layout& layout, const Place& place, int panelHeight);

// Writes every table into the first sheet of `book` at its sheet position: texts and amounts
// (numbers with "#,##0.00"), the title's bottom border and the credit column's left border that
// draw the T, column widths, rows of 18 points in 宋体 9 centred vertically, and the page zoom.
void WriteSheet(Xlsx::NewWorkbook& book, const std::vector<Table>& tables,
                const std::vector<Place>& places, const Layout& layout, int panelHeight);

// Writes the workbook of the tables to `path` (through a temporary file in its folder, so an
// older file of that name stays whole until the new one is complete); false with the reason.
bool SaveWorkbook(const QString& path, const std::vector<Table>& tables,
                  const std::vector<Place>& places, const Layout& layout, int panelHeight,
                  QString* error);

// The export's file name: set name, year "年", month "月_丁字账.xlsx".
QString ExportName(const QString& setName, const QString& year, const QString& month);

}  // namespace TAccount
