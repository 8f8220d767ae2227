#pragma once
// What the account summary 科目汇总表 (TfrmScJd2) hands its workbook through the launcher's
// command registry: 预览及打印 asks for a preview, 导出到Excel for an exported file, both with
// the grid as the window shows it and what the sheet names above it.  The workbook's own flow
// (its checks and messages, the folder, the file) lives behind the registered class, which the
// workbook writer (books/bookworkbooks/) registers.
//
//     RunCommandWindow(kJdWorkbookClass, JdWorkbookRequest{...}, caption);

#include <functional>

#include <QString>

#include "books/summaries/JdSummaryCore.h"
#include "core/base/GridData.h"

// The class of the account summary's workbook in the command registry.
inline const QString kJdWorkbookClass = QStringLiteral("ExportJd");

// What is asked for (the mode of the workbook flow).
enum class JdWorkbookMode : int {
    Preview = 0,  // 预览及打印
    Export = 1,   // 导出到Excel
};

struct JdWorkbookRequest {
    JdWorkbookMode mode = JdWorkbookMode::Preview;
    // Whether a set is chosen in the window's list; the name of its entry (the workbook is named
    // after it: entry + "_科目汇总表.xlsx") and its company (the sheet's 单位名称).
    bool setChosen = false;
    QString ztEntry;
    QString dwmc;
    // The period as typed, and the vouchers and attachments of the period as counted ("0" when
    // not counted).
    QString year;
    QString month1;
    QString month2;
    QString pzCount = QStringLiteral("0");
    QString fjsCount = QStringLiteral("0");
    // The level shown, and whether the ☆ columns are shown (chkDspALL ticked).
    JdSummary::Level level = JdSummary::Level::Item;
    bool showQuantities = false;
    // The grid: the head row and the data rows as the cells hold them (plain numbers, a total of
    // 0 empty), with the columns' widths (0 for a hidden column).
    GridData grid;
    // Shows the window's notice lblLoading (painted at once) while the workbook is written, or
    // hides it; empty when the opener has none.
    std::function<void(bool on)> showLoading;
};
