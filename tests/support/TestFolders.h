#pragma once
// Scratch folders for tests: a fresh temporary folder removed at the end of the test, and the
// paths of the source and build trees.

#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

class ScratchDir {
public:
    ScratchDir();
    // The folder's path with a trailing "/"; `name` appended when given.
    QString Path(const QString& name = QString()) const;
    // Writes `bytes` to the file `name` in the folder (creating subfolders); returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    // Creates the subfolder `name` (and its parents); returns its path with a trailing "/".
    QString MakeDir(const QString& name) const;
    bool Valid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

// Root of the source tree (TAVRIX_SOURCE_DIR, set by CTest).
QString SourceDir();
// Root of the build tree (TAVRIX_BINARY_DIR, set by CTest).
QString BinaryDir();

// A database the build generated: build/shipped/<name>.
QString ShippedDatabase(const QString& name);

// Copies the three shipped system databases (cwSys.mdb, cwFrm.mdb, cwWrk.mdb) into `folder`
// (which ends with "/"); false, with the database that could not be copied in `*failed`, when a
// copy fails.
bool CopyShippedSystemDatabases(const QString& folder, QString* failed = nullptr);

// Reads a whole file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

}  // namespace TestSupport
