#pragma once
// The cross table of accounts and auxiliary items 会计科目与辅助科目交叉查询表 (TfrmScCrossTab)
// without widgets: the month's balance rows of every account and item (the saved query
// JDY_YM_Kmfz6), the names of the accounts and items of one kind, the grid (one name list as rows,
// the other as column groups of quantity, unit price and amount of one content), the switch of
// one group's content, the description of a cell, and the formatted sheet of the preview and the
// export.
//
// Figures are held as plain text with "." as decimal point, rounded to 2 decimals (prices too).
// The year and the month reach the query as bound numbers.

#include <array>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/base/GridData.h"

namespace Xlsx {
class NewWorkbook;
}

namespace Cross {

inline const QString kTitle = QStringLiteral("会计科目与辅助科目交叉查询表");
inline const QString kSheetTitle = QStringLiteral("科目交叉查询表");
inline constexpr int kHelpTopic = 47;
// The widest grid the export takes.
inline constexpr int kMaxExportCols = 250;
inline const QString kTooManyColsMsg =
    QStringLiteral("列数太大，无法导出！\n\n点击“会计科目作为列名”切换，可减少列数。");
inline const QString kNoContentMsg = QStringLiteral("没有内容！");
inline const QString kMemo = QStringLiteral("如果未显示数据，请见本界面的【操作说明】");
inline const QString kLoading = QStringLiteral("正在导出数据，请稍候......");
inline const QString kPanel5Note = QStringLiteral("  注：更改年月后，须点击账套才生效");

// The contents of a group (rdoGrpNR and the group menu, in this order).
inline constexpr int kContentCount = 6;
inline constexpr int kDefaultContent = 1;  // 月末余额
QStringList ContentNames();
QStringList ContentMenuItems();
// The kinds of rdoGrpSX; 实物 by default.
inline constexpr int kKindCount = 5;
inline constexpr int kDefaultKind = 1;
QStringList KindNames();
bool KindMatches(int kind, int fzkmbh);

// A balance row of JDY_YM_Kmfz6: the names, the item's kind and per content its amount and
// quantity.
struct Row {
    QString kjkmmc;
    QString fzkmmc;
    int fzkmbh = 0;
    std::array<double, kContentCount> amount{};
    std::array<double, kContentCount> quantity{};
};

// The rows of (year, month) of every account ("0" to "z"), by item name, then account code.
// False, with the reason, when the database or the query cannot be read.
bool ReadRows(const QString& dbFile, int year, int month, std::vector<Row>* rows, QString* error);

// The load state: 0 nothing loaded, 1 no balance rows, 2 none of the kind, 3 rows of the kind
// but none with an item, 4 data ready.
struct Names {
    int state = 0;
    QStringList accounts;  // by first appearance, a name in another letter case not again
    QStringList items;     // in the rows' order, consecutive equal names once
};
Names LoadNames(const std::vector<Row>& rows, int kind);

// The grid and what shapes it.
struct View {
    int kind = kDefaultKind;
    int content = kDefaultContent;
    bool amountOnly = false;  // 金额式
    bool accountsAsCols = false;
};

// The empty grid (ColCount kept from `grid`, 4 rows).
void ClearGrid(GridData& grid);
// Builds the headings of the names (only the clear below state 4), then the amount form.
void SetHeads(GridData& grid, const Names& names, const View& view);
// Row 2's captions of the content.
void SetContentCaptions(GridData& grid, int content);
// The widths and row-1 copies of the amount form.
void ShowQuantityCols(GridData& grid, bool amountOnly);
// Fills every group with the view's content, the rows of each pair of names of the kind added up.
void FillGrid(GridData& grid, const std::vector<Row>& rows, const Names& names, const View& view);
// The group of `pressedCol` switched to `content`.
void SwitchGroup(GridData& grid, const std::vector<Row>& rows, const Names& names, const View& view,
                 int pressedCol, int content);
// The group's name of a column (row 1 of its amount column, or of the column before).
QString GroupName(const GridData& grid, int col);
// The description of a cell: account, item, heading and text joined by "－－".
QString Describe(const GridData& grid, const View& view, int col, int row);
// The drawn text of a cell: figures of rows 3 onwards, columns 2 onwards, as "%12.2n".
QString DrawnText(int col, int row, const QString& text);

// "<set>_<year>年<month>月_科目交叉查询表.xls" (the workbook layer makes it .xlsx).
QString FileName(const QString& setName, const QString& year, const QString& month);

struct SheetRequest {
    GridData grid;
    QString setName;
    QString year;
    QString month;
    bool amountOnly = false;
};
void WriteSheet(const SheetRequest& request, Xlsx::NewWorkbook& book);

}  // namespace Cross
