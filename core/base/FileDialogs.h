#pragma once
// The program's file dialogs: always Qt's own dialog (never the desktop's, whose language and
// look follow the desktop), in Chinese throughout: its buttons and headings from Qt's Chinese
// texts, which the start-up loads; the kind of each entry ("文件夹", "XLSX 文件") and its date
// (2024/12/15 10:54) in Chinese too, which Qt's texts do not give.  Every window that asks for a
// folder, a file to open or a file to write goes through these (Qt's print dialog too, for the
// file it prints into: core/print/PrintDialogs.h).
//
// The dialog is a panel of the window the operator works in (KeyWindow::Run), as every window a
// working window opens is; the setup program, which is no such window, shows it as a window of
// the desktop's own.

#include <QString>

class QWidget;

// How the dialog is shown: a panel of the window that has the keyboard, or a modal window of the
// desktop's own.
enum class FileDialogShown { Panel, OwnWindow };

// A folder, shown from `start`; empty when the operator cancels.
QString ChooseExistingFolder(QWidget* parent, const QString& caption,
                             const QString& start = QString(),
                             FileDialogShown shown = FileDialogShown::Panel);
// A file to open of `filter` (e.g. "Excel 文件 (*.xlsx *.XLSX)"), shown from `start`; empty when
// the operator cancels.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                       const QString& filter);
// A file to write, shown from `start` (a folder, or a file whose name is offered); empty when the
// operator cancels.  An existing file may be chosen: whether to write over it is the caller's to
// ask.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& start);

// The kind an entry shows: "文件夹" for a folder, "<SUFFIX> 文件" for a file with a suffix,
// "文件" for one without.
QString FileKindText(bool folder, const QString& suffix);
