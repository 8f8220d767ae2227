#pragma once
// The command windows of the analysis tables, registered with the main window's launcher: so
// far the universal summary 万能汇总统计 (TfrmScTotal), the twelve-month table 12个月科目数据表
// (TfrmSc12M), the stock table (TfrmScJxc), the cross table (TfrmScCrossTab), the dynamic
// T-account view 动态丁字账 (TfrmScT_show), the fixed-asset inventory table 固定资产盘存表
// (TfrmScGdzc_pcb) and detail ledger 固定资产明细账 (TfrmScGdzc_mx).  main.cpp calls this once
// before the start-up.

void RegisterAnalysisCommands();
