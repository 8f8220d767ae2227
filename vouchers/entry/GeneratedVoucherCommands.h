#pragma once
// Registers the depreciation dialog "TfrmPzSr_zj" and the exchange dialog "TfrmPzSr_hdsy" for
// voucher entry's 其他快捷 menu (command registry).
void RegisterGeneratedVoucherCommands();
