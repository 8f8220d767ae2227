#pragma once
// Registers the command windows of the application core with the launcher: 运行参数设置
// (TfrmParams) and 环境检测 (TfrmQtChk) of 其他功能.  main.cpp calls it once before the start-up.

void RegisterCoreCommands();
