#include "accountsets/sets/ZtCreate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/ChildGTest.h"
#include "tests/support/TestFolders.h"

namespace {

using TestSupport::ScratchDir;

const QString kDone = QStringLiteral("创建完成！请按照系统的说明进行后续的建账工作。");
const QString kFailed = QStringLiteral("创建失败！请检查。");

// A data folder holding the shipped databases, set as the system data folder.
class ZtCreateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString failed;
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir, &failed))
            << failed.toStdString();
    }
    void TearDown() override {
        DbDetail::DropIdle();
        ResetProcessState();
    }

    static ZtAddInput Input(const QString& name, const QString& entry) {
        ZtAddInput input;
        input.name = name;
        input.beginYear = QStringLiteral("2024");
        input.beginMonth = QStringLiteral("3");
        input.dwmc = QStringLiteral("甲贸易有限公司");
        input.dwzg = QStringLiteral("张三");
        input.dwkj = QStringLiteral("李四");
        input.dwsh = QStringLiteral("王五");
        input.dwjz = QStringLiteral("赵六");
        input.kjgs = QStringLiteral("433333");
        input.zdEntry = entry;
        input.zdChosen = true;
        input.currentYear = 2024;
        return input;
    }
    static ZdTemplate System(int zdbh) {
        std::vector<ZdTemplate> systems;
        EXPECT_TRUE(ReadZdTemplates(&systems));
        for (const ZdTemplate& zd : systems) {
            if (zd.zdbh == zdbh) {
                return zd;
            }
        }
        ADD_FAILURE() << "no system " << zdbh;
        return {};
    }
    static QString Entry(const ZdTemplate& zd) {
        return QString::number(zd.zdbh) + QStringLiteral("    ") + zd.mc;
    }
    static int Count(const QString& db, const QString& sql, const QVariantList& params = {}) {
        QString error;
        const int rows = GetSqlRecordCount(db, sql, params, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }
    // Every file of the data folder.
    QStringList Files() const { return QDir(SysDataDir).entryList(QDir::Files, QDir::Name); }

    ScratchDir dir_;
};

TEST_F(ZtCreateTest, SystemGivesTheRowTheDatabaseTheChartAndTheDefinitions) {
    const ZdTemplate zd = System(51);
    QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + zd.bbXls);  // a workbook
    std::vector<int> positions;
    ZtCreateOptions options;
    options.progress = [&](int p) { positions.push_back(p); };
    ZtCreateResult result;
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("甲公司"), Entry(zd)), &zd, options, &result))
        << result.message.toStdString();
    ASSERT_GT(result.id, 0);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 100);

    std::unique_ptr<DbQuery> zt;
    ASSERT_TRUE(OpenQuery(zt, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")));
    ASSERT_EQ(zt->RecordCount(), 1);
    const QString id = QString::number(result.id);
    EXPECT_EQ(zt->AsInt64(QStringLiteral("ID")), result.id);
    EXPECT_EQ(zt->AsString(QStringLiteral("mc")), QStringLiteral("甲公司"));
    EXPECT_EQ(zt->AsString(QStringLiteral("py")), QStringLiteral("jgs"));
    EXPECT_EQ(zt->AsString(QStringLiteral("wb")), QStringLiteral("lwn"));
    EXPECT_EQ(zt->AsInt(QStringLiteral("bbMode")), 82);
    EXPECT_EQ(zt->AsString(QStringLiteral("dbname")),
              QStringLiteral("cw") + id + QStringLiteral(".mdb"));
    EXPECT_EQ(zt->AsString(QStringLiteral("bbXls")),
              QStringLiteral("报表定义_帐套") + id + QStringLiteral(".xlsx"));
    EXPECT_EQ(zt->AsString(QStringLiteral("eMail")),
              QStringLiteral("ZD=51    小企业会计准则(小规模纳税人)"));
    EXPECT_EQ(zt->AsString(QStringLiteral("kjgs")), QStringLiteral("433333"));
    EXPECT_EQ(zt->AsInt(QStringLiteral("beginYear")), 2024);
    EXPECT_EQ(zt->AsInt(QStringLiteral("beginMonth")), 3);
    EXPECT_EQ(zt->AsInt(QStringLiteral("jzYear")), 2024);
    EXPECT_EQ(zt->AsInt(QStringLiteral("jzMonth")), 3);
    EXPECT_EQ(zt->AsString(QStringLiteral("dwmc")), QStringLiteral("甲贸易有限公司"));
    EXPECT_EQ(zt->AsString(QStringLiteral("dwsh")), QStringLiteral("王五"));
    EXPECT_FALSE(zt->AsBool(QStringLiteral("IsSelect")));
    EXPECT_FALSE(zt->AsBool(QStringLiteral("pause")));
    EXPECT_TRUE(zt->IsNull(QStringLiteral("xh")));

    const QString db = QStringLiteral("cw") + id + QStringLiteral(".mdb");
    EXPECT_TRUE(QFileInfo::exists(SysDataDir + db));
    EXPECT_TRUE(QFileInfo::exists(SysDataDir + zt->AsString(QStringLiteral("bbXls"))));
    const QString frm = QStringLiteral("cwFrm.mdb");
    const QString chart = QStringLiteral("select * from kjkmGL0 where zdbh = 51");
    EXPECT_GT(Count(frm, chart), 150);
    EXPECT_EQ(Count(db, QStringLiteral("select * from kjkmGL")), Count(frm, chart));
    EXPECT_EQ(Count(db, QStringLiteral("select * from pzautoMcGL2")),
              Count(frm, QStringLiteral("select * from pzautoMcGL2_0 where zdbh = 51")));
    EXPECT_EQ(Count(db, QStringLiteral("select * from pzautoDyGL2")),
              Count(frm, QStringLiteral("select * from pzautoDyGL2_0 where zdbh = 51")));
    EXPECT_EQ(Count(db, QStringLiteral("select * from fzkmGL")), 0);
    EXPECT_EQ(Count(db, QStringLiteral("select * from pzGL")), 0);
    EXPECT_EQ(Count(db, QStringLiteral("select * from yeGL")), 0);

    // The accounts arrive whole, with their search codes.
    std::unique_ptr<DbQuery> bank;
    ASSERT_TRUE(OpenQuery(bank, db, QStringLiteral("select * from kjkmGL where dm = '1002'")));
    ASSERT_EQ(bank->RecordCount(), 1);
    EXPECT_EQ(bank->AsString(QStringLiteral("mc")), QStringLiteral("银行存款"));
    EXPECT_EQ(bank->AsString(QStringLiteral("py")), QStringLiteral("yhck"));
    EXPECT_FALSE(bank->AsString(QStringLiteral("wb")).isEmpty());
    EXPECT_EQ(bank->AsInt(QStringLiteral("sx")), 2);
    EXPECT_TRUE(bank->AsBool(QStringLiteral("hb")));
    EXPECT_TRUE(bank->AsBool(QStringLiteral("mj")));
    EXPECT_EQ(Count(db, QStringLiteral("select * from kjkmGL where mj = 0")),
              Count(frm, QStringLiteral("select * from kjkmGL0 where zdbh = 51 and mj = 0")));
}

// The files of a new set are flushed beside one another by helper threads; where none can
// start (the system's limit of threads reached), this thread flushes them all and the set is
// made.  In a child process, where no thread's stack fits under the address-space limit.
TEST_F(ZtCreateTest, ASetIsMadeWhenNoThreadCanHelpFlushItsFiles) {
    if (!TestSupport::InChildTest()) {
        QByteArray said;
        EXPECT_TRUE(TestSupport::RunInChild(&said)) << said.constData();
        return;
    }
    const ZdTemplate zd = System(51);
    QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + zd.bbXls);  // a workbook
    ZtCreateResult result;
    {
        const TestSupport::NoRoomForAThread noThread;
        ASSERT_TRUE(noThread.Ok());
        ASSERT_TRUE(CreateZt(Input(QStringLiteral("甲公司"), Entry(zd)), &zd, {}, &result))
            << result.message.toStdString();
    }
    const QString id = QString::number(result.id);
    EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 1);
    // The database and the workbook, each whole and under its own name; nothing temporary.
    const QString db = QStringLiteral("cw") + id + QStringLiteral(".mdb");
    EXPECT_GT(Count(db, QStringLiteral("select * from kjkmGL")), 150);
    EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("报表定义_帐套") + id +
                                    QStringLiteral(".xlsx")),
              TestSupport::ReadFile(SysDataDir + zd.bbXls));
    for (const QString& file : Files()) {
        EXPECT_FALSE(file.endsWith(QStringLiteral(".creating")) ||
                     file.endsWith(QStringLiteral(".placed")))
            << file.toStdString();
    }
}

TEST_F(ZtCreateTest, NoSystemGivesAnEmptyChartAndNoWorkbook) {
    ZtAddInput input = Input(QStringLiteral("乙公司"), ZdNoneEntry);
    input.kjgs = QStringLiteral("4222");
    ZtCreateResult result;
    ASSERT_TRUE(CreateZt(input, nullptr, {}, &result)) << result.message.toStdString();
    const QString id = QString::number(result.id);
    std::unique_ptr<DbQuery> zt;
    ASSERT_TRUE(OpenQuery(zt, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")));
    EXPECT_EQ(zt->AsString(QStringLiteral("eMail")), QStringLiteral("ZD=( 不选择 )"));
    EXPECT_EQ(zt->AsString(QStringLiteral("kjgs")), QStringLiteral("4222"));
    EXPECT_EQ(zt->AsString(QStringLiteral("bbXls")),
              QStringLiteral("报表定义_帐套") + id + QStringLiteral(".xlsx"));
    const QString db = QStringLiteral("cw") + id + QStringLiteral(".mdb");
    EXPECT_EQ(Count(db, QStringLiteral("select * from kjkmGL")), 0);
    EXPECT_EQ(Count(db, QStringLiteral("select * from pzautoMcGL2")), 0);
    EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("报表定义_帐套") + id +
                                   QStringLiteral(".xlsx")));
}

TEST_F(ZtCreateTest, SetsSharingAWorkbookGetTheirOwnCopies) {
    const ZdTemplate small = System(51);
    const ZdTemplate general = System(52);
    ASSERT_EQ(small.bbXls, general.bbXls);
    ASSERT_TRUE(QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + small.bbXls));
    ZtCreateResult first, second;
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("甲"), Entry(small)), &small, {}, &first));
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("乙"), Entry(general)), &general, {}, &second));
    for (qint64 id : {first.id, second.id}) {
        EXPECT_TRUE(QFileInfo::exists(SysDataDir + QStringLiteral("报表定义_帐套") +
                                      QString::number(id) + QStringLiteral(".xlsx")));
    }
    // The general taxpayer's chart carries the VAT columns the small one lacks.
    const QString secondDb = QStringLiteral("cw%1.mdb").arg(second.id);
    EXPECT_EQ(Count(secondDb, QStringLiteral("select * from kjkmGL where dm = '2221001007'")), 1);
    EXPECT_EQ(Count(QStringLiteral("cw%1.mdb").arg(first.id),
                    QStringLiteral("select * from kjkmGL where dm = '2221001007'")),
              0);
}

TEST_F(ZtCreateTest, StrayFilesWithTheNextIdArePassedOverAndLeftUntouched) {
    // Files with the names the next set would get that no creation recorded as its own: a
    // database put there by hand, another system's workbook, a journal that would be rolled into
    // a new database of that name.  The first set of an empty table would get ID 1.
    const struct {
        const char* label;
        std::vector<const char*> files;
        qint64 id;
    } cases[] = {
        {"database", {"cw1.mdb"}, 2},
        {"workbook", {"报表定义_帐套1.xlsx"}, 2},
        {"journal", {"cw1.mdb-journal"}, 2},
        {"both names of two sets", {"cw1.mdb", "报表定义_帐套2.xlsx"}, 3},
    };
    const ZdTemplate zd = System(1);
    const QByteArray book("the system's report definitions");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(SysDataDir).removeRecursively();
        SetUp();
        dir_.WriteFile(QStringLiteral("sysdata/") + zd.bbXls, book);
        const QByteArray stray("a file that belongs to nobody");
        for (const char* file : c.files) {
            dir_.WriteFile(QStringLiteral("sysdata/") + QString::fromUtf8(file), stray);
        }
        // A creation that fails at its last step leaves them as they are, like one that succeeds.
        ZtCreateOptions failing;
        failing.stepDone = [](ZtCreateStep step) { return step != ZtCreateStep::Registered; };
        ZtCreateResult result;
        EXPECT_FALSE(CreateZt(Input(QStringLiteral("甲公司"), Entry(zd)), &zd, failing, &result));
        for (const char* file : c.files) {
            EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QString::fromUtf8(file)), stray) << file;
        }
        ASSERT_TRUE(CreateZt(Input(QStringLiteral("甲公司"), Entry(zd)), &zd, {}, &result))
            << result.message.toStdString();
        EXPECT_EQ(result.id, c.id);
        for (const char* file : c.files) {
            EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QString::fromUtf8(file)), stray) << file;
        }
        EXPECT_EQ(
            TestSupport::ReadFile(SysDataDir + QStringLiteral("报表定义_帐套%1.xlsx").arg(c.id)),
            book);
        EXPECT_GT(
            Count(QStringLiteral("cw%1.mdb").arg(c.id), QStringLiteral("select * from kjkmGL")),
            100);
    }
}

TEST_F(ZtCreateTest, IdsOfDeletedSetsAndNamesOfRegisteredSetsAreNotHandedOutAgain) {
    ZtCreateResult result;
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("甲"), ZdNoneEntry), nullptr, {}, &result));
    ASSERT_EQ(result.id, 1);
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("乙"), ZdNoneEntry), nullptr, {}, &result));
    ASSERT_EQ(result.id, 2);
    // Set 2 is deleted, and set 1 was received with a database named after ID 4.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("delete from ztGL where ID = 2")));
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("update ztGL set dbname = 'CW3.mdb' where ID = 1")));
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("丙"), ZdNoneEntry), nullptr, {}, &result));
    EXPECT_EQ(result.id, 4);
}

TEST_F(ZtCreateTest, FileAppearingUnderTheNewNameIsRefusedAndLeftUntouched) {
    // Someone puts a file with the new set's name into the folder while the set is being made.
    const ZdTemplate zd = System(1);
    dir_.WriteFile(QStringLiteral("sysdata/") + zd.bbXls, "book");
    const QStringList before = Files();
    const struct {
        const char* file;
        ZtCreateStep step;
    } cases[] = {
        {"cw1.mdb", ZtCreateStep::TemplatesCopied},
        {"报表定义_帐套1.xlsx", ZtCreateStep::DatabaseInPlace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromUtf8(c.file);
        const QByteArray theirs("someone else's file");
        ZtCreateOptions options;
        options.stepDone = [&](ZtCreateStep step) {
            if (step == c.step) {
                dir_.WriteFile(QStringLiteral("sysdata/") + name, theirs);
            }
            return true;
        };
        ZtCreateResult result;
        EXPECT_FALSE(CreateZt(Input(QStringLiteral("甲公司"), Entry(zd)), &zd, options, &result));
        EXPECT_EQ(result.message, QStringLiteral("系统要产生的文件 ") + name +
                                      QStringLiteral(" 已经同名文件存在，无法创建！"
                                                     "请先将该文件删除或移出当前文件夹。"));
        EXPECT_EQ(TestSupport::ReadFile(SysDataDir + name), theirs);
        EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 0);
        QFile::remove(SysDataDir + name);
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(ZtCreateTest, NameInOtherCaseIsRefusedByTheUniqueIndex) {
    ZtCreateResult result;
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("abc"), ZdNoneEntry), nullptr, {}, &result));
    const QStringList before = Files();
    EXPECT_FALSE(CreateZt(Input(QStringLiteral("ABC"), ZdNoneEntry), nullptr, {}, &result));
    EXPECT_EQ(result.message, kFailed);
    EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 1);
    EXPECT_EQ(Files(), before);
}

TEST_F(ZtCreateTest, AFailureAtAnyStepLeavesNoRowNoDatabaseAndNoWorkbook) {
    const ZdTemplate zd = System(2);
    ASSERT_TRUE(QFile::copy(SysDataDir + QStringLiteral("cwWrk.mdb"), SysDataDir + zd.bbXls));
    const QStringList before = Files();
    for (ZtCreateStep failAt :
         {ZtCreateStep::RowWritten, ZtCreateStep::DatabaseCopied, ZtCreateStep::WorkbookCopied,
          ZtCreateStep::ChartCopied, ZtCreateStep::TemplatesCopied, ZtCreateStep::DatabaseInPlace,
          ZtCreateStep::Registered}) {
        ZtCreateOptions options;
        options.stepDone = [failAt](ZtCreateStep step) { return step != failAt; };
        ZtCreateResult result;
        EXPECT_FALSE(CreateZt(Input(QStringLiteral("甲公司"), Entry(zd)), &zd, options, &result))
            << static_cast<int>(failAt);
        EXPECT_EQ(result.message, kFailed) << static_cast<int>(failAt);
        EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 0);
        EXPECT_EQ(Files(), before) << static_cast<int>(failAt);
    }
    // Nothing of the failed attempts is in the way of the next creation.
    ZtCreateResult result;
    ASSERT_TRUE(CreateZt(Input(QStringLiteral("甲公司"), Entry(zd)), &zd, {}, &result));
    EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"),
                    QStringLiteral("select * from ztGL where dbname = 'tmp.mdb'")),
              0);
}

TEST_F(ZtCreateTest, MissingSystemDatabaseCannotCreate) {
    QFile::remove(SysDataDir + QStringLiteral("cwSys.mdb"));
    ZtCreateResult result;
    EXPECT_FALSE(CreateZt(Input(QStringLiteral("甲公司"), ZdNoneEntry), nullptr, {}, &result));
    EXPECT_EQ(result.message, QStringLiteral("无法创建！请检查。"));
    EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("cwSys.mdb")));
    EXPECT_FALSE(QFileInfo::exists(SysDataDir + QStringLiteral("cw1.mdb")));
}

TEST_F(ZtCreateTest, MissingBlankDatabaseFailsWithoutARow) {
    QFile::remove(SysDataDir + QStringLiteral("cwWrk.mdb"));
    ZtCreateResult result;
    EXPECT_FALSE(CreateZt(Input(QStringLiteral("甲公司"), ZdNoneEntry), nullptr, {}, &result));
    EXPECT_EQ(result.message, kFailed);
    EXPECT_EQ(Count(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")), 0);
}

TEST_F(ZtCreateTest, ReadsTheSystemsAndTheirCharts) {
    std::vector<ZdTemplate> systems;
    ASSERT_TRUE(ReadZdTemplates(&systems));
    ASSERT_EQ(systems.size(), 24u);
    EXPECT_EQ(systems.front().zdbh, 51);  // ordered by xh
    EXPECT_EQ(systems.front().kjgs, QStringLiteral("433333"));
    std::vector<ZtPreviewRow> chart;
    ASSERT_TRUE(ReadTemplateChart(QStringLiteral("2"), &chart));
    ASSERT_FALSE(chart.empty());
    EXPECT_EQ(chart.front().dm, QStringLiteral("1001"));
    EXPECT_EQ(chart.front().mc, QStringLiteral("库存现金"));
    EXPECT_TRUE(std::is_sorted(chart.begin(), chart.end(),
                               [](const auto& a, const auto& b) { return a.dm < b.dm; }));
    EXPECT_FALSE(ReadTemplateChart(QString(), &chart));
    QStringList names;
    ASSERT_TRUE(ReadZtNames(&names));
    EXPECT_TRUE(names.isEmpty());
    QFile::remove(SysDataDir + QStringLiteral("cwFrm.mdb"));
    EXPECT_FALSE(ReadZdTemplates(&systems));
    EXPECT_TRUE(systems.empty());
}

}  // namespace
