#pragma once
// Workbook sessions and the grid export.  Every window that writes or opens a workbook does so
// through a session (ExcelApp) obtained with CreateExcelApp and released with QuitExcelApp or
// FreeExcelObjects; the workbook itself is made by the program's own workbook layer
// (NewWorkbook.h for new workbooks, XlsxFile.h for existing ones), so no spreadsheet program
// has to be installed to write books, reports and exports.  A spreadsheet program is needed
// only to show a workbook to the operator: ShowToOperator opens the saved file with the
// desktop's default program, or with WPS Spreadsheets ("et") when cw.ini [RunParams] XLS_WPS
// chooses WPS and it is installed; when it cannot be shown, the operator is told where the file
// is (ShowFailedMsg).
//
// The grid export writes what a string grid (StringGridToXls) or the voucher list's data grid
// (DbGridToXls) shows into a fresh workbook in a folder the operator chooses, never into the
// system folder (SysDataDir), and tells the operator the outcome.  XlsColName gives the column
// letters the sheet writers put into references and formulas.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/base/GridData.h"

namespace Xlsx {
class NewWorkbook;
class XlsxFile;
}  // namespace Xlsx

// Host name of the WPS web site in the advice of NoExcelMsg (a setting of the build).
inline const QString WpsWebHost = QStringLiteral("www.wps.cn");

// The advice shown when no spreadsheet program can show a workbook.
QString NoExcelMsg();
// "无法打开“<name>”，请用电子表格程序打开该文件：<path>": a workbook the desktop could not show.
QString ShowFailedMsg(const QString& path);

// A session on one workbook: a new one (AddWorkbook) or an existing .xlsx (OpenWorkbook).  An
// empty session (the state before CreateExcelApp and after QuitExcelApp) holds nothing.
class ExcelApp {
public:
    ExcelApp();
    ~ExcelApp();
    ExcelApp(const ExcelApp&) = delete;
    ExcelApp& operator=(const ExcelApp&) = delete;

    bool IsEmpty() const { return !live_; }

    // Starts a new workbook in the session (an open one is closed unsaved).
    Xlsx::NewWorkbook& AddWorkbook();
    // Opens an existing .xlsx in the session; null, with the reason in `*error`, when it
    // cannot be read.
    Xlsx::XlsxFile* OpenWorkbook(const QString& path, QString* error);
    Xlsx::NewWorkbook* NewBook() { return newBook_.get(); }
    Xlsx::XlsxFile* OpenedBook() { return opened_.get(); }
    // Saves the session's workbook under `path` (a new workbook must be saved this way);
    // false, with the reason, when there is none or it cannot be written.
    [[nodiscard]] bool SaveAs(const QString& path, QString* error);
    // Saves the opened or last saved workbook over its file.
    [[nodiscard]] bool Save(QString* error);
    // Path of the workbook's file (empty for a new workbook not yet saved).
    const QString& FileName() const { return fileName_; }
    // Shows the saved workbook to the operator (see the top of this file).  False when no
    // program could be started; with `showMsg` the operator is then shown ShowFailedMsg and
    // NoExcelMsg.  When the desktop's opener starts and later reports that it failed (no
    // program for the file), the operator is shown ShowFailedMsg then (with `showMsg`).
    bool ShowToOperator(bool showMsg);
    // Closes the workbook unsaved; the session stays.
    void CloseWorkbooks();

private:
    friend bool CreateExcelApp(ExcelApp& app, bool quitOld, bool showMsg);
    friend void QuitExcelApp(ExcelApp& app);
    bool live_ = false;
    std::unique_ptr<Xlsx::NewWorkbook> newBook_;
    std::unique_ptr<Xlsx::XlsxFile> opened_;
    QString fileName_;
};

// Starts a session in `app`.  With `quitOld`, the session it held is ended first.  The
// workbook layer is part of the program, so this succeeds; `showMsg` is kept for callers.
bool CreateExcelApp(ExcelApp& app, bool quitOld, bool showMsg);
// True: workbooks can always be written and read.  Callers that only test keep working.
bool ExcelAvailable(bool showMsg, bool showDetail);
// Ends the session: its workbook is closed unsaved and `app` is empty afterwards.
void QuitExcelApp(ExcelApp& app);
// The same; the range and sheet objects of the automation era no longer exist.
void FreeExcelObjects(ExcelApp& app);

// Letters of the 1-based column number: 1 "A", 26 "Z", 27 "AA", 200 "GR", 16384 "XFD".  A
// number outside 1 to 16384 names no column and gives the empty text.
QString XlsColName(int col);
void XlsColName(int col, QString& name);

// The workbook name an export writes: path separators and control characters of `fileName`
// become "_" (so the file stays in the chosen folder), leading dots are dropped (no hidden
// file), and the name ends in ".xlsx" (".xls"
// becomes ".xlsx"; any other ending, ".XLS" included, gets ".xlsx" appended).
QString ExportFileName(const QString& fileName);

// True when `folder` is the system folder (SysDataDir), compared after canonicalisation, so
// another spelling of it (no trailing "/", "..", a link) is recognised too.
bool IsSystemDataFolder(const QString& folder);

// Asks the operator for the export folder with the given caption; empty when cancelled.
using FolderChooser = std::function<QString(const QString& caption)>;
// Told true once the file is chosen and accepted (the system-folder refusal and the replace
// question are behind), and false when the workbook has been written or has failed, before the
// outcome is shown: the window shows its wait cursor in between.
using ExportBusy = std::function<void(bool busy)>;

// Exports a string grid: its columns wider than 10 pixels side by side from column B, row 0 as
// the header, with an optional title (16 point, bold) above.  Text that reads as a number
// becomes a number; each column shows its numbers in one format (separators when any had them
// in the grid, the decimals of the one with most) and is as wide as its widest text, so that a
// spreadsheet program shows every number whole.  Messages: too few rows, the
// system folder, replacing an existing file (asked, and a refusal ends the export), the
// failure with its reason, and the completion.  True when a workbook was written.
bool StringGridToXls(const GridData& grid, const QString& fileName, const QString& title,
                     const FolderChooser& chooseFolder, const ExportBusy& busy = {});

// What the voucher list's data grid shows: its columns in order (a hidden column keeps its
// place and becomes a hidden sheet column) and its records as the fields' texts.
struct DbGridColumn {
    QString caption;
    bool visible = true;
    bool hasField = true;  // a column without a field leaves its cells empty
};
struct DbGridData {
    bool open = true;  // the grid's dataset is open
    std::vector<DbGridColumn> columns;
    std::vector<QStringList> records;  // one text per column
};

// Exports the data grid: captions in row 1, records from row 2, each grid column in the sheet
// column of its place, numbers and widths as StringGridToXls makes them.  A closed or empty
// dataset ends silently.  True when written.
bool DbGridToXls(const DbGridData& grid, const QString& fileName, const FolderChooser& chooseFolder,
                 const ExportBusy& busy = {});

// The message texts of the export.
inline const QString kTooFewRowsMsg =
    QStringLiteral("没有数据或数据太少，不予导出（请先查询出数据再导出！");
inline const QString kSystemFolderMsg = QStringLiteral("请不要将数据导到系统所在文件夹！");
inline const QString kExportDoneMsg = QStringLiteral(
    "导出完毕！\n\n按格式导出“凭证帐簿报表”请见【输出：基本】-【导出全套证账表到 Excel】");
inline const QString kExportFailedMsg = QStringLiteral("导出失败！");
inline const QString kChooseFolderCaption = QStringLiteral("请选择数据要导出的文件夹");
// "文件“<name>”已存在，要替换它吗？"
QString ReplaceExportQuestion(const QString& fullName);
