#include "analysis/AnalysisCommands.h"

#include "analysis/crosstab/MyScCrossTab.h"
#include "analysis/inventory/MyScJxc.h"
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

    // The stock table: shown only when its chooser found an account set.
    CommandWindowEntry jxc;
    jxc.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScJxc>()); };
    jxc.chooserRows = [](QDialog& window) { return static_cast<TfrmScJxc&>(window).ChooserRows(); };
    RegisterCommandWindow(QStringLiteral("TfrmScJxc"), std::move(jxc));
    // The cross table: shown without the account-set test.
    CommandWindowEntry cross;
    cross.create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmScCrossTab>()); };
    RegisterCommandWindow(QStringLiteral("TfrmScCrossTab"), std::move(cross));
}
