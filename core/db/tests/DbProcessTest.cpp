// Several copies of the program on one database at once, as real processes (DbProcessHelper):
// one compacts it again and again while others write vouchers and read them back, and one is
// killed in the middle of a transaction.  Afterwards the file must be sound, nothing uncommitted
// may be in it, every voucher reported done must be there and every one reported failed must not.

#include <sys/types.h>

#include <functional>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFileCopy.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_DB_PROCESS_HELPER);

// One helper process and everything it said.
struct Copy {
    QString label;
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray said;

    void Start(const QStringList& args) {
        label = args.join(QLatin1Char(' '));
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(kHelper, args);
    }
    QStringList Lines() const {
        return QString::fromUtf8(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The rows of `sql` on the database; -1 when it cannot be read.
int Rows(const QString& db, const QString& sql, const QVariantList& params = {}) {
    QString error;
    const int n = GetSqlRecordCount(db, sql, params, &error);
    return error.isEmpty() ? n : -1;
}

QString IntegrityCheck(const QString& db) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, QStringLiteral("PRAGMA integrity_check"))) {
        return q->ErrorText();
    }
    QStringList result;
    for (q->First(); !q->Eof(); q->Next()) {
        result << q->ValueAt(q->RecNo(), 0).toString();
    }
    return result.join(QLatin1Char('\n'));
}

TEST(DbProcessTest, CompactionWhileOtherCopiesReadWriteAndOneIsKilledLosesNothing) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    TestSupport::ScratchDir dir;
    const QString db = dir.Path(QStringLiteral("cw1.mdb"));
    {
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db));
        ASSERT_TRUE(conn.ExecScript(QStringLiteral(
            "CREATE TABLE lines (w INTEGER NOT NULL, k INTEGER NOT NULL, line_no INTEGER NOT NULL, "
            "amount REAL, pad TEXT);"
            "CREATE INDEX lines_wk ON lines (w, k);"
            "CREATE TABLE junk (pad TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
            "INSERT INTO junk SELECT hex(randomblob(150)) FROM n;"
            "DELETE FROM junk;")));
    }
    DbDetail::DropIdle();

    // Each copy works for this long (ms) and then ends by itself.
    const QString runMs = QStringLiteral("2500");
    std::vector<Copy> copies(5);
    copies[0].Start({QStringLiteral("compact"), db, runMs});
    copies[1].Start({QStringLiteral("write"), db, QStringLiteral("1"), runMs});
    copies[2].Start({QStringLiteral("write"), db, QStringLiteral("2"), runMs});
    copies[3].Start({QStringLiteral("read"), db, runMs});
    copies[4].Start({QStringLiteral("read"), db, runMs});
    for (Copy& c : copies) {
        ASSERT_TRUE(c.process->waitForStarted(TestSupport::kHangMs)) << c.label.toStdString();
    }

    // Later, once the others are at work (a first voucher saved), one more copy writes a large
    // transaction and is killed in the middle of it.
    (void)TestSupport::WaitForOutput(*copies[1].process, "D ", &copies[1].said);
    Copy victim;
    victim.Start({QStringLiteral("victim"), db});
    ASSERT_TRUE(victim.process->waitForStarted(TestSupport::kHangMs));
    QElapsedTimer waited;
    waited.start();
    while (!victim.said.contains('M') && !victim.said.contains('X') &&
           waited.elapsed() < TestSupport::kHangMs &&
           victim.process->state() != QProcess::NotRunning) {
        victim.process->waitForReadyRead(100);
        victim.said += victim.process->readAllStandardOutput();
    }
    victim.process->kill();  // SIGKILL
    victim.process->waitForFinished(TestSupport::kHangMs);
    EXPECT_TRUE(victim.said.startsWith("M")) << victim.said.toStdString();

    for (Copy& c : copies) {
        if (!c.process->waitForFinished(TestSupport::kHangMs)) {
            c.process->kill();
            c.process->waitForFinished(TestSupport::kHangMs);
            ADD_FAILURE() << c.label.toStdString() << " did not end in time";
        }
        c.said += c.process->readAllStandardOutput();
        EXPECT_EQ(c.process->exitStatus(), QProcess::NormalExit) << c.label.toStdString();
        EXPECT_EQ(c.process->exitCode(), 0) << c.label.toStdString();
    }

    // The file is sound, and the killed transaction left nothing behind.
    DbDetail::DropIdle();
    EXPECT_EQ(IntegrityCheck(db), QStringLiteral("ok"));
    EXPECT_EQ(Rows(db, QStringLiteral("select * from lines where w = 99")), 0);
    EXPECT_EQ(Rows(db, QStringLiteral("select w, k from lines group by w, k "
                                      "having count(*) <> 2 or round(sum(amount), 2) <> 0")),
              0);

    // Every voucher the writers were told was saved is there; every one they were told failed
    // is not.
    for (int w = 1; w <= 2; ++w) {
        const Copy& writer = copies[static_cast<size_t>(w)];
        int done = 0;
        for (const QString& line : writer.Lines()) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() < 2 || (words[0] != u"D" && words[0] != u"F")) {
                continue;
            }
            const int k = words[1].toInt();
            const int expected = words[0] == u"D" ? 2 : 0;
            done += expected / 2;
            EXPECT_EQ(Rows(db, QStringLiteral("select * from lines where w = ? and k = ?"), {w, k}),
                      expected)
                << "writer " << w << ": " << line.toStdString();
        }
        EXPECT_GT(done, 0) << "writer " << w << " saved nothing";
    }

    // The readers never saw anything a bookkeeper must not see.
    for (size_t r : {3u, 4u}) {
        int reads = 0;
        for (const QString& line : copies[r].Lines()) {
            EXPECT_FALSE(line.startsWith(u'V')) << line.toStdString();
            reads += line.startsWith(u'R') ? 1 : 0;
        }
        EXPECT_GT(reads, 0);
    }
    // The compactions ran while all this went on (some may have found the database in use).
    int compacted = 0;
    for (const QString& line : copies[0].Lines()) {
        compacted += line == u"C 1" ? 1 : 0;
    }
    EXPECT_GT(compacted, 0) << copies[0].said.toStdString();
}

// What another program copy gets when it tries to write `db` once, without waiting: "W" written,
// "L" refused by a lock.
QString OtherCopyTriesToWrite(const QString& db) {
    Copy other;
    other.Start({QStringLiteral("try"), db});
    if (!other.process->waitForFinished(TestSupport::kHangMs)) {
        other.process->kill();
        other.process->waitForFinished(TestSupport::kHangMs);
        return QStringLiteral("hung");
    }
    other.said += other.process->readAllStandardOutput();
    return QString::fromUtf8(other.said).trimmed();
}

// On Linux every POSIX lock a process holds on a file goes when the process closes any
// descriptor of that file, and SQLite's locks are such locks.  Whatever else this program copy
// does with a database while one of its connections reads or writes in it, that connection's lock
// stays, so that no other copy writes into the middle of the transaction (a copy of the database
// taken meanwhile came out half of one moment and half of the next).
TEST(DbProcessTest, ATransactionKeepsItsLockWhileThisCopyOpensTheFileAgain) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    TestSupport::ScratchDir dir;
    const QString db = dir.Path(QStringLiteral("cw1.mdb"));
    {
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db));
        ASSERT_TRUE(conn.Exec(QStringLiteral("CREATE TABLE lines (k INTEGER)")));
        ASSERT_TRUE(conn.Exec(QStringLiteral("CREATE TABLE other (k INTEGER)")));
    }
    DbDetail::DropIdle();
    const QString second = dir.Path(QStringLiteral("cw2.mdb"));
    {
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(second));
        ASSERT_TRUE(conn.Exec(QStringLiteral("CREATE TABLE t (k INTEGER)")));
    }
    const struct {
        const char* label;
        std::function<bool(QString*)> act;
    } acts[] = {
        {"another connection reads it",
         [&](QString* why) {
             DbConnection conn;
             return conn.Open(db) &&
                    conn.Exec(QStringLiteral("SELECT count(*) FROM other"), {}, why);
         }},
        {"it is copied",
         [&](QString* why) {
             const QString copy = dir.Path(QStringLiteral("copy.mdb"));
             QFile::remove(copy);
             return CopyDbToNewFile(db, copy, why);
         }},
        {"another database's connection attaches it",
         [&](QString* why) {
             DbConnection conn;
             return conn.Open(second) && conn.Attach(db, QStringLiteral("a"), why);
         }},
    };
    for (const auto& act : acts) {
        for (const char* begin : {"BEGIN", "BEGIN IMMEDIATE"}) {
            SCOPED_TRACE(act.label);
            SCOPED_TRACE(begin);
            DbConnection holder;
            ASSERT_TRUE(holder.Open(db));
            ASSERT_TRUE(holder.Exec(QString::fromLatin1(begin)));
            ASSERT_TRUE(holder.Exec(QStringLiteral("SELECT count(*) FROM lines")));
            ASSERT_EQ(OtherCopyTriesToWrite(db), QStringLiteral("L"));
            QString why;
            ASSERT_TRUE(act.act(&why)) << why.toStdString();
            EXPECT_EQ(OtherCopyTriesToWrite(db), QStringLiteral("L"));
            ASSERT_TRUE(holder.Exec(QStringLiteral("COMMIT")));
            holder.Close();
            DbDetail::DropIdle();
            EXPECT_EQ(OtherCopyTriesToWrite(db), QStringLiteral("W"));
        }
    }
}

}  // namespace
