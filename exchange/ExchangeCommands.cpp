#include "exchange/ExchangeCommands.h"

#include "core/app/CommandRegistry.h"
#include "exchange/format/MyExpFormat2.h"
#include "exchange/voucherimport/MyPzSr_FrmXLS.h"

void RegisterExchangeCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmExpFormat2"), DialogWindowEntry<TfrmExpFormat2>());
    RegisterCommandWindow(kPzSrFrmXlsClass, DialogWindowEntry<TfrmPzSr_FrmXLS>());
}
