#include "core/db/MyDBUtils.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/db/DbRowReader.h"
#include "core/db/DbTransaction.h"
#include "tests/support/DbTestHelpers.h"

namespace {

const char kRows[] = R"SQL(
INSERT INTO zyGL (mc, py, wb) VALUES ('提取现金', 'tqxj', 'rbgq'), ('支付费用', 'zffy', 'fwxe');
CREATE VIEW zyView AS SELECT mc FROM zyGL;
)SQL";

class MyDBUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_ = folder_.MakeDb(QStringLiteral("cwSys.mdb"), DbSchema::DbKind::System,
                              QString::fromUtf8(kRows));
    }

    int Count(const QString& sql) { return GetSqlRecordCount(QStringLiteral("cwSys.mdb"), sql); }

    DbTest::DataFolder folder_;
    QString sys_;
    MessageRecorder messages_;
};

TEST_F(MyDBUtilsTest, FullNamesPlaceBareAndRelativeNamesUnderTheDataFolder) {
    const struct {
        QString name;
        int mode;
        QString expected;
    } cases[] = {
        {QStringLiteral("cwSys.mdb"), 0, SysDataDir + QStringLiteral("cwSys.mdb")},
        {QStringLiteral("sysdata/cw1.mdb"), 0, SysDataDir + QStringLiteral("sysdata/cw1.mdb")},
        {QStringLiteral("/data/x/Cw3.mdb"), 0, QStringLiteral("/data/x/Cw3.mdb")},
        {QStringLiteral("d:\\x\\cw3.mdb"), 0, QStringLiteral("d:\\x\\cw3.mdb")},
        {SysDataDir + QStringLiteral("cw7.mdb"), 0, SysDataDir + QStringLiteral("cw7.mdb")},
        {QStringLiteral("cw7.mdb"), 1, QStringLiteral("cw7.mdb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(GetDbFullName(c.name, c.mode), c.expected);
    }
}

TEST_F(MyDBUtilsTest, PasswordIsChosenByFileNameFromTheSettings) {
    SetProgramFilePath(folder_.Root() + QStringLiteral("Tavrix"));
    const QString ini = GetCwIniName();
    ASSERT_TRUE(IniWriteString(ini, QStringLiteral("DbPassword"), QStringLiteral("System"),
                               QStringLiteral("s-pw")));
    ASSERT_TRUE(IniWriteString(ini, QStringLiteral("DbPassword"), QStringLiteral("Template"),
                               QStringLiteral("t-pw")));
    ASSERT_TRUE(IniWriteString(ini, QStringLiteral("DbPassword"), QStringLiteral("Default"),
                               QStringLiteral("d-pw")));
    ResetDbPasswordSettings();
    const struct {
        const char* file;
        const char* password;
    } cases[] = {
        {"/x/sysdata/cwSys.mdb", "s-pw"}, {" /x/CWFRM.MDB ", "t-pw"},
        {"/x/cw7.mdb", "d-pw"},           {"/x/cwtmp.mdb", "d-pw"},
        {"/x/cwWrk.mdb", "d-pw"},         {"/x/cwsys.mdb.compact.tmp", "s-pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(DbPasswordFor(QString::fromLatin1(c.file)), QString::fromLatin1(c.password));
    }
    SetProgramFilePath(QString());
    ResetDbPasswordSettings();
}

TEST_F(MyDBUtilsTest, OpenQueryReplacesTheQueryTheVariableHeld) {
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select * from zyGL order by id")));
    q->Last();
    q->SetFilter([](const DbRecord& r) {
        return r.AsString(QStringLiteral("py")) == QLatin1String("zffy");
    });
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("insert into zyGL (mc) values (?)"), {"新摘要"}));
    // The same statement again: a new query with the new row, no filter, on the first row.
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select * from zyGL order by id")));
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_FALSE(q->IsFiltered());
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->AsString(QStringLiteral("mc")), QStringLiteral("提取现金"));
    CloseQuery(q);
    EXPECT_FALSE(q);
    CloseQuery(q);  // an empty variable: nothing happens
}

TEST_F(MyDBUtilsTest, QueryThatCannotOpenIsToldApartFromAnEmptyOne) {
    const struct {
        const char* db;
        const char* sql;
    } failing[] = {
        {"cwSys.mdb", "select * fro zyGL"},          // syntax error
        {"cwSys.mdb", "select * from noSuchTable"},  // missing table
        {"missing.mdb", "select 1"},                 // missing file
        {"cwSys.mdb", "select 1; select 2"},         // two statements
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.sql);
        std::unique_ptr<DbQuery> q;
        EXPECT_FALSE(OpenQuery(q, QString::fromLatin1(c.db), QString::fromLatin1(c.sql)));
        ASSERT_TRUE(q) << "the closed query stays in the variable";
        EXPECT_FALSE(q->IsOpen());
        EXPECT_FALSE(q->ErrorText().isEmpty());
        EXPECT_EQ(q->RecordCount(), 0);
    }
    std::unique_ptr<DbQuery> empty;
    ASSERT_TRUE(OpenQuery(empty, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select * from zyGL where 0")));
    EXPECT_TRUE(empty->IsOpen());
    EXPECT_TRUE(empty->ErrorText().isEmpty());
    EXPECT_EQ(messages_.Count(), 0);
}

TEST_F(MyDBUtilsTest, RecordCountOfBadSqlIsZeroWithItsReason) {
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 2);
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL where 0")), 0);
    EXPECT_EQ(Count(QStringLiteral("select * fro zyGL")), 0);
    QString error;
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select * from nothing"), {}, &error),
              0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(
        GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select * from zyGL where py = ?"), {"tqxj"}, &error),
        1);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(messages_.Count(), 0);
}

TEST_F(MyDBUtilsTest, FailingStatementIsFalseWithItsErrorAndChangesNothing) {
    const QString bad = QStringLiteral("insert into zyGL (noColumn) values (1)");
    QString error;
    EXPECT_FALSE(ExecSql(QStringLiteral("cwSys.mdb"), bad, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("noColumn"))) << error.toStdString();
    EXPECT_FALSE(ExecAdoCommand(QStringLiteral("cwSys.mdb"), bad));
    // A statement that fails half-way leaves no row of it behind.
    EXPECT_FALSE(ExecSql(QStringLiteral("cwSys.mdb"),
                         QStringLiteral("insert into ztGL (mc) values ('a'), ('b'), ('A')"), {},
                         &error));
    EXPECT_EQ(Count(QStringLiteral("select * from ztGL")), 0);
    EXPECT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("delete from zyGL where py = ?"), {"zffy"}));
    EXPECT_TRUE(ExecAdoCommand(QStringLiteral("cwSys.mdb"),
                               QStringLiteral("delete from zyGL where py = 'x'")));
    EXPECT_TRUE(ExecAdoCommand(QStringLiteral("cwSys.mdb"), QStringLiteral("zyGL"), 1));
    EXPECT_FALSE(
        ExecAdoCommand(QStringLiteral("cwSys.mdb"), QStringLiteral("zyGL; drop table zyGL"), 1));
    EXPECT_FALSE(ExecAdoCommand(QStringLiteral("missing.mdb"), QStringLiteral("select 1")));
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 1);
    EXPECT_FALSE(ExecSql(QStringLiteral("missing.mdb"), QStringLiteral("select 1"), {}, &error));
    EXPECT_FALSE(QFileInfo::exists(folder_.Path(QStringLiteral("missing.mdb"))));
    EXPECT_EQ(messages_.Count(), 0);
}

TEST_F(MyDBUtilsTest, ExecSqlInConnLeavesTheConnectionOpen) {
    std::unique_ptr<DbConnection> conn;
    ASSERT_TRUE(
        ExecSqlInConn(conn, QStringLiteral("cwSys.mdb"), QStringLiteral("delete from zyGL")));
    ASSERT_TRUE(conn && conn->IsOpen());
    EXPECT_TRUE(conn->Exec(QStringLiteral("insert into zyGL (mc) values ('x')")));
    QString error;
    EXPECT_FALSE(
        ExecSqlInConn(conn, QStringLiteral("cwSys.mdb"), QStringLiteral("bad sql"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ExecSqlInConn(conn, QStringLiteral("missing.mdb"), QStringLiteral("select 1")));
    ASSERT_TRUE(conn);
    EXPECT_FALSE(conn->IsOpen());
    CloseConn(conn);
    EXPECT_FALSE(conn);
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 1);
}

TEST_F(MyDBUtilsTest, StatementsInTransactionAreAllOrNothing) {
    const QString ok = QStringLiteral("修改成功！");
    const QString fail = QStringLiteral("修改失败！");
    const struct {
        const char* label;
        const char* db;
        QStringList sqls;
        bool result;
        QStringList messages;
        int zyRows;
    } cases[] = {
        {"empty list", "cwSys.mdb", {}, false, {}, 2},
        {"only blanks",
         "cwSys.mdb",
         {QStringLiteral(""), QStringLiteral("   "), QStringLiteral("-- note")},
         true,
         {ok},
         2},
        {"second fails",
         "cwSys.mdb",
         {QStringLiteral("delete from zyGL where py = 'tqxj'"),
          QStringLiteral("update nothing set x = 1"), QStringLiteral("delete from zyGL")},
         false,
         {fail},
         2},
        {"unopenable", "missing.mdb", {QStringLiteral("delete from zyGL")}, false, {fail}, 2},
        {"all succeed",
         "cwSys.mdb",
         {QStringLiteral("delete from zyGL where py = 'tqxj'"), QStringLiteral(" "),
          QStringLiteral("insert into zyGL (mc) values ('a'), ('b')")},
         true,
         {ok},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.Clear();
        EXPECT_EQ(ExecSqlsInTrans(QString::fromLatin1(c.db), c.sqls, ok, fail), c.result);
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), c.zyRows);
        EXPECT_FALSE(IsDbInUse(QStringLiteral("cwSys.mdb"))) << "no transaction is left open";
    }
    EXPECT_FALSE(QFileInfo::exists(folder_.Path(QStringLiteral("missing.mdb"))));
    // Values of a batch are bound.
    messages_.Clear();
    EXPECT_TRUE(
        ExecSqlsInTrans(QStringLiteral("cwSys.mdb"),
                        std::vector<SqlCommand>{
                            {QStringLiteral("update zyGL set py = ? where mc = ?"), {"o'k", "a"}}},
                        QString(), fail));
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL where py = 'o''k'")), 1);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(MyDBUtilsTest, TableAndFieldNamesCompareWithoutCase) {
    const struct {
        const char* name;
        bool exists;
    } tables[] = {{"zyGL", true},         {"ZYGL", true},          {"zyview", true},
                  {"ZyView", true},       {"sqlite_master", true}, {"SQLITE_SCHEMA", true},
                  {"noSuchTable", false}, {"zyGL'--", false}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(TableExists(QStringLiteral("cwSys.mdb"), QString::fromLatin1(t.name)), t.exists);
    }
    EXPECT_FALSE(TableExists(QStringLiteral("missing.mdb"), QStringLiteral("zyGL")));
    std::unique_ptr<DbConnection> conn;
    EXPECT_TRUE(TableExistsInConn(conn, QStringLiteral("cwSys.mdb"), QStringLiteral("urgl")));
    EXPECT_TRUE(conn && conn->IsOpen());
    const struct {
        const char* table;
        const char* field;
        bool exists;
    } fields[] = {{"zyGL", "PY", true},
                  {"ZYGL", "mc", true},
                  {"zyView", "MC", true},
                  {"zyGL", "missing", false},
                  {"noTable", "mc", false}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.table);
        EXPECT_EQ(FieldExists(conn, QStringLiteral("cwSys.mdb"), QString::fromLatin1(f.table),
                              QString::fromLatin1(f.field)),
                  f.exists);
        EXPECT_TRUE(conn->IsOpen());
    }
}

TEST_F(MyDBUtilsTest, FileThatIsNoDatabaseIsRefusedAndNeverWritten) {
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"empty.mdb", QByteArray()},
        {"access.mdb",
         QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, 'x')},
        {"text.mdb", QByteArray("hello, this is not a database\n")},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = folder_.Path(QString::fromLatin1(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        std::unique_ptr<DbQuery> q;
        EXPECT_FALSE(OpenQuery(q, QString::fromLatin1(f.name), QStringLiteral("select 1")));
        EXPECT_FALSE(q->ErrorText().isEmpty());
        EXPECT_FALSE(ExecSql(QString::fromLatin1(f.name), QStringLiteral("create table t (a)")));
        std::unique_ptr<DbConnection> conn;
        EXPECT_FALSE(OpenConn(conn, QString::fromLatin1(f.name)));
        EXPECT_FALSE(CompactDb(QString::fromLatin1(f.name), false));
        EXPECT_EQ(TestSupport::ReadFile(path), f.bytes);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    }
}

TEST_F(MyDBUtilsTest, CompactionOfAMissingFileSaysSo) {
    const QString name = folder_.Path(QStringLiteral("gone.mdb"));
    EXPECT_FALSE(CompactDb(QStringLiteral("gone.mdb"), true));
    EXPECT_EQ(messages_.Texts(),
              (QStringList{QStringLiteral("要压缩的文件<") + name + QStringLiteral(">不存在！"),
                           QStringLiteral("数据库<") + name + QStringLiteral(">压缩修复失败！")}));
    messages_.Clear();
    QString error;
    EXPECT_FALSE(CompactDb(QStringLiteral("gone.mdb"), false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(messages_.Count(), 0);
}

TEST_F(MyDBUtilsTest, CompactionShrinksTheFileAndKeepsItsRows) {
    QStringList inserts;
    for (int i = 0; i < 400; ++i) {
        inserts << QStringLiteral("insert into zyGL (mc) values ('%1')").arg(QString(300, u'x'));
    }
    ASSERT_TRUE(ExecSqlsInTrans(QStringLiteral("cwSys.mdb"), inserts, QString(), QString()));
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("delete from zyGL where length(mc) = 300")));
    // A connection kept idle by the calls above must not keep reading the old file.
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"), QStringLiteral("select * from zyGL")));
    const qint64 before = QFileInfo(sys_).size();
    EXPECT_TRUE(CompactDb(QStringLiteral("cwSys.mdb"), true));
    EXPECT_EQ(messages_.Texts(),
              (QStringList{QStringLiteral("数据库<") + sys_ + QStringLiteral(">压缩修复成功！")}));
    EXPECT_LT(QFileInfo(sys_).size(), before);
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 2);
    EXPECT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("insert into zyGL (mc) values ('after')")));
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 3);
    EXPECT_EQ(QDir(SysDataDir).entryList(QDir::Files), (QStringList{QStringLiteral("cwSys.mdb")}));
}

TEST_F(MyDBUtilsTest, CompactionIsRefusedWhileAnotherConnectionHoldsTheDatabase) {
    // A reader in the middle of a read, a writer with its transaction open, and one holding the
    // exclusive lock, which keeps even the compaction's first read out.
    const struct {
        const char* begin;
        const char* holder;
    } holders[] = {
        {"BEGIN", "select * from zyGL"},
        {"BEGIN", "insert into zyGL (mc) values ('pending')"},
        {"BEGIN EXCLUSIVE", "insert into zyGL (mc) values ('exclusive')"},
    };
    for (const auto& [begin, holder] : holders) {
        SCOPED_TRACE(holder);
        messages_.Clear();
        DbConnection other;
        ASSERT_TRUE(other.Open(sys_));
        ASSERT_TRUE(other.Exec(QString::fromLatin1(begin)));
        ASSERT_TRUE(other.Exec(QString::fromLatin1(holder)));
        const QByteArray before = TestSupport::ReadFile(sys_);
        EXPECT_TRUE(IsDbInUse(QStringLiteral("cwSys.mdb")));
        QString error;
        EXPECT_FALSE(CompactDb(QStringLiteral("cwSys.mdb"), true, &error));
        EXPECT_EQ(error, QStringLiteral("数据库 %1 正在被使用，无法压缩").arg(sys_));
        EXPECT_EQ(messages_.Texts(), (QStringList{QStringLiteral("数据库<") + sys_ +
                                                  QStringLiteral(">压缩修复失败！")}));
        EXPECT_EQ(TestSupport::ReadFile(sys_), before);
        EXPECT_FALSE(QFileInfo::exists(sys_ + QStringLiteral(".compact.tmp")));
        ASSERT_TRUE(other.Exec(QStringLiteral("COMMIT")));
        EXPECT_EQ(QDir(SysDataDir).entryList(QDir::Files),
                  (QStringList{QStringLiteral("cwSys.mdb")}));
        EXPECT_FALSE(IsDbInUse(QStringLiteral("cwSys.mdb")));
    }
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 4);
    EXPECT_TRUE(CompactDb(QStringLiteral("cwSys.mdb"), false));
}

TEST_F(MyDBUtilsTest, InUseIsToldByTheLockNotByTheWordsOfThePath) {
    // Folders whose names contain "locked": a file there that is no database is not in use.
    for (const char* folderName : {"unlocked", "blocked"}) {
        SCOPED_TRACE(folderName);
        const QString dir = folder_.Root() + QString::fromLatin1(folderName) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(dir));
        QByteArray damaged("SQLite format 3\0", 16);
        damaged.append(QByteArray(4096, '\x5a'));
        const struct {
            const char* file;
            QByteArray bytes;
        } cases[] = {
            {"text.mdb", QByteArray("not a database")},
            {"empty.mdb", QByteArray()},
            {"damaged.mdb", damaged},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            const QString path = dir + QString::fromLatin1(c.file);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
            file.close();
            EXPECT_FALSE(IsDbInUse(path));
        }
        // A database there that another connection holds exclusively (no one else can even
        // read its tables) is in use; once released it is not.
        const QString held = dir + QStringLiteral("cwSys.mdb");
        ASSERT_TRUE(QFile::copy(sys_, held));
        DbConnection other;
        ASSERT_TRUE(other.Open(held));
        ASSERT_TRUE(other.Exec(QStringLiteral("BEGIN EXCLUSIVE")));
        EXPECT_TRUE(IsDbInUse(held));
        ASSERT_TRUE(other.Exec(QStringLiteral("ROLLBACK")));
        EXPECT_FALSE(IsDbInUse(held));
    }
}

TEST_F(MyDBUtilsTest, ConnectionToAReplacedFileIsNotUsed) {
    DbConnection held;
    ASSERT_TRUE(held.Open(sys_));
    // Another database is copied over the file (a restore, a received account set).
    const QString other = folder_.MakeDb(QStringLiteral("other.mdb"), DbSchema::DbKind::System);
    ASSERT_EQ(
        std::rename(QFile::encodeName(other).constData(), QFile::encodeName(sys_).constData()), 0);
    QString error;
    EXPECT_FALSE(held.Exec(QStringLiteral("insert into zyGL (mc) values ('lost')"), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("替换"))) << error.toStdString();
    // Routines of the layer open the new file.
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 0);
}

TEST_F(MyDBUtilsTest, CompactionRewritesTheFileInPlaceUnderConnectionsAlreadyOpen) {
    // Another program copy would hold its connection on the file across the compaction: it
    // must go on reading and writing the same file, and its writes must be kept.
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("insert into zyGL (mc) select hex(randomblob(200)) from "
                                       "(with recursive n(i) as (select 1 union all select i + 1 "
                                       "from n where i < 300) select i from n)")));
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("delete from zyGL where length(mc) = 400")));
    DbConnection held;
    ASSERT_TRUE(held.OpenOrCreate(sys_));
    ASSERT_TRUE(held.Exec(QStringLiteral("select * from zyGL")));
    const qint64 before = QFileInfo(sys_).size();
    auto inodeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t inode = inodeOf(sys_);
    ASSERT_TRUE(CompactDb(QStringLiteral("cwSys.mdb"), false));
    EXPECT_LT(QFileInfo(sys_).size(), before);
    EXPECT_EQ(inodeOf(sys_), inode) << "the file is rewritten, not replaced";
    QString error;
    EXPECT_TRUE(held.Exec(QStringLiteral("insert into zyGL (mc) values ('after')"), {}, &error))
        << error.toStdString();
    held.Close();
    DbDetail::DropIdle();
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL")), 3);
    EXPECT_EQ(Count(QStringLiteral("select * from zyGL where mc = 'after'")), 1);
}

// A database the program did not make, in WAL mode, with one table of two rows; returns the
// file's bytes.
QByteArray MakeWalDatabase(const QString& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE t (a TEXT); "
                           "INSERT INTO t VALUES ('x'), ('y');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QByteArray bytes = TestSupport::ReadFile(path);
    EXPECT_EQ(bytes.at(18), 2) << "in WAL mode";
    return bytes;
}

// The same database in rollback-journal mode.
void MakeRollbackDatabase(const QString& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'), ('y');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(MyDBUtilsTest, ReadingADatabaseInWalModeLeavesItsFileAsItWas) {
    const QString path = folder_.Path(QStringLiteral("other.mdb"));
    const QByteArray before = MakeWalDatabase(path);
    const QString name = QStringLiteral("other.mdb");
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, name, QStringLiteral("select * from t")));
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(GetSqlRecordCount(name, QStringLiteral("select * from t")), 2);
    EXPECT_TRUE(TableExists(name, QStringLiteral("T")));
    std::unique_ptr<DbConnection> conn;
    EXPECT_TRUE(FieldExists(conn, name, QStringLiteral("t"), QStringLiteral("a")));
    {
        // A transaction that only reads.
        DbConnection reader;
        ASSERT_TRUE(reader.Open(path));
        ASSERT_TRUE(reader.Exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(reader.Exec(QStringLiteral("select count(*) from t")));
        ASSERT_TRUE(reader.Exec(QStringLiteral("COMMIT")));
    }
    EXPECT_FALSE(IsDbInUse(name));
    CloseConn(conn);
    CloseQuery(q);
    DbDetail::DropIdle();
    EXPECT_EQ(TestSupport::ReadFile(path), before);
    EXPECT_EQ(QDir(SysDataDir).entryList({QStringLiteral("other.mdb*")}, QDir::Files),
              (QStringList{name}));
}

TEST_F(MyDBUtilsTest, WritingADatabaseInWalModeTurnsItToOneFileFirst) {
    const struct {
        const char* label;
        std::function<bool(const QString&)> write;
    } writes[] = {
        {"ExecSql",
         [](const QString& db) {
             return ExecSql(db, QStringLiteral("insert into t values ('z')"));
         }},
        {"a transaction",
         [](const QString& db) {
             return ExecSqlsInTrans(db, QStringList{QStringLiteral("insert into t values ('z')")},
                                    QString(), QString());
         }},
        {"an edited row",
         [](const QString& db) {
             std::unique_ptr<DbQuery> q;
             if (!OpenQuery(q, db, QStringLiteral("select rowid, a from t where a = 'y'"))) {
                 return false;
             }
             if (!q->Edit()) {
                 return false;
             }
             q->SetValue(QStringLiteral("a"), QStringLiteral("z"));
             return q->Post();
         }},
    };
    // The file in WAL mode before this copy read it, or turned to WAL mode by another program
    // while this copy's connection sat idle on it (a connection tells the mode it saw at its
    // last read until it reads again).
    for (const bool switchedWhileIdle : {false, true}) {
        for (const auto& w : writes) {
            SCOPED_TRACE(std::string(w.label) +
                         (switchedWhileIdle ? ", switched while idle" : ", in WAL mode before"));
            const QString path = folder_.Path(QStringLiteral("other.mdb"));
            QFile::remove(path);
            if (switchedWhileIdle) {
                MakeRollbackDatabase(path);
            } else {
                MakeWalDatabase(path);
            }
            // A connection of this copy left idle on the file does not stand in the way.
            EXPECT_EQ(
                GetSqlRecordCount(QStringLiteral("other.mdb"), QStringLiteral("select * from t")),
                2);
            if (switchedWhileIdle) {
                sqlite3* other = nullptr;
                ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
                EXPECT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(other);
                ASSERT_EQ(TestSupport::ReadFile(path).at(18), 2) << "in WAL mode";
            }
            ASSERT_TRUE(w.write(QStringLiteral("other.mdb")));
            EXPECT_EQ(TestSupport::ReadFile(path).at(18), 1) << "rollback journal";
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
            EXPECT_EQ(GetSqlRecordCount(QStringLiteral("other.mdb"),
                                        QStringLiteral("select * from t where a = 'z'")),
                      1);
            DbDetail::DropIdle();
        }
    }
}

TEST_F(MyDBUtilsTest, DatabaseInWalModeHeldElsewhereIsNotWrittenInWalMode) {
    const QString path = folder_.Path(QStringLiteral("other.mdb"));
    MakeWalDatabase(path);
    // Another program has it open (in WAL mode it cannot be turned then).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QString error;
    EXPECT_FALSE(ExecSql(QStringLiteral("other.mdb"), QStringLiteral("insert into t values ('z')"),
                         {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("WAL"))) << error.toStdString();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("other.mdb"), QStringLiteral("select * from t")), 2);
    EXPECT_TRUE(ExecSql(QStringLiteral("other.mdb"), QStringLiteral("insert into t values ('z')")));
}

}  // namespace

namespace {

// Rows handed over one by one as they are read, on the caller's connection and within its
// transaction; a stop keeps the success; a failure says why.
TEST_F(MyDBUtilsTest, RowsAreHandedOverAsTheyAreRead) {
    DbConnection conn;
    ASSERT_TRUE(conn.Open(sys_));
    DbTransaction tx(conn);
    ASSERT_TRUE(conn.Exec(QStringLiteral("INSERT INTO zyGL (mc, py, wb) VALUES (NULL, 'x', 'y')")));
    QStringList seen;
    auto collect = [&](const DbRow& row) {
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(row.IsNull(0) ? QStringLiteral("null") : row.Text(0))
                    .arg(row.Text(1))
                    .arg(row.Int(2))
                    .arg(row.ColumnCount());
        return true;
    };
    QString error;
    ASSERT_TRUE(ReadRowsInConn(conn,
                               QStringLiteral("SELECT mc, py, length(wb) FROM zyGL WHERE py <> ? "
                                              "ORDER BY py"),
                               {QStringLiteral("zffy")}, collect, &error))
        << error.toStdString();
    EXPECT_EQ(seen, QStringList({"提取现金|tqxj|4|3", "null|x|1|3"}));

    int rows = 0;
    EXPECT_TRUE(ReadRowsInConn(conn, QStringLiteral("SELECT mc FROM zyGL"), {},
                               [&](const DbRow&) { return ++rows < 2; }));
    EXPECT_EQ(rows, 2);

    EXPECT_FALSE(
        ReadRowsInConn(conn, QStringLiteral("SELECT nothing FROM zyGL"), {}, collect, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nothing"))) << error.toStdString();
    EXPECT_FALSE(ReadRowsInConn(conn, QStringLiteral("SELECT mc FROM zyGL WHERE py = ?"), {},
                                collect, &error));
    tx.Rollback();
    conn.Close();
    error.clear();
    EXPECT_FALSE(ReadRowsInConn(conn, QStringLiteral("SELECT mc FROM zyGL"), {}, collect, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
