#pragma once
// The formula catalogue 财务公式一览表 without widgets: its headings and column widths, the 126
// formula rows (data/reportdesign/funs-list.tsv, compiled in), the row numbers that restore the
// order after a sort, and how the grid follows the window.

#include <vector>

#include <QSize>
#include <QString>
#include <QStringList>

#include "core/base/GridData.h"

struct FunsListRow {
    QString name;     // 公式名称, as typed into a cell ("? cw(会计科目代码,  1)")
    QString time;     // 提取时间
    QString content;  // 提取内容
    QString common;   // 常用: "常用" or empty
    QString remark;   // 备注
};

// The column headings "行号" … "备注" and their widths in pixels.
QStringList FunsListHeadings();
std::vector<int> FunsListWidths();

// The catalogue's rows in their order; empty when the compiled-in text cannot be read.
const std::vector<FunsListRow>& FunsListRows();

// The text of column 0 for the `index`-th row (1-based): three digits, "001" … "126".
QString FunsListRowNumber(int index);

// The catalogue as its grid shows it when filled: the heading row, then per row its number and
// the five texts; one fixed row and one fixed column, the widths above.
GridData FunsListGrid();

// The grid's size after the window's client area became `client`: each direction follows the
// client (less 15 pixels, and less the grid's `top` for the height) only while the client is at
// least as large as `created`, the client size when the window was made; otherwise that
// direction keeps `grid`.
QSize FunsListGridSize(QSize created, QSize client, QSize grid, int top);
