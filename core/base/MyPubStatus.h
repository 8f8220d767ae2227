#pragma once
// Process state of the running program: the data folders decided at start-up and the operator
// who logged in.  The folders are set once by the start-up sequence (StartUp.h) and never change
// afterwards; the operator fields are written only by the login window and, for the rights
// string, by the demonstration while its window is open.
//
// Folder strings always end with "/" and keep the letter case of the file system.

#include <array>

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

extern QString CurUserMc;    // name of the logged-in operator; empty until a login succeeds
extern QString CurUserBh;    // code of the logged-in operator (for password re-confirmation)
extern bool CurUserIsAdmin;  // the operator is an administrator
extern QString CurUserQx;    // the operator's rights string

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

// ---------------------------------------------------------------------------------------------
// Rights (qx): every operator's rights string grants or withholds each of the 62 rights of the
// table below.  A right is a category of the main window's launcher, a command of a category, or
// a finer action inside a command window.  Character i of a rights string belongs to position i;
// "0" withholds the right, any other character grants it, and a position beyond the end of the
// string is granted (an empty string grants everything).  Strings refer to rights by position,
// never by code, so positions never move.  The administrator flag plays no part in the test.

inline constexpr int QxCount = 62;

// The rights table, positions 1..62 (index 0 unused): each right's code and its caption.  A
// caption's indent shows its level: a category none, a command one full-width space, a finer
// action two.  Filled by InitQxTable and never changed afterwards.
extern std::array<int, QxCount + 1> QxCodes;
extern std::array<QString, QxCount + 1> QxCaptions;

// Fills QxCodes and QxCaptions; calling it again writes the same values.
void InitQxTable();

// Position 1..62 of a right's code, or 0 when the table holds no such code.
int QxPosition(int code);

// True when `qx` grants position `pos`: its character there is anything but "0", or the string
// is shorter than `pos`.
bool QxGrants(const QString& qx, int pos);

// The refusal that HasRight shows for the rights string `qx`, or an empty text when both rights
// are granted.  A code the table does not hold has no position and is not refused (its enclosing
// entry still is).
QString QxRefusalText(const QString& qx, int catCode, int cmdCode);

// True when the logged-in operator (CurUserQx) holds the enclosing entry `catCode` (a category,
// or the command 40 for its two actions) and the command or action `cmdCode`.  Otherwise shows
// "对不起！你没有【…】的权限！" naming the refused right, and returns false; the caller then
// abandons the guarded command or action.
bool HasRight(int catCode, int cmdCode);
