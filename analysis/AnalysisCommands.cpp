#include "analysis/AnalysisCommands.h"

#include "analysis/summary/MyScTotal.h"
#include "analysis/twelvemonths/MySc12M.h"
#include "core/app/CommandRegistry.h"

void RegisterAnalysisCommands() {
    // Shown only when its chooser found an account set.
    CommandWindowEntry total;
    total.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScTotal>()); };
    total.chooserRows = [](QDialog& window) {
        return static_cast<TfrmScTotal&>(window).ChooserRows();
    };
    RegisterCommandWindow(QStringLiteral("TfrmScTotal"), std::move(total));

    CommandWindowEntry twelve;
    twelve.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmSc12M>()); };
    twelve.chooserRows = [](QDialog& window) {
        return static_cast<TfrmSc12M&>(window).ChooserRows();
    };
    RegisterCommandWindow(QStringLiteral("TfrmSc12M"), std::move(twelve));
}
