#pragma once
// Registers the windows of the Excel exchange with the command registry: the format window
// "TfrmExpFormat2" (导出格式设置), which the full-set export opens with an ExpFormatRequest
// and which hands back an ExpFormatResult (exchange/format/ExpFormatRequest.h); the voucher
// import "TfrmPzSr_FrmXLS" (从 Excel 文件导入凭证), which voucher entry opens with a PzXlsRequest
// (vouchers/entry/VoucherEntryRequests.h); the opening-balance import "TfrmJcYE_FrmXLS"
// (从 Excel 文件导入初始余额), which the opening-balance window opens with a JcYeFrmXlsRequest
// and which hands back a JcYeFrmXlsResult (accountsets/balances/BalanceRequests.h).  Without
// windows of their own: the item and card imports "TfrmImportFzkmXls" and "TfrmImportGdzcXls",
// which the chart window runs with an FzkmXlsImportRequest naming the workbook it chose
// (accountsets/chart/ChartRequests.h), and the sample workbooks "TfrmPzXlsSample" (kind 31),
// "TfrmYeXlsSample" (21 or 22 by its YeXlsSampleRequest), "TfrmFzkmXlsSample" (11) and
// "TfrmGdzcXlsSample" (12), written and shown to the operator.
void RegisterExchangeCommands();
