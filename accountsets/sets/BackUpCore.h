#pragma once
// The rules of the backup window TfrmBackUp ("数据备份与恢复", launcher 其他功能 icon 3): the
// checks of a target folder, the copy of the data root into it in the same layout, and the last
// backup's folder and time in cw.ini.
//
// A backup is a whole data root: the program file and cw.ini when they lie in the data root
// (neither replaces a file already in the target), and every file found directly in sysdata/,
// 报表/, 快捷报表/ and 其他/ into the same-named subfolders of the target (lock files "*.ldb", a
// spreadsheet program's lock files ".~lock.<name>#" and the side files of a database left out;
// deeper folders are not copied).  There is no restore
// command: a backup folder is used by naming it as the data root ([DATA] DataRootDir of cw.ini).
//
// A database is copied as a consistent snapshot while other program copies may write it (SQLite
// copies it inside one read transaction, CopyDbToNewFile), never byte by byte; every file is
// written under a temporary name in the target and then moved over the old backup's file, so an
// interrupted backup leaves each file of the target whole, old or new.  A file that cannot be
// copied is named in the report, and the remembered backup folder and time change only after a
// whole backup.

#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>

// cw.ini [Dir] of the cw.ini beside the program: the last whole backup.
struct BackUpSetting {
    QString dir;   // the target folder, ending in "/" (empty: none)
    QString time;  // its date and time as text
};
BackUpSetting ReadBackUpSetting();
[[nodiscard]] bool WriteBackUpSetting(const BackUpSetting& setting, QString* error = nullptr);

// A folder with a trailing "/" (trimmed; an empty text stays empty).  Letter case is kept.
QString BackUpFolderText(const QString& folder);
// The date and time as the backup shows and stores it: the short format of a Chinese desktop.
QString BackUpTimeText(const QDateTime& when);

// The lines of the window's memo, naming `programFileName` as the program to run.
QStringList BackUpMemoLines(const QString& programFileName);

// How many program copies work in the data root (DataRootDir) now, this one included: 1, or 2
// when another copy works there, on this display or another, of this user or another
// (core/db/DataRootMark.h); a copy that works in another data root is no risk to the files copied
// and does not count.  Where the data root carries no mark, nothing tells where a copy works:
// every running process of the program file `programName` counts then (the process list).
int CountDataRootCopies(const QString& programName);

// The checks before a backup into `target` (the text of lblTo), in order; `runningCopies` is how
// many copies of the program work in the data root now (CountDataRootCopies).  The message of the
// first that fails, or an empty text.
//   1. another copy works in the data root;  2. no target;  3. the folder does not exist;  4. the
//   target is the data root or lies inside it (compared as canonical paths, by whole folder names,
//   letter case kept: /data/backup is refused for the data root /data, /databackup is not);  5. the
//   target is the file system's root "/".
QString CheckBackUpTarget(const QString& target, int runningCopies);

// The number of files a backup copies at most: the program file and cw.ini, and the entries of
// the four subfolders (the bar of the window runs to it).
int CountBackUpFiles();

struct BackUpReport {
    int copied = 0;
    QStringList failures;  // "file：reason", one per file that could not be copied
};

// Copies the data root (DataRootDir) into `target` (an existing folder ending in "/") as
// described above; `fileStarted` is called with each file's name before it is copied.  True when
// every file was copied.
bool BackUpDataRoot(const QString& target, const std::function<void(const QString&)>& fileStarted,
                    BackUpReport* report);

// The messages of the backup.
QString BackUpMsgDone();
QString BackUpMsgFailed(const QStringList& failures);
