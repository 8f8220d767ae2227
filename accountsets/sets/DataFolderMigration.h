#pragma once
// The folder migration run at every start before the data folders are set: an installation of
// an old layout kept every file directly in the data root; its files are moved into the four
// subfolders, each group only when its subfolder does not exist yet and can be made:
//   sysdata/    databases ("*.mdb", with their journals "-journal", "-wal", "-shm", which must
//               never be parted from them), lock files "*.ldb", the accounting systems'
//               workbooks "bbdy_zd*" and the report definitions "报表定义_*" (.xlsx or .xls)
//   报表/       generated reports "报表_帐套*" (.xlsx or .xls)
//   快捷报表/   quick reports "快捷表_*" (.xlsx or .xls)
//   其他/       every other file, except cw.ini and the program file itself
// A subfolder that exists already stops its own group: its files stay where they are.  Folders
// are never moved.  Names keep their letter case (two names that differ only in case stay two
// files).
//
// A group is filled under a hidden name (".<subfolder>.moving") and renamed to its subfolder's
// name once all its files are in: a start killed midway leaves the files either in the root or
// in that folder, and the next start goes on with the group.  A file is moved by a rename, or,
// across file systems, by a copy flushed to the disk before the original is removed.
//
// Nothing is shown; a file that cannot be moved stays in the data root.

#include <QString>

// Migrates `dataRoot` (ending in "/"); `programFile` is the running program's full path.
void MigrateOldDataLayout(const QString& dataRoot, const QString& programFile);
