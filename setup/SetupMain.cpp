// The setup program: installs the main program and its data files, carried at the end of this
// program's own file (SetupPayload.h), into a folder the operator chooses, or upgrades an
// installation there, through its one window TForm1.

#include <QApplication>
#include <QDir>

#include "core/app/ProgramStartUi.h"
#include "core/base/ButtonFocusUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/WindowRules.h"
#include "core/base/WorkThread.h"
#include "setup/MySetupUtils.h"
#include "setup/SetupPayload.h"
#include "setup/Unit1.h"

#ifndef TAVRIX_SETUP_WEB_ADDRESS
#define TAVRIX_SETUP_WEB_ADDRESS "www.vantrel.example"
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    KeepQtPoolThreads();
    QApplication::setApplicationName(QStringLiteral("setup"));
    ApplyProgramFonts(app);
    LoadQtChineseTexts(app);
    InstallWindowRules(app);
    ButtonFocus::Install(app);
    MessageBoxHandler boxes;
    SetMessageHandler(&boxes);

    SetupPayload payload;
    QString error;
    if (!payload.Open(QApplication::applicationFilePath(), &error)) {
        SetupMessage(error);
        SetMessageHandler(nullptr);
        return 1;
    }
    SetupWindowRequest request;
    request.homeDir = QDir::homePath();
    request.desktopDir = GetSpecialFolder(1);
    request.applicationsDir = GetSpecialFolder(3);
    request.programFile = QApplication::applicationFilePath();
    request.payload = &payload;
    request.webAddress = QStringLiteral(TAVRIX_SETUP_WEB_ADDRESS);
    int status = 0;
    {
        TForm1 form(request);
        form.show();
        status = app.exec();
    }
    SetMessageHandler(nullptr);
    return status;
}
