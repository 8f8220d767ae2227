#pragma once
// The command windows of the books, registered with the main window's launcher:
// 明细账(三栏、数量等) (TfrmScMxAndFz).  main.cpp calls this once before the start-up.

void RegisterBookCommands();
