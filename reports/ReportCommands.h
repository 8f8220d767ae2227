#pragma once
// The command windows of period end and the reports, registered with the main window's launcher:
// so far report design 报表设计 (TfrmJcBb) and the period end 期末处理 (TfrmPzQm).  main.cpp calls
// this once before the start-up.

void RegisterReportCommands();
