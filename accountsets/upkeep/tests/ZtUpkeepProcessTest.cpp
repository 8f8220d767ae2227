// Deleting a set and moving its start month with other program copies as real processes
// (ZtUpkeepHelper): a copy that has the set open through the database layer, idle or inside a
// transaction, makes the delete refuse until it has ended; a copy killed at each step of a delete
// leaves the set whole or gone once the next copy has finished what it left; a copy killed at each
// step of a start-month change, or at random moments of many changes, leaves ztGL and yeGL
// agreeing.

#include <signal.h>
#include <sys/types.h>

#include <random>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/upkeep/ZtDelCore.h"
#include "accountsets/upkeep/ZtModiYMCore.h"
#include "accountsets/upkeep/tests/UpkeepFixture.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/Waits.h"

namespace {

using UpkeepTest::DataFolder;

const QString kHelper = QStringLiteral(TAVRIX_ZT_UPKEEP_HELPER);

// One helper process and what it said.
class Copy {
public:
    explicit Copy(const QStringList& args) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(kHelper, args);
    }
    ~Copy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(TestSupport::kHangMs);
        }
    }
    // Waits at most `ms` for a line beginning with `prefix`.
    bool WaitFor(const QByteArray& prefix, int ms = TestSupport::kHangMs) {
        QElapsedTimer clock;
        clock.start();
        while (true) {
            Read();
            for (const QByteArray& line : said_.split('\n')) {
                if (line.startsWith(prefix)) {
                    return true;
                }
            }
            if (process_.state() == QProcess::NotRunning || clock.elapsed() >= ms) {
                return false;
            }
            process_.waitForReadyRead(50);
        }
    }
    // Ends a holding copy by a line on its input.
    bool Release() {
        process_.write("\n");
        process_.closeWriteChannel();
        return process_.waitForFinished(TestSupport::kHangMs);
    }
    bool WaitFinished() { return process_.waitForFinished(TestSupport::kHangMs); }
    bool Killed() const { return process_.exitStatus() == QProcess::CrashExit; }
    void Kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(TestSupport::kHangMs);
    }
    QString Said() {
        Read();
        return QString::fromUtf8(said_);
    }

private:
    void Read() { said_ += process_.readAllStandardOutput(); }

    QProcess process_;
    QByteArray said_;
};

QString IntegrityCheck(const QString& db) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, QStringLiteral("PRAGMA integrity_check"))) {
        return q->ErrorText();
    }
    return q->ValueAt(1, 0).toString();
}

class ZtUpkeepProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
        ASSERT_TRUE(folder_.Ok());
        for (int id : {7, 8}) {
            QString why;
            ASSERT_TRUE(folder_.AddSet({.id = id, .mc = QStringLiteral("公司%1").arg(id)}, &why))
                << why.toStdString();
        }
        for (const QString& file :
             QStringList{SysDataDir + QStringLiteral("报表定义_帐套7.xlsx"),
                         ReportDir + QStringLiteral("报表_帐套7_201203.xlsx"),
                         ReportDir + QStringLiteral("报表_帐套7_201204.xlsx")}) {
            ASSERT_TRUE(DataFolder::Touch(file));
        }
        DbDetail::DropIdle();
        withSet7_ = DataFolder::Files();
        database7_ = TestSupport::ReadFile(SysDataDir + QStringLiteral("cw7.mdb"));
    }
    static QStringList Ids() {
        return DataFolder::Rows(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select ID from ztGL order by ID"));
    }
    QStringList WithoutSet7() const {
        QStringList files = withSet7_;
        for (const char* gone : {"sysdata/cw7.mdb", "sysdata/报表定义_帐套7.xlsx",
                                 "报表/报表_帐套7_201203.xlsx", "报表/报表_帐套7_201204.xlsx"}) {
            files.removeAll(QString::fromUtf8(gone));
        }
        return files;
    }
    QStringList DeleteArgs(int killAt) const {
        return {QStringLiteral("delete"),
                SysDataDir,
                ReportDir,
                QStringLiteral("7"),
                QStringLiteral("cw7.mdb"),
                QString::number(killAt)};
    }
    // The start month of set 7 by ztGL and by its opening rows of account 2202 (only a start row
    // holds it), "year.month" each.
    static QStringList StartMonths() {
        QStringList months = DataFolder::Rows(
            QStringLiteral("cwSys.mdb"),
            QStringLiteral("select beginYear || '.' || beginMonth from ztGL where ID = 7"));
        months << DataFolder::Rows(
            SysDataDir + QStringLiteral("cw7.mdb"),
            QStringLiteral("select year || '.' || month from yeGL where kjdm = '2202'"));
        return months;
    }

    DataFolder folder_;
    QStringList withSet7_;
    QByteArray database7_;
};

TEST_F(ZtUpkeepProcessTest, ACopyHoldingTheSetMakesTheDeleteRefuseUntilItHasEnded) {
    const struct {
        const char* how;
        bool killed;
    } cases[] = {{"idle", false}, {"tx", false}, {"idle", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.killed ? " killed" : " ending"));
        ASSERT_EQ(Ids(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
        Copy other({QStringLiteral("hold"), SysDataDir + QStringLiteral("cw7.mdb"),
                    QString::fromLatin1(c.how), QStringLiteral("20000")});
        ASSERT_TRUE(other.WaitFor("H")) << other.Said().toStdString();
        EXPECT_EQ(DeleteAccountSet(7, QStringLiteral("cw7.mdb")).kind, ZtDeleteKind::InUse);
        QStringList marked = withSet7_;  // the other copy's mark
        marked << QStringLiteral("sysdata/.inuse/cw7.mdb");
        marked.sort();
        EXPECT_EQ(DataFolder::Files().join(u','), marked.join(u','));
        EXPECT_EQ(Ids().size(), 2);
        if (c.killed) {
            other.Kill();
        } else {
            ASSERT_TRUE(other.Release());
        }
        if (&c != &cases[2]) {
            continue;  // the last case deletes; the others leave the set for the next
        }
        const ZtDeleteOutcome outcome = DeleteAccountSet(7, QStringLiteral("cw7.mdb"));
        EXPECT_EQ(outcome.kind, ZtDeleteKind::Deleted) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.left.isEmpty());
        EXPECT_EQ(DataFolder::Files().join(u','), WithoutSet7().join(u','));
        EXPECT_EQ(Ids(), QStringList{QStringLiteral("8")});
    }
}

TEST_F(ZtUpkeepProcessTest, ADeleteKilledAtEachStepLeavesTheSetWholeOrGone) {
    const struct {
        ZtDeleteStep step;
        bool gone;  // the row was deleted before the kill
    } cases[] = {
        {ZtDeleteStep::SoleUse, false},     {ZtDeleteStep::Renamed, false},
        {ZtDeleteStep::RowDeleted, true},   {ZtDeleteStep::WorkbooksRemoved, true},
        {ZtDeleteStep::FilesRemoved, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        DataFolder fresh;  // a folder of its own for each step
        SetUp();
        Copy killed(DeleteArgs(static_cast<int>(c.step)));
        ASSERT_TRUE(killed.WaitFinished());
        EXPECT_TRUE(killed.Killed()) << killed.Said().toStdString();
        EXPECT_TRUE(killed.Said().startsWith(QStringLiteral("S "))) << killed.Said().toStdString();

        // The next copy finishes or undoes what the killed one left.
        FinishInterruptedZtDeletes();
        EXPECT_EQ(IntegrityCheck(QStringLiteral("cwSys.mdb")), QStringLiteral("ok"));
        if (c.gone) {
            EXPECT_EQ(Ids(), QStringList{QStringLiteral("8")});
            EXPECT_EQ(DataFolder::Files().join(u','), WithoutSet7().join(u','));
        } else {
            EXPECT_EQ(Ids(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
            EXPECT_EQ(TestSupport::ReadFile(SysDataDir + QStringLiteral("cw7.mdb")), database7_);
            EXPECT_EQ(IntegrityCheck(SysDataDir + QStringLiteral("cw7.mdb")), QStringLiteral("ok"));
            // The killed copy's hold on the set went with it: the set opens, and a delete now
            // runs to the end.
            const ZtDeleteOutcome outcome = DeleteAccountSet(7, QStringLiteral("cw7.mdb"));
            EXPECT_EQ(outcome.kind, ZtDeleteKind::Deleted) << outcome.reason.toStdString();
            EXPECT_EQ(DataFolder::Files().join(u','), WithoutSet7().join(u','));
        }
    }
}

TEST_F(ZtUpkeepProcessTest, AStartMonthChangeKilledAtEachStepLeavesBothAsBeforeOrBothChanged) {
    const QStringList before = DataFolder::Rows(
        SysDataDir + QStringLiteral("cw7.mdb"),
        QStringLiteral("select year, month, kjdm, JE from yeGL order by year, month, kjdm"));
    for (StartMonthStep step :
         {StartMonthStep::Begun, StartMonthStep::ZtRowWritten, StartMonthStep::OtherYearsDeleted,
          StartMonthStep::JanuaryDone, StartMonthStep::RowsMoved, StartMonthStep::Committed}) {
        SCOPED_TRACE(static_cast<int>(step));
        DataFolder fresh;
        SetUp();
        Copy killed({QStringLiteral("start"), SysDataDir, QStringLiteral("7"),
                     QStringLiteral("cw7.mdb"), QStringLiteral("2012"), QStringLiteral("3"),
                     QStringLiteral("2014"), QStringLiteral("2"),
                     QString::number(static_cast<int>(step))});
        ASSERT_TRUE(killed.WaitFinished());
        EXPECT_TRUE(killed.Killed()) << killed.Said().toStdString();
        const bool committed = step == StartMonthStep::Committed;
        EXPECT_EQ(StartMonths(),
                  committed ? (QStringList{QStringLiteral("2014.2"), QStringLiteral("2014.2")})
                            : (QStringList{QStringLiteral("2012.3"), QStringLiteral("2012.3")}));
        const QStringList openings = DataFolder::Rows(
            SysDataDir + QStringLiteral("cw7.mdb"),
            QStringLiteral("select year, month, kjdm, JE from yeGL order by year, month, kjdm"));
        EXPECT_EQ(openings, committed ? (QStringList{QStringLiteral("2014|2|1001|100"),
                                                     QStringLiteral("2014|2|2202|200")})
                                      : before);
        EXPECT_EQ(IntegrityCheck(QStringLiteral("cwSys.mdb")), QStringLiteral("ok"));
        EXPECT_EQ(IntegrityCheck(SysDataDir + QStringLiteral("cw7.mdb")), QStringLiteral("ok"));
    }
}

TEST_F(ZtUpkeepProcessTest, StartMonthChangesKilledAtRandomMomentsLeaveZtGLAndYeGLAgreeing) {
    std::mt19937 rng(51);
    int changes = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        Copy flipper({QStringLiteral("flip"), SysDataDir, QStringLiteral("7"),
                      QStringLiteral("cw7.mdb"), QStringLiteral("10000")});
        ASSERT_TRUE(flipper.WaitFor("C ")) << flipper.Said().toStdString();
        QThread::msleep(std::uniform_int_distribution<int>(1, 120)(rng));
        flipper.Kill();
        changes += static_cast<int>(flipper.Said().count(QStringLiteral("C ")));
        EXPECT_FALSE(flipper.Said().contains(QStringLiteral("F "))) << flipper.Said().toStdString();
        const QStringList months = StartMonths();
        ASSERT_EQ(months.size(), 2);
        EXPECT_EQ(months.at(0), months.at(1));
        EXPECT_EQ(IntegrityCheck(QStringLiteral("cwSys.mdb")), QStringLiteral("ok"));
        EXPECT_EQ(IntegrityCheck(SysDataDir + QStringLiteral("cw7.mdb")), QStringLiteral("ok"));
        EXPECT_EQ(DataFolder::Rows(SysDataDir + QStringLiteral("cw7.mdb"),
                                   QStringLiteral("select count(*) from yeGL"))
                      .value(0),
                  QStringLiteral("3"));
    }
    EXPECT_GT(changes, 12);
}

}  // namespace
