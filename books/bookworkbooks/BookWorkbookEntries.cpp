#include "books/bookworkbooks/BookWorkbookEntries.h"

#include <any>
#include <memory>

#include <QApplication>

#include "books/bookworkbooks/JdWorkbook.h"
#include "books/bookworkbooks/JdyWorkbook.h"
#include "books/bookworkbooks/Mx3Workbook.h"
#include "core/app/CommandRegistry.h"
#include "core/base/FileDialogs.h"

namespace {

// What the workbook entries keep for the run.
struct RunState {
    BookWorkbook::PreviewFolder previews;
    QString jdyFolder;  // the last export folder of each book
    QString mx3Folder;
    QString jdFolder;
};

QString ChooseFolder(const QString& caption, const QString& start) {
    return ChooseExistingFolder(QApplication::activeWindow(), caption, start);
}

BookWorkbook::Site SiteOf(RunState& state, QString& lastFolder,
                          const std::function<void(bool)>& showLoading) {
    BookWorkbook::Site site;
    site.chooseFolder = ChooseFolder;
    site.showLoading = showLoading;
    site.previews = &state.previews;
    site.lastFolder = &lastFolder;
    return site;
}

// An entry that runs `flow` with the opener's request of type `Request` and shows no window.
template <class Request, class Flow>
CommandWindowEntry FlowEntry(Flow flow) {
    CommandWindowEntry entry;
    entry.create = [flow = std::move(flow)](const std::any& request) -> std::unique_ptr<QDialog> {
        if (const Request* given = std::any_cast<Request>(&request)) {
            flow(*given);
        }
        return nullptr;
    };
    return entry;
}

}  // namespace

void RegisterBookWorkbooks() {
    auto state = std::make_shared<RunState>();
    for (const BookWorkbook::Mode mode :
         {BookWorkbook::Mode::Preview, BookWorkbook::Mode::Export}) {
        const bool preview = mode == BookWorkbook::Mode::Preview;
        RegisterCommandWindow(preview ? kJdyPreviewClass : kJdyExportClass,
                              FlowEntry<JdyWorkbookRequest>([state, mode](const auto& request) {
                                  JdyWorkbook::ExportJdy(
                                      request, mode,
                                      SiteOf(*state, state->jdyFolder, request.showLoading));
                              }));
        RegisterCommandWindow(preview ? kMx3PreviewClass : kMx3FileClass,
                              FlowEntry<Mx3WorkbookRequest>([state, mode](const auto& request) {
                                  Mx3Workbook::ExportMx3(
                                      request, mode,
                                      SiteOf(*state, state->mx3Folder, request.showLoading));
                              }));
    }
    RegisterCommandWindow(
        kJdWorkbookClass, FlowEntry<JdWorkbookRequest>([state](const auto& request) {
            JdWorkbook::ExportJd(request, SiteOf(*state, state->jdFolder, request.showLoading));
        }));
}
