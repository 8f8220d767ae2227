#pragma once
// Process state of the running program: the data folders decided at start-up and the operator
// who logged in.  The folders are set once by the start-up sequence (StartUp.h) and never change
// afterwards; the operator fields are written only by the login window and, for the rights
// string, by the demonstration while its window is open.
//
// Folder strings always end with "/" and keep the letter case of the file system.

#include <QString>

// Title of the application: caption of every message box and of the main window.
inline const QString AppTitle = QStringLiteral("Vantrel财务系统 V3.85");

// Name of the program file as the operator sees it in messages.
inline const QString ProgramFileName = QStringLiteral("Tavrix");

extern QString AppDir;          // folder of the running program
extern QString DataRootDir;     // data root: cw.ini [DATA] DataRootDir, else the program folder
extern QString SysDataDir;      // DataRootDir + "sysdata/" when present, else DataRootDir
extern QString ReportDir;       // DataRootDir + "报表/" when present, else DataRootDir
extern QString QuickReportDir;  // DataRootDir + "快捷报表/" when present, else DataRootDir
extern QString OtherDir;        // DataRootDir + "其他/" when present, else DataRootDir

extern QString CurUserMc;       // name of the logged-in operator; empty until a login succeeds
extern QString CurUserBh;       // code of the logged-in operator (for password re-confirmation)
extern bool CurUserIsAdmin;     // the operator is an administrator
extern QString CurUserQx;       // the operator's rights string

// Full path of the running program.  It is the application's own file unless a test has
// replaced it with SetProgramFilePath.
QString ProgramFilePath();
// Folder of the running program with a trailing "/".
QString ProgramDir();
// Makes the program appear to run from `path` (tests and tools only); an empty path restores
// the real one.
void SetProgramFilePath(const QString& path);

// Ensures a trailing "/" on a folder path (an empty path stays empty).
QString WithTrailingSlash(const QString& folder);

// Empties every folder and operator variable (tests start from a clean state with it).
void ResetProcessState();
