#pragma once
// The print tests' account set: a copy of the shared test set (tests/support/fixture) with the
// vouchers of print_vouchers.sql (June and July 2024), in a scratch folder that is also the
// program's folder (cw.ini and the failure log go there).

#include <QString>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"

namespace PrintTest {

inline QString PrintVouchersScript() {
    return TestSupport::SourceDir() + QStringLiteral("/vouchers/print/tests/print_vouchers.sql");
}

class PrintSet {
public:
    PrintSet() {
        ResetProcessState();
        SetProgramFilePath(scratch_.Path(QStringLiteral("Tavrix")));
        db_ = scratch_.Path(QStringLiteral("cw1.mdb"));
        ok_ = TestSupport::MakeFixtureAccountSet(db_, &error_, {PrintVouchersScript()});
    }
    ~PrintSet() {
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }
    PrintSet(const PrintSet&) = delete;
    PrintSet& operator=(const PrintSet&) = delete;

    bool Ok() const { return ok_; }
    const QString& Error() const { return error_; }
    const QString& Db() const { return db_; }
    QString Path(const QString& name) const { return scratch_.Path(name); }
    // cw.ini beside the program, with `text` as its content.
    QString WriteIni(const QByteArray& text) const {
        return scratch_.WriteFile(QStringLiteral("cw.ini"), text);
    }

private:
    TestSupport::ScratchDir scratch_;
    QString db_;
    QString error_;
    bool ok_ = false;
};

}  // namespace PrintTest
