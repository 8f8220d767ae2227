#pragma once
// The way the formatted workbooks of the books (the balance table, the multi-column ledger, the
// account summary) reach the operator: 预览及打印 writes the workbook into a preview file of the
// run and opens it with the desktop's spreadsheet program (ExcelApp::ShowToOperator), where
// previewing and printing are one step away; 导出到Excel writes it into a folder the operator
// chooses.  The book's own writer fills the sheet; this unit holds the steps around it, the same
// for all three books:
//
//   preview: no printer installed → "需要安装打印机才能预览及打印！"; the workbook into a new
//            file of the run's preview folder; shown, or where it is and NoExcelMsg when no
//            program can show it (ShowFailedMsg, also when the desktop's opener fails later).
//   export:  the folder dialog "请选择数据要导出的文件夹" (cancel ends it); the system folder in
//            any spelling → "请不要将数据导到系统所在文件夹！"; the workbook written through a
//            temporary file and renamed over an existing file of the same name only when
//            everything was written (the previous file stays whole otherwise); "导出完毕！" or
//            "导出失败！" with the reason.
//
// The window's loading notice is shown while the workbook is written and hidden on every way
// out, before the outcome is told.

#include <functional>
#include <memory>

#include <QString>

class QTemporaryDir;

namespace Xlsx {
class NewWorkbook;
}

namespace BookWorkbook {

enum class Mode : int {
    Preview = 0,  // 预览及打印
    Export = 1,   // 导出到Excel
};

inline const QString kTooLittleMsg = QStringLiteral("没有内容、或者内容太少，都不予预览或导出。");
inline const QString kNoPrinterMsg = QStringLiteral("需要安装打印机才能预览及打印！");
inline const QString kDoneMsg = QStringLiteral("导出完毕！");
inline const QString kExportFailedMsg = QStringLiteral("导出失败！");
inline const QString kPreviewFailedMsg = QStringLiteral("打印预览失败！");

// The folder where the previews of the run are written: a private temporary folder made on the
// first preview and removed with everything in it when this object ends (the program holds one
// for the run).  Each preview gets a sub-folder of its own, so a file the spreadsheet program
// still shows is never written over.
class PreviewFolder {
public:
    PreviewFolder();
    ~PreviewFolder();
    PreviewFolder(const PreviewFolder&) = delete;
    PreviewFolder& operator=(const PreviewFolder&) = delete;

    // A path for a new preview named `fileName`; empty, with the reason, when the folder cannot
    // be made.
    QString NewPath(const QString& fileName, QString* error);
    // The folder (empty before the first preview).
    QString Path() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    int count_ = 0;
};

// Asks the operator for the export folder: the caption, and the folder to start in (empty:
// none).  Empty when cancelled.
using FolderAsker = std::function<QString(const QString& caption, const QString& start)>;

// What the flow needs of the window and the program.
struct Site {
    FolderAsker chooseFolder;
    // Shows or hides the window's notice lblLoading (may be empty).
    std::function<void(bool on)> showLoading;
    // Where previews go (needed for a preview).
    PreviewFolder* previews = nullptr;
    // The last export folder of the run: updated by every chosen folder, and offered again by the
    // next folder dialog when `offerLastFolder` (may be null).
    QString* lastFolder = nullptr;
    bool offerLastFolder = false;
};

// Fills the workbook (its one sheet) of the book.
using SheetWriter = std::function<void(Xlsx::NewWorkbook& book)>;

// Previews or exports the workbook that `write` fills, named `fileName` (ExportFileName makes it
// a safe ".xlsx" name).  Returns the path written, or empty when the flow ended early or failed
// (the messages have been shown).
QString Run(Mode mode, const QString& fileName, const SheetWriter& write, const Site& site);

}  // namespace BookWorkbook
