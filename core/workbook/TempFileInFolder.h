#pragma once
// Writing a file so that its target either keeps what it held or gets the complete new content:
// the new content goes into a temporary file in the target's own folder (so the final rename
// stays on one file system and is atomic), and only when every step succeeded is it flushed to
// disk, renamed over the target and the folder flushed, so the rename itself is on the disk.
// Whatever fails, the temporary file is removed, and the reason is given as core/base/FileWrites.h
// words it.

#include <QString>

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
    // when the folder is missing or cannot be written (a full disk named as such).  The content
    // is written through WriteAll (core/base/FileWrites.h).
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
