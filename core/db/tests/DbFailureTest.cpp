// The operator's message for a failed database action: the sentence, a short Chinese reason for
// the common causes and the name of the failure log; SQLite's English text and the statement go
// to the log only.  The causes are brought about for real: a full disk (a small memory file
// system, in a process of its own), a read-only file and folder, another program copy holding
// the lock, a damaged file, a missing file.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WorkbookFixtures.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_DB_FAILURE_HELPER);
const QString kSentence = QStringLiteral("保存失败！本笔凭证没有写入账套，账套中的凭证保持原样。");

// Takes away this thread's right to ignore file permissions (when it has it, as the superuser
// does) while it lives, so that a read-only file is read-only for the code under test too.
class NoDacOverride {
public:
    NoDacOverride() { changed_ = Set(false); }
    ~NoDacOverride() {
        if (changed_) {
            Set(true);
        }
    }
    NoDacOverride(const NoDacOverride&) = delete;
    NoDacOverride& operator=(const NoDacOverride&) = delete;

private:
    static bool Set(bool on) {
        if (::geteuid() != 0) {
            return false;
        }
        __user_cap_header_struct header{};
        header.version = _LINUX_CAPABILITY_VERSION_3;
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) != 0) {
            return false;
        }
        const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective =
            on ? (data[0].effective | (bits & data[0].permitted)) : (data[0].effective & ~bits);
        return syscall(SYS_capset, &header, data) == 0;
    }
    bool changed_ = false;
};

class DbFailureTest : public ::testing::Test {
public:  // the cases of the table below bring their causes about through these
    void SetUp() override {
        ResetProcessState();
        SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));
        folder_ = dir_.MakeDir(QStringLiteral("sysdata%1").arg(++made_));
        db_ = folder_ + QStringLiteral("cw1.mdb");
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(db_));
        ASSERT_TRUE(conn.ExecScript(QStringLiteral(
            "CREATE TABLE pzGL (ID INTEGER PRIMARY KEY, zy TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO pzGL (zy) SELECT hex(randomblob(100)) FROM n;")));
    }
    void TearDown() override {
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }

    // Rewrites every row in one transaction, as a save does; the layer's reason, empty when it
    // went through.  `busyMs` shortens the wait for another connection's lock.
    QString WriteEveryRow(int busyMs = -1) {
        DbDetail::DropIdle();
        DbConnection conn;
        if (!conn.Open(db_)) {
            return conn.ErrorText();
        }
        if (busyMs >= 0) {
            EXPECT_TRUE(conn.Exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyMs)));
        }
        DbTransaction tx(conn);
        if (!tx.IsActive()) {
            return tx.ErrorText();
        }
        QString error;
        if (!conn.Exec(QStringLiteral("UPDATE pzGL SET zy = zy || '改'"), {}, &error)) {
            return error;
        }
        if (!tx.Commit()) {
            return tx.ErrorText();
        }
        return QString();
    }

    static QByteArray Log() { return TestSupport::ReadFile(DbFailureLogPath()); }

    // The message for `reason`: the sentence, the cause's text and the log, nothing of SQLite's
    // own text or the statement; those are in the log.
    void ExpectMessage(const QString& reason, DbFailureCause cause) {
        ASSERT_FALSE(reason.isEmpty()) << "the action did not fail";
        EXPECT_EQ(DbFailureCauseOf(reason), cause) << reason.toStdString();
        const QByteArray logBefore = Log();
        const QString message = DbFailureText(kSentence, reason);
        const QString causeText = DbFailureCauseText(cause);
        EXPECT_EQ(message,
                  kSentence +
                      (causeText.isEmpty() ? QString() : QStringLiteral("\n\n原因：") + causeText) +
                      QStringLiteral("\n\n详细情况已记入日志文件 ") + DbFailureLogPath());
        QString shown = message;
        shown.remove(DbFailureLogPath());
        EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << message.toStdString();
        const QString added = QString::fromUtf8(Log().mid(logBefore.size()));
        EXPECT_TRUE(added.contains(kSentence)) << added.toStdString();
        EXPECT_TRUE(added.contains(reason.trimmed())) << added.toStdString();
    }

    TestSupport::ScratchDir dir_;
    int made_ = 0;  // each set-up makes its database in a folder of its own
    QString folder_;
    QString db_;
};

TEST_F(DbFailureTest, EachCommonCauseHasItsOwnReason) {
    const struct {
        const char* label;
        std::function<QString(DbFailureTest&)> fail;  // brings the cause about, returns the reason
        DbFailureCause cause;
        const char* logged;  // part of the reason that must reach the log
    } cases[] = {
        {"read-only file",
         [](DbFailureTest& t) {
             ::chmod(QFile::encodeName(t.db_).constData(), 0444);
             NoDacOverride guard;
             const QString reason = t.WriteEveryRow();
             ::chmod(QFile::encodeName(t.db_).constData(), 0644);
             return reason;
         },
         DbFailureCause::ReadOnly, "readonly"},
        {"read-only folder (no journal can be made)",
         [](DbFailureTest& t) {
             TestSupport::ReadOnlyFolder readOnly(t.folder_);
             return t.WriteEveryRow();
         },
         DbFailureCause::ReadOnly, "readonly"},
        {"another program copy holds the lock past the wait",
         [](DbFailureTest& t) {
             QProcess holder;
             holder.start(kHelper, {QStringLiteral("hold"), t.db_});
             EXPECT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
             EXPECT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs));
             EXPECT_TRUE(holder.readAllStandardOutput().startsWith("locked"));
             const QString reason = t.WriteEveryRow(200);
             holder.closeWriteChannel();
             if (!holder.waitForFinished(TestSupport::kHangMs)) {
                 holder.kill();
                 holder.waitForFinished(TestSupport::kHangMs);
             }
             return reason;
         },
         DbFailureCause::Locked, "BEGIN IMMEDIATE"},
        {"damaged page",
         [](DbFailureTest& t) {
             DbDetail::DropIdle();
             QFile file(t.db_);
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(4096 * 3);
             file.write(QByteArray(4096, '\xff'));
             file.close();
             return t.WriteEveryRow();
         },
         DbFailureCause::Damaged, "malformed"},
        {"damaged header",
         [](DbFailureTest& t) {
             DbDetail::DropIdle();
             QFile file(t.db_);
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("not a database!!");
             file.close();
             return t.WriteEveryRow();
         },
         DbFailureCause::Damaged, "cw1.mdb"},
        {"missing file",
         [](DbFailureTest& t) {
             DbDetail::DropIdle();
             QFile::remove(t.db_);
             return t.WriteEveryRow();
         },
         DbFailureCause::Missing, "cw1.mdb"},
        {"a statement refused for another reason",
         [](DbFailureTest& t) {
             EXPECT_TRUE(ExecSql(t.db_, QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE "
                                                       "ON pzGL BEGIN SELECT RAISE(ABORT, "
                                                       "'refused by a trigger'); END")));
             return t.WriteEveryRow();
         },
         DbFailureCause::Other, "refused by a trigger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        const QString reason = c.fail(*this);
        ExpectMessage(reason, c.cause);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.logged))) << reason.toStdString();
    }
}

TEST_F(DbFailureTest, AFullDiskSaysSo) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    const QString mountPoint = dir_.MakeDir(QStringLiteral("small"));
    QProcess child;
    child.start(kHelper, {QStringLiteral("full"), mountPoint,
                          QFileInfo(dir_.Path(QStringLiteral("Tavrix"))).absolutePath()});
    ASSERT_TRUE(child.waitForStarted(TestSupport::kHangMs));
    if (!child.waitForFinished(TestSupport::kHangMs)) {
        child.kill();
        child.waitForFinished(TestSupport::kHangMs);
        FAIL() << "the helper did not end in time";
    }
    const QStringList said =
        QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(said.isEmpty()) << child.readAllStandardError().toStdString();
    if (said.first().startsWith(QStringLiteral("SKIP"))) {
        GTEST_SKIP() << "NOTICE: no small file system can be mounted here ("
                     << said.first().toStdString() << "); the full disk is not tried";
    }
    ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
    const QString reason = said[0].mid(2).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    const QString message = said[1].mid(2).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    EXPECT_EQ(DbFailureCauseOf(reason), DbFailureCause::DiskFull) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("database or disk is full")))
        << reason.toStdString();
    EXPECT_EQ(message, QStringLiteral("保存失败！\n\n原因：") +
                           DbFailureCauseText(DbFailureCause::DiskFull) +
                           QStringLiteral("\n\n详细情况已记入日志文件 ") + DbFailureLogPath());
    const QString log = QString::fromUtf8(Log());
    EXPECT_TRUE(log.contains(reason.trimmed())) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("INSERT INTO pzGL"))) << log.toStdString();
}

TEST_F(DbFailureTest, TheLogIsAppendedAndKeptSmall) {
    EXPECT_EQ(DbFailureLogPath(), dir_.Path(QStringLiteral("cwerror.log")));
    CurUserMc = QStringLiteral("张三");
    ASSERT_TRUE(LogDbFailure(QStringLiteral("第一次"), QStringLiteral("reason one")));
    ASSERT_TRUE(LogDbFailure(QStringLiteral("第二次"), QStringLiteral("reason two")));
    const QString log = QString::fromUtf8(Log());
    EXPECT_LT(log.indexOf(QStringLiteral("reason one")), log.indexOf(QStringLiteral("reason two")));
    EXPECT_TRUE(log.contains(QStringLiteral("操作员：张三\n第二次\nreason two")));

    // Past 1 MiB the log starts anew; the previous one is kept once.
    QFile big(DbFailureLogPath());
    ASSERT_TRUE(big.open(QIODevice::Append));
    big.write(QByteArray(1024 * 1024, 'x'));
    big.close();
    ASSERT_TRUE(LogDbFailure(QStringLiteral("第三次"), QStringLiteral("reason three")));
    EXPECT_LT(QFileInfo(DbFailureLogPath()).size(), 1024);
    EXPECT_GT(QFileInfo(DbFailureLogPath() + QStringLiteral(".old")).size(), 1024 * 1024);

    // No reason, no log entry: the sentence alone.
    EXPECT_EQ(DbFailureText(kSentence, QString()), kSentence);
    const QByteArray logged = Log();
    // A reason in the program's own words is shown as it is (and not logged).
    EXPECT_EQ(DbFailureText(QStringLiteral("删除失败！"), QStringLiteral("操作员不存在。")),
              QStringLiteral("删除失败！\n\n操作员不存在。"));
    EXPECT_EQ(Log(), logged);
    // After a sentence that introduces the reason itself, the cause goes without its label.
    EXPECT_EQ(
        DbFailureReasonText(QStringLiteral("更新失败！原因如下："),
                            QStringLiteral("语句执行出错：database or disk is full\nUPDATE x")),
        DbFailureCauseText(DbFailureCause::DiskFull) +
            QStringLiteral("\n\n详细情况已记入日志文件 ") + DbFailureLogPath());
    EXPECT_TRUE(Log().endsWith(
        "更新失败！原因如下：\n语句执行出错：database or disk is full\nUPDATE x\n\n"));

    // A log that cannot be written is named as such, and nothing of the reason is shown.
    ASSERT_TRUE(QFile::remove(DbFailureLogPath()));
    ASSERT_TRUE(QDir().mkpath(DbFailureLogPath()));  // a folder in the log's place
    EXPECT_EQ(DbFailureText(kSentence, QStringLiteral("database is locked\nBEGIN IMMEDIATE")),
              kSentence + QStringLiteral("\n\n原因：") +
                  DbFailureCauseText(DbFailureCause::Locked) +
                  QStringLiteral("\n\n（详细情况无法记入日志文件 ") + DbFailureLogPath() +
                  QStringLiteral("）"));
}

}  // namespace
