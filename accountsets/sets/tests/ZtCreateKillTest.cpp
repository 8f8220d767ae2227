// A creation stopped at each of its steps by killing the program copy that runs it (a real
// process, ZtCreateHelper): afterwards cwSys.mdb is sound and holds no new set unless the
// creation had committed it, the next creation removes what the killed one left unregistered
// (and nothing else) and succeeds with its own system's chart and workbook.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/sets/ZtCreate.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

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

ZtAddInput NextInput(const ZdTemplate& zd) {
    ZtAddInput input;
    input.name = QStringLiteral("下一个账套");
    input.beginYear = QStringLiteral("2024");
    input.beginMonth = QStringLiteral("1");
    input.dwmc = QStringLiteral("乙贸易有限公司");
    input.kjgs = zd.kjgs;
    input.zdEntry = QString::number(zd.zdbh) + QStringLiteral("    ") + zd.mc;
    input.zdChosen = true;
    input.currentYear = 2024;
    return input;
}

QStringList SortedFiles(const QString& folder) {
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    return files;
}

// A data folder with the shipped databases and the workbooks of systems 51 and 1.
class KilledCreation {
public:
    KilledCreation() {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        EXPECT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        EXPECT_TRUE(ReadZdTemplates(&systems_));
        killed_ = FindSystem(systems_, 51);
        next_ = FindSystem(systems_, 1);
        EXPECT_TRUE(killed_ && next_);
        EXPECT_NE(killed_->bbXls, next_->bbXls);
        dir_.WriteFile(QStringLiteral("sysdata/") + killed_->bbXls, "workbook of system 51");
        dir_.WriteFile(QStringLiteral("sysdata/") + next_->bbXls, "workbook of system 1");
        before_ = SortedFiles(SysDataDir);
        DbDetail::DropIdle();
    }
    ~KilledCreation() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    // Runs a program copy that creates a set with system 51 and kills itself at `step`.
    void RunKilledAt(ZtCreateStep step) {
        QProcess child;
        child.start(kHelper, {SysDataDir, QStringLiteral("51"), QStringLiteral("被中断的账套"),
                              QString::number(static_cast<int>(step))});
        ASSERT_TRUE(child.waitForStarted(TestSupport::kHangMs));
        if (!child.waitForFinished(TestSupport::kHangMs)) {
            child.kill();
            child.waitForFinished(TestSupport::kHangMs);
            FAIL() << "the creating copy did not stop in time";
        }
        EXPECT_EQ(child.readAllStandardOutput(), QByteArray("S\n"));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
    const QStringList& Before() const { return before_; }
    const ZdTemplate& Next() const { return *next_; }

private:
    TestSupport::ScratchDir dir_;
    std::vector<ZdTemplate> systems_;
    const ZdTemplate* killed_ = nullptr;
    const ZdTemplate* next_ = nullptr;
    QStringList before_;
};

TEST(ZtCreateKillTest, CreationKilledAtAnyStepLeavesNothingInTheWayOfTheNext) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const struct {
        ZtCreateStep step;
        // What the killed creation had moved to its own names (with its record of them).
        QStringList placed;
        bool registered;  // it had registered its set
    } stops[] = {
        {ZtCreateStep::RowWritten, {}, false},
        {ZtCreateStep::DatabaseCopied, {}, false},
        {ZtCreateStep::WorkbookCopied, {}, false},
        {ZtCreateStep::ChartCopied, {}, false},
        {ZtCreateStep::TemplatesCopied, {}, false},
        {ZtCreateStep::DatabaseInPlace, {"cw1.mdb", "cw1.mdb.placed"}, false},
        {ZtCreateStep::Registered, {"cw1.mdb", "cw1.mdb.placed", "报表定义_帐套1.xlsx"}, false},
        {ZtCreateStep::Committed, {"cw1.mdb", "cw1.mdb.placed", "报表定义_帐套1.xlsx"}, true},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(static_cast<int>(stop.step));
        KilledCreation folder;
        folder.RunKilledAt(stop.step);

        // cwSys.mdb is sound and holds the killed creation's set only when it had committed.
        std::unique_ptr<DbQuery> check;
        ASSERT_TRUE(OpenQuery(check, QStringLiteral("cwSys.mdb"),
                              QStringLiteral("PRAGMA integrity_check")));
        check->First();
        EXPECT_EQ(check->ValueAt(check->RecNo(), 0).toString(), QStringLiteral("ok"));
        EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")),
                  stop.registered ? 1 : 0);

        // What it left: files under temporary names; the journal of cwSys.mdb when it was killed
        // before its journal was complete (SQLite ignores such a journal and the next write
        // removes it); and, once it had moved its files into place, the database and workbook
        // under the names of ID 1 with its record of them.
        QStringList left = SortedFiles(SysDataDir);
        for (const QString& name : folder.Before()) {
            left.removeOne(name);
        }
        QStringList placed;
        for (const QString& name : left) {
            if (name.endsWith(QStringLiteral(".creating")) ||
                name.endsWith(QStringLiteral(".creating-journal")) ||
                name == u"cwSys.mdb-journal") {
                continue;
            }
            placed << name;
        }
        placed.sort();
        EXPECT_EQ(placed, stop.placed);
        const QByteArray registeredDb =
            stop.registered ? TestSupport::ReadFile(SysDataDir + QStringLiteral("cw1.mdb"))
                            : QByteArray();

        // The next creation, with another system, removes what the killed one left unregistered
        // and takes its ID; a set the killed one registered stays as it is.
        ZtCreateResult result;
        ASSERT_TRUE(CreateZt(NextInput(folder.Next()), &folder.Next(), {}, &result))
            << result.message.toStdString();
        const qint64 id = stop.registered ? 2 : 1;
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
        ASSERT_TRUE(OpenQuery(zt, QStringLiteral("cwSys.mdb"),
                              QStringLiteral("select * from ztGL order by ID")));
        ASSERT_EQ(zt->RecordCount(), stop.registered ? 2 : 1);
        zt->Last();
        EXPECT_EQ(zt->AsString(QStringLiteral("dbname")), db);
        EXPECT_EQ(zt->AsString(QStringLiteral("bbXls")), book);

        // Afterwards the folder holds the sets' files, no more.
        QStringList expected = folder.Before();
        expected << db << book;
        if (stop.registered) {
            expected << QStringLiteral("cw1.mdb") << QStringLiteral("报表定义_帐套1.xlsx");
            EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("cw1.mdb")), registeredDb);
        }
        expected.sort();
        EXPECT_EQ(SortedFiles(SysDataDir), expected);
    }
}

TEST(ZtCreateKillTest, FilesPutInPlaceOfAKilledCreationsFilesAreLeftUntouched) {
    // A creation killed just before registering its set left cw1.mdb and its workbook; before
    // the next creation someone replaced them (a copy of another database, a workbook saved
    // over the leftover).  Files that are no longer the very files recorded are never removed.
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const struct {
        const char* label;
        const char* replaced;  // the file put in place of the leftover
        bool sameBytes;        // a copy with the same content (another file all the same)
    } cases[] = {
        {"the database replaced by another", "cw1.mdb", false},
        {"the workbook replaced by another", "报表定义_帐套1.xlsx", false},
        {"the database replaced by a copy of itself", "cw1.mdb", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        KilledCreation folder;
        folder.RunKilledAt(ZtCreateStep::Registered);
        const QString replaced = SysDataDir + QString::fromUtf8(c.replaced);
        const QString other = replaced == SysDataDir + u"cw1.mdb"
                                  ? QStringLiteral("报表定义_帐套1.xlsx")
                                  : QStringLiteral("cw1.mdb");
        QByteArray foreign = TestSupport::ReadFile(replaced);
        if (!c.sameBytes) {
            foreign = "a file someone put here";
        }
        ASSERT_TRUE(QFile::remove(replaced));
        QFile out(replaced);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(foreign);
        out.close();

        ZtCreateResult result;
        ASSERT_TRUE(CreateZt(NextInput(folder.Next()), &folder.Next(), {}, &result))
            << result.message.toStdString();
        EXPECT_EQ(result.id, 2);  // the number whose file is there is passed over
        EXPECT_EQ(TestSupport::ReadFile(replaced), foreign);
        // The other leftover was the very file recorded: it is gone, as is the record.
        EXPECT_FALSE(QFileInfo::exists(SysDataDir + other));
        EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("cw1.mdb.placed")));
    }
}

}  // namespace
