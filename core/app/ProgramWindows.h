#pragma once
// The windows of the start-up sequence for the running program (StartUpHost): the login window
// and the main window.  The login window is built and shown first; the main window, which the
// login does not show, is built right after the login window is on the screen (its first paint
// has been flushed), while the operator types.  It is built in any case before the login window's
// modal loop ends, so its creation has always run when the start-up goes on, as before; nothing
// of its creation is seen by the operator, so the order of what the operator sees is unchanged.

#include <functional>
#include <memory>

#include <QObject>

#include "core/app/StartUp.h"

class QApplication;
class TfrmLogin;
class TfrmMain;

class ProgramWindows final : public QObject, public StartUpHost {
public:
    ProgramWindows(QApplication& app, std::function<void()> moveOldFilesToSubDirs,
                   std::function<bool()> upgradeData);
    ~ProgramWindows() override;

    void MoveOldFilesToSubDirs() override;
    bool UpgradeData() override;
    void CreateWindows() override;
    void ShowLogin() override;
    void FreeWindows() override;
    void ShowMainWindow() override;
    int RunMessageLoop() override;

    TfrmLogin* Login() const { return login_.get(); }
    TfrmMain* Main() const { return main_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMainWindow();

    QApplication& app_;
    std::function<void()> moveOldFilesToSubDirs_;
    std::function<bool()> upgradeData_;
    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<TfrmLogin> login_;
};
