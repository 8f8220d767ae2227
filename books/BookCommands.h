#pragma once
// The command windows of the books, registered with the main window's launcher: the general
// ledger 总账 (TfrmScZz2), 明细账(三栏、数量等) (TfrmScMxAndFz) and 日记账 (TfrmScRjz2), and the
// two windows other folders open with a request, the voucher display (TfrmDspPz, DspPzRequest.h)
// and the detail ledger pop-up (TfrmDspMxAndFz, DspMxRequest.h).  main.cpp calls this once
// before the start-up.

void RegisterBookCommands();
