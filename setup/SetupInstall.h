#pragma once
// The installation run (DoInstall): writes the payload into the installation folder in a fixed
// order, moves the files of an old flat layout into the sub-folders and makes the desktop
// entries.  Install and upgrade run the same steps and differ in the manual's desktop entry and
// the closing message.  The books are never written: cwSys.mdb, cw.ini, every cw<id>.mdb,
// every 报表定义_帐套<id>.xlsx and every workbook already in 报表/, 快捷报表/ and 其他/ keep
// their bytes.
//
// Every file is written under a temporary name and renamed into place, so a run that is killed
// or fails leaves each name with its old or its complete new content; the temporary files a
// killed run left (MySetupUtils.h kSetupTempPrefix) are removed by the next run.  One run at a
// time: a run started while another has the installation folder or the desktop entries' folders
// (MySetupUtils.h kSetupLockName) says so and writes nothing.  The template
// databases cwFrm.mdb and cwWrk.mdb, which a program copy started meanwhile may have open, are
// brought to the shipped content in place (tools/ShippedDatabases.h UpdateInstalled).  A failure to
// write the program or a database stops the run with a message; any other item that cannot be
// written is named after the closing message.  Messages go through the message service.

#include <functional>

#include <QString>
#include <QStringList>

#include "setup/SetupChecks.h"

class SetupPayload;

// The name of the note on moving the installation, in the installation folder.
inline const QString kSetupNoteName = QStringLiteral("如何将软件拷贝到Ｕ盘等地方使用？.txt");

// The accounting systems' report-definition workbooks bbdy_zd<n>.xlsx, in the order written.
const QList<int>& TemplateWorkbookNumbers();

// Every item a complete payload carries, by name.
QStringList PayloadItemNames();

struct InstallRequest {
    QString folder;  // the checked installation folder, ending in "/"
    SetupMode mode = SetupMode::Install;
    const SetupPayload* payload = nullptr;
    QString desktopDir;  // where the desktop entries go (GetSpecialFolder kind 1); may be empty
    QString applicationsDir;  // the application menu's entries (kind 3); may be empty
    QString programFile;      // the running setup program (never moved when it lies in the folder)
    // Called at each step and after each piece of a file written, with the step's name; tests
    // end the run there.
    std::function<void(const QString& step)> onStep;
};

struct InstallResult {
    bool folderFailed = false;  // a folder could not be made or written: nothing was written
    bool busy = false;  // another run has the folder or the entries' folders: nothing was written
    bool stopped = false;  // the program or a database could not be written
    QStringList notDone;   // the items not written or not moved, each with its reason
};

// Runs the installation and shows its messages (the folder message, the stop message or the
// closing message followed by `notDone`).
InstallResult DoInstall(const InstallRequest& request);

// Where a run put the desktop entries of the program and of the manual.
struct EntriesMade {
    bool programOnDesktop = false;
    bool programInMenu = false;  // the application menu
    bool manualOnDesktop = false;
    bool manualInMenu = false;
};

// The closing message of a run that went to its end: how to start the program names where its
// entry was put (the desktop, else the application menu, else only the folder), and, after an
// installation, where the manual's entry was put (else the manual's file).
QString ClosingMessage(SetupMode mode, const QString& folder, const QStringList& notDone,
                       const EntriesMade& entries);
