#include "tests/support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/tavrix_test_XXXXXX")) {}

QString ScratchDir::Path(const QString& name) const {
    return dir_.path() + u'/' + name;
}

QString ScratchDir::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

QString ScratchDir::MakeDir(const QString& name) const {
    QDir().mkpath(Path(name));
    return Path(name) + u'/';
}

QString SourceDir() {
#ifdef TAVRIX_DEFAULT_SOURCE_DIR
    return qEnvironmentVariable("TAVRIX_SOURCE_DIR", QStringLiteral(TAVRIX_DEFAULT_SOURCE_DIR));
#else
    return qEnvironmentVariable("TAVRIX_SOURCE_DIR");
#endif
}

QString BinaryDir() {
#ifdef TAVRIX_DEFAULT_BINARY_DIR
    return qEnvironmentVariable("TAVRIX_BINARY_DIR", QStringLiteral(TAVRIX_DEFAULT_BINARY_DIR));
#else
    return qEnvironmentVariable("TAVRIX_BINARY_DIR");
#endif
}

QString ShippedDatabase(const QString& name) {
    return BinaryDir() + QStringLiteral("/shipped/") + name;
}

bool CopyShippedSystemDatabases(const QString& folder, QString* failed) {
    for (const char* name : {"cwSys.mdb", "cwFrm.mdb", "cwWrk.mdb"}) {
        const QString from = ShippedDatabase(QString::fromLatin1(name));
        if (!QFile::copy(from, folder + QString::fromLatin1(name))) {
            if (failed) {
                *failed = from;
            }
            return false;
        }
    }
    return true;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace TestSupport
