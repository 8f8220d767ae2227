#pragma once
// The command window of the data check, registered with the main window's launcher: 凭证检查
// (TfrmPzJc, category 日常业务, rights 50 and 57, shown only when its set list holds a set).
// main.cpp calls this once before the start-up.

void RegisterDataCheckCommands();
