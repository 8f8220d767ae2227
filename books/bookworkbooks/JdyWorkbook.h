#pragma once
// The workbook of the balance table 科目借贷余一览表: the grid's rows laid out in one of the nine
// formats of its format settings (格式一 to 格式九), with heads, the opening of month computed
// from the month-end balance and the month's movements, unit-price formulas, the totals row with
// its sums over the movement columns, borders, number formats and a landscape page setup that
// repeats rows 1 to 5 on every page.  Every formula carries its computed result, since a
// spreadsheet program may show a file's results without recalculating.
//
// Sheet: title in row 1 and the period in row 2 of the format's title column, "单位名称：" in B3,
// the heads in rows 4 and 5, grid row i in sheet row i + 5, the totals in row t = rows + 6.

#include <QString>

#include "books/balances/JdyWorkbookRequest.h"
#include "books/bookworkbooks/BookWorkbookFlow.h"

namespace Xlsx {
class NewWorkbook;
}

namespace JdyWorkbook {

// The last sheet column and the title column of format `format` (1 to 9).
int LastColumn(int format);
int TitleColumn(int format);

// The export's name: "<set>_借贷余一览表" (made a safe .xlsx name by the flow).
QString FileName(const JdyWorkbookRequest& request);

// Fills a new sheet of `book` with the balance table of `request`.
void WriteJdyXls(const JdyWorkbookRequest& request, Xlsx::NewWorkbook& book);

// 预览及打印 or 导出到Excel of the balance table, after its window confirmed the format
// settings: fewer than two data rows are refused ("没有内容、或者内容太少，都不予预览或导出。"),
// the rest as BookWorkbookFlow.h says.  The path written, or empty.
QString ExportJdy(const JdyWorkbookRequest& request, BookWorkbook::Mode mode,
                  const BookWorkbook::Site& site);

}  // namespace JdyWorkbook
