#pragma once
// The command windows of period end and the reports, registered with the main window's launcher:
// so far report design 报表设计 (TfrmJcBb).  main.cpp calls this once before the start-up.

void RegisterReportCommands();
