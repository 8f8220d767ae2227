#include "analysis/AnalysisCommands.h"

#include "analysis/summary/MyScTotal.h"
#include "core/app/CommandRegistry.h"

void RegisterAnalysisCommands() {
    // Shown only when its chooser found an account set.
    CommandWindowEntry total;
    total.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScTotal>()); };
    total.chooserRows = [](QDialog& window) {
        return static_cast<TfrmScTotal&>(window).ChooserRows();
    };
    RegisterCommandWindow(QStringLiteral("TfrmScTotal"), std::move(total));
}
