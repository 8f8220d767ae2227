// Receiving sets from another installation (ReceiveZts, ReadOtherInstallation), against a second
// data root whose sets the program made: ticked sets come in whole under new IDs (a stray file of
// a free number is passed over and kept), with their rows column by column, their vouchers and
// month sums, their workbooks renamed, and go through the upgrade; a name clash (a hidden set too),
// a damaged, foreign or missing database, a missing column or a path as database name is refused
// before anything is written; a set that fails midway leaves nothing of itself; and the other
// installation is only read.

#include "accountsets/transfer/ZtReceive.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>

#include <gtest/gtest.h>

#include "accountsets/sets/ZtCreate.h"
#include "accountsets/transfer/ZtCopy.h"
#include "accountsets/transfer/tests/TransferFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "tests/support/MonthSumsCheck.h"

namespace {

using namespace TransferTest;

const QString kSys = QStringLiteral("cwSys.mdb");

// Every file under `folder` with the digest and modification time of its content.
QStringList Fingerprints(const QString& folder) {
    QStringList prints;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(TestSupport::ReadFile(path));
        prints << path + u' ' + QString::fromLatin1(hash.result().toHex()) + u' ' +
                      QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }
    prints.sort();
    return prints;
}

ZtAddInput NewSet(const QString& name, const ZdTemplate* zd) {
    ZtAddInput input;
    input.name = name;
    input.beginYear = QStringLiteral("2024");
    input.beginMonth = QStringLiteral("1");
    input.dwmc = name + QStringLiteral("有限公司");
    input.dwsh = QStringLiteral("王审核");
    input.kjgs = zd ? zd->kjgs : QStringLiteral("4333");
    input.zdEntry = zd ? QString::number(zd->zdbh) + QStringLiteral("    ") + zd->mc : ZdNoneEntry;
    input.zdChosen = true;
    input.currentYear = 2024;
    return input;
}

// This installation (own/: set 1 "本地账套", the hidden set 2 "Hidden Set" and a stray cw3.mdb
// of no set) and another one made by the program (other/: 甲公司 with vouchers and workbooks,
// 乙公司, 丙公司 with no system, "hidden set"; IDs 1 to 4).
class ZtReceiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        own_ = dir_.Path(QStringLiteral("own/"));
        other_ = dir_.Path(QStringLiteral("other/"));
        QString why;
        ASSERT_TRUE(MakeRoot(own_, &why)) << why.toStdString();
        ASSERT_TRUE(MakeRoot(other_, &why)) << why.toStdString();
        MakeOther();
        UseRoot(own_);
        ASSERT_TRUE(TestSupport::MakeRegisteredFixtureAccountSet(&why)) << why.toStdString();
        ASSERT_TRUE(ExecSql(kSys, QStringLiteral("INSERT INTO ztGL (ID, mc, dbname, IsSelect, "
                                                 "bbMode) VALUES (2, 'Hidden Set', 'cw2.mdb', 1, "
                                                 "84)")));
        ASSERT_TRUE(QFile::copy(SysDataDir + QStringLiteral("cw1.mdb"),
                                SysDataDir + QStringLiteral("cw2.mdb")));
        dir_.WriteFile(QStringLiteral("own/sysdata/cw3.mdb"), "a stray file of no set");
        DbDetail::DropIdle();
        Remember();
    }
    void TearDown() override {
        DbDetail::DropIdle();
        ResetProcessState();
    }

    void MakeOther() {
        UseRoot(other_);
        std::vector<ZdTemplate> systems;
        ASSERT_TRUE(ReadZdTemplates(&systems));
        const ZdTemplate* zd51 = FindZdTemplate(systems, QStringLiteral("51    x"));
        const ZdTemplate* zd1 = FindZdTemplate(systems, QStringLiteral("1    x"));
        ASSERT_TRUE(zd51 && zd1);
        for (const auto& [name, zd] :
             {std::pair{QStringLiteral("甲公司"), zd51}, std::pair{QStringLiteral("乙公司"), zd1},
              std::pair{QStringLiteral("丙公司"), static_cast<const ZdTemplate*>(nullptr)},
              std::pair{QStringLiteral("hidden set"), static_cast<const ZdTemplate*>(nullptr)}}) {
            ZtCreateResult result;
            ASSERT_TRUE(CreateZt(NewSet(name, zd), zd, {}, &result))
                << result.message.toStdString();
        }
        ASSERT_TRUE(ExecSql(kSys, QStringLiteral("UPDATE ztGL SET xh = '007', address = '南京路', "
                                                 "bz = '甲的备注', pause = 1, jzMonth = 5 "
                                                 "WHERE ID = 1")));
        ASSERT_TRUE(
            ExecSql(QStringLiteral("cw1.mdb"),
                    QStringLiteral(
                        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
                        "VALUES (2024, 1, 5, 1, 1, '收款', '1001', 100, 0), "
                        "(2024, 1, 5, 1, 2, '收款', '1002', 0, 100), "
                        "(2024, 2, 9, 1, 1, '付款', '1002', 30, 0), "
                        "(2024, 2, 9, 1, 2, '付款', '1001', 0, 30)")));
        dir_.WriteFile(QStringLiteral("other/sysdata/报表定义_帐套1.xlsx"), "definition of 甲");
        dir_.WriteFile(QStringLiteral("other/报表/报表_帐套1_202401.xlsx"), "甲 202401");
        dir_.WriteFile(QStringLiteral("other/报表/报表_帐套1_202402.xlsx"), "甲 202402");
        dir_.WriteFile(QStringLiteral("other/报表/报表_帐套11_202401.xlsx"), "set 11's");
        DbDetail::DropIdle();
    }

    void Remember() {
        ownZt_ = Rows(kSys, QStringLiteral("ztGL"));
        ownSys_ = Files(SysDataDir);
        ownReports_ = Files(ReportDir);
        ownIni_ = TestSupport::ReadFile(own_ + QStringLiteral("cw.ini"));
        otherPrints_ = Fingerprints(other_);
    }
    void ExpectNothingWritten() const {
        EXPECT_EQ(Rows(kSys, QStringLiteral("ztGL")), ownZt_);
        EXPECT_EQ(Files(SysDataDir), ownSys_);
        EXPECT_EQ(Files(ReportDir), ownReports_);
        EXPECT_EQ(TestSupport::ReadFile(own_ + QStringLiteral("cw.ini")), ownIni_);
    }

    ZtReceiveRequest Request(const QStringList& names) const { return {other_, names}; }

    TestSupport::ScratchDir dir_;
    QString own_;
    QString other_;
    QStringList ownZt_;
    QStringList ownSys_;
    QStringList ownReports_;
    QByteArray ownIni_;
    QStringList otherPrints_;
};

TEST_F(ZtReceiveTest, TickedSetsComeInWholeAndAreUpgraded) {
    MessageRecorder recorder;
    ZtReceiveResult result;
    ASSERT_TRUE(
        ReceiveZts(Request({QStringLiteral("甲公司"), QStringLiteral("丙公司")}), {}, &result))
        << result.message.toStdString();
    EXPECT_EQ(result.received, 2);
    EXPECT_TRUE(result.upgraded);
    EXPECT_TRUE(recorder.Texts().isEmpty()) << recorder.Texts().join(u'\n').toStdString();

    // The stray cw3.mdb is passed over and kept: the sets get IDs 4 and 5.
    EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("cw3.mdb")),
              QByteArray("a stray file of no set"));
    std::unique_ptr<DbQuery> zt;
    ASSERT_TRUE(OpenQuery(zt, kSys, QStringLiteral("SELECT * FROM ztGL WHERE ID > 3 ORDER BY ID")));
    ASSERT_EQ(zt->RecordCount(), 2);
    const struct {
        const char* column;
        const char* value;
    } first[] = {
        {"ID", "4"},
        {"mc", "甲公司"},
        {"dbname", "cw4.mdb"},
        {"bbXls", "报表定义_帐套4.xlsx"},
        {"dwmc", "甲公司有限公司"},
        {"dwsh", "王审核"},
        {"kjgs", "433333"},
        {"xh", "007"},
        {"address", "南京路"},
        {"bz", "甲的备注"},
        {"pause", "1"},
        {"IsSelect", "0"},
        {"beginYear", "2024"},
        {"jzMonth", "5"},
        {"bbMode", "84"},  // received at 82, then upgraded
    };
    zt->First();
    for (const auto& c : first) {
        EXPECT_EQ(zt->AsString(QString::fromLatin1(c.column)).toStdString(), c.value) << c.column;
    }
    EXPECT_TRUE(zt->AsString(QStringLiteral("eMail")).startsWith(QStringLiteral("ZD=51")));
    zt->Next();
    EXPECT_EQ(zt->AsString(QStringLiteral("mc")), QStringLiteral("丙公司"));
    EXPECT_EQ(zt->AsString(QStringLiteral("dbname")), QStringLiteral("cw5.mdb"));

    // The database with every row, its month sums in step, and this installation's saved queries.
    const QString received = SysDataDir + QStringLiteral("cw4.mdb");
    for (const char* table : {"kjkmGL", "fzkmGL", "yeGL", "pzGL", "pzautoMcGL2", "pzautoDyGL2"}) {
        EXPECT_EQ(Rows(received, QString::fromLatin1(table)),
                  Rows(other_ + QStringLiteral("sysdata/cw1.mdb"), QString::fromLatin1(table)))
            << table;
    }
    EXPECT_EQ(Count(received, QStringLiteral("SELECT * FROM pzGL")), 4);
    EXPECT_TRUE(TestSupport::MonthSumsDifferences(received).isEmpty());
    EXPECT_EQ(Count(received, QStringLiteral("SELECT * FROM sqlite_master WHERE type = 'view' "
                                             "AND name = 'JDY_YM_Kmfz5'")),
              1);

    // The workbooks under the new ID; another set's report stays over there.
    EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("报表定义_帐套4.xlsx")),
              QByteArray("definition of 甲"));
    QStringList reports{QStringLiteral("报表_帐套4_202401.xlsx"),
                        QStringLiteral("报表_帐套4_202402.xlsx")};
    EXPECT_EQ(Files(ReportDir), reports);
    EXPECT_EQ(TestSupport::ReadFile(ReportDir + QStringLiteral("报表_帐套4_202402.xlsx")),
              QByteArray("甲 202402"));

    // The upgrade has run: ver is the current one and no upgrade is asked for.
    const QString ini = own_ + QStringLiteral("cw.ini");
    EXPECT_EQ(IniReadString(ini, QStringLiteral("general"), QStringLiteral("ver"), QString()),
              QStringLiteral("84"));
    EXPECT_FALSE(IniValueExists(ini, QStringLiteral("general"), QStringLiteral("upgrade")));

    // Nothing of the other installation was written.  (The reads of its database above leave
    // idle connections of this test, which mark the file as open while they are kept.)
    DbDetail::DropIdle();
    EXPECT_EQ(Fingerprints(other_), otherPrints_);
}

TEST_F(ZtReceiveTest, WorkbooksOfAFlatInstallationComeFromItsRoot) {
    ASSERT_TRUE(QDir(other_ + QStringLiteral("报表")).removeRecursively());
    dir_.WriteFile(QStringLiteral("other/报表_帐套1_202403.xlsx"), "flat 202403");
    ZtReceiveResult result;
    ASSERT_TRUE(ReceiveZts(Request({QStringLiteral("甲公司")}), {}, &result))
        << result.message.toStdString();
    EXPECT_EQ(Files(ReportDir), QStringList{QStringLiteral("报表_帐套4_202403.xlsx")});
}

TEST_F(ZtReceiveTest, RefusalsBeforeAnythingIsWritten) {
    const QString otherSys = other_ + QStringLiteral("sysdata/");
    const struct {
        const char* label;
        QStringList names;
        std::function<void()> spoil;  // on the other installation
        QString message;
    } cases[] = {
        {"a hidden set's name in another letter case",
         {QStringLiteral("甲公司"), QStringLiteral("hidden set")},
         [] {},
         QStringLiteral("所要接收的账套：【hidden set】与目前系统中重名。\n\n"
                        "请先更改其中一方的该账套名称。")},
        {"a damaged database",
         {QStringLiteral("甲公司"), QStringLiteral("乙公司")},
         [&] { ASSERT_TRUE(Damage(otherSys + QStringLiteral("cw2.mdb"))); },
         QStringLiteral("另一Vantrel系统的数据不正确，无法接收！\n\n【乙公司】数据库文件 cw2.mdb "
                        "已损坏")},
        {"an Access file",
         {QStringLiteral("乙公司")},
         [&] { dir_.WriteFile(QStringLiteral("other/sysdata/cw2.mdb"), AccessFileBytes()); },
         QStringLiteral("另一Vantrel系统的数据不正确，无法接收！\n\n【乙公司】数据库文件 cw2.mdb "
                        "不是本系统的数据库，或无法读取")},
        {"a missing database",
         {QStringLiteral("丙公司")},
         [&] { ASSERT_TRUE(QFile::remove(otherSys + QStringLiteral("cw3.mdb"))); },
         QStringLiteral("另一Vantrel系统的数据不正确，无法接收！\n\n【丙公司】数据库文件 cw3.mdb "
                        "不存在")},
        {"a missing column",
         {QStringLiteral("甲公司")},
         [&] {
             ASSERT_TRUE(
                 ExecSql(otherSys + kSys, QStringLiteral("ALTER TABLE ztGL DROP COLUMN bz")));
         },
         QStringLiteral("另一Vantrel系统的数据不正确，无法接收！\n\n【甲公司】账套表缺少列 bz")},
        {"a path as database name",
         {QStringLiteral("甲公司")},
         [&] {
             ASSERT_TRUE(ExecSql(otherSys + kSys,
                                 QStringLiteral("UPDATE ztGL SET dbname = '../../own/sysdata/"
                                                "cw1.mdb' WHERE ID = 1")));
         },
         QStringLiteral(
             "另一Vantrel系统的数据不正确，无法接收！\n\n【甲公司】数据库文件名“../../own/"
             "sysdata/cw1.mdb”不正确")},
    };
    const QString saved = dir_.Path(QStringLiteral("saved/"));
    ASSERT_TRUE(QDir().mkpath(saved));
    for (const QString& name : Files(otherSys)) {
        ASSERT_TRUE(QFile::copy(otherSys + name, saved + name));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.spoil();
        DbDetail::DropIdle();
        ZtReceiveResult result;
        EXPECT_FALSE(ReceiveZts(Request(c.names), {}, &result));
        EXPECT_EQ(result.message.toStdString(), c.message.toStdString());
        EXPECT_EQ(result.received, 0);
        ExpectNothingWritten();
        DbDetail::DropIdle();
        for (const QString& name : Files(saved)) {
            QFile::remove(otherSys + name);
            ASSERT_TRUE(QFile::copy(saved + name, otherSys + name));
        }
    }
}

TEST_F(ZtReceiveTest, ASetThatFailsMidwayLeavesNothingOfItself) {
    MessageRecorder recorder;
    for (ZtReceiveStep step :
         {ZtReceiveStep::RowWritten, ZtReceiveStep::DatabaseCopied, ZtReceiveStep::WorkbooksCopied,
          ZtReceiveStep::DatabaseInPlace, ZtReceiveStep::Registered}) {
        SCOPED_TRACE(static_cast<int>(step));
        ZtReceiveOptions options;
        options.stepDone = [step](int set, ZtReceiveStep reached) {
            return !(set == 1 && reached == step);
        };
        ZtReceiveResult result;
        EXPECT_FALSE(ReceiveZts(Request({QStringLiteral("甲公司"), QStringLiteral("乙公司")}),
                                options, &result));
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("账套【乙公司】接收失败！")))
            << result.message.toStdString();
        // 甲公司 came in whole and was upgraded; nothing of 乙公司 is here.
        EXPECT_EQ(result.received, 1);
        EXPECT_TRUE(result.upgraded);
        QStringList names;
        QString why;
        ASSERT_TRUE(ReadAllZtNames(&names, &why));
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Hidden Set"), QStringLiteral("测试账套"),
                                      QStringLiteral("甲公司")}));
        std::unique_ptr<DbQuery> id;
        ASSERT_TRUE(OpenQuery(id, kSys, QStringLiteral("SELECT ID FROM ztGL WHERE mc = '甲公司'")));
        const qint64 first = id->AsInt64(QStringLiteral("ID"));
        QStringList sys = ownSys_;
        sys << QStringLiteral("cw%1.mdb").arg(first)
            << QStringLiteral("报表定义_帐套%1.xlsx").arg(first);
        sys.sort();
        EXPECT_EQ(Files(SysDataDir), sys);
        EXPECT_EQ(Files(ReportDir),
                  (QStringList{QStringLiteral("报表_帐套%1_202401.xlsx").arg(first),
                               QStringLiteral("报表_帐套%1_202402.xlsx").arg(first)}));
        EXPECT_EQ(Count(kSys, QStringLiteral("SELECT * FROM ztGL WHERE bbMode = 84")), 3);
        // Back to the start for the next step.
        DbDetail::DropIdle();
        ASSERT_TRUE(ExecSql(kSys, QStringLiteral("DELETE FROM ztGL WHERE ID = ?"), {first}));
        QFile::remove(SysDataDir + QStringLiteral("cw%1.mdb").arg(first));
        QFile::remove(SysDataDir + QStringLiteral("报表定义_帐套%1.xlsx").arg(first));
        for (const QString& name : Files(ReportDir)) {
            QFile::remove(ReportDir + name);
        }
    }
    EXPECT_EQ(Fingerprints(other_), otherPrints_);
}

TEST_F(ZtReceiveTest, TheChosenFolder) {
    const struct {
        const char* label;
        std::function<QString()> folder;
        OtherFolderState state;
    } cases[] = {
        {"this installation's root", [&] { return own_; }, OtherFolderState::OwnFolder},
        {"this root through a link",
         [&] {
             const QString link = dir_.Path(QStringLiteral("link"));
             EXPECT_TRUE(QFile::link(QDir(own_).absolutePath(), link));
             return QString(link + u'/');
         },
         OtherFolderState::OwnFolder},
        {"a root whose sysdata is this one's",
         [&] {
             const QString fake = dir_.MakeDir(QStringLiteral("fake"));
             QFile::link(QDir(SysDataDir).absolutePath(), fake + QStringLiteral("sysdata"));
             return fake;
         },
         OtherFolderState::OwnFolder},
        {"the other's sysdata/", [&] { return QString(other_ + QStringLiteral("sysdata/")); },
         OtherFolderState::NoSystem},
        {"an empty folder", [&] { return dir_.MakeDir(QStringLiteral("empty")); },
         OtherFolderState::NoSystem},
        {"an Access system database",
         [&] {
             dir_.WriteFile(QStringLiteral("access/sysdata/cwSys.mdb"), AccessFileBytes());
             return dir_.Path(QStringLiteral("access/"));
         },
         OtherFolderState::Unreadable},
        {"too many sets",
         [&] {
             const QString root = dir_.Path(QStringLiteral("many/"));
             QString why;
             EXPECT_TRUE(MakeRoot(root, &why));
             EXPECT_TRUE(ExecSql(root + QStringLiteral("sysdata/cwSys.mdb"),
                                 QStringLiteral("INSERT INTO ztGL (mc) WITH RECURSIVE n(i) AS "
                                                "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                                "i < 10001) SELECT 'set' || i FROM n")));
             return root;
         },
         OtherFolderState::Unreadable},
        {"an overlong value",
         [&] {
             const QString root = dir_.Path(QStringLiteral("long/"));
             QString why;
             EXPECT_TRUE(MakeRoot(root, &why));
             EXPECT_TRUE(ExecSql(root + QStringLiteral("sysdata/cwSys.mdb"),
                                 QStringLiteral("INSERT INTO ztGL (mc, bz) VALUES ('长', "
                                                "hex(randomblob(600)))")));
             return root;
         },
         OtherFolderState::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<OtherZt> sets;
        EXPECT_EQ(ReadOtherInstallation(c.folder(), &sets), c.state);
        EXPECT_TRUE(sets.empty());
    }
    std::vector<OtherZt> sets;
    ASSERT_EQ(ReadOtherInstallation(other_, &sets), OtherFolderState::Ok);
    QStringList names;
    for (const OtherZt& set : sets) {
        names << set.mc;
    }
    // In the order of the names.
    EXPECT_EQ(names, (QStringList{QStringLiteral("hidden set"), QStringLiteral("丙公司"),
                                  QStringLiteral("乙公司"), QStringLiteral("甲公司")}));
}

}  // namespace
