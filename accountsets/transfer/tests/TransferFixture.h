#pragma once
// Data roots for the tests of copying and receiving account sets: a root folder with cw.ini,
// sysdata/ holding the shipped databases and 报表/, set as the process's folders; the source set
// of copy_source.sql; and the files and rows the tests compare before and after.

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace TransferTest {

inline QString CopySourceScript() {
    return TestSupport::SourceDir() + QStringLiteral("/accountsets/transfer/tests/copy_source.sql");
}

// Sets the process's folders to the data root `root` (ending in "/").
inline void UseRoot(const QString& root) {
    DbDetail::DropIdle();
    DataRootDir = root;
    SysDataDir = root + QStringLiteral("sysdata/");
    ReportDir = root + QStringLiteral("报表/");
    QuickReportDir = root + QStringLiteral("快捷报表/");
    OtherDir = root + QStringLiteral("其他/");
}

// Lays out a data root in `root`: cw.ini asking for nothing (ver 84), the shipped databases in
// sysdata/, the empty 报表/ (unless `flat`: then the root holds its workbooks itself).  False
// with the reason.
inline bool MakeRoot(const QString& root, QString* why, bool flat = false) {
    QDir().mkpath(root + QStringLiteral("sysdata"));
    if (!flat) {
        QDir().mkpath(root + QStringLiteral("报表"));
    }
    QFile ini(root + QStringLiteral("cw.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[general]\r\nver=84\r\n") < 0) {
        *why = ini.fileName();
        return false;
    }
    ini.close();
    QString failed;
    if (!TestSupport::CopyShippedSystemDatabases(root + QStringLiteral("sysdata/"), &failed)) {
        *why = failed;
        return false;
    }
    for (const QString& name : QDir(root + QStringLiteral("sysdata/")).entryList(QDir::Files)) {
        QFile::setPermissions(root + QStringLiteral("sysdata/") + name,
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// An account-set database at `path`: the shipped blank set with `script` run on it.
inline bool MakeSetDatabase(const QString& path, const QString& script, QString* why) {
    if (!QFile::copy(TestSupport::ShippedAccountSetTemplate(), path)) {
        *why = QStringLiteral("cannot copy to %1").arg(path);
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile text(script);
    if (!text.open(QIODevice::ReadOnly)) {
        *why = script;
        return false;
    }
    DbConnection conn;
    if (!conn.Open(path)) {
        *why = conn.ErrorText();
        return false;
    }
    DbTransaction tx(conn);
    if (!conn.ExecScript(QString::fromUtf8(text.readAll()), why)) {
        return false;
    }
    if (!tx.Commit()) {
        *why = tx.ErrorText();
        return false;
    }
    conn.Close();
    DbDetail::DropIdle(path);
    return true;
}

// The files of a folder, sorted (hidden ones too).
inline QStringList Files(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Every row of `table` in `db` as text, in rowid order.
inline QStringList Rows(const QString& db, const QString& table) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table))) {
        return {QStringLiteral("unreadable: ") + q->ErrorText()};
    }
    return TestSupport::JoinedRows(*q);
}

// The names of the tables of `db`.
inline QStringList Tables(const QString& db) {
    std::unique_ptr<DbQuery> q;
    QStringList names;
    if (OpenQuery(q, db,
                  QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                 "ORDER BY name"))) {
        for (q->First(); !q->Eof(); q->Next()) {
            names << q->AsString(QStringLiteral("name"));
        }
    }
    return names;
}

inline int Count(const QString& db, const QString& sql, const QVariantList& params = {}) {
    QString error;
    const int rows = GetSqlRecordCount(db, sql, params, &error);
    return error.isEmpty() ? rows : -1;
}

// Overwrites `bytes` bytes in the middle of the file (a damaged database).
inline bool Damage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        return false;
    }
    const qint64 size = f.size();
    f.seek(size / 2 - (size / 2) % 4096);
    return f.write(QByteArray(4096 * 2, '\x5a')) == 4096 * 2;
}

// The first bytes of an Access 2000 database.
inline QByteArray AccessFileBytes() {
    QByteArray bytes("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    bytes.append(QByteArray(4096 - bytes.size(), '\0'));
    return bytes;
}

}  // namespace TransferTest
