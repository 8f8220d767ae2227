// A creation stopped at each of its steps by killing the program copy that runs it (a real
// process, ZtCreateHelper): afterwards cwSys.mdb is sound and holds no new set, the data folder
// holds nothing but files that are ignored, and the next creation, with another accounting
// system, succeeds with that system's own chart and workbook.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/ZtCreate.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_ZT_CREATE_HELPER);

int Count(const QString& db, const QString& sql, const QVariantList& params = {}) {
    QString error;
    const int rows = GetSqlRecordCount(db, sql, params, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
}

const ZdTemplate* FindSystem(const std::vector<ZdTemplate>& systems, int zdbh) {
    for (const ZdTemplate& zd : systems) {
        if (zd.zdbh == zdbh) {
            return &zd;
        }
    }
    return nullptr;
}

TEST(ZtCreateKillTest, CreationKilledAtAnyStepLeavesNothingInTheWayOfTheNext) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const struct {
        ZtCreateStep step;
        bool filesInPlace;  // the killed creation had moved files to their own names
    } stops[] = {
        {ZtCreateStep::RowWritten, false},      {ZtCreateStep::DatabaseCopied, false},
        {ZtCreateStep::WorkbookCopied, false},  {ZtCreateStep::ChartCopied, false},
        {ZtCreateStep::TemplatesCopied, false}, {ZtCreateStep::DatabaseInPlace, true},
        {ZtCreateStep::Registered, true},
    };
    for (const auto& stop : stops) {
        const int stepNumber = static_cast<int>(stop.step);
        SCOPED_TRACE(stepNumber);
        ResetProcessState();
        TestSupport::ScratchDir dir;
        SysDataDir = dir.MakeDir(QStringLiteral("sysdata"));
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        std::vector<ZdTemplate> systems;
        ASSERT_TRUE(ReadZdTemplates(&systems));
        // The killed creation takes system 51, the next one system 1; each has its own workbook.
        const ZdTemplate* killed = FindSystem(systems, 51);
        const ZdTemplate* next = FindSystem(systems, 1);
        ASSERT_TRUE(killed && next);
        ASSERT_NE(killed->bbXls, next->bbXls);
        dir.WriteFile(QStringLiteral("sysdata/") + killed->bbXls, "workbook of system 51");
        dir.WriteFile(QStringLiteral("sysdata/") + next->bbXls, "workbook of system 1");
        const QStringList before = QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden);
        DbDetail::DropIdle();

        QProcess child;
        child.start(kHelper, {SysDataDir, QStringLiteral("51"), QStringLiteral("被中断的账套"),
                              QString::number(stepNumber)});
        ASSERT_TRUE(child.waitForStarted(5000));
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished(5000);
            FAIL() << "the creating copy did not stop in time";
        }
        EXPECT_EQ(child.readAllStandardOutput(), QByteArray("S\n"));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        // Nothing of the killed creation is registered, and cwSys.mdb is sound.
        std::unique_ptr<DbQuery> check;
        ASSERT_TRUE(OpenQuery(check, QStringLiteral("cwSys.mdb"),
                              QStringLiteral("PRAGMA integrity_check")));
        check->First();
        EXPECT_EQ(check->ValueAt(check->RecNo(), 0).toString(), QStringLiteral("ok"));
        EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 0);

        // What it left: files under temporary names; the journal of cwSys.mdb when it was killed
        // before its journal was complete (SQLite ignores such a journal and the next write
        // removes it); and, when killed after moving its files into place, a database and
        // workbook under the names of ID 1 that no set owns.
        QStringList left = QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : before) {
            left.removeOne(name);
        }
        QStringList strays;
        for (const QString& name : left) {
            if (name.contains(QStringLiteral(".creating")) || name == u"cwSys.mdb-journal") {
                continue;
            }
            strays << name;
            EXPECT_TRUE(stop.filesInPlace) << name.toStdString();
            EXPECT_TRUE(name == u"cw1.mdb" || name == u"报表定义_帐套1.xlsx") << name.toStdString();
        }
        QMap<QString, QByteArray> strayBytes;
        for (const QString& name : strays) {
            strayBytes[name] = TestSupport::ReadFile(SysDataDir + name);
        }

        // The next creation succeeds, with its own system's content, and ignores the strays.
        ZtAddInput input;
        input.name = QStringLiteral("下一个账套");
        input.beginYear = QStringLiteral("2024");
        input.beginMonth = QStringLiteral("1");
        input.dwmc = QStringLiteral("乙贸易有限公司");
        input.kjgs = next->kjgs;
        input.zdEntry = QString::number(next->zdbh) + QStringLiteral("    ") + next->mc;
        input.zdChosen = true;
        input.currentYear = 2024;
        ZtCreateResult result;
        ASSERT_TRUE(CreateZt(input, next, {}, &result)) << result.message.toStdString();
        const qint64 id = strays.isEmpty() ? 1 : 2;
        EXPECT_EQ(result.id, id);
        const QString db = QStringLiteral("cw%1.mdb").arg(id);
        const QString book = QStringLiteral("报表定义_帐套%1.xlsx").arg(id);
        EXPECT_EQ(Count(db, QStringLiteral("select * from kjkmGL")),
                  Count(QStringLiteral("cwFrm.mdb"),
                        QStringLiteral("select * from kjkmGL0 where zdbh = 1")));
        EXPECT_EQ(Count(db, QStringLiteral("select * from pzautoDyGL2")),
                  Count(QStringLiteral("cwFrm.mdb"),
                        QStringLiteral("select * from pzautoDyGL2_0 where zdbh = 1")));
        EXPECT_EQ(TestSupport::ReadFile(SysDataDir + book), QByteArray("workbook of system 1"));
        std::unique_ptr<DbQuery> zt;
        ASSERT_TRUE(
            OpenQuery(zt, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")));
        ASSERT_EQ(zt->RecordCount(), 1);
        EXPECT_EQ(zt->AsString(QStringLiteral("dbname")), db);
        EXPECT_EQ(zt->AsString(QStringLiteral("bbXls")), book);

        // Afterwards the folder holds the new set's files and the untouched strays, no more.
        QStringList expected = before;
        expected << db << book << strays;
        expected.sort();
        QStringList now = QDir(SysDataDir).entryList(QDir::Files | QDir::Hidden);
        now.sort();
        EXPECT_EQ(now, expected);
        for (auto it = strayBytes.begin(); it != strayBytes.end(); ++it) {
            EXPECT_EQ(TestSupport::ReadFile(SysDataDir + it.key()), it.value());
        }
        DbDetail::DropIdle();
        ResetProcessState();
    }
}

}  // namespace
