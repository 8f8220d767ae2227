#include "core/db/DbFileCopy.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"

namespace {

ino_t InodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t{0};
}

class DbFileCopyTest : public ::testing::Test {
protected:
    // A database of summaries (zyGL) holding the given names.
    QString MakeSys(const QString& name, const QStringList& summaries) {
        QString script;
        for (const QString& mc : summaries) {
            script += QStringLiteral("INSERT INTO zyGL (mc) VALUES ('%1');").arg(mc);
        }
        return folder_.MakeDb(name, DbSchema::DbKind::System, script);
    }
    static QStringList Summaries(const QString& db) {
        std::unique_ptr<DbQuery> q;
        QStringList names;
        if (OpenQuery(q, db, QStringLiteral("select mc from zyGL order by mc"))) {
            for (q->First(); !q->Eof(); q->Next()) {
                names << q->AsString(QStringLiteral("mc"));
            }
        }
        return names;
    }

    DbTest::DataFolder folder_;
};

TEST_F(DbFileCopyTest, NewFileIsACopyAndNeverReplacesOne) {
    const QString source =
        MakeSys(QStringLiteral("cwSys.mdb"), {QStringLiteral("甲"), QStringLiteral("乙")});
    const QString target = folder_.Path(QStringLiteral("copy.mdb"));
    QString error;
    ASSERT_TRUE(CopyDbToNewFile(source, target, &error)) << error.toStdString();
    EXPECT_EQ(Summaries(target), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));

    const QByteArray before = TestSupport::ReadFile(target);
    EXPECT_FALSE(CopyDbToNewFile(source, target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TestSupport::ReadFile(target), before);

    const QString none = folder_.Path(QStringLiteral("none.mdb"));
    EXPECT_FALSE(CopyDbToNewFile(folder_.Path(QStringLiteral("missing.mdb")), none, &error));
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(DbFileCopyTest, ContentIsReplacedInPlaceUnderAConnectionAlreadyOpen) {
    const QString target = MakeSys(QStringLiteral("cwSys.mdb"), {QStringLiteral("old")});
    const QString source =
        MakeSys(QStringLiteral("restored.mdb"), {QStringLiteral("new1"), QStringLiteral("new2")});
    DbConnection held;  // as another program copy would hold it
    ASSERT_TRUE(held.OpenOrCreate(target));
    ASSERT_TRUE(held.Exec(QStringLiteral("select * from zyGL")));
    const ino_t inode = InodeOf(target);

    QString error;
    ASSERT_TRUE(ReplaceDbContents(target, source, &error)) << error.toStdString();
    EXPECT_EQ(InodeOf(target), inode);
    EXPECT_EQ(Summaries(QStringLiteral("cwSys.mdb")),
              (QStringList{QStringLiteral("new1"), QStringLiteral("new2")}));
    EXPECT_TRUE(held.Exec(QStringLiteral("insert into zyGL (mc) values ('new3')"), {}, &error))
        << error.toStdString();
    EXPECT_EQ(Summaries(QStringLiteral("cwSys.mdb")).size(), 3);
    EXPECT_EQ(QDir(SysDataDir).entryList(QDir::Files),
              (QStringList{QStringLiteral("cwSys.mdb"), QStringLiteral("restored.mdb")}));
}

TEST_F(DbFileCopyTest, ReplacementIsRefusedWhileInUseAndFromADamagedFile) {
    const QString target = MakeSys(QStringLiteral("cwSys.mdb"), {QStringLiteral("old")});
    const QString source = MakeSys(QStringLiteral("restored.mdb"), {QStringLiteral("new")});
    const QByteArray before = TestSupport::ReadFile(target);
    QString error;
    {
        DbConnection reader;
        ASSERT_TRUE(reader.Open(target));
        ASSERT_TRUE(reader.Exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(reader.Exec(QStringLiteral("select * from zyGL")));
        EXPECT_FALSE(ReplaceDbContents(target, source, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("正在被使用"))) << error.toStdString();
        ASSERT_TRUE(reader.Exec(QStringLiteral("COMMIT")));
    }
    EXPECT_EQ(TestSupport::ReadFile(target), before);

    QByteArray damaged = TestSupport::ReadFile(source);
    ASSERT_GT(damaged.size(), 8192);
    damaged.replace(4096, 4096, QByteArray(4096, '\x5a'));  // the second page
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    EXPECT_FALSE(ReplaceDbContents(target, source, &error));
    EXPECT_EQ(TestSupport::ReadFile(target), before);
}

TEST_F(DbFileCopyTest, NewFileMovesOnlyToAFreeName) {
    const QString from = folder_.Path(QStringLiteral("cw1.mdb.creating"));
    const QString to = folder_.Path(QStringLiteral("cw1.mdb"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(from, "new");
    write(to, "someone else's");
    QString error;
    bool exists = false;
    EXPECT_FALSE(MoveNewFileIntoPlace(from, to, &error, &exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(TestSupport::ReadFile(to), QByteArray("someone else's"));
    EXPECT_EQ(TestSupport::ReadFile(from), QByteArray("new"));

    QFile::remove(to);
    ASSERT_TRUE(MoveNewFileIntoPlace(from, to, &error, &exists)) << error.toStdString();
    EXPECT_FALSE(exists);
    EXPECT_EQ(TestSupport::ReadFile(to), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(from));
}

}  // namespace
