#include "vouchers/entry/VoucherToolCommands.h"

#include "core/app/CommandRegistry.h"
#include "vouchers/entry/MyPzModel.h"
#include "vouchers/entry/MyPzSr_FrmOther.h"
#include "vouchers/entry/MyPzSr_SortPzh.h"

void RegisterVoucherToolCommands() {
    RegisterCommandWindow(QStringLiteral("TfrmPzModel"), DialogWindowEntry<TfrmPzModel>());
    RegisterCommandWindow(QStringLiteral("TfrmPzSr_FrmOther"),
                          DialogWindowEntry<TfrmPzSr_FrmOther>());
    RegisterCommandWindow(QStringLiteral("TfrmPzSr_SortPzh"),
                          DialogWindowEntry<TfrmPzSr_SortPzh>());
}
