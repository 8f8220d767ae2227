#include "tools/ShippedDatabases.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

using TestSupport::ScratchDir;

class ShippedDatabasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        out_ = dir_.MakeDir(QStringLiteral("shipped"));
        SysDataDir = out_;
    }
    void TearDown() override {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    QString Data() const { return TestSupport::SourceDir() + QStringLiteral("/data"); }

    ScratchDir dir_;
    QString out_;
};

TEST_F(ShippedDatabasesTest, TheShippedRowsAreThere) {
    QString error;
    ASSERT_TRUE(ShippedDatabases::BuildAll(Data(), out_, &error)) << error.toStdString();
    const struct {
        const char* db;
        const char* sql;
        int rows;
    } counts[] = {
        {"cwSys.mdb", "select * from urGL", 1},
        {"cwSys.mdb",
         "select * from urGL where bh = '1' and mc = '管理员' and mm = '' and IsAdmin = 1 "
         "and qx is null",
         1},
        {"cwSys.mdb", "select * from zyGL", 24},
        {"cwSys.mdb", "select * from billGL", 11},
        {"cwSys.mdb", "select * from ztGL", 0},
        {"cwSys.mdb", "select * from wbGL2", 0},
        {"cwFrm.mdb", "select * from zdGL0", 24},
        {"cwFrm.mdb", "select * from zdGL0 where xh like '999%'", 4},
        {"cwFrm.mdb", "select * from kjkmGL0", 2866},
        {"cwFrm.mdb", "select * from kjkmGL0 where py = '' or wb = ''", 0},
        {"cwFrm.mdb", "select * from fzkmGL0 where zdbh in (24, 25, 28)", 132},
        // The sample items get their search codes from their names as the charts do.
        {"cwFrm.mdb", "select * from fzkmGL0 where py = '' or wb = '' or py is null", 0},
        {"cwWrk.mdb", "select * from pzGL", 0},
        {"cwWrk.mdb", "select * from sysQueryParams where queryName = 'ZbmxA13'", 3},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.sql);
        QString why;
        EXPECT_EQ(GetSqlRecordCount(QString::fromLatin1(c.db), QString::fromUtf8(c.sql), {}, &why),
                  c.rows)
            << why.toStdString();
    }
    // A few rows exactly as shipped.
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select * from zyGL where id = ?"), {8}));
    EXPECT_EQ(q->AsString(QStringLiteral("mc")), QStringLiteral("生产耗用五金配件"));
    EXPECT_EQ(q->AsString(QStringLiteral("py")), QStringLiteral("schywj"));
    EXPECT_EQ(q->AsString(QStringLiteral("wb")), QStringLiteral("tuaegq"));
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select mc from billGL order by id")));
    q->Last();
    EXPECT_EQ(q->AsString(QStringLiteral("mc")), QStringLiteral("银行承兑汇票"));
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwFrm.mdb"),
                          QStringLiteral("select * from zdGL0 where zdbh = 52")));
    EXPECT_EQ(q->AsString(QStringLiteral("mc")), QStringLiteral("小企业会计准则(一  般纳税人)"));
    EXPECT_EQ(q->AsString(QStringLiteral("kjgs")), QStringLiteral("433333"));
    EXPECT_EQ(q->AsString(QStringLiteral("bbXls")), QStringLiteral("bbdy_zd51.xlsx"));
    EXPECT_TRUE(q->AsString(QStringLiteral("memo")).contains(QStringLiteral("[\\]")));
    // Every table of each database, with its indexes.
    for (const DbSchema::Table& table : DbSchema::AllTables()) {
        SCOPED_TRACE(table.name.toStdString());
        const QString db = ShippedDatabases::FileName(table.kind);
        EXPECT_TRUE(TableExists(db, table.name));
        for (const DbSchema::Index& index : table.indexes) {
            EXPECT_EQ(
                GetSqlRecordCount(
                    db,
                    QStringLiteral("select * from sqlite_master where type = 'index' and name = ?"),
                    {index.name}),
                1);
        }
    }
    // Every trigger, in the database of its table (the month sums of the account sets).
    ASSERT_FALSE(DbSchema::AllTriggers().empty());
    for (const DbSchema::Trigger& trigger : DbSchema::AllTriggers()) {
        SCOPED_TRACE(trigger.name.toStdString());
        const DbSchema::Table* table = DbSchema::FindTable(trigger.table);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(GetSqlRecordCount(ShippedDatabases::FileName(table->kind),
                                    QStringLiteral("select * from sqlite_master where type = "
                                                   "'trigger' and name = ? and tbl_name = ?"),
                                    {trigger.name, trigger.table}),
                  1);
    }
}

TEST_F(ShippedDatabasesTest, ViewsComeFromTheQueryFolderWithTheirParameters) {
    const QString data = dir_.MakeDir(QStringLiteral("data"));
    dir_.WriteFile(QStringLiteral("data/cwWrk/queries/10-first.sql"),
                   "PARAMETERS myYear Short;\nCREATE VIEW yeGLy AS SELECT * FROM yeGL WHERE year = "
                   "qp('myYear');\n");
    dir_.WriteFile(QStringLiteral("data/cwWrk/queries/20-second.sql"),
                   "PARAMETERS myKjdm Text;\nCREATE VIEW yeGLyk AS SELECT * FROM yeGLy WHERE kjdm "
                   "= qp('myKjdm');\n");
    QString error;
    ASSERT_TRUE(ShippedDatabases::BuildDatabase(DbSchema::DbKind::AccountSet, data,
                                                out_ + QStringLiteral("cwWrk.mdb"), &error))
        << error.toStdString();
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(
        q, QStringLiteral("cwWrk.mdb"),
        QStringLiteral(
            "select paramName from sysQueryParams where queryName = 'yeGLyk' order by pos")));
    QStringList names;
    for (; !q->Eof(); q->Next()) {
        names << q->AsString(QStringLiteral("paramName"));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("myYear"), QStringLiteral("myKjdm")}));
    EXPECT_TRUE(OpenQuery(q, QStringLiteral("cwWrk.mdb"), QStringLiteral("select * from yeGLyk"),
                          {"2024", "1001"}))
        << q->ErrorText().toStdString();
}

TEST_F(ShippedDatabasesTest, BadSourcesFailTheBuildAndLeaveTheTargetAlone) {
    const struct {
        const char* file;
        const char* content;
        const char* errorPart;
    } cases[] = {
        {"cwSys/zyGL.tsv", "id\tmc\tnoSuchColumn\n1\ta\tb\n", "noSuchColumn"},
        {"cwSys/zyGL.tsv", "id\tmc\nx\ta\n", "id"},
        {"cwSys/zyGL.tsv", "id\tmc\n1\n", "2"},
        {"cwSys/urGL.tsv", "bh\tIsAdmin\n1\t-1\n", "IsAdmin"},
        {"cwSys/pzGL.tsv", "id\n1\n", "pzGL"},
        {"cwSys/ztGL.tsv", "mc\nA\na\n", "ztGL"},  // the unique name index
        // statistics of a table or index the database does not have
        {"cwSys/sqlite_stat1.tsv", "tbl\tidx\tstat\nztGL\tztGL_dm\t10 1\n", "ztGL_dm"},
        {"cwSys/sqlite_stat1.tsv", "tbl\tidx\tstat\npzGL\tpzGL_kjdm\t10 1\n", "pzGL_kjdm"},
    };
    const QString target = out_ + QStringLiteral("cwSys.mdb");
    QString error;
    ASSERT_TRUE(ShippedDatabases::BuildDatabase(DbSchema::DbKind::System, Data(), target, &error));
    const QByteArray before = TestSupport::ReadFile(target);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ScratchDir data;
        data.WriteFile(QString::fromLatin1(c.file), QByteArray(c.content));
        EXPECT_FALSE(
            ShippedDatabases::BuildDatabase(DbSchema::DbKind::System, data.Path(), target, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.errorPart))) << error.toStdString();
        EXPECT_EQ(TestSupport::ReadFile(target), before);
        EXPECT_EQ(QDir(out_).entryList(QDir::Files), (QStringList{QStringLiteral("cwSys.mdb")}));
    }
}

TEST_F(ShippedDatabasesTest, PlannerStatisticsAreLoaded) {
    ScratchDir data;
    data.WriteFile(QStringLiteral("cwWrk/sqlite_stat1.tsv"),
                   "# comment\ntbl\tidx\tstat\npzGL\tpzGL_kjdm\t1000 10\nfzkmGL\t\\N\t50\n");
    const QString target = out_ + QStringLiteral("cwWrk.mdb");
    QString error;
    ASSERT_TRUE(
        ShippedDatabases::BuildDatabase(DbSchema::DbKind::AccountSet, data.Path(), target, &error))
        << error.toStdString();
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwWrk.mdb"),
                          QStringLiteral("select tbl || '|' || ifnull(idx, '-') || '|' || stat "
                                         "as row from sqlite_stat1 order by tbl")));
    QStringList rows;
    for (; !q->Eof(); q->Next()) {
        rows << q->AsString(QStringLiteral("row"));
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("fzkmGL|-|50"),
                                 QStringLiteral("pzGL|pzGL_kjdm|1000 10")}));
    // The shipped blank account set has its statistics too.
    ASSERT_TRUE(ShippedDatabases::BuildAll(Data(), out_, &error)) << error.toStdString();
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwWrk.mdb"),
                                QStringLiteral("select * from sqlite_stat1 where idx = ?"),
                                {QStringLiteral("pzGL_year_kjdm")}),
              1);
}

TEST_F(ShippedDatabasesTest, CellsReadTheirEscapes) {
    ScratchDir data;
    data.WriteFile(QStringLiteral("cwSys/zyGL.tsv"),
                   "# comment\n\nmc\tpy\twb\na\\tb\\\\c\\]\t\\N\t\n");
    const QString target = out_ + QStringLiteral("cwSys.mdb");
    QString error;
    ASSERT_TRUE(
        ShippedDatabases::BuildDatabase(DbSchema::DbKind::System, data.Path(), target, &error))
        << error.toStdString();
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from zyGL")));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->AsString(QStringLiteral("mc")), QStringLiteral("a\tb\\c\\]"));
    EXPECT_TRUE(q->IsNull(QStringLiteral("py")));
    EXPECT_FALSE(q->IsNull(QStringLiteral("wb")));
}

TEST_F(ShippedDatabasesTest, InstalledTemplatesAreUpdatedInPlaceOnlyWhenTheyDiffer) {
    QString error;
    ASSERT_TRUE(ShippedDatabases::BuildAll(Data(), out_, &error)) << error.toStdString();
    const QString shipped = out_ + QStringLiteral("cwFrm.mdb");
    const QString sysdata = dir_.MakeDir(QStringLiteral("sysdata"));
    const QString installed = sysdata + QStringLiteral("cwFrm.mdb");
    ASSERT_TRUE(QFile::copy(shipped, installed));
    // An older installation: one system fewer.
    ASSERT_TRUE(ExecSql(installed, QStringLiteral("delete from zdGL0 where zdbh = 1")));
    // A program copy that is running holds it open.
    DbConnection running;
    ASSERT_TRUE(running.Open(installed));
    ASSERT_TRUE(running.Exec(QStringLiteral("select * from zdGL0")));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(installed).constData(), &before), 0);

    bool replaced = false;
    ASSERT_TRUE(ShippedDatabases::UpdateInstalled(installed, shipped, &replaced, &error))
        << error.toStdString();
    EXPECT_TRUE(replaced);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(installed).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file is rewritten, not replaced";
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQueryInConn(q, running, QStringLiteral("select * from zdGL0 where zdbh = 1")));
    EXPECT_EQ(q->RecordCount(), 1) << "the running copy reads the new templates";
    running.Close();
    DbDetail::DropIdle();

    // Brought up to date, it is left alone by the next installation.
    const QByteArray bytes = TestSupport::ReadFile(installed);
    ASSERT_TRUE(ShippedDatabases::UpdateInstalled(installed, shipped, &replaced, &error));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(TestSupport::ReadFile(installed), bytes);
}

TEST_F(ShippedDatabasesTest, ANewBlankSetMarksTheDataRootForTheUpgradeBeforeItIsInstalled) {
    QString error;
    ASSERT_TRUE(ShippedDatabases::BuildAll(Data(), out_, &error)) << error.toStdString();
    const QString shipped = out_ + QStringLiteral("cwWrk.mdb");
    const QString sysdata = dir_.MakeDir(QStringLiteral("sysdata"));
    const QString installed = sysdata + QStringLiteral("cwWrk.mdb");
    const QString ini = dir_.WriteFile(QStringLiteral("cw.ini"), "[general]\nver=84\n");
    ASSERT_TRUE(QFile::copy(shipped, installed));
    QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner);

    // The same content: nothing is written, the sets are not marked.
    bool replaced = true;
    ASSERT_TRUE(ShippedDatabases::UpdateInstalled(installed, shipped, &replaced, &error, ini));
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(IniValueExists(ini, QStringLiteral("general"), QStringLiteral("upgrade")));

    // An older blank set (a saved query of today missing): replaced in place, sets marked.
    ASSERT_TRUE(ExecSql(installed, QStringLiteral("drop view kmj8")));
    DbDetail::DropIdle();
    ASSERT_TRUE(ShippedDatabases::UpdateInstalled(installed, shipped, &replaced, &error, ini))
        << error.toStdString();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(IniReadString(ini, QStringLiteral("general"), QStringLiteral("upgrade"), QString()),
              QStringLiteral("9"));
    EXPECT_EQ(IniReadString(ini, QStringLiteral("general"), QStringLiteral("ver"), QString()),
              QStringLiteral("84"));
    EXPECT_EQ(GetSqlRecordCount(installed,
                                QStringLiteral("select * from sqlite_master where name = 'kmj8'")),
              1);

    // A cw.ini that cannot be written: the blank set keeps its content.
    ASSERT_TRUE(ExecSql(installed, QStringLiteral("drop view kmj8")));
    DbDetail::DropIdle();
    const QByteArray before = TestSupport::ReadFile(installed);
    EXPECT_FALSE(ShippedDatabases::UpdateInstalled(installed, shipped, &replaced, &error,
                                                   dir_.Path(QStringLiteral("no/such/cw.ini"))));
    EXPECT_TRUE(TestSupport::ReadFile(installed) == before);
}

TEST_F(ShippedDatabasesTest, TheInstallationScriptBringsTheBlankSetUpToDateInPlace) {
    QString error;
    ASSERT_TRUE(ShippedDatabases::BuildAll(Data(), out_, &error)) << error.toStdString();
    // An installation folder laid out as build/: the tools and the shipped databases beside it.
    ScratchDir build;
    ASSERT_TRUE(QFile::link(TestSupport::BinaryDir() + QStringLiteral("/tools"),
                            build.Path(QStringLiteral("tools"))));
    ASSERT_TRUE(QFile::link(out_, build.Path(QStringLiteral("shipped"))));
    auto prepare = [&] {
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVRIX_BUILD_DIR"), build.Path());
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("bash"),
                     {TestSupport::SourceDir() + QStringLiteral("/scripts/prepare-data.sh")});
        if (!script.waitForFinished(TestSupport::kHangMs)) {
            script.kill();
            script.waitForFinished(TestSupport::kHangMs);
            return QByteArray("timed out");
        }
        return script.exitCode() == 0 ? QByteArray() : script.readAllStandardError();
    };
    const QString ini = build.Path(QStringLiteral("cw.ini"));
    const QString installed = build.Path(QStringLiteral("sysdata/cwWrk.mdb"));
    EXPECT_EQ(prepare(), QByteArray());
    ASSERT_TRUE(QFileInfo::exists(installed));
    EXPECT_FALSE(IniValueExists(ini, QStringLiteral("general"), QStringLiteral("upgrade")));

    // An installation of an earlier version: its blank set lacks a saved query.
    ASSERT_TRUE(ExecSql(installed, QStringLiteral("drop view kmj8")));
    DbDetail::DropIdle();
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(installed).constData(), &before), 0);
    EXPECT_EQ(prepare(), QByteArray());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(installed).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file is rewritten, not replaced";
    EXPECT_EQ(GetSqlRecordCount(installed,
                                QStringLiteral("select * from sqlite_master where name = 'kmj8'")),
              1);
    EXPECT_EQ(IniReadString(ini, QStringLiteral("general"), QStringLiteral("upgrade"), QString()),
              QStringLiteral("9"));

    // The next installation of the same version marks nothing.
    ASSERT_TRUE(IniDeleteKey(ini, QStringLiteral("general"), QStringLiteral("upgrade")));
    EXPECT_EQ(prepare(), QByteArray());
    EXPECT_FALSE(IniValueExists(ini, QStringLiteral("general"), QStringLiteral("upgrade")));
    DbDetail::DropIdle();
}

}  // namespace
