// Vantrel财务系统: the program.  Everything happens in the subsystems' libraries; this file only
// registers each subsystem's command windows with the launcher (core/app/CommandRegistry.h; a
// command nobody has registered opens a window saying it is not available yet) and hands the
// start-up the services it needs of them.

#include <QApplication>

#include "accountsets/AccountSetCommands.h"
#include "accountsets/sets/MyDBUpgrade.h"
#include "accountsets/upkeep/ZtDelCore.h"
#include "analysis/AnalysisCommands.h"
#include "books/BookCommands.h"
#include "core/app/CoreCommands.h"
#include "core/app/ProgramStartUi.h"
#include "core/platform/FileVersion.h"
#include "demo/DemoCommands.h"
#include "exchange/ExchangeCommands.h"
#include "reports/ReportCommands.h"
#include "vouchers/check/PzJcCommands.h"
#include "vouchers/entry/GeneratedVoucherCommands.h"
#include "vouchers/entry/LineDialogLinks.h"
#include "vouchers/entry/VoucherCommands.h"
#include "vouchers/entry/VoucherToolCommands.h"
#include "vouchers/print/VoucherPrintCommands.h"

// The program's file version, read from the installed file by the setup program before an
// upgrade (core/platform/FileVersion.h).
[[gnu::used, gnu::retain]] static const char kFileVersionMarker[] = TAVRIX_FILE_VERSION_MARKER;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterAccountSetCommands();
    RegisterCoreCommands();
    RegisterLineDialogLinks();
    RegisterVoucherCommands();
    RegisterPzSrLinks();
    RegisterBookCommands();
    RegisterVoucherToolCommands();
    RegisterGeneratedVoucherCommands();
    RegisterVoucherPrintCommands();
    RegisterDataCheckCommands();
    RegisterAnalysisCommands();
    RegisterExchangeCommands();
    RegisterReportCommands();
    RegisterDemoWindow();
    ProgramServices services;
    services.moveOldFilesToSubDirs = MoveOldFilesToSubDirs;
    // A delete of an account set stopped midway is finished (or undone) before the upgrade
    // looks at the sets.
    services.upgradeData = [] {
        FinishInterruptedZtDeletes();
        return UpgradeData();
    };
    return RunProgram(app, services);
}
