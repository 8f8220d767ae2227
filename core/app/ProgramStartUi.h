#pragma once
// Runs the program: sets the application's title and fonts, installs the rules every window
// keeps (core/base/WindowRules.h: no empty title, fitted to the screen), lets a focused button
// take Enter (ButtonFocusUi.h), installs the message boxes and starts the start-up sequence with
// the real windows.  main() gives it the services of the
// other subsystems that the start-up calls.

#include <functional>

class QApplication;

struct ProgramServices {
    std::function<void()> moveOldFilesToSubDirs;  // account-set subsystem: folder migration
    std::function<bool()> upgradeData;            // account-set subsystem: data upgrade
};

// Returns the process status.
int RunProgram(QApplication& app, const ProgramServices& services);

// Applies the program's look (default font) to the application.
void ApplyProgramFonts(QApplication& app);

// Loads Qt's own Chinese texts (context menus of text fields, standard buttons and dialogs)
// from the translations the set-up scripts install, whatever the desktop's language.  The
// translations stay with the application (children of `app`, named "QtChineseTexts"); loading
// again replaces nothing twice.  False when they are not installed: Qt's texts then stay English.
bool LoadQtChineseTexts(QApplication& app);
