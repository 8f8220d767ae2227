#include "vouchers/check/PzJcCommands.h"

#include <QDialog>

#include "core/app/CommandRegistry.h"
#include "vouchers/check/MyPzJc.h"

void RegisterDataCheckCommands() {
    // Shown only when its set list holds a set that is neither hidden nor paused.
    RegisterCommandWindow(
        QStringLiteral("TfrmPzJc"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPzJc>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmPzJc&>(window).ZtListCount(); },
            .prepare = {},
            .result = {},
        });
}
