#include "core/dialogs/ChartWindowLink.h"

#include "core/base/MessageService.h"

namespace {

ChartWindowOpener& Installed() {
    static ChartWindowOpener opener;
    return opener;
}

}  // namespace

ChartWindowOpener SetChartWindowOpener(ChartWindowOpener opener) {
    ChartWindowOpener previous = std::move(Installed());
    Installed() = std::move(opener);
    return previous;
}

ChartWindowResult OpenChartWindowFromPicker(const QString& initialZtName) {
    if (Installed()) {
        return Installed()(initialZtName);
    }
    ShowInformation(kChartWindowNotAvailable);
    return ChartWindowResult::NotAvailable;
}
