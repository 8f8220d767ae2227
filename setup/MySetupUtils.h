#pragma once
// The setup program's routines over the system: the installed program's file version, the
// desktop's folders, desktop entries (the freedesktop form of a shortcut) and the writing of a
// payload item into the installation folder.  Widget-free; nothing here shows a message.

#include <functional>

#include <QString>
#include <QStringList>

#include "core/platform/FileVersion.h"

class SetupPayload;

// The version the program file carries (core/platform/FileVersion.h); all four 0 when it
// carries none or cannot be read.
FileVersion GetFileVersion(const QString& fileName);

// A folder of the desktop, without a trailing "/": kind 1 the desktop folder (the XDG desktop
// directory, as `xdg-user-dir DESKTOP` names it), kind 3 the folder of the application menu's
// entries ($XDG_DATA_HOME/applications); any other kind the empty text.
QString GetSpecialFolder(int kind);

// What a desktop entry opens: a program (`Exec` the target, `Path` its working folder) or a
// document (a link to the file, opened by the desktop's program for it).
struct DesktopEntry {
    QString name;           // the caption under the icon
    QString target;         // full path of the program or document
    QString workingFolder;  // programs only
    bool document = false;
};

// Writes the desktop entry to `linkFile` (replacing one of that name, through a temporary
// file), makes it executable and marks it trusted where the desktop keeps such a mark (`gio`),
// so that the desktop starts it without asking.  False, with the reason, when the file cannot be
// written or a path holds a character an entry cannot carry (a control character).
[[nodiscard]] bool CreateShortcut(const DesktopEntry& entry, const QString& linkFile,
                                  QString* error);

// The text of a desktop entry (what CreateShortcut writes).
QString DesktopEntryText(const DesktopEntry& entry);

// The setup program writes every file through a hidden temporary file beside it named
// kSetupTempPrefix, six random letters and ".tmp" (TempFileInFolder).  A run that is killed
// leaves it behind; the next run removes it.
inline const QString kSetupTempPrefix = QStringLiteral(".tavrix-setup-");

// True for the name of a setup program's temporary file (or a database side file of one).
bool IsSetupLeftover(const QString& name);

// Removes the setup program's leftovers directly in `folder` (a missing folder holds none):
// only files named as IsSetupLeftover says, never another file.  The names removed.
QStringList RemoveSetupLeftovers(const QString& folder);

// One setup run at a time in a folder: a run holds the exclusive lock (core/base/LockFile.h) of
// the hidden file kSetupLockName in each folder whose leftovers it removes (the installation
// folder, which stands for its sub-folders, and the folders of the desktop entries), so that a
// second run never takes the first one's temporary files for leftovers.  The lock goes with the
// process when it ends or is killed; the file goes with the run that lets it go (the file a
// killed run left is taken and removed by the next).
inline const QString kSetupLockName = QStringLiteral(".tavrix-setup.lock");

// Writes the payload item `name` to `fileName` through a temporary file in its folder: the file
// gets the item's complete bytes or keeps what it held.  With `replace` false an existing file is
// never replaced (the new file is moved in only while the name is free; `*existed` then tells
// that it was there).  `executable` gives the file the program's permissions.  `progress` is
// called after each piece written (tests stop a run there).  False, with the reason, when the
// item is missing or damaged or the file cannot be written.
struct ExtractOptions {
    bool replace = true;
    bool executable = false;
    std::function<void()> progress;
};
[[nodiscard]] bool ExtractResource(const SetupPayload& payload, const QString& name,
                                   const QString& fileName, QString* error,
                                   const ExtractOptions& options = {}, bool* existed = nullptr);
