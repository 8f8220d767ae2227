#pragma once
// The command windows of period end and the reports, registered with the main window's launcher:
// report design 报表设计 (TfrmJcBb), the period end 期末处理 (TfrmPzQm), the quick reports
// 快捷会计报表 (TfrmQtBB), the report output 会计报表 (TfrmScBb) and the operator's workbooks
// 实用财务小助手 (TfrmQtXls).  main.cpp calls this once before the start-up.

void RegisterReportCommands();
