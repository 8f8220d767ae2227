#include "vouchers/entry/VoucherCommands.h"

#include <QDialog>

#include "core/app/CommandRegistry.h"
#include "core/dialogs/MyCalc.h"
#include "core/dialogs/MyHelp.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/PzSrLinks.h"

namespace {

// Voucher entry's amount cells as the calculator's target: 送数 hands the text to the cell the
// calculator was opened for.
class AmountCellTarget final : public CalcTarget {
public:
    std::function<void(const QString&)> send;
    void ReceiveCalcValue(const QString& text) override {
        if (send) {
            send(text);
        }
    }
};

}  // namespace

void RegisterVoucherCommands() {
    // Shown only when its chooser found an account set (the chooser has said so otherwise).
    RegisterCommandWindow(
        QStringLiteral("TfrmPzSr"),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPzSr>()); },
            .chooserRows =
                [](QDialog& window) { return static_cast<TfrmPzSr&>(window).ZtListCount(); },
            .prepare = {},
            .result = {},
        });
}

void RegisterPzSrLinks() {
    SetPzSrCalcLink({
        .open =
            [](QWidget* owner, int pzh, int row, std::function<void(const QString&)> send) {
                static AmountCellTarget target;  // lives as long as the calculator may send
                target.send = std::move(send);
                OpenCalc(owner, 0, pzh, row, &target);  // mode 0: an amount, 2 decimals
            },
        .free = [] { FreeCalc(); },
    });
    SetPzSrHelpLink({.show = [](int topic) { ShowHelp(topic); }, .free = [] { FreeHelp(); }});
}
