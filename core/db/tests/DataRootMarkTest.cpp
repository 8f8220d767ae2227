// Which program copies work in a data root: real second processes (DbProcessHelper "root") on
// the same data root, named otherwise, on another one, of another user, ended and killed; this
// copy's own mark neither counts nor is lost by the test; copies that check at once each count
// the other; a copy whose mark is missing after its check is counted all the same and takes its
// mark at its next check; a data root without a mark says so.

#include "core/db/DataRootMark.h"

#include <unistd.h>

#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "core/base/LockFile.h"
#include "tests/support/DataRootCopy.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_DB_PROCESS_HELPER);

using TestSupport::DataRootCopy;

bool NobodyHolds(const QString& root) {
    return !TestSupport::DataRootMarkedNow(root);
}

// A copy that works in the data root and, once told, checks `checks` times in a row whether other
// copies work there (DbProcessHelper "checks"); it keeps its mark until it is told to end.
class CheckingCopy {
public:
    CheckingCopy(const QString& root, int checks) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(kHelper, {QStringLiteral("checks"), root, QString::number(checks),
                                 QString::number(TestSupport::kHangMs)});
    }
    ~CheckingCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(TestSupport::kHangMs);
        }
    }
    CheckingCopy(const CheckingCopy&) = delete;
    CheckingCopy& operator=(const CheckingCopy&) = delete;

    bool WaitUntilWorking() {
        TestSupport::WaitForOutput(process_, "\n", &said_);
        return said_.startsWith("H\n");
    }
    // Tells the copy to check (the word is on its way when this returns).
    void Go() { process_.write("\n"); }
    void Flush() { process_.waitForBytesWritten(TestSupport::kHangMs); }
    // The copy's answers, "<none> <some> <unknown> <held>" (see DbProcessHelper), once it has
    // checked.
    std::string Answers() {
        QByteArray line;
        TestSupport::WaitForOutput(process_, "\n", &line);
        if (!line.startsWith("C ") || !line.endsWith('\n')) {
            return QByteArray(said_ + line + process_.readAllStandardError()).toStdString();
        }
        return line.mid(2, line.size() - 3).toStdString();
    }
    bool Finish() {
        process_.write("\n");
        process_.closeWriteChannel();
        return process_.waitForFinished(TestSupport::kHangMs) && process_.exitCode() == 0;
    }

private:
    QProcess process_;
    QByteArray said_;
};

class DataRootMarkTest : public ::testing::Test {
protected:
    TestSupport::ScratchDir dir_;
    const QString root_ = dir_.MakeDir(QStringLiteral("数据"));
    const QString elsewhere_ = dir_.MakeDir(QStringLiteral("另一处"));
};

TEST_F(DataRootMarkTest, CountsTheCopiesOfThisDataRootOnly) {
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);

    DataRootCopy there(kHelper, elsewhere_);
    ASSERT_TRUE(there.WaitUntilWorking()) << there.Said().toStdString();
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);
    EXPECT_EQ(OtherCopiesInDataRoot(elsewhere_), OtherCopies::Some);

    DataRootCopy here(kHelper, root_);
    ASSERT_TRUE(here.WaitUntilWorking()) << here.Said().toStdString();
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::Some);
    // The same folder named otherwise: without its closing "/", through a link.
    QString bare = root_;
    bare.chop(1);
    EXPECT_EQ(OtherCopiesInDataRoot(bare), OtherCopies::Some);
    const QString link = dir_.Path(QStringLiteral("链接"));
    ASSERT_TRUE(QFile::link(bare, link));
    EXPECT_EQ(OtherCopiesInDataRoot(link + u'/'), OtherCopies::Some);

    ASSERT_TRUE(here.Finish());
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);
    EXPECT_EQ(OtherCopiesInDataRoot(elsewhere_), OtherCopies::Some);
    there.KillHard();
    EXPECT_EQ(OtherCopiesInDataRoot(elsewhere_), OtherCopies::None);
    // Nothing is left behind but the empty mark folder.
    EXPECT_TRUE(QDir(root_ + QStringLiteral(".inuse"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(DataRootMarkTest, ThisCopysOwnMarkIsNotCountedAndStaysHeld) {
    {
        const DataRootMark own(root_);
        ASSERT_TRUE(own.IsHeld());
        EXPECT_FALSE(NobodyHolds(root_));
        EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);
        EXPECT_FALSE(NobodyHolds(root_)) << "the test let go of this copy's mark";

        DataRootCopy here(kHelper, root_);
        ASSERT_TRUE(here.WaitUntilWorking()) << here.Said().toStdString();
        EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::Some);
        ASSERT_TRUE(here.Finish());
        EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);
        EXPECT_FALSE(NobodyHolds(root_));
    }
    EXPECT_TRUE(NobodyHolds(root_));
}

// A copy run by another user, whose process this one may not read, is told by its lock alone.
TEST_F(DataRootMarkTest, ACopyOfAnotherUserCounts) {
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        GTEST_SKIP() << "needs root and setpriv to start a process of another user";
    }
    // A data root that both users may write, as a shared one is.
    const QString shared = dir_.MakeDir(QStringLiteral("共用"));
    for (const QString& folder : {dir_.Path(), shared}) {
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    }
    DataRootCopy other(kHelper, shared,
                       {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                        QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")});
    if (!other.WaitUntilWorking()) {
        GTEST_SKIP() << "the helper cannot run as another user here: "
                     << other.Said().toStdString();
    }
    EXPECT_EQ(OtherCopiesInDataRoot(shared), OtherCopies::Some);
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);
    ASSERT_TRUE(other.Finish());
    EXPECT_EQ(OtherCopiesInDataRoot(shared), OtherCopies::None);
}

// Two copies started together check at once, again and again: each counts the other every time
// (neither lets go of its mark while the other tests), and each holds its mark afterwards.
TEST_F(DataRootMarkTest, TwoCopiesCheckingAtOnceEachCountTheOther) {
    constexpr int kChecks = 300;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        CheckingCopy first(root_, kChecks);
        CheckingCopy second(root_, kChecks);
        ASSERT_TRUE(first.WaitUntilWorking());
        ASSERT_TRUE(second.WaitUntilWorking());
        first.Go();
        second.Go();
        first.Flush();
        second.Flush();
        const std::string everyTimeSome = "0 " + std::to_string(kChecks) + " 0 1";
        EXPECT_EQ(first.Answers(), everyTimeSome);
        EXPECT_EQ(second.Answers(), everyTimeSome);
        EXPECT_TRUE(first.Finish());
        EXPECT_TRUE(second.Finish());
    }
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);
    EXPECT_TRUE(QDir(root_ + QStringLiteral(".inuse"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A copy whose mark was missing at start-up, and is missing after a check because another
// program held the mark exclusively then, still counts for another copy's check; its own next
// check takes the mark.
TEST_F(DataRootMarkTest, ACopyWhoseMarkIsMissingAfterItsCheckCountsAndTakesItNextTime) {
    QFile blocker(root_ + QStringLiteral(".inuse"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DataRootMark own(root_);
    ASSERT_FALSE(own.IsHeld());
    ASSERT_TRUE(blocker.remove());
    {
        // Another program holds the mark exclusively during the check (one removing the marks
        // that killed copies left does so for a moment).
        LockFile exclusive;
        ASSERT_EQ(exclusive.Take(DataRootMarkPath(root_), LockFile::Kind::Exclusive, 0,
                                 LockFile::Folder::Make),
                  LockFile::Result::Held);
        EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::Some);
        EXPECT_FALSE(own.IsHeld());
    }
    {
        CheckingCopy other(root_, 1);
        ASSERT_TRUE(other.WaitUntilWorking());
        other.Go();
        other.Flush();
        EXPECT_EQ(other.Answers(), "0 1 0 1") << "the other copy missed this one";

        EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::Some);
        EXPECT_TRUE(own.IsHeld());
        ASSERT_TRUE(other.Finish());
    }
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::None);
    EXPECT_TRUE(own.IsHeld());
    CheckingCopy later(root_, 1);
    ASSERT_TRUE(later.WaitUntilWorking());
    later.Go();
    later.Flush();
    EXPECT_EQ(later.Answers(), "0 1 0 1");
    ASSERT_TRUE(later.Finish());
}

TEST_F(DataRootMarkTest, ADataRootThatCannotCarryAMarkTellsNothing) {
    // The mark folder's name taken by a file: no mark can be made there.
    QFile blocker(root_ + QStringLiteral(".inuse"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DataRootMark own(root_);
    EXPECT_FALSE(own.IsHeld());
    EXPECT_EQ(OtherCopiesInDataRoot(root_), OtherCopies::Unknown);
}

}  // namespace
