#include "books/BookCommands.h"

#include <any>

#include "books/ledgers/MyDspMxAndFz.h"
#include "books/ledgers/MyScMxAndFz.h"
#include "books/ledgers/MyScRjz2.h"
#include "books/ledgers/MyScZz2.h"
#include "books/voucherdisplay/MyDspPz.h"
#include "core/app/CommandRegistry.h"

namespace {

// The entry of a window built from its `Request` (a default one when the launcher opens it as a
// command or the request is of another type) that gives no result.
template <class Window>
CommandWindowEntry RequestWindowEntry() {
    CommandWindowEntry entry;
    entry.create = [](const std::any& request) -> std::unique_ptr<QDialog> {
        using Request = typename Window::Request;
        const Request* given = std::any_cast<Request>(&request);
        return std::make_unique<Window>(given != nullptr ? *given : Request{});
    };
    return entry;
}

}  // namespace

void RegisterBookCommands() {
    RegisterDetailLedgerWindow();
    RegisterGeneralLedgerWindow();
    RegisterJournalWindow();
    RegisterCommandWindow(kDspPzClass, RequestWindowEntry<TfrmDspPz>());
    RegisterCommandWindow(kDspMxAndFzClass, RequestWindowEntry<TfrmDspMxAndFz>());
}
