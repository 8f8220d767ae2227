#include "analysis/AnalysisCommands.h"

#include "analysis/fixedassets/MyScGdzc_mx.h"
#include "analysis/fixedassets/MyScGdzc_pcb.h"
#include "analysis/summary/MyScTotal.h"
#include "analysis/taccount/MyScT_show.h"
#include "core/app/CommandRegistry.h"

namespace {

// A window shown only when its chooser found an account set.
template <typename Window>
void RegisterChosenSetWindow(const QString& windowClass) {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<Window>()); };
    entry.chooserRows = [](QDialog& window) { return static_cast<Window&>(window).ChooserRows(); };
    RegisterCommandWindow(windowClass, std::move(entry));
}

}  // namespace

void RegisterAnalysisCommands() {
    // Shown only when its chooser found an account set.
    CommandWindowEntry total;
    total.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScTotal>()); };
    total.chooserRows = [](QDialog& window) {
        return static_cast<TfrmScTotal&>(window).ChooserRows();
    };
    RegisterCommandWindow(QStringLiteral("TfrmScTotal"), std::move(total));
    RegisterChosenSetWindow<TfrmScT_show>(QStringLiteral("TfrmScT_show"));
    RegisterChosenSetWindow<TfrmScGdzc_pcb>(QStringLiteral("TfrmScGdzc_pcb"));
    RegisterChosenSetWindow<TfrmScGdzc_mx>(QStringLiteral("TfrmScGdzc_mx"));
}
