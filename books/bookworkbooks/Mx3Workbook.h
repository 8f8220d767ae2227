#pragma once
// The workbook of the multi-column ledger 多栏明细账: the ledger's grid as it stands (every
// column, hidden ones too, amounts as numbers), under a title, the company and the account, a
// two-row heading with the analysis groups "借方分析" and "贷方分析", borders and landscape pages
// that repeat rows 1 to 5.  With N analysis sub-accounts the sheet reaches column L = 2N + 11;
// grid column c stands in sheet column c + 2 and data row r (from 1) in sheet row r + 5.  The
// group of the other side than the analysis direction keeps its figures at width 0.

#include <QString>

#include "books/bookworkbooks/BookWorkbookFlow.h"
#include "books/multicolumn/Mx3WorkbookRequest.h"

namespace Xlsx {
class NewWorkbook;
}

namespace Mx3Workbook {

// The export's name: the set, the window's title and the account's list entry joined by "_",
// with every blank removed ("华东公司_多栏明细账_1002银行存款").
QString FileName(const Mx3WorkbookRequest& request);

// "会计科目：" + the account's list entry with each run of ten blanks made one.
QString AccountLine(const QString& kmEntry);

// Fills a new sheet of `book` with the ledger of `request`.
void WriteMx3Xls(const Mx3WorkbookRequest& request, Xlsx::NewWorkbook& book);

// 预览及打印 or 导出到Excel of the ledger: without a set "请先选择一个账套！", without an account
// "请点击选择[不是勾选]一个科目！", with fewer than two rows the order message
// "没有内容！注意操作顺序：…"; the rest as BookWorkbookFlow.h says.  The path written, or empty.
QString ExportMx3(const Mx3WorkbookRequest& request, BookWorkbook::Mode mode,
                  const BookWorkbook::Site& site);

}  // namespace Mx3Workbook
