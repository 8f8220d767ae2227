/*
 * Runs the program from start to exit status. RunProgram installs the Qt layers for messages,
 * desktop, printers, Internet state, keyboard and progress, then gives RunStartUp a WindowsHost
 * through which that sequence reaches the data services and the windows. Afterwards the previous
 * layers are put back.
 */
#include "core/ProgramStart.h"

#include <memory>

#include <QApplication>
#include <QFont>

#include "core/CommandRegistry.h"
#include "core/FreePickers.h"
#include "core/MessageBoxHandler.h"
#include "core/MyIme.h"
#include "core/MyLogin.h"
#include "core/MyMain.h"
#include "core/MyPubStatus.h"
#include "core/ProgressWindowDisplay.h"
#include "core/QtDesktopShell.h"
#include "core/QtInternetState.h"
#include "core/QtKeyboardLayout.h"
#include "core/QtPrinterLayer.h"
#include "core/StartUp.h"

namespace {

// Owns both windows. CreateWindows must come before ShowLogin, ShowMainWindow and RunMessageLoop,
// since the window pointers are not checked. It keeps only references to the application and the
// services, so both must outlive it.
class WindowsHost final : public StartUpHost {
public:
    WindowsHost(QApplication& app, const ProgramServices& services)
        : app_(app), services_(services) {}

    void MoveOldFilesToSubDirs() override {
        if (services_.moveOldFilesToSubDirs) {
            services_.moveOldFilesToSubDirs();
        }
    }
    bool UpgradeData() override {
        // Without an upgrade service there is nothing to do, which counts as success.
        return services_.upgradeData ? services_.upgradeData() : true;
    }
    void CreateWindows() override {
        main_ = std::make_unique<TfrmMain>();
        login_ = std::make_unique<TfrmLogin>();
    }
    void ShowLogin() override { login_->exec(); }
    void FreeWindows() override {
        main_.reset();
        login_.reset();
    }
    void ShowMainWindow() override {
        login_->hide();
        main_->show();
    }
    int RunMessageLoop() override {
        login_.reset();
        // Closing the last visible window now ends exec; the main window object itself is freed
        // only after the loop has returned.
        QApplication::setQuitOnLastWindowClosed(true);
        const int status = app_.exec();
        main_.reset();
        return status;
    }

private:
    QApplication& app_;
    const ProgramServices& services_;
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<TfrmLogin> login_;
};

}  // namespace

void ApplyProgramFonts(QApplication& app) {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    // A size in pixels, unlike one in points, does not depend on the screen's DPI setting.
    font.setPixelSize(12);
    app.setFont(font);
}

int RunProgram(QApplication& app, const ProgramServices& services) {
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    ApplyProgramFonts(app);
    MessageBoxHandler boxes;
    // Each of these setters returns what was installed before, kept for the restoring at the end.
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
    WindowsHost host(app, services);
    const int status = RunStartUp(host);
    FreePickersAndLists();
    // Restores in the reverse order of installing. The layer objects are locals of this function,
    // so no pointer to them may remain installed after it returns.
    SetPickerRelease(std::move(previousPickerRelease));
    SetProgressDisplay(previousProgress);
    SetKeyboardLayout(previousKeyboard);
    SetInternetState(previousInternet);
    SetPrinterLayer(previousPrinters);
    SetDesktopShell(previousShell);
    SetMessageHandler(previous);
    return status;
}
