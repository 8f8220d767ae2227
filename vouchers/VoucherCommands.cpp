#include "vouchers/VoucherCommands.h"

#include <QDialog>

#include "core/app/CommandRegistry.h"
#include "vouchers/MyPzSr.h"

void RegisterVoucherCommands() {
    // Shown only when its chooser found an account set (the chooser has said so otherwise).
    RegisterCommandWindow(
        QStringLiteral("TfrmPzSr"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPzSr>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmPzSr&>(window).ZtListCount(); },
            .prepare = {},
        });
}
