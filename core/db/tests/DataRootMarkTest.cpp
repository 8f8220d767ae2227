// Which program copies work in a data root: real second processes (DbProcessHelper "root") on
// the same data root, named otherwise, on another one, of another user, ended and killed; this
// copy's own mark neither counts nor is lost by the test; a data root without a mark says so.

#include "core/db/DataRootMark.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "tests/support/DataRootCopy.h"
#include "tests/support/TestFolders.h"

namespace {

const QString kHelper = QStringLiteral(TAVRIX_DB_PROCESS_HELPER);

using TestSupport::DataRootCopy;

bool NobodyHolds(const QString& root) {
    return !TestSupport::DataRootMarkedNow(root);
}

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
