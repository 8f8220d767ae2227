#pragma once
// The command windows of the analysis tables, registered with the main window's launcher: so
// far the universal summary 万能汇总统计 (TfrmScTotal) and the twelve-month table 12个月科目数据表
// (TfrmSc12M).  main.cpp calls this once before the start-up.

void RegisterAnalysisCommands();
