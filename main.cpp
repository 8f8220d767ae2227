// Vantrel财务系统: the program.  Everything happens in the subsystems' libraries; this file only
// hands the start-up the services it needs of them.

#include <QApplication>

#include "accountsets/MyDBUpgrade.h"
#include "core/ProgramStart.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ProgramServices services;
    services.moveOldFilesToSubDirs = MoveOldFilesToSubDirs;
    services.upgradeData = UpgradeData;
    return RunProgram(app, services);
}
