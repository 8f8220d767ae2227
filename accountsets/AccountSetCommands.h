#pragma once
// The command windows of the account-set subsystem, registered with the main window's launcher:
// 创建新账套 (TfrmZtAdd, category 账套管理, icon 1), 账套状态 (TfrmScZt, category 其他功能,
// icon 1), 会计科目与辅助科目设置 (TfrmJcKjFz), 初始余额输入 (TfrmJcYe2, category 基础设置, icon
// 2), 自动生成凭证的设置 (TfrmJcAutoPz), 数据备份与恢复 (TfrmBackUp, category 其他功能, icon 3),
// 数据清理 (TfrmQtClrDB, icon 7) and 摘要维护 (TfrmQtZy, category 其他功能, icon 8); and the
// windows these open by class name (with the requests and results of ChartRequests.h,
// AutoPzRequests.h, BalanceRequests.h): the account and item editors (TfrmJcKm2S, TfrmJcFz2S), the
// item copy (TfrmJcFz2FrmQtZT), the reserved items (TfrmJcKjFzFilt), the fixed-asset card grid
// (TfrmJcFz2S_set_zj), the definition editor (TfrmJcAutoPz_set) and the opening-balance table
// (TfrmScNcYe2).  main.cpp calls this once before the start-up.

void RegisterAccountSetCommands();
