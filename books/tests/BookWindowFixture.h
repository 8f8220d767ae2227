#pragma once
// The data folder of the book window tests: the shipped system databases with the shared test
// account set registered as set 1 (cw1.mdb, "测试账套").

#include <memory>

#include <QTest>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

namespace BookUiTest {

class Folder {
public:
    Folder() {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ok_ = TestSupport::CopyShippedSystemDatabases(SysDataDir) &&
              TestSupport::MakeFixtureAccountSet(Db(), &error) &&
              TestSupport::RegisterFixtureAccountSet(QStringLiteral("cwSys.mdb"), 1, &error);
        if (!ok_) {
            qWarning("fixture: %s", qPrintable(error));
        }
    }
    ~Folder() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    bool Ok() const { return ok_; }
    QString Db() const { return SysDataDir + QStringLiteral("cw1.mdb"); }
    void Exec(const QString& sql) const {
        QString error;
        if (!ExecSql(Db(), sql, {}, &error)) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(error));
        }
    }

private:
    TestSupport::ScratchDir dir_;
    bool ok_ = false;
};

}  // namespace BookUiTest
