#pragma once
// What the multi-column ledger window 多栏明细账 (TfrmScMx3) hands over through the launcher's
// command registry for 预览及打印 and 导出到Excel: the ledger it shows, with what the workbook of
// the ledger names and lays out (the set, its company, the window's title, the account, the
// analysis direction and columns).  The window has checked that a set and an account are chosen
// and that the grid holds two rows or more.  The workbook writer (books/bookworkbooks/)
// registers both classes.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "books/toolkit/BookRowSource.h"

// The window classes of the two hand-overs in the command registry.
inline const QString kMx3PreviewClass = QStringLiteral("Mx3WorkbookPreview");  // 预览及打印
inline const QString kMx3FileClass = QStringLiteral("Mx3WorkbookFile");        // 导出到Excel

struct Mx3WorkbookRequest {
    QString ztName;     // the chosen set's name (`mc` of ztGL): the file name begins with it
    QString dwmc;       // its company, "单位名称：" of the sheet
    QString title;      // the window's title, "多栏明细账"
    QString kmEntry;    // the list entry of the account shown, as the window lists it
    int direction = 2;  // 分析方向 (rdoFX): 0 借方, 1 贷方, 2 双方
    int colCount = 0;   // N, the analysis sub-accounts
    // The 10 + 2N heads as the grid shows them, and the N sub-accounts' names in column order.
    QStringList heads;
    QStringList columnNames;
    // The grid's data rows (10 + 2N plain texts each: amounts as plain numbers, hidden columns
    // included), kept alive with the ledger they are read from.
    std::shared_ptr<const BookRowSource> rows;
    // Shows the window's notice lblLoading (painted at once) while the workbook is written, or
    // hides it; empty when the opener has none.
    std::function<void(bool on)> showLoading;
};
