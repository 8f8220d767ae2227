#pragma once
// The workbook of the account summary 科目汇总表: the grid as the window shows it, heads in row 4
// and data from row 5 (grid cell (c, r) in sheet column c + 2, row r + 4), the totals in row
// L = rows + 4 with sums over the four amount columns, the period and the counts of vouchers and
// attachments in F2, and rows 1 to 4 repeated on every printed page.  Column G (辅助科目) shows
// only at the item level, J and K (the ☆ columns) only there with the quantities shown; the
// title "科目汇总表" stands centred in F1, or in G1 at the item level with the quantities.

#include <QString>

#include "books/bookworkbooks/BookWorkbookFlow.h"
#include "books/summaries/JdWorkbookRequest.h"

namespace Xlsx {
class NewWorkbook;
}

namespace JdWorkbook {

// The export's name: the chosen set's entry + "_科目汇总表".
QString FileName(const JdWorkbookRequest& request);

// F2: "2024年1月－－12月；凭证数：35；附件数：60".
QString PeriodLine(const JdWorkbookRequest& request);

// Fills a new sheet of `book` with the summary of `request`.
void WriteJdXls(const JdWorkbookRequest& request, Xlsx::NewWorkbook& book);

// 预览及打印 or 导出到Excel (request.mode) of the summary: without a set or with fewer than two
// data rows "没有内容、或者内容太少，都不予预览或导出。"; the rest as BookWorkbookFlow.h says (the
// folder dialog offers the last folder of the run).  The path written, or empty.
QString ExportJd(const JdWorkbookRequest& request, const BookWorkbook::Site& site);

}  // namespace JdWorkbook
