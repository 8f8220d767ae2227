#pragma once
// The command windows of the voucher subsystem, registered with the main window's launcher:
// 凭证输入 (TfrmPzSr, category 日常业务).  main.cpp calls this once before the start-up.

void RegisterVoucherCommands();
// Installs voucher entry's ways to the line calculator (amount cells, 2 decimals) and the help
// window (PzSrLinks.h).  main.cpp calls this once before the start-up.
void RegisterPzSrLinks();
