#pragma once
// The tool dialogs of voucher entry's 其他快捷 menu, registered with the launcher's command
// registry under their window classes so that voucher entry opens them by name: TfrmPzModel
// (凭证模板), TfrmPzSr_FrmOther (复制、移动凭证) and TfrmPzSr_SortPzh (按凭证日期重排凭证号).
// What they take and give back: VoucherEntryRequests.h.  main.cpp calls this once before the
// start-up.

void RegisterVoucherToolCommands();
