#pragma once
// Helpers for the tests of the database layer: a scratch data folder set as SysDataDir, and
// databases made in it from the schema and small SQL scripts.

#include <optional>

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "tests/support/TestFolders.h"

namespace DbTest {

class DataFolder {
public:
    DataFolder() {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
    }
    ~DataFolder() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Full name of a file in the scratch sysdata folder.
    QString Path(const QString& name) const { return SysDataDir + name; }
    QString Root() const { return dir_.Path(); }

    // Creates `name` in sysdata with the tables of `kind` (or none), then runs `script`; returns
    // its full name.  Fails the test when anything fails.
    QString MakeDb(const QString& name, std::optional<DbSchema::DbKind> kind,
                   const QString& script = QString()) const {
        const QString path = Path(name);
        DbConnection conn;
        EXPECT_TRUE(conn.OpenOrCreate(path)) << conn.ErrorText().toStdString();
        QString error;
        if (kind) {
            EXPECT_TRUE(DbSchema::CreateTables(conn, *kind, &error)) << error.toStdString();
        }
        if (!script.isEmpty()) {
            EXPECT_TRUE(conn.ExecScript(script, &error)) << error.toStdString();
        }
        return path;
    }

private:
    TestSupport::ScratchDir dir_;
};

}  // namespace DbTest
