#pragma once
// The program's start-up sequence: finds cw.ini beside the program, decides the data root (and
// marks it as worked in by this copy until the sequence returns, core/db/DataRootMark.h) and
// its four subfolders (sysdata/, 报表/, 快捷报表/, 其他/), refuses a data root whose name holds
// characters that break the program here, lets the account-set subsystem move an old flat
// layout and upgrade the data, checks the three system databases, creates the main and login
// windows, ends the program when nobody logs in, points to account-set creation when no set
// exists yet, and runs the message loop.
//
// The sequence itself knows no window: the program gives it a StartUpHost that creates and shows
// the windows, and tests give it a fake one.

#include <QString>
#include <QStringList>

// Sets AppDir to the program's folder (letter case kept, trailing "/").
void InitAppDir();

// Sets DataRootDir from cw.ini [DATA] DataRootDir: the folder it names when that exists (a
// relative name counts from the program folder), else the program folder.  A named folder that
// does not exist shows the "folder missing" message once.  Never fails.
void ReadDataRootDir();

// True when `path`, after its leading root, holds none of the refused characters; otherwise shows
// the refusal naming the first refused character in list order and returns false.
bool CheckPathChars(const QString& path);

// Sets SysDataDir, ReportDir, QuickReportDir and OtherDir, each falling back to the data root when
// its subfolder is missing.
void InitSubDirs();

// The refused characters of a data-root name, in the order they are tested and shown: only
// what breaks something here (a name not valid in the file-name encoding).
const QString& RefusedPathChars();

// Texts of the start-up messages, exactly as shown.
QString StartUpMsgCwIniMissing();                                   // cw.ini missing
QString StartUpMsgDataRootMissing(const QString& programFolder);    // configured root missing
QString StartUpMsgBadPathChar(const QString& path, QChar refused);  // refused character
QString StartUpMsgSysDbMissing(const QString& sysDataDir);          // a system database missing
QString StartUpMsgUpgradeFailed();                                  // the upgrade reported failure
QString StartUpMsgNoAccountSet();                                   // no account-set database
QString StartUpMsgDataRootReadOnly(const QString& folder);          // data folder not writable

// File names of the three system databases, in the order they are tested.
const QStringList& SystemDatabaseNames();

// Number of account-set databases in `folder`: files named like "cw*.mdb" (any letter case)
// other than the three system databases spelt exactly as shipped.
int CountAccountSetDatabases(const QString& folder);

// What the sequence needs of the rest of the program.
class StartUpHost {
public:
    virtual ~StartUpHost() = default;
    // Moves an old flat layout into the subfolders of DataRootDir (account-set subsystem).
    virtual void MoveOldFilesToSubDirs() = 0;
    // Data upgrade and check (account-set subsystem); false when a step failed.
    virtual bool UpgradeData() = 0;
    // Creates the main window (not shown) and the login window.  The program builds the main
    // window once the login window is on the screen; its creation has run by the time
    // ShowLogin returns.
    virtual void CreateWindows() = 0;
    // Shows the login window modally; the outcome is CurUserMc.
    virtual void ShowLogin() = 0;
    // Frees the main window, then the login window (nobody logged in).
    virtual void FreeWindows() = 0;
    // Hides the login window and shows the main window.
    virtual void ShowMainWindow() = 0;
    // Frees the login window and runs the message loop until the main window closes; returns
    // the process status.
    virtual int RunMessageLoop() = 0;
};

// Status of a start-up that ended before the message loop because something needed is missing
// or refused.
inline constexpr int kStartUpFailed = 1;

// Runs the sequence; returns the process status (0 when nobody logged in, kStartUpFailed when
// cw.ini, a system database or an acceptable data root is missing, else the message loop's).
int RunStartUp(StartUpHost& host);
