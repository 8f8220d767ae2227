#include "exchange/ExchangeCommands.h"

#include "core/app/CommandRegistry.h"
#include "exchange/format/MyExpFormat2.h"

void RegisterExchangeCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmExpFormat2"), DialogWindowEntry<TfrmExpFormat2>());
}
