#include "books/BookLinks.h"

#include <QDialog>

#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"

namespace {
HelpOpener& Opener() {
    static HelpOpener opener;
    return opener;
}
}  // namespace

void OpenBookWindow(const QString& windowClass, const QString& caption) {
    if (const CommandWindowEntry* entry = FindCommandWindow(windowClass)) {
        std::unique_ptr<QDialog> window = entry->create();
        if (entry->prepare) {
            entry->prepare(*window);
        }
        window->exec();
        return;
    }
    CommandPlaceholder placeholder(caption, windowClass);
    placeholder.exec();
}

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
    OpenBookWindow(QStringLiteral("TfrmHelp"), QStringLiteral("操作说明"));
}
