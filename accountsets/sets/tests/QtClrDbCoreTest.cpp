// Compaction of the ticked sets beside another program copy that holds one of them: that set is
// passed over without a word, a set that cannot be compacted is named, the others are compacted.

#include "accountsets/sets/QtClrDbCore.h"

#include <QProcess>

#include <gtest/gtest.h>

#include "accountsets/sets/tests/UpgradeFixture.h"
#include "tests/support/Waits.h"

namespace {

using UpgradeFixture::Scalar;

const QString kHelper = QStringLiteral(TAVRIX_UPGRADE_HELPER);

TEST(QtClrDbCoreTest, ASetHeldByAnotherCopyIsPassedOverTheRestCompacted) {
    ASSERT_TRUE(QFileInfo::exists(kHelper)) << kHelper.toStdString();
    UpgradeFixture::DataRoot root;
    QString why;
    ASSERT_TRUE(root.Make(&why)) << why.toStdString();
    for (int id : {1, 2, 3}) {
        ASSERT_TRUE(root.AddSet(id, QStringLiteral("账套%1").arg(id), 84, false, &why))
            << why.toStdString();
        // Free pages that a compaction gives back.
        DbConnection conn;
        ASSERT_TRUE(conn.Open(root.Db(id)));
        ASSERT_TRUE(conn.ExecScript(QStringLiteral(
            "CREATE TABLE junk AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
            "FROM n WHERE i < 200) SELECT randomblob(1000) AS b FROM n; DROP TABLE junk")));
        ASSERT_NE(Scalar(root.Db(id), QStringLiteral("pragma freelist_count")),
                  QStringLiteral("0"));
    }
    DbDetail::DropIdle();
    const QByteArray held = TestSupport::ReadFile(root.Db(2));
    QProcess holder;
    holder.start(kHelper,
                 {QStringLiteral("hold"), root.Db(2), QString::number(TestSupport::kHangMs)});
    ASSERT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs));

    int steps = 0;
    const ClrDbOutcome outcome =
        CompactAccountSets({{QStringLiteral("账套1"), QStringLiteral("cw1.mdb")},
                            {QStringLiteral("账套2"), QStringLiteral(" cw2.mdb ")},
                            {QStringLiteral("账套3"), QStringLiteral("cw3.mdb")},
                            {QStringLiteral("账套4"), QStringLiteral("cw4.mdb")},
                            {QStringLiteral("无库账套"), QString()}},
                           [&] { ++steps; });
    holder.kill();
    holder.waitForFinished(TestSupport::kHangMs);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(outcome.compacted, 2);
    EXPECT_EQ(outcome.skipped, QStringList{QStringLiteral("账套2")});
    ASSERT_EQ(outcome.failed.size(), 1);
    EXPECT_TRUE(outcome.failed[0].startsWith(QStringLiteral("账套4：")))
        << outcome.failed[0].toStdString();
    for (int id : {1, 3}) {
        EXPECT_EQ(Scalar(root.Db(id), QStringLiteral("pragma freelist_count")),
                  QStringLiteral("0"));
    }
    EXPECT_TRUE(TestSupport::ReadFile(root.Db(2)) == held);
    EXPECT_EQ(ClrDbMsgDone(outcome),
              QStringLiteral("清理完毕！\n\n以下账套未能清理：\n") + outcome.failed[0]);
    EXPECT_EQ(ClrDbMsgDone(ClrDbOutcome{3, {QStringLiteral("x")}, {}}),
              QStringLiteral("清理完毕！"));
}

}  // namespace
