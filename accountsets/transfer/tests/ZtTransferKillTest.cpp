// Copies and receives in a program copy killed (SIGKILL) at each of their steps, or stopped by a
// full disk: afterwards cwSys.mdb is sound, no set is registered without its files, the next copy
// or receive works and leaves no file without its set; a set received before its upgrade ran is
// upgraded at the next start.  And a copy taken while another program copy writes vouchers into
// the source holds the source as it was at one moment.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "accountsets/sets/DataUpgrade.h"
#include "accountsets/sets/ZtCreate.h"
#include "accountsets/transfer/ZtCopy.h"
#include "accountsets/transfer/ZtReceive.h"
#include "accountsets/transfer/tests/TransferFixture.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "tests/support/MonthSumsCheck.h"
#include "tests/support/Waits.h"

namespace {

using namespace TransferTest;

const QString kHelper = QStringLiteral(TAVRIX_ZT_TRANSFER_HELPER);
const QString kWriter = QStringLiteral(TAVRIX_UPGRADE_HELPER);
const QString kSys = QStringLiteral("cwSys.mdb");

// Runs the helper with `args`; its output.  `killed`: it must have stopped itself.
QByteArray RunHelper(const QStringList& args, bool killed) {
    QProcess child;
    child.start(kHelper, args);
    EXPECT_TRUE(child.waitForStarted(TestSupport::kHangMs));
    if (!child.waitForFinished(TestSupport::kHangMs)) {
        child.kill();
        child.waitForFinished(TestSupport::kHangMs);
        ADD_FAILURE() << "the helper did not stop in time";
        return {};
    }
    const QByteArray out = child.readAllStandardOutput();
    if (killed) {
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();
        EXPECT_TRUE(out.endsWith("S\n")) << out.toStdString();
    }
    return out;
}

// The IDs of the registered sets, after checking that cwSys.mdb is sound and every set has its
// database.
QList<qint64> RegisteredSets() {
    std::unique_ptr<DbQuery> q;
    EXPECT_TRUE(OpenQuery(q, kSys, QStringLiteral("PRAGMA integrity_check")));
    EXPECT_EQ(q->ValueAt(1, 0).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(OpenQuery(q, kSys, QStringLiteral("SELECT ID, dbname FROM ztGL ORDER BY ID")));
    QList<qint64> ids;
    for (q->First(); !q->Eof(); q->Next()) {
        ids << q->AsInt64(QStringLiteral("ID"));
        EXPECT_TRUE(QFileInfo(SysDataDir + q->AsString(QStringLiteral("dbname"))).isFile())
            << "set " << ids.last() << " without its database";
    }
    return ids;
}

// No file of a set that is not registered, but those in `others` (there from the start).
void ExpectNoFileWithoutItsSet(const QStringList& others) {
    const QList<qint64> ids = RegisteredSets();
    static const QRegularExpression ofSet(QStringLiteral(
        "^(?:cw([0-9]+)\\.mdb|报表定义_帐套([0-9]+)\\.xlsx|报表_帐套([0-9]+)_.*\\.xlsx)$"));
    for (const QString& folder : {SysDataDir, ReportDir}) {
        for (const QString& name : Files(folder)) {
            if (others.contains(name) || name.startsWith(QStringLiteral("cwSys")) ||
                name == u"cwFrm.mdb" || name == u"cwWrk.mdb") {
                continue;
            }
            const QRegularExpressionMatch m = ofSet.match(name);
            ASSERT_TRUE(m.hasMatch()) << "stray file " << name.toStdString();
            qint64 id = 0;
            for (int i = 1; i <= 3; ++i) {
                if (m.hasCaptured(i)) {
                    id = m.captured(i).toLongLong();
                }
            }
            EXPECT_TRUE(ids.contains(id)) << "file without its set " << name.toStdString();
        }
    }
}

// A data root with the source set 3 of copy_source.sql and its workbooks.
class CopyRoot {
public:
    CopyRoot() {
        ResetProcessState();
        QString why;
        EXPECT_TRUE(MakeRoot(dir_.Path(), &why)) << why.toStdString();
        UseRoot(dir_.Path());
        EXPECT_TRUE(
            MakeSetDatabase(SysDataDir + QStringLiteral("cw3.mdb"), CopySourceScript(), &why))
            << why.toStdString();
        EXPECT_TRUE(ExecSql(kSys, QStringLiteral("INSERT INTO ztGL (ID, mc, dbname, bbXls, kjgs, "
                                                 "beginYear, beginMonth, jzYear, jzMonth, "
                                                 "bbMode) VALUES (3, '源账套', 'cw3.mdb', "
                                                 "'报表定义_帐套3.xlsx', '433333', 2007, 9, 2008, "
                                                 "5, 84)")));
        dir_.WriteFile(QStringLiteral("sysdata/报表定义_帐套3.xlsx"), "definition of set 3");
        dir_.WriteFile(QStringLiteral("报表/报表_帐套3_200801.xlsx"), "report 3/200801");
        dir_.WriteFile(QStringLiteral("报表/报表_帐套3_200802.xlsx"), "report 3/200802");
        DbDetail::DropIdle();
    }
    ~CopyRoot() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    QString Root() const { return dir_.Path(); }

private:
    TestSupport::ScratchDir dir_;
};

TEST(ZtTransferKillTest, CopyKilledAtAnyStepLeavesNothingHalfRegistered) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    for (ZtCopyStep step :
         {ZtCopyStep::RowWritten, ZtCopyStep::DatabaseCopied, ZtCopyStep::DatabaseReady,
          ZtCopyStep::WorkbooksCopied, ZtCopyStep::DatabaseInPlace, ZtCopyStep::Registered,
          ZtCopyStep::Committed}) {
        for (bool complete : {true, false}) {
            SCOPED_TRACE(static_cast<int>(step));
            SCOPED_TRACE(complete);
            CopyRoot root;
            RunHelper({QStringLiteral("copy"), root.Root(), QStringLiteral("3"),
                       QStringLiteral("被中断的副本"),
                       complete ? QStringLiteral("1") : QStringLiteral("0"),
                       QString::number(static_cast<int>(step))},
                      true);
            const bool registered = step == ZtCopyStep::Committed;
            EXPECT_EQ(RegisteredSets(), registered ? (QList<qint64>{3, 4}) : QList<qint64>{3});

            // The next copy removes what the killed one left and works.
            ZtCopyRequest request;
            request.complete = complete;
            request.name = QStringLiteral("下一个副本");
            request.sourceId = 3;
            request.beginYear = 2008;
            request.beginMonth = 6;
            request.csye = true;
            ZtCopyResult result;
            ASSERT_TRUE(CopyZt(request, {}, &result)) << result.message.toStdString();
            EXPECT_EQ(result.id, registered ? 5 : 4);
            EXPECT_TRUE(TestSupport::MonthSumsDifferences(SysDataDir +
                                                          QStringLiteral("cw%1.mdb").arg(result.id))
                            .isEmpty());
            ExpectNoFileWithoutItsSet({});
            EXPECT_EQ(Files(ReportDir).size(), registered ? 6 : 4);
        }
    }
}

TEST(ZtTransferKillTest, CopyOnAFullDiskLeavesNothing) {
    CopyRoot root;
    const QStringList before = Files(SysDataDir);
    const QByteArray out =
        RunHelper({QStringLiteral("copy"), root.Root(), QStringLiteral("3"), QStringLiteral("满盘"),
                   QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("--fsize"),
                   QString::number(QFileInfo(SysDataDir + QStringLiteral("cw3.mdb")).size() / 2)},
                  false);
    EXPECT_TRUE(out.startsWith(QStringLiteral("FAIL 复制失败！").toUtf8())) << out.toStdString();
    EXPECT_EQ(RegisteredSets(), QList<qint64>{3});
    EXPECT_EQ(Files(SysDataDir), before);
}

TEST(ZtTransferKillTest, CopiesWhileAnotherCopyWritesVouchersHoldOneMomentOfTheSource) {
    ASSERT_TRUE(QFileInfo::exists(kWriter)) << kWriter.toStdString();
    CopyRoot root;
    QProcess writer;
    writer.start(kWriter, {QStringLiteral("write"), SysDataDir + QStringLiteral("cw3.mdb"),
                           QStringLiteral("1"), QStringLiteral("4000")});
    ASSERT_TRUE(writer.waitForStarted(TestSupport::kHangMs));
    // Wait for the first voucher saved (not merely a first line: "F 1 ..." tells of a voucher
    // tried again), then copy while the writer goes on.
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.startsWith("D 1\n") && !said.contains("\nD 1\n") &&
           waited.elapsed() < TestSupport::kHangMs && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(1000);
        said += writer.readAllStandardOutput();
    }
    ASSERT_TRUE(said.startsWith("D 1\n") || said.contains("\nD 1\n")) << said.toStdString();
    QList<qint64> copies;
    for (int i = 0; i < 6; ++i) {
        ZtCopyRequest request;
        request.complete = true;
        request.name = QStringLiteral("快照%1").arg(i);
        request.sourceId = 3;
        ZtCopyResult result;
        ASSERT_TRUE(CopyZt(request, {}, &result)) << result.message.toStdString();
        copies << result.id;
    }
    if (!writer.waitForFinished(TestSupport::kHangMs)) {
        writer.kill();
        writer.waitForFinished(TestSupport::kHangMs);
        FAIL() << "the writer did not stop in time";
    }
    ASSERT_EQ(writer.exitCode(), 0);
    int previous = 0;
    for (qint64 id : copies) {
        SCOPED_TRACE(id);
        const QString db = SysDataDir + QStringLiteral("cw%1.mdb").arg(id);
        // The writer's vouchers 1..n, each with both its lines, and no other: the source at the
        // moment its voucher n was committed.
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, db,
                              QStringLiteral("SELECT count(*) AS lines, count(DISTINCT pzh) AS n, "
                                             "min(pzh) AS first, max(pzh) AS last FROM pzGL "
                                             "WHERE zy LIKE 'W1-%'")));
        const int n = q->AsInt(QStringLiteral("n"));
        EXPECT_EQ(q->AsInt(QStringLiteral("lines")), 2 * n);
        if (n > 0) {
            EXPECT_EQ(q->AsInt(QStringLiteral("first")), 10001);
            EXPECT_EQ(q->AsInt(QStringLiteral("last")), 10000 + n);
        }
        EXPECT_GE(n, previous);
        previous = n;
        EXPECT_TRUE(TestSupport::MonthSumsDifferences(db).isEmpty());
        ASSERT_TRUE(OpenQuery(q, db, QStringLiteral("PRAGMA integrity_check")));
        EXPECT_EQ(q->ValueAt(1, 0).toString(), QStringLiteral("ok"));
    }
    EXPECT_GT(previous, 0);
}

// This installation (set 1) and another one made by the program with the sets 甲公司 and 乙公司.
class ReceiveRoots {
public:
    ReceiveRoots() {
        ResetProcessState();
        own_ = dir_.Path(QStringLiteral("own/"));
        other_ = dir_.Path(QStringLiteral("other/"));
        QString why;
        EXPECT_TRUE(MakeRoot(own_, &why)) << why.toStdString();
        EXPECT_TRUE(MakeRoot(other_, &why)) << why.toStdString();
        UseRoot(other_);
        for (const QString& name : {QStringLiteral("甲公司"), QStringLiteral("乙公司")}) {
            ZtAddInput input;
            input.name = name;
            input.beginYear = QStringLiteral("2024");
            input.beginMonth = QStringLiteral("1");
            input.dwmc = name + QStringLiteral("有限公司");
            input.kjgs = QStringLiteral("4333");
            input.zdEntry = ZdNoneEntry;
            input.zdChosen = true;
            input.currentYear = 2024;
            ZtCreateResult result;
            EXPECT_TRUE(CreateZt(input, nullptr, {}, &result)) << result.message.toStdString();
            dir_.WriteFile(QStringLiteral("other/报表/报表_帐套%1_202401.xlsx").arg(result.id),
                           name.toUtf8());
        }
        EXPECT_TRUE(ExecSql(QStringLiteral("cw1.mdb"),
                            QStringLiteral("INSERT INTO pzGL (year, month, pzh, XhinPzh, kjdm, "
                                           "jfJE, dfJE) VALUES (2024, 1, 1, 1, '1001', 5, 0), "
                                           "(2024, 1, 1, 2, '4001', 0, 5)")));
        UseRoot(own_);
        EXPECT_TRUE(TestSupport::MakeRegisteredFixtureAccountSet(&why)) << why.toStdString();
        DbDetail::DropIdle();
    }
    ~ReceiveRoots() {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    const QString& Own() const { return own_; }
    const QString& Other() const { return other_; }

private:
    TestSupport::ScratchDir dir_;
    QString own_;
    QString other_;
};

QString IniVer() {
    return IniReadString(DataRootDir + QStringLiteral("cw.ini"), QStringLiteral("general"),
                         QStringLiteral("ver"), QString());
}

TEST(ZtTransferKillTest, ReceiveKilledAtAnyStepIsFinishedByTheNextStart) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const struct {
        const char* label;
        int set;
        int step;
        QStringList stage;  // --stage arguments
        int registered;     // sets received when it stopped
    } stops[] = {
        {"checked", -1, static_cast<int>(ZtReceiveStep::Checked), {}, 0},
        {"first row written", 0, static_cast<int>(ZtReceiveStep::RowWritten), {}, 0},
        {"first database copied", 0, static_cast<int>(ZtReceiveStep::DatabaseCopied), {}, 0},
        {"first workbooks copied", 0, static_cast<int>(ZtReceiveStep::WorkbooksCopied), {}, 0},
        {"first database in place", 0, static_cast<int>(ZtReceiveStep::DatabaseInPlace), {}, 0},
        {"first about to commit", 0, static_cast<int>(ZtReceiveStep::Registered), {}, 0},
        {"first committed", 0, static_cast<int>(ZtReceiveStep::Committed), {}, 1},
        {"second database copied", 1, static_cast<int>(ZtReceiveStep::DatabaseCopied), {}, 1},
        {"both received", -1, static_cast<int>(ZtReceiveStep::Received), {}, 2},
        {"in the upgrade of the first",
         -2,
         0,
         {QStringLiteral("--stage"), QStringLiteral("cw2.mdb"),
          QString::number(static_cast<int>(UpgradeStage::Rebuilt))},
         2},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.label);
        ReceiveRoots roots;
        QStringList args{QStringLiteral("receive"), roots.Own(), roots.Other(),
                         QString::number(stop.set), QString::number(stop.step)};
        args << stop.stage << QStringLiteral("甲公司") << QStringLiteral("乙公司");
        RunHelper(args, true);
        const QList<qint64> ids = RegisteredSets();
        EXPECT_EQ(ids.size(), 1 + stop.registered);
        if (stop.registered > 0) {
            // The received sets wait for their upgrade: the next start runs it.
            EXPECT_EQ(IniVer(), QStringLiteral("0"));
            EXPECT_EQ(Count(kSys, QStringLiteral("SELECT * FROM ztGL WHERE bbMode = 82")),
                      stop.registered);
            MessageRecorder recorder;
            EXPECT_TRUE(RunDataUpgrade());
            EXPECT_TRUE(recorder.Texts().isEmpty());
            EXPECT_EQ(IniVer(), QStringLiteral("84"));
            EXPECT_EQ(Count(kSys, QStringLiteral("SELECT * FROM ztGL WHERE bbMode = 84")),
                      1 + stop.registered);
            EXPECT_TRUE(TestSupport::MonthSumsDifferences(SysDataDir + QStringLiteral("cw2.mdb"))
                            .isEmpty());
        }
        // The next receive takes what is not here yet and leaves no file without its set.
        QStringList rest;
        if (stop.registered < 1) {
            rest << QStringLiteral("甲公司");
        }
        if (stop.registered < 2) {
            rest << QStringLiteral("乙公司");
        }
        if (!rest.isEmpty()) {
            ZtReceiveResult result;
            ASSERT_TRUE(ReceiveZts({roots.Other(), rest}, {}, &result))
                << result.message.toStdString();
        }
        EXPECT_EQ(RegisteredSets().size(), 3);
        EXPECT_EQ(Count(kSys, QStringLiteral("SELECT * FROM ztGL WHERE bbMode = 84")), 3);
        EXPECT_EQ(IniVer(), QStringLiteral("84"));
        ExpectNoFileWithoutItsSet({});
        EXPECT_EQ(Files(ReportDir).size(), 2);
    }
}

TEST(ZtTransferKillTest, ReceiveOnAFullDiskLeavesNothingHalfRegistered) {
    ReceiveRoots roots;
    const QByteArray out =
        RunHelper({QStringLiteral("receive"), roots.Own(), roots.Other(), QStringLiteral("-9"),
                   QStringLiteral("-9"), QStringLiteral("--fsize"), QStringLiteral("100000"),
                   QStringLiteral("甲公司")},
                  false);
    EXPECT_TRUE(out.contains(QStringLiteral("FAIL 账套【甲公司】接收失败！").toUtf8()))
        << out.toStdString();
    EXPECT_EQ(RegisteredSets(), QList<qint64>{1});
    ExpectNoFileWithoutItsSet({});
}

}  // namespace
