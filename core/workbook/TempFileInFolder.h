#pragma once
// Writing a file so that its target either keeps what it held or gets the complete new content:
// the new content goes into a temporary file in the target's own folder (so the final rename
// stays on one file system and is atomic), and only when every step succeeded is it flushed to
// disk, renamed over the target and the folder flushed, so the rename itself is on the disk.
// Whatever fails, the temporary file is removed.

#include <QByteArrayView>
#include <QString>

// Why writing a file failed, from the system's error `code` (errno, 0 when none was given), in
// the words the operator reads: a full disk (or the operator's share of it used up) as the
// program says it everywhere ("磁盘空间已满。请清理出磁盘空间后再试。"), any other error as the
// system words it.  Every write of a workbook file says its failure through here.
QString WriteFailure(int code);

// Writes all of `bytes` to the open file descriptor `fd`: 0, or the system's error (errno).  A
// write the system cuts short (the disk filling up) is written on, so that the next one tells
// why; Qt's files report such a write as no error at all ("Unknown error").
int WriteAll(int fd, QByteArrayView bytes);

class TempFileInFolder {
public:
    // The temporary file is named `namePrefix`, six random letters and ".tmp", so a program
    // that was killed while writing can find its own leftovers by that pattern.
    explicit TempFileInFolder(const QString& target,
                              const QString& namePrefix = QStringLiteral(".tavrix-"));
    ~TempFileInFolder();  // removes the temporary file unless Commit succeeded
    TempFileInFolder(const TempFileInFolder&) = delete;
    TempFileInFolder& operator=(const TempFileInFolder&) = delete;

    // Creates an empty temporary file beside the target.  False, with the reason in `*error`,
    // when the folder is missing or cannot be written.
    [[nodiscard]] bool Create(QString* error);
    // Path of the temporary file (empty before Create succeeded).
    const QString& Path() const { return temp_; }
    const QString& Target() const { return target_; }
    // Flushes the temporary file to disk and renames it over the target.  False, with the
    // reason in `*error`, when either step fails; the target is then unchanged and the
    // temporary file removed.
    [[nodiscard]] bool Commit(QString* error);

private:
    void Discard();

    QString target_;
    QString prefix_;
    QString temp_;
    bool committed_ = false;
};
