// A save, a deletion or a shift that fails part-way leaves pzGL exactly as it was, keeps the
// operator's lines and says so; another program copy's write lock makes a save wait and then
// fail cleanly.

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include "core/db/DbFailure.h"
#include "tests/support/Waits.h"
#include "vouchers/document/tests/VoucherTestHelpers.h"

namespace {

using VoucherTest::DumpPzGL;
using VoucherTest::InsertVoucherRows;
using VoucherTest::VoucherFixture;

const QString kFailedHead =
    QStringLiteral("保存失败！本笔凭证没有写入账套，账套中的凭证保持原样。");

class VoucherFailureTest : public VoucherFixture {
protected:
    // A trigger that makes the statement fail, as a full disk or a constraint would.
    void AddFailingTrigger(const QString& event, const QString& when) {
        QString error;
        ASSERT_TRUE(ExecSql(db_,
                            QStringLiteral("CREATE TRIGGER fail_write BEFORE ") + event +
                                QStringLiteral(" ON pzGL WHEN ") + when +
                                QStringLiteral(" BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"),
                            {}, &error))
            << error.toStdString();
    }
    void DropFailingTrigger() {
        ASSERT_TRUE(ExecSql(db_, QStringLiteral("DROP TRIGGER fail_write")));
    }
    // Three lines typed for a new voucher 2 of March 2024; the third is summarised `lastZy`.
    void EnterThreeLines(const QString& lastZy) {
        StartVoucher(QStringLiteral("2024"), QStringLiteral("3"), QStringLiteral("15"),
                     QStringLiteral("2"));
        SetLine(1, QStringLiteral("6602001"), QStringLiteral("100"), QString());
        SetLine(2, QStringLiteral("1001"), QString(), QStringLiteral("60"));
        SetLine(3, QStringLiteral("1001"), QString(), QStringLiteral("40"), 0, lastZy);
    }
    std::vector<VoucherLine> Lines() const {
        std::vector<VoucherLine> out;
        for (int r = 1; r <= doc_.LineCount(); ++r) {
            out.push_back(doc_.Line(r));
        }
        return out;
    }
    static bool SameLines(const std::vector<VoucherLine>& a, const std::vector<VoucherLine>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].cells != b[i].cells) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(VoucherFailureTest, AddFailingAtTheThirdLineWritesNothing) {
    AddFailingTrigger(QStringLiteral("INSERT"), QStringLiteral("NEW.zy = '第三行'"));
    const QStringList before = DumpPzGL(db_);
    EnterThreeLines(QStringLiteral("第三行"));
    ASSERT_TRUE(doc_.ValidateVoucher());
    const auto typed = Lines();
    messages_.Clear();
    EXPECT_FALSE(doc_.Save());
    // The operator reads the sentence and where the details are; the statement's failure (the
    // trigger's text and the SQL) is in the failure log only.
    EXPECT_EQ(messages_.LastText(),
              kFailedHead + QStringLiteral("\n\n详细情况已记入日志文件 ") + DbFailureLogPath());
    const QByteArray log = TestSupport::ReadFile(DbFailureLogPath());
    EXPECT_TRUE(log.contains("磁盘已满")) << log.toStdString();
    EXPECT_TRUE(log.contains("INSERT INTO pzGL")) << log.toStdString();
    EXPECT_EQ(DumpPzGL(db_), before);
    EXPECT_EQ(doc_.Mode(), VoucherMode::Add);
    EXPECT_TRUE(SameLines(Lines(), typed));

    // Once the fault is gone the same voucher saves as typed.
    DropFailingTrigger();
    EXPECT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    EXPECT_EQ(RowCount(QStringLiteral("year = 2024 AND month = 3 AND pzh = 2")), 3);
}

TEST_F(VoucherFailureTest, ModifyFailingAfterItsDeleteAndRewriteWritesNothing) {
    EnterThreeLines(QStringLiteral("第三行"));
    ASSERT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
    doc_.BeginModify();
    ASSERT_EQ(doc_.Mode(), VoucherMode::Modify);
    // Line 2 goes, line 3 (now 2) is rewritten, and the appended last line fails.
    doc_.DeleteLine(2);
    doc_.EditCell(kColZy, 2, QStringLiteral("改写"));
    const int row = doc_.AppendLine();
    SetLine(row, QStringLiteral("1001"), QString(), QStringLiteral("60"), 0,
            QStringLiteral("追加失败"));
    AddFailingTrigger(QStringLiteral("INSERT"), QStringLiteral("NEW.zy = '追加失败'"));
    const QStringList before = DumpPzGL(db_);
    ASSERT_TRUE(doc_.ValidateVoucher());
    const auto typed = Lines();
    messages_.Clear();
    EXPECT_FALSE(doc_.Save());
    EXPECT_TRUE(messages_.LastText().startsWith(kFailedHead)) << messages_.LastText().toStdString();
    EXPECT_EQ(DumpPzGL(db_), before);
    EXPECT_EQ(doc_.Mode(), VoucherMode::Modify);
    EXPECT_TRUE(SameLines(Lines(), typed));
}

TEST_F(VoucherFailureTest, DeleteFailingKeepsTheVoucher) {
    ASSERT_TRUE(doc_.LoadVoucher(QStringLiteral("2023"), QStringLiteral("6"), QStringLiteral("3")));
    AddFailingTrigger(QStringLiteral("DELETE"), QStringLiteral("OLD.XhinPzh = 3"));
    const QStringList before = DumpPzGL(db_);
    messages_.Clear();
    messages_.QueueAnswer(MsgAnswer::Yes);
    doc_.DeleteVoucher();
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("删除失败！")))
        << messages_.LastText().toStdString();
    EXPECT_EQ(DumpPzGL(db_), before);
    EXPECT_EQ(doc_.LineCount(), 3);
}

TEST_F(VoucherFailureTest, ShiftFailingMidwayMovesNothing) {
    for (int n = 1; n <= 8; ++n) {
        InsertVoucherRows(db_, 2024, 4, n, 2);
    }
    AddFailingTrigger(QStringLiteral("UPDATE OF pzh"), QStringLiteral("OLD.pzh = 7"));
    const QStringList before = DumpPzGL(db_);
    doc_.Header().year = QStringLiteral("2024");
    doc_.Header().month = QStringLiteral("4");
    doc_.ShiftVoucherNumbers(5, 0);
    EXPECT_EQ(messages_.LastText(),
              QStringLiteral("凭证号没有被移动！\n\n详细情况已记入日志文件 ") + DbFailureLogPath());
    EXPECT_TRUE(TestSupport::ReadFile(DbFailureLogPath()).contains("磁盘已满"));
    EXPECT_EQ(DumpPzGL(db_), before);
}

TEST_F(VoucherFailureTest, NumberTakenUnderTheLockIsRefused) {
    // Another program copy took number 2 between this copy's check and its write: the check
    // inside the write transaction refuses it and nothing is written.
    VoucherWrite write;
    write.year = 2024;
    write.month = 3;
    write.pzh = 1;
    write.requireFreeNumber = true;
    write.lines.push_back({});
    write.lines.back().values.year = 2024;
    const QStringList before = DumpPzGL(db_);
    QString error;
    EXPECT_EQ(WriteVoucher(db_, write, &error), VoucherWriteResult::NumberUsed);
    EXPECT_EQ(DumpPzGL(db_), before);
}

TEST_F(VoucherFailureTest, AnotherCopysWriteLockMakesTheSaveWaitThenFail) {
    QProcess holder;
    holder.start(QStringLiteral(VOUCHERS_LOCK_HOLDER), {db_});
    ASSERT_TRUE(holder.waitForStarted(TestSupport::kHangMs));
    ASSERT_TRUE(holder.waitForReadyRead(TestSupport::kHangMs))
        << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("locked"));

    doc_.SetStoreOptions({300});
    EnterThreeLines(QStringLiteral("第三行"));
    const QStringList before = DumpPzGL(db_);  // reading is allowed while the lock is held
    ASSERT_TRUE(doc_.ValidateVoucher());
    const auto typed = Lines();
    messages_.Clear();
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(doc_.Save());
    EXPECT_GE(waited.elapsed(), 250);  // it waited for the lock before giving up
    // The lock is named as the cause, in Chinese; SQLite's words are in the log.
    EXPECT_EQ(messages_.LastText(), kFailedHead + QStringLiteral("\n\n原因：") +
                                        DbFailureCauseText(DbFailureCause::Locked) +
                                        QStringLiteral("\n\n详细情况已记入日志文件 ") +
                                        DbFailureLogPath());
    EXPECT_TRUE(TestSupport::ReadFile(DbFailureLogPath()).contains("database is locked"));
    EXPECT_EQ(doc_.Mode(), VoucherMode::Add);
    EXPECT_TRUE(SameLines(Lines(), typed));

    holder.closeWriteChannel();
    if (!holder.waitForFinished(TestSupport::kHangMs)) {
        holder.kill();
        holder.waitForFinished(TestSupport::kHangMs);
    }
    EXPECT_EQ(DumpPzGL(db_), before);
    // With the other copy gone, the same voucher saves.
    EXPECT_TRUE(doc_.Save()) << messages_.LastText().toStdString();
}

}  // namespace
