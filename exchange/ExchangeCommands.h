#pragma once
// Registers the windows of the Excel exchange with the command registry: the format window
// "TfrmExpFormat2" (导出格式设置), which the full-set export opens with an ExpFormatRequest
// and which hands back an ExpFormatResult (exchange/format/ExpFormatRequest.h); the voucher
// import "TfrmPzSr_FrmXLS" (从 Excel 文件导入凭证), which voucher entry opens with a PzXlsRequest
// (vouchers/entry/VoucherEntryRequests.h).
void RegisterExchangeCommands();
