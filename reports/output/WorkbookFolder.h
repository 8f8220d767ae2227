#pragma once
// The file work the three workbook windows of the reports share (the quick reports of
// QuickReportDir, the month reports of ReportDir, the operator's own workbooks of OtherDir): the
// workbooks of a folder in the order the windows list them, the test of a name the operator gives,
// the test that a spreadsheet program holds a workbook open, and copying or moving a file into a
// folder without replacing one that is there.
//
// Paths keep their case and folders are compared after canonicalisation; only the names the
// windows store are lower-cased by their callers.  A workbook counts as open when LibreOffice's
// lock file ".~lock.<name>#" stands beside it (SpreadsheetLockFile): on Linux nothing else stops a
// second program from replacing a file that is being shown.

#include <QString>
#include <QStringList>

// The ending of every workbook the windows list and make (the system's workbooks are .xlsx).
inline const QString kWorkbookSuffix = QStringLiteral(".xlsx");

// A name the operator gives that cannot be a file of the folder: "/" (it would leave the
// folder), a control character, more than 255 bytes, or "." and "..".
inline const QString kBadWorkbookNameMsg =
    QStringLiteral("文件名中不能含有“/”或控制字符，长度也不能超过255个字节！\r请另起文件名！");
// Every file of a folder the operator chose as the source cannot be read or copied.
inline const QString kAddFailedMsg = QStringLiteral("加入失败！");

// True when `name` can be the name of a file directly in a folder.
bool IsSafeFileName(const QString& name);

// Text order ignoring letter case (ties in plain text order), the order of the windows' lists.
bool LessNoCase(const QString& a, const QString& b);
void SortNoCase(QStringList& names);
// Where `name` goes in `names` (kept in that order).
int SortedPlace(const QStringList& names, const QString& name);

// The names of the regular files of `folder` ending in ".xlsx" (letter case ignored) and not
// hidden (a name beginning with "."), in text order ignoring case.  A missing or unreadable
// folder gives none.
QStringList FolderWorkbooks(const QString& folder);

// True when a name of `names` equals `name` ignoring letter case.
bool ContainsNoCase(const QStringList& names, const QString& name);

// True when the two folders are the same folder (after canonicalisation; a folder that does not
// exist is compared by its absolute, cleaned path).
bool SameFolder(const QString& a, const QString& b);

// True when a spreadsheet program holds the workbook open (its lock file exists).
bool WorkbookHeldOpen(const QString& path);

enum class PlaceOutcome {
    Placed,
    Exists,  // a file of the target's name is there (also when it appeared meanwhile)
    Failed,  // the source cannot be read or the target cannot be written (reason in *error)
};
// Copies `source` to `target` through a temporary file in the target's folder and moves it to
// its name only when no file of that name exists; nothing is left behind on failure.
PlaceOutcome CopyWithoutReplacing(const QString& source, const QString& target, QString* error);
// Renames `source` to `target` in one step, failing when `target` exists.
PlaceOutcome RenameWithoutReplacing(const QString& source, const QString& target, QString* error);
