#pragma once
// Writing the bytes of a file and saying why it failed: every file the program writes (a saved
// workbook, a copied file, a backup, the configuration file, a print file, what the setup program
// installs) goes through here, so that a failure names its reason in the operator's words.
//
// Qt's files are not enough for this: a write the system cuts short (the disk filling up midway)
// comes back from QFile::write as a short count with no error set ("Unknown error"), and a small
// write sits in QFile's buffer until close(), whose failure nobody sees.  The writes here go
// straight to the file descriptor, and a short one is written on, so that the next write's error
// tells why.

#include <QByteArrayView>
#include <QString>

// Why writing a file failed, from the system's error `code` (errno, 0 when none was given), in
// the words the operator reads: a full disk (or the operator's share of it used up) as the
// program says it everywhere ("磁盘空间已满。请清理出磁盘空间后再试。", as the database layer's
// DbFailureCauseText(DiskFull)), any other error as the system words it.
QString WriteFailure(int code);

// Writes all of `bytes` to the open file descriptor `fd`: 0, or the system's error (errno).  A
// write the system cuts short is written on, so that the next one tells why.  Nothing may be
// waiting in a buffer of a QFile on `fd` (write to such a file only through here).
int WriteAll(int fd, QByteArrayView bytes);

// Copies the whole of the file `from`, from its start, to the open file descriptor `fd` at its
// current offset, through WriteAll.  False, with the reason in `*why`, when `from` cannot be
// opened or read (`*readFailed` set, when given, and the reason Qt's) or the write fails (the
// reason WriteFailure's); what was written to `fd` is then incomplete.
[[nodiscard]] bool CopyFileInto(const QString& from, int fd, QString* why,
                                bool* readFailed = nullptr);

// Copies the file `from` to the new file `to` with the permissions of `from`, not flushed to the
// disk.  False, with the reason as CopyFileInto gives it, when `to` exists already (it is then
// left alone) or the copy fails (a partial `to` is removed).
[[nodiscard]] bool CopyToNewFile(const QString& from, const QString& to, QString* why,
                                 bool* readFailed = nullptr);
