/*
 * Enters two dialog classes in the command registry, each under its own class name as the key
 * text.
 */
#include "vouchers/entry/GeneratedVoucherCommands.h"

#include "core/app/CommandRegistry.h"
#include "vouchers/entry/MyPzSr_hdsy.h"
#include "vouchers/entry/MyPzSr_zj.h"

void RegisterGeneratedVoucherCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmPzSr_zj"), DialogWindowEntry<TfrmPzSr_zj>());
    RegisterCommandWindow(QStringLiteral("TfrmPzSr_hdsy"), DialogWindowEntry<TfrmPzSr_hdsy>());
}
