/*
 * Checks how an account set's database name is resolved to an existing file, and the two texts
 * shown when there is no set to offer.
 */
#include "core/app/ZtChooserCore.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "tests/support/TestFolders.h"

namespace {

TEST(ZtChooserCoreTest, DatabaseFileOfASet) {
    TestSupport::ScratchDir dir;
    ResetProcessState();
    // Bare names are looked up here, so it must be set before the first ZtDbExists call.
    SysDataDir = dir.MakeDir(QStringLiteral("sysdata"));
    const QString full = dir.WriteFile(QStringLiteral("sysdata/cw1.mdb"), QByteArray("x"));
    // Lies outside SysDataDir, so "cw2.mdb" is found by its full path but not by its bare name.
    dir.WriteFile(QStringLiteral("elsewhere/cw2.mdb"), QByteArray("x"));
    const struct {
        const char* label;
        QString dbFile;
        bool exists;
    } cases[] = {
        {"bare name in the data folder", QStringLiteral("cw1.mdb"), true},
        {"full path", full, true},
        {"full path elsewhere", dir.Path(QStringLiteral("elsewhere/cw2.mdb")), true},
        {"bare name not in the data folder", QStringLiteral("cw2.mdb"), false},
        {"names are used as given", QStringLiteral(" cw1.mdb"), false},
        {"empty: the folder itself is no file", QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZtDbExists(c.dbFile, false), c.exists) << c.label;
    }
    // The second argument asks for a message on failure. The missing file reports once and the
    // existing one adds nothing, so one text remains.
    MessageRecorder recorder;
    EXPECT_FALSE(ZtDbExists(QStringLiteral("cw9.mdb"), true));
    EXPECT_TRUE(ZtDbExists(QStringLiteral("cw1.mdb"), true));
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("账套所对应的数据库不存在!")});
    ResetProcessState();
}

TEST(ZtChooserCoreTest, MessagesWhenNoSetQualifies) {
    // True means that paused sets were included, so pausing cannot explain the empty list and goes
    // unmentioned.
    EXPECT_EQ(NoAccountSetText(true),
              QStringLiteral("系统中没有帐套！\n\n请在[帐套管理]-[创建帐套]中增加！"));
    EXPECT_EQ(NoAccountSetText(false),
              QStringLiteral("系统中没有帐套  或 \n\n帐套被暂停而无法更改其中的数据！\n\n"
                             "注：可在[帐套管理]-[创建帐套]中增加帐套；\n"
                             "　　可在[帐套管理]-[删除或暂停帐套]中恢复被暂停的帐套。"));
}

}  // namespace
