#pragma once
// The command windows of the analysis tables, registered with the main window's launcher: so
// far the universal summary 万能汇总统计 (TfrmScTotal).  main.cpp calls this once before the
// start-up.

void RegisterAnalysisCommands();
