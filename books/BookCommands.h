#pragma once
// The command windows of the books, registered with the main window's launcher: the general
// ledger 总账 (TfrmScZz2), 明细账(三栏、数量等) (TfrmScMxAndFz), 日记账 (TfrmScRjz2),
// 明细账(多栏) (TfrmScMx3), the balance table 科目借贷余一览表 (TfrmScJdy2), the voucher list
// 凭证一览表 (TfrmScPz1), the linked query (TfrmSc2Kms), 凭证相关信息 (TfrmScPz4) and 科目汇总表
// (TfrmScJd2), and the two windows other folders open with a request, the voucher display
// (TfrmDspPz, DspPzRequest.h) and the detail ledger pop-up (TfrmDspMxAndFz, DspMxRequest.h).
// main.cpp calls this once before the start-up.

void RegisterBookCommands();
