#include "exchange/ExchangeCommands.h"

#include "core/app/CommandRegistry.h"
#include "exchange/format/MyExpFormat2.h"
#include "exchange/fullexport/MyQtExp2.h"
#include "exchange/voucherimport/MyPzSr_FrmXLS.h"

void RegisterExchangeCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmExpFormat2"), DialogWindowEntry<TfrmExpFormat2>());
    RegisterCommandWindow(kPzSrFrmXlsClass, DialogWindowEntry<TfrmPzSr_FrmXLS>());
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
