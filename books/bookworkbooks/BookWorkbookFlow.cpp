#include "books/bookworkbooks/BookWorkbookFlow.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/print/PrinterLayer.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace BookWorkbook {

PreviewFolder::PreviewFolder() = default;
PreviewFolder::~PreviewFolder() = default;

QString PreviewFolder::NewPath(const QString& fileName, QString* error) {
    if (!dir_) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                   QStringLiteral("/tavrix-preview-XXXXXX"));
        if (!dir->isValid()) {
            if (error) {
                *error = dir->errorString();
            }
            return {};
        }
        dir_ = std::move(dir);
    }
    const QString sub = QString::number(++count_);
    if (!QDir(dir_->path()).mkpath(sub)) {
        if (error) {
            *error = QStringLiteral("无法建立文件夹 ") + dir_->filePath(sub);
        }
        return {};
    }
    return dir_->filePath(sub) + u'/' + fileName;
}

QString PreviewFolder::Path() const {
    return dir_ ? dir_->path() : QString();
}

namespace {

// Shows the loading notice while it lives (from Show on) and hides it at the latest when it ends.
class LoadingNotice {
public:
    explicit LoadingNotice(const std::function<void(bool)>& show) : show_(show) {}
    ~LoadingNotice() { Hide(); }
    LoadingNotice(const LoadingNotice&) = delete;
    LoadingNotice& operator=(const LoadingNotice&) = delete;

    void Show() {
        if (show_) {
            show_(true);
        }
    }
    // Hides the notice; safe to call more than once (a notice not shown is hidden too).
    void Hide() {
        if (show_ && !hidden_) {
            hidden_ = true;
            show_(false);
        }
    }

private:
    const std::function<void(bool)>& show_;
    bool hidden_ = false;
};

// The folder and file of an export; empty when the export ends here (messages shown).
QString ExportPath(const QString& fileName, const Site& site) {
    QString start;
    if (site.offerLastFolder && site.lastFolder && !site.lastFolder->isEmpty() &&
        QFileInfo(*site.lastFolder).isDir()) {
        start = *site.lastFolder;
    }
    const QString folder =
        site.chooseFolder ? site.chooseFolder(kChooseFolderCaption, start) : QString();
    if (folder.isEmpty()) {
        return {};
    }
    if (site.lastFolder) {
        *site.lastFolder = folder;
    }
    if (IsSystemDataFolder(folder)) {
        ShowInformation(kSystemFolderMsg);
        return {};
    }
    return WithTrailingSlash(folder) + ExportFileName(fileName);
}

}  // namespace

QString Run(Mode mode, const QString& fileName, const SheetWriter& write, const Site& site) {
    const bool preview = mode == Mode::Preview;
    LoadingNotice notice(site.showLoading);
    const QString failedMsg = preview ? kPreviewFailedMsg : kExportFailedMsg;
    QString path;
    QString error;
    if (preview) {
        if (CurrentPrinterLayer().PrinterNames().isEmpty()) {
            notice.Hide();
            ShowInformation(kNoPrinterMsg);
            return {};
        }
        path = site.previews ? site.previews->NewPath(ExportFileName(fileName), &error) : QString();
        if (path.isEmpty()) {
            notice.Hide();
            ShowError(failedMsg + QStringLiteral("\n\n") + error);
            return {};
        }
    } else {
        path = ExportPath(fileName, site);
        if (path.isEmpty()) {
            notice.Hide();
            return {};
        }
    }
    notice.Show();
    ExcelApp app;
    CreateExcelApp(app, true, true);
    write(app.AddWorkbook());
    // Saved through a temporary file beside the target: an existing file of the same name is
    // replaced only by a complete workbook.
    const bool saved = app.SaveAs(path, &error);
    notice.Hide();
    if (!saved) {
        QuitExcelApp(app);
        ShowError(failedMsg + QStringLiteral("\n\n") + error);
        return {};
    }
    if (preview) {
        app.ShowToOperator(true);  // NoExcelMsg when no program can show it
        FreeExcelObjects(app);
        return path;
    }
    FreeExcelObjects(app);
    ShowInformation(kDoneMsg);
    return path;
}

}  // namespace BookWorkbook
