/*
 * Window requests go straight to the command registry, while help topics go to one process-wide
 * opener, or to the help window when that opener is empty.
 */
#include "books/toolkit/BookLinks.h"

#include <QDialog>

#include "core/app/CommandRegistry.h"
#include "core/dialogs/MyHelp.h"

namespace {
HelpOpener& Opener() {
    static HelpOpener opener;
    return opener;
}
}  // namespace

void OpenBookWindow(const QString& windowClass, const std::any& request, const QString& caption) {
    RunCommandWindow(windowClass, request, caption);
}

// Handing the returned opener back later restores the earlier state; an empty one brings back the
// help window.
HelpOpener SetBookHelpOpener(HelpOpener opener) {
    HelpOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

void OpenBookHelp(int topic) {
    if (Opener()) {
        Opener()(topic);
        return;
    }
    ShowHelp(topic);
}
