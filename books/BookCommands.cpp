#include "books/BookCommands.h"

#include <any>

#include "books/balances/MyScJdy2.h"
#include "books/bookworkbooks/BookWorkbookEntries.h"
#include "books/ledgerprint/MyPrintZBSet.h"
#include "books/ledgers/MyDspMxAndFz.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/ledgers/MyScRjz2.h"
#include "books/ledgers/MyScZz2.h"
#include "books/linkedquery/MySc2Kms.h"
#include "books/multicolumn/MyScMx3.h"
#include "books/summaries/MyScJd2.h"
#include "books/summaries/MyScPz4.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "books/voucherlist/MyScPz1.h"
#include "core/app/CommandRegistry.h"

namespace {

// The request of an opener, or a default one when the launcher opens the window as a command
// (or the request is of another type).
template <class Request>
Request RequestOrDefault(const std::any& request) {
    const Request* given = std::any_cast<Request>(&request);
    return given != nullptr ? *given : Request{};
}

// The entry of a window built from its `Request` that gives no result.
template <class Window>
CommandWindowEntry RequestWindowEntry() {
    CommandWindowEntry entry;
    entry.create = [](const std::any& request) -> std::unique_ptr<QDialog> {
        return std::make_unique<Window>(RequestOrDefault<typename Window::Request>(request));
    };
    return entry;
}

// The entry of a book window: shown only when its set chooser found a set.
template <class Window = BookWindowCommon>
CommandWindowEntry BookWindowEntry(CommandWindowFactory create) {
    CommandWindowEntry entry;
    entry.create = std::move(create);
    entry.chooserRows = [](QDialog& window) { return static_cast<Window&>(window).ChooserRows(); };
    return entry;
}

// The entry of a book window of its own make (not a BookWindowCommon): shown only when its set
// chooser found a set.
template <class Window>
CommandWindowEntry ChooserWindowEntry() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<Window>()); };
    entry.chooserRows = [](QDialog& window) { return static_cast<Window&>(window).ChooserRows(); };
    return entry;
}

// The entry of a window with a list of sets (SetListWindow): shown only when the list holds a set.
template <class Window>
CommandWindowEntry SetListWindowEntry() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<Window>()); };
    entry.chooserRows = [](QDialog& window) {
        return static_cast<SetListWindow&>(window).ChooserRows();
    };
    return entry;
}

}  // namespace

void RegisterBookCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmScZz2"), BookWindowEntry([](const std::any& request) {
                              return std::unique_ptr<QDialog>(std::make_unique<TfrmScZz2>(
                                  RequestOrDefault<ZzLedgerRequest>(request)));
                          }));
    RegisterCommandWindow(QStringLiteral("TfrmScMxAndFz"), BookWindowEntry([] {
                              return std::unique_ptr<QDialog>(std::make_unique<TfrmScMxAndFz>());
                          }));
    RegisterCommandWindow(QStringLiteral("TfrmScRjz2"), BookWindowEntry([] {
                              return std::unique_ptr<QDialog>(std::make_unique<TfrmScRjz2>());
                          }));
    RegisterCommandWindow(QStringLiteral("TfrmScJdy2"), BookWindowEntry<TfrmScJdy2>([] {
                              return std::unique_ptr<QDialog>(std::make_unique<TfrmScJdy2>());
                          }));
    RegisterCommandWindow(QStringLiteral("TfrmScPz1"), ChooserWindowEntry<TfrmScPz1>());
    RegisterCommandWindow(QStringLiteral("TfrmSc2Kms"), ChooserWindowEntry<TfrmSc2Kms>());
    RegisterCommandWindow(QStringLiteral("TfrmScMx3"), BookWindowEntry([] {
                              return std::unique_ptr<QDialog>(std::make_unique<TfrmScMx3>());
                          }));
    RegisterCommandWindow(QStringLiteral("TfrmScJd2"), SetListWindowEntry<TfrmScJd2>());
    RegisterCommandWindow(QStringLiteral("TfrmScPz4"), SetListWindowEntry<TfrmScPz4>());
    RegisterCommandWindow(kDspPzClass, RequestWindowEntry<TfrmDspPz>());
    RegisterCommandWindow(kDspMxAndFzClass, RequestWindowEntry<TfrmDspMxAndFz>());
    RegisterCommandWindow(kPrintZBSetClass, DialogWindowEntry<TfrmPrintZBSet>());
    RegisterBookWorkbooks();
}
