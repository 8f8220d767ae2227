// The data upgrade against other processes (DataUpgradeHelper.cpp): a copy killed at every stage
// of every set, a copy writing vouchers while the upgrade runs, a copy holding a set's write
// lock, a full disk and a read-only folder, and two copies starting together.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "accountsets/sets/DataUpgrade.h"
#include "accountsets/sets/tests/UpgradeFixture.h"
#include "core/base/MessageRecorder.h"
#include "tests/support/Waits.h"

namespace {

using UpgradeFixture::DataRoot;
using UpgradeFixture::Fingerprint;
using UpgradeFixture::Scalar;

const QString kHelper = QStringLiteral(TAVRIX_UPGRADE_HELPER);

// Adds `lines` voucher lines to the set, so that its rebuild takes a while.
bool AddLines(const QString& db, int lines, QString* error) {
    return ExecSql(
        db,
        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < ?) "
                       "SELECT 2024, 1 + i % 11, 1, 100 + i / 2, 1 + i % 2, '成批', "
                       "CASE i % 2 WHEN 0 THEN '1001' ELSE '6001' END, "
                       "CASE i % 2 WHEN 0 THEN 2.5 ELSE 0 END, "
                       "CASE i % 2 WHEN 1 THEN 2.5 ELSE 0 END FROM n"),
        {lines}, error);
}

// Copies cw.ini and sysdata/ of one data root into another.
void CopyRoot(const DataRoot& from, const DataRoot& to) {
    QDir().mkpath(to.Path(QStringLiteral("sysdata")));
    QFile::remove(to.Ini());
    ASSERT_TRUE(QFile::copy(from.Ini(), to.Ini()));
    const QDir sys(from.Path(QStringLiteral("sysdata")));
    for (const QString& name : sys.entryList(QDir::Files)) {
        const QString target = to.Path(QStringLiteral("sysdata/") + name);
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(sys.filePath(name), target)) << name.toStdString();
    }
}

struct HelperRun {
    QByteArray out;
    bool crashed = false;
    int code = -1;
};

HelperRun RunHelper(const QStringList& args) {
    QProcess child;
    child.start(kHelper, args);
    HelperRun run;
    if (!child.waitForStarted(TestSupport::kHangMs)) {
        ADD_FAILURE() << "the helper did not start";
        return run;
    }
    if (!child.waitForFinished(TestSupport::kHangMs)) {
        child.kill();
        child.waitForFinished(TestSupport::kHangMs);
        ADD_FAILURE() << "the helper did not stop in time";
    }
    run.out = child.readAllStandardOutput();
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.code = child.exitCode();
    return run;
}

QString Integrity(const QString& db) {
    return Scalar(db, QStringLiteral("pragma integrity_check"));
}

// A data root of three sets (1 and 2 old at level 82, 3 current at 84), data version 83.
void MakeThreeSets(DataRoot& root, int extraLines = 0) {
    QString why;
    ASSERT_TRUE(root.Make(&why)) << why.toStdString();
    ASSERT_TRUE(root.AddSet(1, QStringLiteral("甲"), 82, true, &why)) << why.toStdString();
    ASSERT_TRUE(root.AddSet(2, QStringLiteral("乙"), 82, true, &why)) << why.toStdString();
    ASSERT_TRUE(root.AddSet(3, QStringLiteral("丙"), 84, false, &why)) << why.toStdString();
    for (int id : {1, 2}) {
        if (extraLines > 0) {
            ASSERT_TRUE(AddLines(root.Db(id), extraLines, &why)) << why.toStdString();
        }
    }
    root.WriteGeneral(QStringLiteral("ver=83"));
}

TEST(DataUpgradeProcessTest, KilledAtEveryStageOfEverySetLeavesOldOrNewContent) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    DataRoot pristine;
    // Sets larger than SQLite's page cache: the rebuild writes into the file before its commit,
    // and a kill leaves a journal that the next opening rolls back.
    MakeThreeSets(pristine, 15000);
    std::map<int, QStringList> before;
    for (int id : {1, 2, 3}) {
        before[id] = Fingerprint(pristine.Db(id));
    }
    std::map<int, QStringList> after;
    {
        DataRoot reference;
        CopyRoot(pristine, reference);
        MessageRecorder recorder;
        ASSERT_TRUE(RunDataUpgrade()) << recorder.LastText().toStdString();
        for (int id : {1, 2, 3}) {
            after[id] = Fingerprint(reference.Db(id));
        }
    }
    ASSERT_NE(before[1], after[1]);
    ASSERT_EQ(before[3], after[3]);

    for (int stopped : {1, 2}) {
        for (int stage = 0; stage <= static_cast<int>(UpgradeStage::LevelRaised); ++stage) {
            SCOPED_TRACE(testing::Message() << "set " << stopped << " stage " << stage);
            DataRoot root;
            CopyRoot(pristine, root);
            DbDetail::DropIdle();
            const HelperRun killed =
                RunHelper({QStringLiteral("upgrade"), root.Path(), QStringLiteral("--stop"),
                           QStringLiteral("cw%1.mdb").arg(stopped), QString::number(stage)});
            EXPECT_EQ(killed.out, QByteArray("S\n"));
            EXPECT_TRUE(killed.crashed);
            const bool committed = stage >= static_cast<int>(UpgradeStage::Committed);
            if (stage == static_cast<int>(UpgradeStage::Altered)) {
                // The killed rebuild had written into the file: its journal must restore it.
                EXPECT_TRUE(QFileInfo::exists(root.Db(stopped) + QStringLiteral("-journal")));
                EXPECT_FALSE(TestSupport::ReadFile(root.Db(stopped)) ==
                             TestSupport::ReadFile(pristine.Db(stopped)));
            }
            EXPECT_EQ(Integrity(root.Sys() + QStringLiteral("cwSys.mdb")), QStringLiteral("ok"));
            for (int id : {1, 2, 3}) {
                SCOPED_TRACE(id);
                EXPECT_EQ(Integrity(root.Db(id)), QStringLiteral("ok"));
                const bool upgraded = id < stopped || (id == stopped && committed);
                EXPECT_EQ(Fingerprint(root.Db(id)), upgraded || id == 3 ? after[id] : before[id]);
                const bool raised =
                    id < stopped || id == 3 ||
                    (id == stopped && stage == static_cast<int>(UpgradeStage::LevelRaised));
                EXPECT_EQ(root.Level(id), raised ? QStringLiteral("84") : QStringLiteral("82"));
            }
            EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("83"));

            // The next start finishes the work.
            DbDetail::DropIdle();
            const HelperRun next = RunHelper({QStringLiteral("upgrade"), root.Path()});
            EXPECT_EQ(next.out, QByteArray("OK\n"));
            for (int id : {1, 2, 3}) {
                EXPECT_EQ(Fingerprint(root.Db(id)), after[id]) << id;
                EXPECT_EQ(root.Level(id), QStringLiteral("84")) << id;
            }
            EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("84"));
            EXPECT_FALSE(QFileInfo::exists(root.Db(stopped) + QStringLiteral("-journal")));
        }
    }
}

TEST(DataUpgradeProcessTest, AWriterLosesNoVoucherWhileTheUpgradeRuns) {
    DataRoot root;
    MakeThreeSets(root, 60000);
    root.WriteGeneral(QStringLiteral("ver=84\nupgrade=9"));
    QProcess writer;
    writer.start(kHelper, {QStringLiteral("write"), root.Db(1), QStringLiteral("7"),
                           QStringLiteral("2500")});
    ASSERT_TRUE(writer.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(writer.waitForReadyRead(TestSupport::kHangMs));
    {
        MessageRecorder recorder;
        EXPECT_TRUE(RunDataUpgrade()) << recorder.LastText().toStdString();
    }
    ASSERT_TRUE(writer.waitForFinished(TestSupport::kHangMs));
    const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
    int saved = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith("D ")) {
            ++saved;
            const int k = line.mid(2).toInt();
            const QString zy = QStringLiteral("W7-%1").arg(k);
            EXPECT_EQ(Scalar(root.Db(1),
                             QStringLiteral("select count(*) || '|' || (sum(jfJE) = ?) || '|' || "
                                            "(sum(dfJE) = ?) from pzGL where zy = ?"),
                             {k * 1.25, k * 1.25, zy}),
                      QStringLiteral("2|1|1"))
                << zy.toStdString();
        }
    }
    EXPECT_GT(saved, 0);  // how many depends on the machine's load; none may be lost
    EXPECT_EQ(Scalar(root.Db(1), QStringLiteral("select count(*) from pzGL where zy like 'W7-%'")),
              QString::number(2 * saved));
    EXPECT_TRUE(root.HasTemplateViews(1));
    EXPECT_EQ(Integrity(root.Db(1)), QStringLiteral("ok"));
}

TEST(DataUpgradeProcessTest, ACopyHoldingASetPastTheWaitFailsOnlyThatSet) {
    DataRoot root;
    MakeThreeSets(root);
    const QStringList set2 = Fingerprint(root.Db(2));
    QProcess holder;
    holder.start(kHelper,
                 {QStringLiteral("hold"), root.Db(2), QString::number(TestSupport::kHangMs)});
    ASSERT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs));
    ASSERT_EQ(holder.readAllStandardOutput(), QByteArray("H\n"));
    MessageRecorder recorder;
    UpgradeOptions options;
    options.lockWaitMs = 500;
    EXPECT_FALSE(RunDataUpgrade(options));
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("账套【乙】升级失败！\n\n")));
    holder.kill();
    holder.waitForFinished(TestSupport::kHangMs);
    EXPECT_TRUE(root.HasTemplateViews(1));
    EXPECT_EQ(Fingerprint(root.Db(2)), set2);
    EXPECT_EQ(root.Level(1), QStringLiteral("84"));
    EXPECT_EQ(root.Level(2), QStringLiteral("82"));
    EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("83"));

    recorder.Clear();
    EXPECT_TRUE(RunDataUpgrade(options));
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_TRUE(root.HasTemplateViews(2));
    EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("84"));
}

TEST(DataUpgradeProcessTest, AFullDiskOrAReadOnlyFolderRollsTheSetBack) {
    const struct {
        const char* label;
        bool fullDisk;
    } cases[] = {{"full disk", true}, {"read-only folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DataRoot root;
        MakeThreeSets(root);
        // Without free pages, the rebuilt tables must make the file grow.
        ASSERT_TRUE(ExecSql(root.Db(1), QStringLiteral("vacuum")));
        const QStringList set1 = Fingerprint(root.Db(1));
        DbDetail::DropIdle();
        QStringList args{QStringLiteral("upgrade"), root.Path()};
        if (c.fullDisk) {
            args << QStringLiteral("--fsize") << QString::number(QFileInfo(root.Db(1)).size());
        } else {
            // The files writable for the user nobody, the folder (where journals are made) not.
            ::chmod(QFile::encodeName(root.Path()).constData(), 0755);
            for (const QString& name : QDir(root.Sys()).entryList(QDir::Files)) {
                ::chmod(QFile::encodeName(root.Sys() + name).constData(), 0666);
            }
            ::chmod(QFile::encodeName(root.Ini()).constData(), 0644);
            ::chmod(QFile::encodeName(root.Sys()).constData(), 0555);
            args << QStringLiteral("--nobody");
        }
        const HelperRun run = RunHelper(args);
        ::chmod(QFile::encodeName(root.Sys()).constData(), 0755);
        EXPECT_FALSE(run.crashed);
        EXPECT_TRUE(run.out.startsWith("M 账套【甲】升级失败！")) << run.out.toStdString();
        EXPECT_TRUE(run.out.endsWith("FAIL\n")) << run.out.toStdString();
        EXPECT_EQ(Integrity(root.Db(1)), QStringLiteral("ok"));
        EXPECT_EQ(Fingerprint(root.Db(1)), set1);
        EXPECT_EQ(root.Level(1), QStringLiteral("82"));
        EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("83"));
    }
}

TEST(DataUpgradeProcessTest, TwoCopiesStartingTogetherUpgradeEverySetOnce) {
    DataRoot pristine;
    MakeThreeSets(pristine, 15000);
    std::map<int, QStringList> after;
    {
        DataRoot reference;
        CopyRoot(pristine, reference);
        MessageRecorder recorder;
        ASSERT_TRUE(RunDataUpgrade()) << recorder.LastText().toStdString();
        for (int id : {1, 2, 3}) {
            after[id] = Fingerprint(reference.Db(id));
        }
    }
    DataRoot root;
    CopyRoot(pristine, root);
    DbDetail::DropIdle();
    QProcess first;
    QProcess second;
    first.start(kHelper, {QStringLiteral("upgrade"), root.Path()});
    second.start(kHelper, {QStringLiteral("upgrade"), root.Path()});
    ASSERT_TRUE(first.waitForFinished(TestSupport::kHangMs));
    ASSERT_TRUE(second.waitForFinished(TestSupport::kHangMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // Each either upgraded the sets or found them done (waiting for the other's lock).
    EXPECT_EQ(first.readAllStandardOutput(), QByteArray("OK\n"));
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray("OK\n"));
    for (int id : {1, 2, 3}) {
        EXPECT_EQ(Integrity(root.Db(id)), QStringLiteral("ok"));
        EXPECT_EQ(Fingerprint(root.Db(id)), after[id]) << id;
        EXPECT_EQ(root.Level(id), QStringLiteral("84"));
    }
    EXPECT_EQ(root.General(QStringLiteral("ver")), QStringLiteral("84"));
}

}  // namespace
