#pragma once
// The command windows of the account-set subsystem, registered with the main window's launcher:
// 创建新账套 (TfrmZtAdd, category 账套管理, icon 1) and 账套状态 (TfrmScZt, category 其他功能,
// icon 1).  main.cpp calls this once before the start-up.

void RegisterAccountSetCommands();
