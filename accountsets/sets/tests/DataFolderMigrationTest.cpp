// The folder migration of an old flat data root: each group into its subfolder, a database with
// its hot journal, names that differ only in case, groups whose subfolder exists, a migration
// interrupted midway.

#include "accountsets/sets/DataFolderMigration.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

using TestSupport::ScratchDir;

const QString kHelper = QStringLiteral(TAVRIX_UPGRADE_HELPER);

// The files of a folder (hidden ones included), sorted.
QStringList Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Everything of the root: "file" for its files, "sub/file" for its subfolders' files, "sub/"
// for its subfolders.
QStringList Layout(const QString& root) {
    QStringList all = Files(root);
    for (const QString& sub :
         QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        all << sub + u'/';
        for (const QString& name : Files(root + sub)) {
            all << sub + u'/' + name;
        }
    }
    all.sort();
    return all;
}

TEST(DataFolderMigrationTest, AnOldFlatRootIsSortedIntoTheFourFolders) {
    ScratchDir root;
    const QStringList files{"Tavrix",
                            "cw.ini",
                            "cwSys.mdb",
                            "cw1.mdb",
                            "CW2.MDB",
                            "cw1.ldb",
                            "bbdy_zd1.xlsx",
                            "bbdy_zd2.xls",
                            "报表定义_帐套1.xlsx",
                            "报表_帐套1_202401.xlsx",
                            "报表_帐套1_202402.xls",
                            "快捷表_利润.xlsx",
                            "Readme.TXT",
                            "readme.txt",
                            "kelvadrin.html",
                            "报表_其他.txt"};
    for (const QString& name : files) {
        root.WriteFile(name, name.toUtf8());
    }
    root.WriteFile(QStringLiteral("old/kept.txt"), "a folder is not moved");
    MigrateOldDataLayout(root.Path(), root.Path(QStringLiteral("Tavrix")));
    QStringList want{"Tavrix",
                     "cw.ini",
                     "old/",
                     "old/kept.txt",
                     "sysdata/",
                     "sysdata/CW2.MDB",
                     "sysdata/bbdy_zd1.xlsx",
                     "sysdata/bbdy_zd2.xls",
                     "sysdata/cw1.ldb",
                     "sysdata/cw1.mdb",
                     "sysdata/cwSys.mdb",
                     "sysdata/报表定义_帐套1.xlsx",
                     "其他/",
                     "其他/Readme.TXT",
                     "其他/kelvadrin.html",
                     "其他/readme.txt",
                     "其他/报表_其他.txt",
                     "快捷报表/",
                     "快捷报表/快捷表_利润.xlsx",
                     "报表/",
                     "报表/报表_帐套1_202401.xlsx",
                     "报表/报表_帐套1_202402.xls"};
    want.sort();
    EXPECT_EQ(Layout(root.Path()), want);
    // Each file keeps its content; two names that differ in case stay two files.
    EXPECT_EQ(TestSupport::ReadFile(root.Path(QStringLiteral("其他/Readme.TXT"))), "Readme.TXT");
    EXPECT_EQ(TestSupport::ReadFile(root.Path(QStringLiteral("其他/readme.txt"))), "readme.txt");
    EXPECT_EQ(TestSupport::ReadFile(root.Path(QStringLiteral("sysdata/CW2.MDB"))), "CW2.MDB");

    // A second start finds every folder and moves nothing.
    root.WriteFile(QStringLiteral("cw9.mdb"), "late");
    MigrateOldDataLayout(root.Path(), root.Path(QStringLiteral("Tavrix")));
    EXPECT_TRUE(QFileInfo::exists(root.Path(QStringLiteral("cw9.mdb"))));
}

TEST(DataFolderMigrationTest, AnExistingSubfolderStopsOnlyItsOwnGroup) {
    ScratchDir root;
    root.MakeDir(QStringLiteral("sysdata"));
    root.WriteFile(QStringLiteral("sysdata/cwSys.mdb"), "system");
    root.WriteFile(QStringLiteral("cw3.mdb"), "stray");
    root.WriteFile(QStringLiteral("cw3.mdb-journal"), "its journal");
    root.WriteFile(QStringLiteral("报表_帐套3_202401.xlsx"), "report");
    root.WriteFile(QStringLiteral("cw.ini"), "[general]\n");
    // The program lies elsewhere; a file of its name in the root is an ordinary file.
    root.WriteFile(QStringLiteral("Tavrix"), "not the program");
    MigrateOldDataLayout(root.Path(), QStringLiteral("/usr/local/bin/Tavrix"));
    QStringList want{"cw.ini",
                     "sysdata/",
                     "sysdata/cwSys.mdb",
                     "其他/",
                     "其他/Tavrix",
                     "其他/cw3.mdb",
                     "其他/cw3.mdb-journal",
                     "报表/",
                     "报表/报表_帐套3_202401.xlsx",
                     "快捷报表/"};
    want.sort();
    EXPECT_EQ(Layout(root.Path()), want);
}

TEST(DataFolderMigrationTest, AMigrationInterruptedMidwayIsFinishedAtTheNextStart) {
    ScratchDir root;
    // A start killed while it filled sysdata/: part of the group in the hidden folder.
    root.WriteFile(QStringLiteral(".sysdata.moving/cwSys.mdb"), "moved");
    root.WriteFile(QStringLiteral("cwFrm.mdb"), "not yet");
    root.WriteFile(QStringLiteral("cw.ini"), "[general]\n");
    MigrateOldDataLayout(root.Path(), root.Path(QStringLiteral("Tavrix")));
    QStringList want{"cw.ini", "sysdata/", "sysdata/cwFrm.mdb", "sysdata/cwSys.mdb",
                     "其他/",  "报表/",    "快捷报表/"};
    want.sort();
    EXPECT_EQ(Layout(root.Path()), want);
}

TEST(DataFolderMigrationTest, AHotJournalMovesWithItsDatabaseAndRollsBackThere) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    ScratchDir root;
    const QString db = root.Path(QStringLiteral("cw1.mdb"));
    {
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db));
        ASSERT_TRUE(conn.ExecScript(QStringLiteral(
            "CREATE TABLE t (x); INSERT INTO t (x) VALUES ('before the killed transaction')")));
    }
    DbDetail::DropIdle();
    // A program copy killed in the middle of a large transaction: its changes are in the file,
    // the journal beside it holds what they replaced.
    QProcess victim;
    victim.start(kHelper, {QStringLiteral("victim"), db});
    ASSERT_TRUE(victim.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(victim.waitForReadyRead(TestSupport::kHangMs));
    ASSERT_EQ(victim.readAllStandardOutput(), QByteArray("V\n"));
    victim.kill();
    victim.waitForFinished(TestSupport::kHangMs);
    ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral("-journal")));

    MigrateOldDataLayout(root.Path(), root.Path(QStringLiteral("Tavrix")));
    EXPECT_EQ(Layout(root.Path()).filter(QStringLiteral("cw1")),
              (QStringList{"sysdata/cw1.mdb", "sysdata/cw1.mdb-journal"}));
    const QString moved = root.Path(QStringLiteral("sysdata/cw1.mdb"));
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, moved, QStringLiteral("PRAGMA integrity_check")));
    EXPECT_EQ(q->ValueAt(1, 0).toString(), QStringLiteral("ok"));
    ASSERT_TRUE(OpenQuery(q, moved, QStringLiteral("select x from t")));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->ValueAt(1, 0).toString(), QStringLiteral("before the killed transaction"));
    DbDetail::DropIdle();
}

}  // namespace
