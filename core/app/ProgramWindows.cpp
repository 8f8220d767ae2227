#include "core/app/ProgramWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "core/app/MyLogin.h"
#include "core/app/MyMain.h"

ProgramWindows::ProgramWindows(QApplication& app, std::function<void()> moveOldFilesToSubDirs,
                               std::function<bool()> upgradeData)
    : app_(app),
      moveOldFilesToSubDirs_(std::move(moveOldFilesToSubDirs)),
      upgradeData_(std::move(upgradeData)) {}

ProgramWindows::~ProgramWindows() {
    FreeWindows();
}

void ProgramWindows::MoveOldFilesToSubDirs() {
    if (moveOldFilesToSubDirs_) {
        moveOldFilesToSubDirs_();
    }
}

bool ProgramWindows::UpgradeData() {
    return upgradeData_ ? upgradeData_() : true;
}

void ProgramWindows::CreateWindows() {
    login_ = std::make_unique<TfrmLogin>();
    login_->installEventFilter(this);
}

bool ProgramWindows::eventFilter(QObject* watched, QEvent* event) {
    if (login_ && watched == login_.get() && event->type() == QEvent::Paint) {
        login_->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &ProgramWindows::BuildMainWindow);
    }
    return QObject::eventFilter(watched, event);
}

void ProgramWindows::BuildMainWindow() {
    if (!main_) {
        main_ = std::make_unique<TfrmMain>();
    }
}

void ProgramWindows::ShowLogin() {
    login_->exec();
    BuildMainWindow();
}

void ProgramWindows::FreeWindows() {
    main_.reset();
    login_.reset();
}

void ProgramWindows::ShowMainWindow() {
    BuildMainWindow();
    login_->hide();
    main_->show();
}

int ProgramWindows::RunMessageLoop() {
    login_.reset();
    QApplication::setQuitOnLastWindowClosed(true);
    const int status = app_.exec();
    main_.reset();
    return status;
}
