#include "vouchers/entry/GeneratedVoucherCommands.h"

#include "core/app/CommandRegistry.h"
#include "vouchers/entry/MyPzSr_hdsy.h"
#include "vouchers/entry/MyPzSr_zj.h"

void RegisterGeneratedVoucherCommands() {
    RegisterCommandWindow(
        QStringLiteral("TfrmPzSr_zj"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPzSr_zj>()); },
            .chooserRows = {},
            .prepare = {},
        });
    RegisterCommandWindow(
        QStringLiteral("TfrmPzSr_hdsy"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPzSr_hdsy>()); },
            .chooserRows = {},
            .prepare = {},
        });
}
