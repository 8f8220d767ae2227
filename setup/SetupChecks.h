#pragma once
// The checks the setup window runs when the operator presses 开始, before anything is written:
// the main program must not be running, the folder must be a full path that is neither the
// root, the home folder nor the desktop (install), must not hold account sets already (install)
// or must hold an installation with account sets of no higher version (upgrade).  Each refusal
// is a message through the message service and leaves every file as it was.
//
// Folders on Linux: the default folder is ~/Vantrel财务/; a folder is typed as a full path or
// with "~"; it is cleaned, its links are resolved (a path with ".." or a link to another folder
// stands for the folder it reaches) and it keeps its letter case.

#include <QString>

#include "core/base/MessageService.h"

// The setup program's title: the caption of its plain message boxes.
inline const QString kSetupTitle = QStringLiteral("Vantrel财务安装、升级");
// The version of this setup; an installed main program of a higher major or minor version is
// never upgraded by it.
inline constexpr int kSetupMajor = 3;
inline constexpr int kSetupMinor = 85;
// The main program's file name in the installation folder.
inline const QString kProgramName = QStringLiteral("Tavrix");

enum class SetupMode { None = -1, Install = 0, Upgrade = 1 };

// Shows a plain message of the setup program (its title as caption, an OK button).
void SetupMessage(const QString& text);

struct SetupCheckRequest {
    SetupMode mode = SetupMode::Install;
    QString folderText;  // what the folder box holds
    QString homeDir;     // the operator's home folder
    QString desktopDir;  // the desktop folder (GetSpecialFolder kind 1); may be empty
};

struct SetupCheckResult {
    bool install = false;  // every check passed: install or upgrade `folder` now
    QString folderText;    // what the folder box shows afterwards (the checks write back)
    QString folder;        // the installation folder, ending in "/", when `install`
};

// The default installation folder: the home folder's "Vantrel财务/".
QString DefaultSetupFolder(const QString& homeDir);

// The folder typed, as the checks see it: "~" expanded, cleaned, links resolved as far as the
// path exists, ending in "/".  Empty when the text is not a full path.
QString NormaliseSetupFolder(const QString& text, const QString& homeDir);

// Whether `folder` (ending in "/") holds an account-set database cw<id>.mdb, in itself or in
// its sysdata/; false when the folder does not exist.
bool HasZtDb(const QString& folder);

// Runs the checks in their order (the process list is CurrentProcessList()); asks the question
// of a new installation outside the default folder.
SetupCheckResult RunSetupChecks(const SetupCheckRequest& request);
