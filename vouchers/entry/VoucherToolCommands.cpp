#include "vouchers/entry/VoucherToolCommands.h"

#include <memory>

#include <QDialog>

#include "core/app/CommandRegistry.h"
#include "vouchers/entry/MyPzModel.h"
#include "vouchers/entry/MyPzSr_FrmOther.h"
#include "vouchers/entry/MyPzSr_SortPzh.h"

namespace {

template <typename Window>
void Register(const char* windowClass) {
    RegisterCommandWindow(
        QString::fromLatin1(windowClass),
        {
            .create = [] { return std::unique_ptr<QDialog>(std::make_unique<Window>()); },
            .chooserRows = {},
            .prepare = {},
        });
}

}  // namespace

void RegisterVoucherToolCommands() {
    Register<TfrmPzModel>("TfrmPzModel");
    Register<TfrmPzSr_FrmOther>("TfrmPzSr_FrmOther");
    Register<TfrmPzSr_SortPzh>("TfrmPzSr_SortPzh");
}
