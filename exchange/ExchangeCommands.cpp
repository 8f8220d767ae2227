#include "exchange/ExchangeCommands.h"

#include "core/app/CommandRegistry.h"
#include "exchange/format/MyExpFormat2.h"
#include "exchange/fullexport/MyQtExp2.h"

void RegisterExchangeCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmExpFormat2"), DialogWindowEntry<TfrmExpFormat2>());
    // Opens without a set: the window lists what there is.
    RegisterCommandWindow(
        QStringLiteral("TfrmQtExp2"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmQtExp2>()); },
            .chooserRows = {},
            .prepare = {},
            .result = {},
        });
}
