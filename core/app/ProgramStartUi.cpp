#include "core/app/ProgramStartUi.h"

#include <memory>

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/app/CommandRegistry.h"
#include "core/app/FreePickers.h"
#include "core/app/ProgramWindows.h"
#include "core/app/StartUp.h"
#include "core/base/ButtonFocusUi.h"
#include "core/base/KeyMovesUi.h"
#include "core/base/MessageBoxHandler.h"
#include "core/base/MyPubStatus.h"
#include "core/base/WindowRules.h"
#include "core/base/WorkThread.h"
#include "core/dialogs/ProgressWindowDisplay.h"
#include "core/platform/MyIme.h"
#include "core/platform/QtDesktopShell.h"
#include "core/platform/QtInternetState.h"
#include "core/platform/QtKeyboardLayout.h"
#include "core/print/QtPrinterLayer.h"

void ApplyProgramFonts(QApplication& app) {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(12);
    app.setFont(font);
}

bool LoadQtChineseTexts(QApplication& app) {
    const QString name = QStringLiteral("QtChineseTexts");
    if (app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) {
        return true;
    }
    auto* translator = new QTranslator(&app);
    translator->setObjectName(name);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

int RunProgram(QApplication& app, const ProgramServices& services) {
    KeepQtPoolThreads();
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    ApplyProgramFonts(app);
    LoadQtChineseTexts(app);
    InstallWindowRules(app);
    ButtonFocus::Install(app);
    KeyMoves::Install();  // last: the keys come to it before the other rules
    MessageBoxHandler boxes;
    MessageHandler* previous = SetMessageHandler(&boxes);
    QtDesktopShell shell;
    DesktopShell* previousShell = SetDesktopShell(&shell);
    QtPrinterLayer printers;
    PrinterLayer* previousPrinters = SetPrinterLayer(&printers);
    QtInternetState internet;
    InternetState* previousInternet = SetInternetState(&internet);
    QtKeyboardLayout keyboard;
    KeyboardLayout* previousKeyboard = SetKeyboardLayout(&keyboard);
    FillImeList();
    ProgressWindowDisplay progress;
    ProgressDisplay* previousProgress = SetProgressDisplay(&progress);
    std::function<void()> previousPickerRelease = SetPickerRelease(FreePickers);
    ProgramWindows host(app, services.moveOldFilesToSubDirs, services.upgradeData);
    const int status = RunStartUp(host);
    FreePickersAndLists();
    SetPickerRelease(std::move(previousPickerRelease));
    SetProgressDisplay(previousProgress);
    SetKeyboardLayout(previousKeyboard);
    SetInternetState(previousInternet);
    SetPrinterLayer(previousPrinters);
    SetDesktopShell(previousShell);
    SetMessageHandler(previous);
    return status;
}
