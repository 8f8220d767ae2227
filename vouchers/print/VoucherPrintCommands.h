#pragma once
// Registers the voucher print settings 凭证打印设置 (TfrmPrintSet2) with the launcher's command
// registry under kPrintSet2Class (core/print/VoucherPrintRequest.h), where voucher entry and the
// voucher list open it.

void RegisterVoucherPrintCommands();
