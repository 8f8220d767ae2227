#pragma once
// Making and replacing whole database files while other copies of the program may have them
// open (account-set creation; later the data upgrade, restore and receiving of sets).
//
// A connection of another program copy stays on the file it opened (on Linux, its inode): a file
// renamed or copied over a database leaves that copy working on the old file while SQLite's locks
// and journal belong to the new one, and a reader can then take a writer's journal for a leftover
// one and roll it into the wrong file.  So a database file that may be open is never renamed or
// copied over; instead
// - its content is rewritten in place, under SQLite's exclusive lock and through its rollback
//   journal, so that every other connection waits and then reads the new content
//   (ReplaceDbContents; compaction runs VACUUM in place, MyDBUtils.h CompactDb);
// - a new database is built under a temporary name and moved to its final name only while no one
//   can know of it yet, before it is registered (MoveNewFileIntoPlace never replaces a file).
//
// All names are full paths.  No routine shows a message: false comes with the reason in `*error`.

#include <QString>

// How CopyDbToNewFile opens its source.
enum class DbCopySource {
    Usual,     // as every connection of the program: a journal a killed writer left is rolled back
    ReadOnly,  // read-only (another installation's data): the file is never written, and a
               // database that needs a rollback first cannot be copied
};

// Writes a consistent copy of the database `source` into the new file `target` (SQLite's backup
// of every page in one read transaction of the source: the copy is complete even while other
// connections write to the source) and flushes it to the disk.  `target` must not exist; the
// source is only read.  False when the source cannot be read or the copy cannot be written; a
// partial target is removed.
[[nodiscard]] bool CopyDbToNewFile(const QString& source, const QString& target, QString* error,
                                   DbCopySource access = DbCopySource::Usual);

// Replaces the content of the database `target` by that of the database file `source`, in
// place: one write transaction of `target` (journalled, so a crash or kill leaves the old content
// whole), while every other connection of any program copy waits.  The source must pass
// SQLite's quick check first.  Waits at most `waitMs` for other connections to finish; false
// when the target is in use longer (it is then unchanged), when either file cannot be opened or
// the copy fails (the target keeps its old content).
[[nodiscard]] bool ReplaceDbContents(const QString& target, const QString& source, QString* error,
                                     int waitMs = 250);

// Moves the new file `from` to the name `to` in the same folder and flushes the folder, never
// replacing a file: when `to` exists, false with `*exists` set and both files left as they are.
// False also when the move fails otherwise.  A caller that moves several files into one folder
// may pass `flushFolder` false and flush the folder once after the last (SyncFolderToDisk).
[[nodiscard]] bool MoveNewFileIntoPlace(const QString& from, const QString& to, QString* error,
                                        bool* exists = nullptr, bool flushFolder = true);

// Flushes a file's content to the disk; false when it cannot be opened or flushed, errno then
// telling why (core/base/FileWrites.h WriteFailure words it).
bool SyncFileToDisk(const QString& path);
// Flushes a folder (the names in it, after a rename or removal) to the disk.
bool SyncFolderToDisk(const QString& path);
