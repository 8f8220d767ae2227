#pragma once
// The report output 报表输出 without widgets (the window TfrmScBb wires it): the month reports
// 报表_帐套<id>_<YYYYMM>.xlsx of an account set in ReportDir, in the order the window shows them,
// and their deletion.  The window reads nothing but the names; it evaluates no formula.
//
// A report held open by a spreadsheet program (its lock file) is not deleted.

#include <QString>
#include <QStringList>

inline const QString kScBbNoneMsg = QStringLiteral("请先选择一个账套与具体的报表。");
inline const QString kScBbDelAskMsg = QStringLiteral("确实要删除当前所选中的报表吗？");
inline const QString kScBbListHint = QStringLiteral("双击所选的报表名称即可直接打开该报表");
// The help topic of 报表不平、不对怎么办？.
inline constexpr int kScBbHelpTopic = 411;

// "报表_帐套<id>_": the reports of set 1 never take those of set 12.
QString ScBbReportPrefix(int ztId);
// The reports of set `ztId` in `reportDir` in ascending order (text order ignoring case, which is
// the order of their months); none when the folder is missing.
QStringList ScBbReportNames(const QString& reportDir, int ztId);
// The names as ListBox1 shows them: newest first when `descending` (倒序排序).
QStringList ScBbShownOrder(const QStringList& ascending, bool descending);
// "(共有 n 个，每个可能有多张报表)".
QString ScBbCountText(int count);
// Deletes `reportDir` + `name` when it exists; false after "删除失败！" when it is held open or
// cannot be deleted.
bool ScBbDeleteReport(const QString& reportDir, const QString& name);
