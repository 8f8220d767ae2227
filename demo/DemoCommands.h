#pragma once
// Installs the demonstration window as the one the main window's link "看演示、学操作" opens.

void RegisterDemoWindow();
