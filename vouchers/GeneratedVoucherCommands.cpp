#include "vouchers/GeneratedVoucherCommands.h"

#include "core/app/CommandRegistry.h"
#include "vouchers/MyPzSr_hdsy.h"
#include "vouchers/MyPzSr_zj.h"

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
