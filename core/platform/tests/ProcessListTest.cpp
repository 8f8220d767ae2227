// The process list as the backup asks it: running copies counted by the executable's file name,
// without regard to letter case, also after the program file was replaced; and the fake.

#include "core/platform/ProcessList.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"

namespace {

TEST(ProcessList, CountsRunningCopiesByTheirProgramFileName) {
    TestSupport::ScratchDir dir;
    // A program of a name nobody else runs: two copies of it.
    const QString name = QStringLiteral("TavrixProbe%1").arg(::getpid());
    const QString program = dir.Path(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    QProcess first;
    QProcess second;
    first.start(program, {QStringLiteral("30")});
    second.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(first.waitForStarted(TestSupport::kHangMs) &&
                second.waitForStarted(TestSupport::kHangMs));
    EXPECT_EQ(CountRunningInstances(name), 2);
    EXPECT_EQ(CountRunningInstances(name.toLower()), 2);
    EXPECT_EQ(CountRunningInstances(name + QStringLiteral("x")), 0);
    // A program file replaced while it runs still counts under its name.
    ASSERT_TRUE(QFile::remove(program));
    EXPECT_EQ(ProcExecutableName(QStringLiteral("/proc/%1").arg(first.processId())), name);
    EXPECT_EQ(CountRunningInstances(name), 2);
    second.kill();
    second.waitForFinished(TestSupport::kHangMs);
    EXPECT_EQ(CountRunningInstances(name), 1);
    first.kill();
    first.waitForFinished(TestSupport::kHangMs);
    // This test program itself is in the list.
    EXPECT_GE(CountRunningInstances(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
              1);
}

TEST(ProcessList, TheFakeIsAskedWhileItIsInstalled) {
    {
        FakeProcessList fake(
            {QStringLiteral("Tavrix"), QStringLiteral("tavrix"), QStringLiteral("bash")});
        EXPECT_EQ(CountRunningInstances(QStringLiteral("TAVRIX")), 2);
        fake.names.removeFirst();
        EXPECT_EQ(CountRunningInstances(QStringLiteral("Tavrix")), 1);
    }
    EXPECT_EQ(CountRunningInstances(QStringLiteral("no-such-program-anywhere")), 0);
}

}  // namespace
