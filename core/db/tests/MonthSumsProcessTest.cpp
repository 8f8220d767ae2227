// Several copies of the program write the voucher lines of two account sets at once, as real
// processes (DbProcessHelper "lines"), and copies are killed (SIGKILL) at random moments, in the
// middle of their transactions too.  Afterwards every file is sound and its month sums equal its
// lines.

#include <cmath>
#include <random>
#include <thread>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnectionPool.h"
#include "core/db/InParts.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/MonthSumsCheck.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_DB_PROCESS_HELPER);

QString IntegrityCheck(const QString& db) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, QStringLiteral("PRAGMA integrity_check"))) {
        return q->ErrorText();
    }
    return q->ValueAt(1, 0).toString();
}

TEST(MonthSumsProcessTest, WritersKilledAtRandomLeaveTheSumsEqualToTheLines) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    TestSupport::ScratchDir dir;
    QStringList files;
    for (const char* name : {"cw1.mdb", "cw2.mdb"}) {
        const QString path = dir.Path(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwWrk.mdb")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        files << path;
    }
    std::mt19937 rng(34);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Three copies per file for 4 s in all; each round a random copy is killed after a random
    // time and a new one started in its place.
    std::vector<std::unique_ptr<QProcess>> copies;
    unsigned seed = 1;
    auto start = [&](const QString& file) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(kHelper,
                 {QStringLiteral("lines"), file, QString::number(seed++), QStringLiteral("3000")});
        return p;
    };
    for (const QString& file : files) {
        for (int i = 0; i < 3; ++i) {
            copies.push_back(start(file));
        }
    }
    int killed = 0;
    // a count of kills, not a time: a busy machine makes as many
    for (int round = 0; round < 30; ++round) {
        QThread::msleep(static_cast<unsigned long>(pick(20, 150)));
        const size_t victim = static_cast<size_t>(pick(0, static_cast<int>(copies.size()) - 1));
        copies[victim]->kill();  // SIGKILL
        ASSERT_TRUE(copies[victim]->waitForFinished(TestSupport::kHangMs));
        if (copies[victim]->exitStatus() == QProcess::CrashExit) {
            ++killed;  // not finished by itself before
        }
        copies[victim] = start(files.at(static_cast<int>(victim) % files.size()));
    }
    int committed = 0;
    for (auto& p : copies) {
        ASSERT_TRUE(p->waitForFinished(TestSupport::kHangMs));
        committed += QString::fromUtf8(p->readAllStandardOutput()).count(QStringLiteral("T "));
    }
    EXPECT_GT(killed, 5);
    EXPECT_GT(committed, 10);
    DbDetail::DropIdle();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(IntegrityCheck(file), QStringLiteral("ok"));
        EXPECT_GT(GetSqlRecordCount(file, QStringLiteral("SELECT * FROM pzGL")), 10);
        EXPECT_EQ(TestSupport::MonthSumsDifferences(file), QStringList());
    }
    DbDetail::DropIdle();
}

// While other copies commit vouchers of a debit and a credit line of one amount, the month-end
// balances of the whole chart, made in parts by helper threads on connections of their own, are
// read again and again: every read sees each voucher whole or not at all, so its debits and
// credits always differ by what they differed before the copies began.
TEST(MonthSumsProcessTest, BalancesMadeInPartsSeeEachCommitWholeOrNotAtAll) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    TestSupport::ScratchDir dir;
    const QString file = dir.Path(QStringLiteral("cw1.mdb"));
    ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwWrk.mdb")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // An unbalanced start, so that a difference of zero proves nothing by itself.
    ASSERT_TRUE(ExecSql(file, QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, "
                                             "kjdm, fzdm1, jfJE, dfJE) VALUES "
                                             "(2024, 1, 1, 1, 1, '1001', 0, 123.45, 0)")));
    const LedgerTables::PartsSettings kept = LedgerTables::InPartsSettings();
    LedgerTables::InPartsSettings().minRows = 1;
    LedgerTables::InPartsSettings().rowsPerPart = 1;  // a part per code
    const QString sql = QStringLiteral(
        "SELECT count(*) AS n, round(sum(jfjeLJ), 2) AS d, round(sum(dfjeLJ), 2) AS c "
        "FROM JDY_YM_Kmfz5");
    const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"), 2024, 12};
    // The copies commit until they are stopped (at the latest when a hang would have been
    // reached).
    std::vector<std::unique_ptr<QProcess>> copies;
    for (unsigned seed = 1; seed <= 2; ++seed) {
        auto p = std::make_unique<QProcess>();
        p->start(kHelper, {QStringLiteral("pairs"), file, QString::number(seed),
                           QString::number(TestSupport::kHangMs)});
        copies.push_back(std::move(p));
    }
    std::vector<QByteArray> said(copies.size());
    auto committed = [&] {
        int n = 0;
        for (size_t i = 0; i < copies.size(); ++i) {
            (void)copies[i]->waitForReadyRead(0);  // what came through the pipe so far
            said[i] += copies[i]->readAllStandardOutput();
            n += static_cast<int>(said[i].count("T "));
        }
        return n;
    };
    auto stillRunning = [&] {
        for (const auto& p : copies) {
            if (p->state() != QProcess::NotRunning) {
                return true;
            }
        }
        return false;
    };
    int reads = 0;
    const int helped = LedgerTables::InPartsCount().byHelpers;
    const bool helpers = std::thread::hardware_concurrency() > 1;
    auto helpedEnough = [&] {
        return !helpers || LedgerTables::InPartsCount().byHelpers > helped + 10;
    };
    QStringList unbalanced;
    const QDeadlineTimer deadline(TestSupport::kHangMs);
    // Reads while the copies commit, until they have committed a number of vouchers, the helper
    // threads made a number of parts and a number of reads were made, however slow the machine.
    while ((reads < 30 || committed() <= 20 || !helpedEnough()) && stillRunning() &&
           !deadline.hasExpired()) {
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, file, sql, chart)) << q->ErrorText().toStdString();
        const double difference =
            q->Value(QStringLiteral("d")).toDouble() - q->Value(QStringLiteral("c")).toDouble();
        if (std::abs(difference - 123.45) > 0.001) {
            unbalanced << QString::number(difference, 'f', 2);
        }
        ++reads;
    }
    for (auto& p : copies) {
        p->kill();
        ASSERT_TRUE(p->waitForFinished(TestSupport::kHangMs));
    }
    LedgerTables::InPartsSettings() = kept;
    EXPECT_GE(reads, 30);
    EXPECT_GT(committed(), 20);
    if (helpers) {
        EXPECT_GT(LedgerTables::InPartsCount().byHelpers, helped + 10);
    }
    EXPECT_EQ(unbalanced, QStringList()) << "of " << reads << " reads";
    DbDetail::DropIdle();
}

}  // namespace
