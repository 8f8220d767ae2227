#pragma once
// The operator's workbooks 实用财务小助手 without widgets (the window TfrmQtXls wires them): the
// workbooks of OtherDir that belong to none of the system's own workbook families, the worksheet
// list of one, and adding and deleting them.  The system reads no figure of these workbooks.
//
// A workbook added from elsewhere keeps the case of its path; only the stored name is
// lower-cased, and the copy never replaces a file (also one that appeared meanwhile).  A workbook
// held open by a spreadsheet program (its lock file) is not deleted.

#include <QString>
#include <QStringList>

inline const QString kQtXlsConflictMsg =
    QStringLiteral("要加入的文件名字与本系统的文件命名有冲突，无法加入！");
inline const QString kQtXlsNoneMsg = QStringLiteral("请先选择一张具体的表。");
inline const QString kQtXlsDelNoneMsg = QStringLiteral("请先选择一张表。");
inline const QString kQtXlsDelAskMsg = QStringLiteral("确实要删除当前所选中的表格吗？");
inline const QString kQtXlsShowSheets =
    QStringLiteral("点击表格时即在右侧显示其所包含的工作表（机器速度若慢则建议不选）");

// True when `name` begins with a prefix of the system's workbooks ("bbdy_", "报表_",
// "报表定义_", "快捷表_"; letter case ignored).
bool QtXlsReservedName(const QString& name);
// The workbooks of `otherDir` without the reserved ones, in text order ignoring case.
QStringList QtXlsNames(const QString& otherDir);
// The explanation Memo1 shows when the window opens.
QStringList QtXlsMemoLines();
// "现有表( 共 n 张 )" when the window opens, "表格列表(共有 n 张)" after adding or deleting.
QString QtXlsCountText(int count, bool changed);
// What Memo1 shows of the workbook `path`: its worksheets, "●" before each name; the reason as
// the only line when it cannot be read.
QStringList QtXlsSheetLines(const QString& path);
// 从外部加入表: the stored name, or empty after the refusal's message.
QString QtXlsAddFile(const QString& chosenPath, const QString& otherDir);
// Deletes `otherDir` + `name`; false after "删除失败！".
bool QtXlsDeleteFile(const QString& otherDir, const QString& name);
