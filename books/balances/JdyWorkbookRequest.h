#pragma once
// What the balance table 科目借贷余一览表 (TfrmScJdy2) hands the writer of its workbook when the
// operator confirmed the format settings: 预览及打印 opens the class kJdyPreviewClass, 导出到Excel
// the class kJdyExportClass, each through the launcher's command registry with this request.
// The workbook writer (books/bookworkbooks/) registers both.  Neither gives a result.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "books/balances/JdySetCore.h"

// The window classes of the balance table's preview and export in the command registry.
inline const QString kJdyPreviewClass = QStringLiteral("JdyWorkbookPreview");
inline const QString kJdyExportClass = QStringLiteral("JdyWorkbookExport");

struct JdyWorkbookRequest {
    QString ztName;  // the set as its list shows it; the export file is named after it
    QString dwmc;    // the company, for "单位名称："
    // The period of the rows: year "2024", month "3" (without a leading zero).
    QString year;
    QString month;
    bool isFz = false;      // the rows are at the 辅助科目 level
    bool sortFz = false;    // ... ordered by item, then account (chkSort)
    bool showSlWb = false;  // the ☆ columns are shown (chkDspALL)
    // The format settings as the operator confirmed them (ok is true).
    JdySetResult format;
    // The grid's data rows in order, each the 17 cell texts as the grid holds them (plain
    // decimal figures, not as drawn): 行号, 科目代码, 科目名称, 辅助科目, 方向, the six amounts and
    // their six ☆ twins.
    QList<QStringList> rows;
    // Shows the window's notice lblLoading (painted at once, 合计 line emptied) while the
    // workbook is written, or hides it; empty when the opener has none.
    std::function<void(bool on)> showLoading;
};
