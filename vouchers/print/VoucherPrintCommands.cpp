#include "vouchers/print/VoucherPrintCommands.h"

#include "core/app/CommandRegistry.h"
#include "vouchers/print/MyPrintSet2.h"

void RegisterVoucherPrintCommands() {
    RegisterCommandWindow(kPrintSet2Class, DialogWindowEntry<TfrmPrintSet2>());
}
