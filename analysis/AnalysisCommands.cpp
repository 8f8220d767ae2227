#include "analysis/AnalysisCommands.h"

#include "analysis/crosstab/MyScCrossTab.h"
#include "analysis/fixedassets/MyScGdzc_mx.h"
#include "analysis/fixedassets/MyScGdzc_pcb.h"
#include "analysis/inventory/MyScJxc.h"
#include "analysis/summary/MyScTotal.h"
#include "analysis/taccount/MyScT_show.h"
#include "analysis/twelvemonths/MySc12M.h"
#include "core/app/CommandRegistry.h"

namespace {

// A window shown only when its chooser found an account set.
template <class Window>
CommandWindowEntry SetChooserEntry() {
    CommandWindowEntry entry;
    entry.create = [] { return std::unique_ptr<QDialog>(std::make_unique<Window>()); };
    entry.chooserRows = [](QDialog& window) { return static_cast<Window&>(window).ChooserRows(); };
    return entry;
}

}  // namespace

void RegisterAnalysisCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmScTotal"), SetChooserEntry<TfrmScTotal>());
    RegisterCommandWindow(QStringLiteral("TfrmSc12M"), SetChooserEntry<TfrmSc12M>());
    RegisterCommandWindow(QStringLiteral("TfrmScJxc"), SetChooserEntry<TfrmScJxc>());
    RegisterCommandWindow(QStringLiteral("TfrmScT_show"), SetChooserEntry<TfrmScT_show>());
    RegisterCommandWindow(QStringLiteral("TfrmScGdzc_pcb"), SetChooserEntry<TfrmScGdzc_pcb>());
    RegisterCommandWindow(QStringLiteral("TfrmScGdzc_mx"), SetChooserEntry<TfrmScGdzc_mx>());
    // The cross table: shown without the account-set test.
    CommandWindowEntry cross;
    cross.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScCrossTab>()); };
    RegisterCommandWindow(QStringLiteral("TfrmScCrossTab"), std::move(cross));
}
